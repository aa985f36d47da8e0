#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/value.h"

namespace zumraqa::data {
class Connection;
class DataModule;
} // namespace zumraqa::data

namespace zumraqa::accounts {

// Row notes of the statement, one per kind of document.
inline constexpr const char* kNoteSale = "فاتورة مبيعات";
inline constexpr const char* kNoteSupply = " فاتورة مشتريات";
inline constexpr const char* kNoteSalesReturn = " مستند مردودات مبيعات";
inline constexpr const char* kNotePurchaseReturn = "مستند مردودات مشتريات";
inline constexpr const char* kNoteReceipt = "المقبوضات";
inline constexpr const char* kNotePayment = "المدفوعات";

struct StatementRow {
    std::int64_t id = 0;  // order of insertion
    std::string DateTran; // "YYYY-MM-DD"
    std::optional<double> Value1; // debit: charged to the account
    std::optional<double> Value2; // credit: received from the account
    double Balance = 0;
    std::int64_t ID_No = 0; // number of the source document
    std::string Notes;
};

// The kinds of document a statement lists, in their order within one date.
enum class DocumentKind { Sale, Supply, SalesReturn, PurchaseReturn, Receipt, Payment };
inline constexpr int kDocumentKinds = 6;

// Which documents a statement follows: an SQL condition over the four document header tables
// and one over the two voucher tables, with the named parameters they take.
struct DocumentFilter {
    std::string header;
    std::string voucher;
    std::vector<std::pair<std::string, data::Value>> params;
};

struct DatedDocument {
    DocumentKind kind;
    std::int64_t id = 0;
    std::string date;
    std::optional<double> amount; // in the books' currency (data::bookValue)
};

// The documents dated from `from` to `to` (both included), by date, within one date by kind
// and then by number.
std::vector<DatedDocument> documentsBetween(data::Connection& c, const DocumentFilter& filter,
                                            const std::string& from, const std::string& to);
// The total of each kind (indexed by DocumentKind) dated before `from`; a document without a
// date counts here too, since no period lists it.
std::array<double, kDocumentKinds> totalsBefore(data::Connection& c, const DocumentFilter& filter,
                                                const std::string& from);

// The documents of one payment method: the method field of the headers (idDisplay) and of the
// vouchers (Type_Pay) names it.
DocumentFilter methodDocuments(std::int64_t method);
// totalsBefore() of one method's documents, read in a time that does not grow with the history:
// the months before the month of `from` from the totals the file keeps by method and month
// (data::methodTotalsKept), the days of that month before `from` from the documents. A file
// without the kept totals (open for reading only) has its documents summed.
std::array<double, kDocumentKinds> methodTotalsBefore(data::Connection& c, std::int64_t method,
                                                      const std::string& from);

struct StatementPeriod {
    std::string FromDate, ToDate;
    double Balance_before = 0; // before FromDate, without the opening balance
    double v1 = 0;             // debits before FromDate
    double v2 = 0;             // credits before FromDate
};

// The statement of one account over a date range (both days included). It counts the
// documents the account balance counts: debits are sales invoices on account, payment
// vouchers and purchase returns on account; credits are receipts, supply invoices on
// account and sales returns on account. Rows are held in memory in the order (date,
// insertion); within one date sales invoices come first, then supply invoices, sales
// returns, purchase returns, receipts and payments.
class AccountStatement {
public:
    // The account is the current row of DM.ABSQuery_find (its no_st and opening balance bal);
    // with no such row the account reads as 0 and the statement is empty.
    void run(data::DataModule& dm, const std::string& from, const std::string& to);
    void run(data::Connection& c, std::int64_t account, double openingBalance, const std::string& from,
             const std::string& to);
    void clear();

    std::int64_t account() const { return m_account; }
    double openingBalance() const { return m_opening; }
    const std::vector<StatementRow>& rows() const { return m_rows; }
    const StatementPeriod& period() const { return m_period; }
    // The balance after the last row, the balance and date of the row before it (of the
    // last row when there is only one); 0 and an empty date without rows. Amounts to four
    // decimal places.
    double bal121_now() const { return m_bal121Now; }
    double bal121() const { return m_bal121; }
    const std::string& date121() const { return m_date121; }

private:
    std::int64_t m_account = 0;
    double m_opening = 0;
    std::vector<StatementRow> m_rows;
    StatementPeriod m_period;
    double m_bal121Now = 0, m_bal121 = 0;
    std::string m_date121;
};

} // namespace zumraqa::accounts
