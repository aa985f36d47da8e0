#pragma once

#include "data/data_module.h"
#include "sales/sales.h"
#include "sales/supply.h"
#include "shell/interaction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zumraqa::sales {

// Texts the purchase returns show.
inline constexpr const char* kPurchaseReturnNotePrefix = "مردودات فاتورة توريد ";
inline constexpr const char* kPurchaseReturnPosted =
    "عفواً فاتورة مردودات المشتريات مرحلية / the purchase return is posted and cannot be changed";
inline constexpr const char* kNoPurchaseReturnForInvoice =
    "عفواً لا توجد مردودات مشتريات لهذه الفاتورة، اضف مردودات اولاً / there is no purchase return for "
    "the shown supply invoice: add one first";
inline constexpr const char* kItemNotBought =
    "عفواً الصنف غير موجود في فاتورة التوريد / the item was not bought on this supply invoice";
inline constexpr const char* kNothingBought =
    "عفواً فاتورة التوريد بلا اصناف: لا شيء لارجاعه / the supply invoice has no lines: nothing to return";
inline constexpr const char* kReturnBeyondBought =
    "عفواً الكمية المرتجعة اكثر من الكمية المشتراة ناقص ما سبق ارجاعه / the quantity returned is more "
    "than the supply invoice bought less what was already returned";
inline constexpr const char* kReturnAbovePaid =
    "عفواً سعر المردود اعلى مما دفع للمورد في الفاتورة / the return's price is above what the supply "
    "invoice paid for the item";
inline constexpr const char* kReturnAbovePaidTotal =
    "عفواً قيمة مردودات الصنف اكثر مما دفع للمورد فيه في الفاتورة / the value returned of the item is more "
    "than the supply invoice paid for it";
inline constexpr const char* kPurchaseReturnKeepsInvoice =
    "عفواً المردودات تبقى على حساب فاتورتها وطريقة دفعها وعملتها وتاريخها / a purchase return keeps its "
    "supply invoice's account, payment method, currency and date";
inline constexpr const char* kDeletePurchaseReturnQuestion = "هل تريد حذف فاتورة مردودات المشتريات ؟";
inline constexpr const char* kDeletePurchaseReturnLineQuestion =
    "هل تريد حذف الصنف من فاتورة مردودات المشتريات ؟";

// "مردودات فاتورة توريد " + the supply invoice's date (dd/mm/yyyy) + its number.
std::string purchaseReturnNote(const std::string& invoiceDate, std::int64_t invoiceId);

// Purchase returns: goods sent back to the supplier of a supply invoice. Headers in `Looksys3`
// (dataset `DM.ABSTable_Looksys3`), lines in `d_z3` (dataset `ABSTable_d_z3`, a detail of the
// headers, added to the module with its source `Ds_ABSTable_d_z3` when missing). A return is
// made from the supply invoice `supply` shows and keeps its number in `no_doc`, its account,
// payment method, date, currency (`Type_Currency`) and rate (`Rate`); its `Tot` (in the
// invoice's currency) follows its lines (Price x Qty). A line returns no item and no more
// pieces than the invoice bought less what other lines already returned against it, at no
// more than the dearest piece price the invoice paid. Every write is one unit of work; a
// posted return is locked; deleting one takes the supervisor code and its lines with it.
class PurchaseReturns {
public:
    PurchaseReturns(data::DataModule& dm, shell::Interaction& ui, Supply& supply,
                    std::function<std::int64_t()> userId, Clock clock = Clock::system());
    ~PurchaseReturns();
    PurchaseReturns(const PurchaseReturns&) = delete;
    PurchaseReturns& operator=(const PurchaseReturns&) = delete;

    data::TableDataset& header() { return *m_dm.ABSTable_Looksys3; }
    data::TableDataset& lines();

    void setUnitChoice(std::function<int()> f) { m_unitChoice = std::move(f); }

    // Opens the returns and their lines (every return), on the last one.
    void showing();
    bool posted() const;
    // The supply invoice the current return was made from.
    std::optional<std::int64_t> invoiceOf();

    // A return header for the shown supply invoice, then the item search and the quantity
    // dialog for its first line (posted). False when refused or cancelled.
    bool addForShownInvoice();
    // The shown supply invoice's current line copied into its current return (all of its
    // quantity, or `qty`), posted.
    bool copySupplyLine(std::optional<double> qty = std::nullopt);
    // Item search and quantity dialog onto the current return; posted.
    bool addItem();
    // The same by the command line: the supply line `lineId` (of the return's invoice).
    bool addFromLine(std::int64_t lineId, std::optional<double> qty);
    bool postLine();
    bool deleteLine();
    bool post();
    bool deleteReturn(); // supervisor code, confirmation; header and lines

    void atomically(const std::function<void()>& f);

private:
    class Impl;
    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    Supply& m_supply;
    std::function<std::int64_t()> m_userId;
    Clock m_clock;
    std::function<int()> m_unitChoice;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zumraqa::sales
