#pragma once

#include "data/data_module.h"
#include "shell/interaction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zumraqa::sales {

// Texts the sales invoice shows.
inline constexpr const char* kPostQuestion = "هل تريد ترحيل الفاتورة يرجى التأكيد ";
inline constexpr const char* kPostedMessage = "عفواً الفاتورة مرحلية ";
inline constexpr const char* kUnknownCode = "عفواً الباكود غير مدرج في ملف لالاصناف ";
inline constexpr const char* kDeleteInvoiceQuestion = "هل تريد حذف الفاتورة ؟";
inline constexpr const char* kCustomerLabel = "اسم الزبون ";
inline constexpr const char* kDeleteLineQuestion = "هل تريد حذف الصنف من الفاتورة ؟";
inline constexpr const char* kBadQuantity = "عفواً الكمية المدخلة ليست رقماً";
inline constexpr const char* kNoInvoice =
    "عفواً لا توجد فاتورة، اضف فاتورة اولاً / there is no invoice: add one first";
inline constexpr const char* kNoItemChosen = "عفواً لم يتم اختيار صنف / no item was chosen";
inline constexpr const char* kPostThroughButton =
    "عفواً الترحيل يتم بزر الترحيل فقط / an invoice is posted only by its post button";
inline constexpr const char* kNoBoxUnit =
    "عفواً الصنف لا يباع بالصندوق: ليس له وحدة صندوق او عبوة / the item is not sold by the box: "
    "it has no box unit or no pieces per box";
inline constexpr const char* kNoBoxPrice =
    "عفواً الصنف ليس له سعر صندوق / the item has no box price";
inline constexpr const char* kNotCustomer =
    "عفواً البيع الآجل لحساب زبون فقط / a sale on account is charged to a customer's account only";

inline constexpr const char* kBadDate =
    "عفواً التاريخ غير صحيح: اكتبه بالصيغة سنة-شهر-يوم / not a date: type it as YYYY-MM-DD";
inline constexpr const char* kInvoiceHasReturns =
    "عفواً على الفاتورة مردودات مبيعات: احذف المردودات اولاً / the invoice has sales returns: delete them first";
inline constexpr const char* kLineHasReturns =
    "عفواً على الفاتورة مردودات مبيعات: لا يعدل ولا يحذف صنف منها / the invoice has sales returns: its lines "
    "can no longer be changed or deleted";

// The customer list's own query; the list screen may have added it to the module already.
inline constexpr const char* kCustomerListQuery = "ABSQuery_List_Cust";

// Columns of the line grid the operations refer to (from 0).
enum LineColumn { kItemColumn = 1, kPriceColumn = 3, kDeliveredColumn = 6, kLabColumn = 7 };

// Whether the header's current invoice is posted, and so locked whole.
bool invoicePosted(const data::Dataset& header);

// Today and now as stored: "YYYY-MM-DD" and "HH:MM:SS" (local time unless replaced).
struct Clock {
    std::function<std::string()> today;
    std::function<std::string()> now;
    static Clock system();
};

// The sales invoice: the rules of its two datasets and every operation of its screen, over
// the shared datasets `DM.ABSTable1_Looksys` (headers) and `DM.ABSTable2_d_z` (lines).
// Making one attaches the rules and adds `ABSQuery_sum` (with `Ds_ABSQuery_sum`) to the
// module; the rules go again with the object. One operation that writes commits as one unit,
// and so does every post of a line, whichever path posts it, with the total it rewrites.
// A posted invoice is locked: its header and lines change no more, except its payment method
// (the popup item) and its deletion with the supervisor code. No line is stored without its
// invoice and its item, nor with a quantity or price out of bounds.
class Sales {
public:
    Sales(data::DataModule& dm, shell::Interaction& ui, std::function<std::int64_t()> userId,
          Clock clock = Clock::system());
    ~Sales();
    Sales(const Sales&) = delete;
    Sales& operator=(const Sales&) = delete;

    data::DataModule& dm() { return m_dm; }
    data::TableDataset& header() { return *m_dm.ABSTable1_Looksys; }
    data::TableDataset& lines() { return *m_dm.ABSTable2_d_z; }
    data::QueryDataset& sum() { return *m_sum; }

