#pragma once

#include "data/data_module.h"
#include "sales/sales.h"
#include "shell/interaction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zumraqa::sales {

// Texts the supply invoice shows.
inline constexpr const char* kDeleteSupplyQuestion = "هل تريد حذف الفاتورة التوريد ؟";
inline constexpr const char* kAnotherItemQuestion = "هل تريد اضافة صنف جديد ";
inline constexpr const char* kPostSupplyQuestion = kPostQuestion;
inline constexpr const char* kSupplyPosted =
    "عفواً فاتورة التوريد مرحلة / the supply invoice is posted and cannot be changed";
inline constexpr const char* kNoSupplyInvoice =
    "عفواً لا توجد فاتورة توريد، اضف فاتورة اولاً / there is no supply invoice: add one first";
inline constexpr const char* kBadRate =
    "عفواً سعر الصرف يجب ان يكون رقماً موجباً لا يتجاوز 1000000 / the exchange rate must be a positive "
    "number up to 1,000,000";
// The highest rate kept: a total within the amounts' bound stays a finite sum in the books.
inline constexpr double kMaxRate = 1000000;
inline constexpr const char* kSupplyKeepsReturns =
    "عفواً على الفاتورة مردودات مشتريات: لا يتغير حسابها ولا طريقة دفعها ولا تاريخها ولا عملتها ولا سعر "
    "صرفها / the supply invoice has purchase returns: its account, payment method, date, currency and "
    "rate stay as they are";
inline constexpr const char* kNotSupplier =
    "عفواً الشراء الآجل لحساب مورد فقط / a purchase on account is charged to a supplier's account only";
inline constexpr const char* kNoSupplierOnAccount =
    "عفواً الشراء الآجل يحتاج حساب المورد: اختر المورد اولاً / a purchase on account needs the "
    "supplier's account: choose the supplier first";
inline constexpr const char* kSupplyHasReturns =
    "عفواً على الفاتورة مردودات مشتريات: احذف المردودات اولاً / the supply invoice has purchase "
    "returns: delete them first";
inline constexpr const char* kSupplyLineHasReturns =
    "عفواً على الفاتورة مردودات مشتريات: لا يعدل ولا يحذف صنف منها / the supply invoice has purchase "
    "returns: its lines can no longer be changed or deleted";
inline constexpr const char* kSaveChangesQuestion =
    "هل تريد حفظ التغييرات على فاتورة التوريد ؟ / save the changes to the supply invoice?";
inline constexpr const char* kDeleteSupplyLineQuestion = "هل تريد حذف الصنف من فاتورة التوريد ؟";

// The supply (purchase) invoice: the rules of `DM.ABSTable_Looksys1` (headers) and
// `DM.ABSTable_D_z1` (lines), the sum query `ABSQuery_sum1` (added to the module with its
// source `Ds_ABSQuery_sum1`: `s` and its words `display_DL`), the lines' calculated `Rate`,
// `Price_Local` and `Tot_Local`, and every operation of the supply screen.
// The invoice is kept in its own currency; `Tot` follows its lines (after every line post, on
// save and on print). Every write is one unit of work; a posted invoice is locked in the core
// (header and lines); deleting an invoice deletes its lines with it. A rate that is set is a
// positive number. Making one attaches the rules; they go again with the object.
class Supply {
public:
    Supply(data::DataModule& dm, shell::Interaction& ui, std::function<std::int64_t()> userId,
           Clock clock = Clock::system());
    ~Supply();
    Supply(const Supply&) = delete;
    Supply& operator=(const Supply&) = delete;

    data::DataModule& dm() { return m_dm; }
    data::TableDataset& header() { return *m_dm.ABSTable_Looksys1; }
    data::TableDataset& lines() { return *m_dm.ABSTable_D_z1; }
    data::QueryDataset& sum() { return *m_sum; }
    const Clock& clock() const { return m_clock; }

    // The unit the item search chose: 0 piece, 1 box, other none.
    void setUnitChoice(std::function<int()> f) { m_unitChoice = std::move(f); }

    // --- screen events ---
    void created();   // DM.X := 7, the accounts' record filter switched off and on
    void showing();   // the last supply invoice, the sum opened
    void activated(); // the sum opened
    bool posted() const;
    // Header or line being edited or inserted with changes not stored.
    bool pending() const;

    // --- the document ---
    bool create();          // a header with today, now and the current DM.Type_Pay row; posted
    void edit();            // header into edit state (refused on a posted invoice)
    void save();            // pending line, then pending header; Tot rewritten
    void cancel();          // pending header and line changes discarded
    bool post();            // confirmation, then ok := true; locked afterwards
    bool deleteInvoice();   // confirmation, then header and lines in one unit of work
    void chooseSupplier();  // the account search's choice onto the header, unless one is set
    void changePayType();   // the payment-method picker onto the header (not posted)
    // Sets the header's rate from typed text: empty clears it (local currency); anything not a
    // positive number is refused (warned, false, nothing changed). Not posted.
    bool setRate(const std::string& text);
    void setCurrency(std::optional<std::int64_t> currencyId); // not posted
    void setDocumentNumber(const std::string& noDoc);         // not posted
    // Prepares the A4 print: Tot := the sum, header posted (allowed on a posted invoice: Tot
    // only follows its lines).
    void preparePrint();

    // --- lines ---
    // The item search, then the quantity dialog; the line is priced from the item and posted;
    // "another item?" repeats. Returns the number of lines added.
    int addItems();
    // One line without dialogs (command line): `unit` 0 piece, 1 box; `price` overrides the
    // item's price. The line is posted; false when refused.
    bool addLine(std::int64_t itemId, double qty, std::optional<double> price, int unit);
    bool postLine();  // Enter in the grid; false when nothing was pending
    bool deleteLine(); // confirmation, then the current line with the total
    void enterLines(); // the focus moves into the line grid: a pending header is posted first

    // The total of the current invoice in its currency (Σ lines' Amount), and in local
    // currency (× Rate when a rate is set).
    double total();
    double localTotal();

    // Runs `f` as one unit of work: committed when it returns, rolled back (and the datasets
    // read again) when it throws.
    void atomically(const std::function<void()>& f);

private:
    class Impl;
    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    std::function<std::int64_t()> m_userId;
    Clock m_clock;
    data::QueryDataset* m_sum = nullptr;
    std::function<int()> m_unitChoice;
    std::unique_ptr<Impl> m_impl; // the implementation's own state
};

} // namespace zumraqa::sales
