#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/data_module.h"
#include "shell/interaction.h"

namespace zumraqa::accounts {

// Texts of the receipt and payment screens.
inline constexpr const char* kVoucherSaveQuestion = "هل تريد حفظ البيانات ؟";
inline constexpr const char* kEditDuringInsert = "عفواً لايمكن التعديل في حالة الاضافة";
inline constexpr const char* kAmountRequired = "عفواً يجب ادخال المبلغ";
inline constexpr const char* kDeletePostedVoucher = "عفواً لايمكن حذف ايصال مالي تم ترحيله ";
inline constexpr const char* kDeleteVoucherQuestion = "هل تريد حذف لاايصال المالي ؟";
inline constexpr const char* kEditAdminOnly = "عفواً .... التعديل من صلاحية مسئول النظام ";
// Our own texts: refusals the screens did not have words for.
inline constexpr const char* kPaymentNeedsMethod =
    "عفواً يجب اختيار طريقة الدفع / a payment needs a payment method: choose one first";
inline constexpr const char* kVoucherPosted =
    "عفواً الايصال المالي مرحل: لا يعدل / the voucher is posted and cannot be changed";
inline constexpr const char* kPostVoucherQuestion =
    "هل تريد ترحيل الايصال المالي ؟ بعد الترحيل لا يعدل ولا يحذف / post the voucher? A posted voucher "
    "can no longer be changed or deleted";
inline constexpr const char* kPostAdminOnly =
    "عفواً .... الترحيل من صلاحية مسئول النظام / only an administrator may post a voucher";
inline constexpr const char* kNoVoucher = "عفواً لا يوجد ايصال مالي / there is no voucher";
inline constexpr const char* kNoSuchAccount = "عفواً الحساب غير موجود / there is no such account";
inline constexpr const char* kNoSuchPayType = "عفواً طريقة الدفع غير موجودة / there is no such payment method";
inline constexpr const char* kBadAmount = "عفواً المبلغ يجب ان يكون رقماً / the amount must be a number";
inline constexpr const char* kBadVoucherDate =
    "عفواً التاريخ غير صحيح / the date must be a calendar date written YYYY-MM-DD";
inline constexpr const char* kPostThroughPost =
    "عفواً الترحيل بزر الترحيل فقط / a voucher is posted through Post only";
inline constexpr const char* kVoucherGone =
    "عفواً الايصال المالي حذف من برنامج آخر: لم يحفظ شيء / the voucher was deleted meanwhile (by another "
    "program); nothing was saved";

// Receipts (table in_money, dataset DM.ABSTable_in_money) or payments (out_money, DM.out_money).
enum class VoucherKind { Receipt, Payment };

// The three receipt totals: every receipt, cash (method 1), and the banks and electronic
// methods (every method but 1 and 42). Empty when no receipt counts.
struct VoucherTotals {
    std::optional<double> all, cash, banks;
};

// One voucher as the grids, lists and exports show it.
struct VoucherRow {
    std::int64_t id = 0;
    std::string date;                  // TranDate, "YYYY-MM-DD" (empty when not set)
    std::optional<std::int64_t> payType;
    std::string payTypeName;           // Lookup_Type_Pay
    std::optional<std::int64_t> account;
    std::string accountName;           // Lookup_Customer
    double amount = 0;                 // value1 (0 when not set)
    std::string notes;
    std::optional<std::int64_t> userId;
    std::string userName;              // Lookup_User
    bool posted = false;               // flag
};

// Which vouchers a list takes; every one when nothing is set. Dates are "YYYY-MM-DD", both ends
// included.
struct VoucherFilter {
    std::optional<std::string> from, to;
    std::optional<std::int64_t> payType, account;
};

// Vouchers of one kind in number order (id), as stored.
std::vector<VoucherRow> listVouchers(data::Connection& c, VoucherKind kind, const VoucherFilter& filter = {});

// The grid columns of a list (captions as the screens show them) and a row's cells in the
// same order: number, date, method, account number, account, amount, notes, user.
std::vector<std::string> voucherColumnTitles();
std::vector<data::Value> voucherCells(const VoucherRow& row);

// The receipt totals as the three total queries give them.
VoucherTotals receiptTotals(data::Connection& c);

// The vouchers of one kind: the rules of their dataset and every operation of their screen.
// Making one attaches the rules (new row, after post, amount in words; for receipts the
// three total queries DM.Q_In_money_Sum_All, DM.Q_in_money_Sum_Cash and DM.Q_in_money_Bank,
// added to the module with their sources); they go again with the object.
// Save refuses a voucher without an amount, and a payment without a method. A posted voucher
// (flag) is locked in the core: it is neither changed nor deleted, whichever path tries.
class Vouchers {
public:
    Vouchers(data::DataModule& dm, shell::Interaction& ui, VoucherKind kind, std::function<std::int64_t()> userId,
             std::function<bool()> isAdmin, std::function<std::string()> today = {});
    ~Vouchers();
    Vouchers(const Vouchers&) = delete;
    Vouchers& operator=(const Vouchers&) = delete;

    VoucherKind kind() const { return m_kind; }
    data::DataModule& dm() { return m_dm; }
    // DM.ABSTable_in_money or DM.out_money.
    data::TableDataset& table();
    // The three total queries (receipts only; nullptr for payments).
    data::QueryDataset* totalAll() const;
    data::QueryDataset* totalCash() const;
    data::QueryDataset* totalBanks() const;
    // The totals as the three queries hold them now.
    VoucherTotals totals() const;
    // Closes and opens the three queries, in the order all, cash, banks.
    void refreshTotals();

    // The date the date picker (F_Date) chose when it answered OK.
    void setDateChoice(std::function<std::string()> f);

    // --- screen events ---
    void created(); // the account search's type filter off
    void showing(); // receipts: the last receipt and the totals; payments: where it was

    // --- operations of the screen ---
    bool create();          // New: a row, the account search (payments: then the method picker)
    bool edit();            // Edit: receipts refused during an insert; payments for administrators
    bool save();            // Save: the refusals, the question, the post; true when stored
    void cancel();          // Cancel
    bool deleteVoucher();   // posted check, supervisor code, confirmation
    bool post();            // administrators: confirmation, then flag := true
    bool chooseDate();      // the date picker onto TranDate
    bool choosePayType();   // the payment-method picker onto Type_Pay
    bool chooseAccount();   // the account search onto no_st
    // The amount box left with `text` in it: receipts refuse an empty box (warned, false).
    bool amountLeft(const std::string& text);

    bool posted() const;  // the current voucher is posted (as stored)
    bool pending() const; // being typed (edit or insert)

    // --- without dialogs (command line) ---
    // Each puts a browse-state voucher into edit state first; refused (warned, false) on a
    // posted voucher or a value that cannot be taken (notes: not valid UTF-8, with control
    // characters or longer than the field are refused, never cut).
    bool locate(std::int64_t id);
    bool setAccount(std::int64_t noSt);
    bool setAmount(const std::string& text);
    bool setDate(const std::string& date);
    bool setPayType(std::int64_t id);
    bool setNotes(const std::string& notes);
    // Stores the voucher being typed without asking; the same refusals as save().
    bool store();

    // Runs `f` as one unit of work: committed when it returns, rolled back (and the dataset
    // read again) when it throws.
    void atomically(const std::function<void()>& f);

private:
    class Impl;
    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    VoucherKind m_kind;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zumraqa::accounts
