#pragma once

#include "data/data_module.h"
#include "sales/sales.h"
#include "shell/interaction.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zumraqa::sales {

// Texts the returns show.
inline constexpr const char* kNoSalesInvoices = "عفواً ...لايوجد فواتير مبيعات للاستردادها ";
inline constexpr const char* kReturnNotePrefix = "مردودات فاتورة ";
inline constexpr const char* kPostReturnQuestion = kPostQuestion;
inline constexpr const char* kReturnPosted =
    "عفواً فاتورة المردودات مرحلية / the return is posted and cannot be changed";
inline constexpr const char* kNoReturnForInvoice =
    "عفواً لا توجد فاتورة مردودات لهذه الفاتورة، اضف مردودات اولاً / there is no return for the "
    "shown invoice: add one first";
inline constexpr const char* kNoReturn =
    "عفواً لا توجد فاتورة مردودات / there is no return: add one first";
inline constexpr const char* kItemNotSold =
    "عفواً الصنف غير موجود في فاتورة المبيعات / the item was not sold on this invoice";
inline constexpr const char* kReturnBeyondSold =
    "عفواً الكمية المرتجعة اكثر من الكمية المباعة ناقص ما سبق ارجاعه / the quantity returned is "
    "more than the invoice sold less what was already returned";
inline constexpr const char* kReturnAboveCharged =
    "عفواً سعر المردود اعلى مما دفعه الزبون في الفاتورة / the return's price is above what the "
    "invoice charged for the item";
inline constexpr const char* kReturnAboveChargedTotal =
    "عفواً قيمة مردودات الصنف اكثر مما دفعه الزبون فيه في الفاتورة / the value returned of the item is "
    "more than the invoice charged for it";
inline constexpr const char* kReturnKeepsInvoice =
    "عفواً المردودات تبقى على حساب فاتورتها وطريقة دفعها وتاريخها / a return keeps its invoice's "
    "account, payment method and date";
inline constexpr const char* kDeleteReturnQuestion = "هل تريد حذف فاتورة المردودات ؟";
inline constexpr const char* kDeleteReturnThroughButton =
    "عفواً حذف المردودات يتم بزر الحذف ورمز المشرف فقط / a return is deleted only by its delete "
    "button with the supervisor code";
inline constexpr const char* kDeleteReturnLineQuestion = "هل تريد حذف الصنف من فاتورة المردودات ؟";

// "مردودات فاتورة " + the invoice date as the system shows dates (dd/mm/yyyy) + its number,
// date and number written together.
std::string returnNote(const std::string& invoiceDate, std::int64_t invoiceId);

// Sales returns: the rules of `DM.ABSTable_Looksys2` (headers) and `DM.ABSTable_d_z2` (lines)
// and the operations of the returns panel of the sales screen. A return is made from the
// invoice `sales` shows and keeps its number in `no_doc`; its `Tot` follows its lines' amounts
// (Price x Qty), and a line returns no item and no more pieces than the invoice sold less what
// other lines already returned against it. Every write is one unit of work; a posted return
// is locked; deleting one takes the supervisor code and takes its lines with it.
// Making one attaches the rules; they go again with the object.
class SalesReturns {
public:
    SalesReturns(data::DataModule& dm, shell::Interaction& ui, Sales& sales,
                 std::function<std::int64_t()> userId, Clock clock = Clock::system());
    ~SalesReturns();
    SalesReturns(const SalesReturns&) = delete;
    SalesReturns& operator=(const SalesReturns&) = delete;

    data::TableDataset& header() { return *m_dm.ABSTable_Looksys2; }
    data::TableDataset& lines() { return *m_dm.ABSTable_d_z2; }

    // The unit the item search chose: 0 piece, 1 box, other none.
    void setUnitChoice(std::function<int()> f) { m_unitChoice = std::move(f); }

    // Opens the returns and their lines (every return, whatever the day), on the last one.
    void showing();
    bool posted() const;
    // The invoice number the current return was made from (empty for none or an older
    // return that did not keep it).
    std::optional<std::int64_t> invoiceOf();

    // The panel's add button: a return header for the shown invoice, then the item search
    // and the quantity dialog for its first line (posted). False when refused or cancelled;
    // a cancel after the header leaves the header without lines.
    bool addForShownInvoice();
    // A double-click on the shown invoice's current line: the line copied into the current
    // return of that invoice and posted.
    bool copySalesLine();
    // The same with a part of the line's quantity (its amount follows).
    bool copySalesLine(double qty);
    // The item search and quantity dialog onto the current return; the line is posted.
    bool addItem();
    // Posts the line being typed (Enter in the grid); false when nothing was pending.
    bool postLine();
    // The current return line removed, with the total.
    bool deleteLine();
    // Posts (locks) the current return after the confirm question.
    bool post();
    // Deletes the current return and its lines: the supervisor code, then a confirm.
    bool deleteReturn();

    // Runs `f` as one unit of work: committed when it returns, rolled back (and the datasets
    // read again) when it throws.
    void atomically(const std::function<void()>& f);

private:
    void installRules();
    void removeRules();
    bool editing(const data::Dataset& ds) const;
    bool storedPosted(const data::Value& id);
    bool refuseIfPosted();
    void checkLine(data::Dataset& l);
    void rewriteTotal(const data::Value& returnId);
    // Puts the current return on the last return of the shown invoice; false when none.
    bool locateReturnOfShownInvoice();
    bool chooseItemLine();
    bool copyLine(std::optional<double> qty);
    // Appends a line, fills it and posts it; a refused line is taken back (false).
    bool appendLine(const std::function<void(data::Dataset&)>& fill);
    void resync();

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    Sales& m_sales;
    std::function<std::int64_t()> m_userId;
    Clock m_clock;
    std::function<int()> m_unitChoice;
    bool m_posting = false;  // post() sets ok
    bool m_deleting = false; // deleteReturn() removes the header and its lines
};

} // namespace zumraqa::sales
