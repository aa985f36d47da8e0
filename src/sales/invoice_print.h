#pragma once

#include "accounts/account_statement.h"
#include "data/value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zumraqa::data {
class Dataset;
}

namespace zumraqa::sales {

class Sales;

// Labels of the balance lines under the printed total.
inline constexpr const char* kOutstandingLabel = "outstanding invoice balance ";
inline constexpr const char* kGrossTotalLabel = "Gross Total";

// A stored date "YYYY-MM-DD" as the system's short date dd/mm/yyyy; other text as it is.
std::string shortDate(const std::string& stored);
// The plain decimal text of a number: no thousands separator, no fixed decimals; empty for
// an empty value.
std::string plainNumber(const data::Value& v);

// The QR text of an invoice: "namecustomer:" NAME "Invoice.No: " ID " Date :" DATE " Total"
// TOT, pieces trimmed, then the whole trimmed. `dateText` is the displayed date.
std::string invoiceQrText(const std::string& customerName, const std::string& invoiceId,
                          const std::string& dateText, const data::Value& tot);

// The symbol of a text as the invoice prints it (level L, quiet zone 4, one pixel per
// module) as PNG bytes; empty when the text cannot be encoded.
std::vector<std::uint8_t> invoiceQrPng(const std::string& text);

struct InvoiceQr {
    std::string text;
    std::vector<std::uint8_t> png;
};
// The QR of the header's current invoice (DM.ABSTable1_Looksys or any dataset with NameSt,
// id, dateTran and Tot); empty text and picture when the header has no row.
InvoiceQr currentInvoiceQr(const data::Dataset& header);

// The print-support row (FLOGO): the QR picture and the customer's balances.
struct InvoicePrintRow {
    data::Blob LOGO;           // PNG
    data::Value Balance;       // empty when zero
    std::string outBal;        // label, empty when Balance is
    data::Value Balance_now;   // empty when zero
    std::string outBal_now;    // label, empty when Balance_now is
    data::Value Date_last;     // "YYYY-MM-DD" or empty
};

// The print operation of the sales screen up to its template.
class InvoicePrint {
public:
    // The screen is shown: the row is emptied.
    void showing();
    // Balances of the invoice's own account (StNo) over today − 30 days .. today, the QR of
    // the current invoice, and the header saved with Tot = the lines' sum when that differs
    // and the invoice is not posted. DM.ABSQuery_find is left on the invoice's account and the
    // Sales statement-refresh hook is called, so the statement screen shows that account.
    void prepare(Sales& s);

    bool hasRow() const { return m_hasRow; }
    const InvoicePrintRow& row() const { return m_row; }
    const accounts::AccountStatement& statement() const { return m_statement; }

private:
    bool m_hasRow = false;
    InvoicePrintRow m_row;
    accounts::AccountStatement m_statement;
};

} // namespace zumraqa::sales