    // What the pickers chose beyond the row they leave current: the unit of the item
    // search (0 piece, 1 box, other none) and the date of the date dialog.
    void setUnitChoice(std::function<int()> f) { m_unitChoice = std::move(f); }
    void setDateChoice(std::function<std::string()> f) { m_dateChoice = std::move(f); }
    // Refreshes the account statement for a customer name (the statement screen's part).
    void setStatementRefresh(std::function<void(const std::string&)> f) {
        m_statementRefresh = std::move(f);
    }
    const std::function<void(const std::string&)>& statementRefresh() const { return m_statementRefresh; }
    const Clock& clock() const { return m_clock; }

    // --- screen events ---
    void showing();   // last invoice, account type of the account search, the sum opened
    void activated(); // opens the sum
    void closing();   // posts a pending header, then a pending line
    bool posted() const;
    // Typing into the header's boxes starts an edit only for an invoice dated today.
    bool autoEditAllowed() const;
    // The number of lines of the current invoice.
    std::int64_t lineCount() { return lines().active() ? lines().recordCount() : 0; }

    // --- the document ---
    bool create();                 // invoice type, payment method, customer, first item
    // The customer list's current customer onto the header; false (nothing changed) on
    // Cancel, on a posted invoice or when the chosen account is not a customer.
    bool chooseCustomerFromList();
    void chooseAccountByName();    // the account search's choice, unless an account is set
    void edit();
    void save();
    bool post();
    void changePayType();        // refused silently on a posted invoice; not saved
    void changePayTypeAndSave(); // the popup's way: saved, whatever the posted flag
    void invoiceTypeChosen();    // the invoice-type list closed: the header is saved
    void setInvoiceType(std::int64_t type);
    bool deleteInvoice();
    void setNextReading(int step); // car service: current reading (notes) + step
    void chooseCarModel();

    // --- lines ---
    // The barcode path: a posted line of `qty` at the piece or box price; false when
    // refused or when no item has the code.
    bool scan(const std::string& code, double qty, bool piecePrice);
    // The item search and quantity dialog path; the line is posted.
    bool addNewItem();
    // The grid's edit button (and "Add item") on the given column; returns the column the
    // grid should select afterwards.
    int gridEditButton(int column);
    bool deleteLine();
    // Posts the line being typed (Enter in the grid); false when nothing was pending.
    bool postLine();
    // The focus moves into the line grid: a pending header is posted first.
    void enterLines();

    // Runs `f` as one unit of work: committed when it returns, rolled back (and the datasets
    // read again) when it throws.
    void atomically(const std::function<void()>& f);

private:
    class HeaderWatch;
    void installRules();
    void removeRules();
    void refreshTotal(); // sum read again, header Tot rewritten and posted
    bool refuseIfPosted();
    bool refuseWithoutInvoice();
    bool refuseQuantity(double qty);
    bool storedPosted(const data::Value& id);
    // Sales returns were made from the invoice: what they take back rests on its lines.
    bool hasReturns(const data::Value& invoiceId);
    // The chosen account is a customer (an account of the customers' type).
    bool isCustomer(const data::Value& account);
    // Price, unit, name and pieces per box of the line from its item, as the grid's edit
    // button prices them (`unit` 0 piece, 1 box); false when there is no such item.
    bool priceFromItem(data::Dataset& l, const data::Value& item, int unit);
    void checkLine(data::Dataset& l);
    // A box line of `item` cannot be charged as stock counts it (warned): the item has no box
    // unit of its own or no pieces per box, or, `atBoxPrice`, no box price.
    bool refuseBoxLine(const data::Value& item, bool atBoxPrice);
    void beginLine(); // a pending header posted, then a new line unless one is pending
    void resync();
    data::QueryDataset& customerList();
    bool editing(const data::Dataset& ds) const;

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    std::function<std::int64_t()> m_userId;
    Clock m_clock;
    data::QueryDataset* m_sum = nullptr;
    std::function<int()> m_unitChoice;
    std::function<std::string()> m_dateChoice;
    std::function<void(const std::string&)> m_statementRefresh;
    std::unique_ptr<HeaderWatch> m_watch;
    bool m_deletingInvoice = false;
    // Writes to a posted header that the lock lets through: the payment-method popup.
    bool m_unlocked = false;
    bool m_posting = false; // post() sets ok
    // The item and unit an operation priced the pending line with; a line whose item or
    // unit differ from them (or from its stored ones) is priced again when posted.
    std::optional<std::pair<data::Value, data::Value>> m_priced;
};

} // namespace zumraqa::sales
