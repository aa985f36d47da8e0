#pragma once

#include "account_statement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zumraqa::data {
class Connection;
class DataModule;
} // namespace zumraqa::data

namespace zumraqa::accounts {

// Notes of the cash book's own rows; the other rows carry the statement's notes.
inline constexpr const char* kNoteOpeningBalance = "الرصيد السابق";
inline constexpr const char* kCashNotePurchaseReturn = " مستند مردودات مشتريات";

// The money of one payment method (cash, cheques, an e-payment service, ...) over a date range,
// both days included, like a cash book. Money in (Value1): sales invoices, purchase returns and
// receipts of the method; money out (Value2): supply invoices, sales returns and payments.
// Supply invoices and purchase returns count in the books' currency (data::bookValue).
//
// The first row is the opening balance, dated the day before the range; then every document of
// the range by date, within one date sales, supply, sales returns, purchase returns, receipts,
// payments, each kind by number. The opening balance counts every kind listed, so the closing
// balance of one range is the opening balance of the next.
class CashBook {
public:
    // The method is the current row of DM.Type_Pay; with no row the book holds only the
    // opening row, at 0.
    void run(data::DataModule& dm, const std::string& from, const std::string& to);
    void run(data::Connection& c, std::optional<std::int64_t> method, const std::string& from,
             const std::string& to);
    void clear();

    std::optional<std::int64_t> method() const { return m_method; }
    const std::vector<StatementRow>& rows() const { return m_rows; }
    // v1: money in before FromDate; v2: money out before it; Balance_before = v1 - v2.
    const StatementPeriod& period() const { return m_period; }
    // The balance after the last row.
    double closingBalance() const { return m_rows.empty() ? 0.0 : m_rows.back().Balance; }

private:
    std::optional<std::int64_t> m_method;
    std::vector<StatementRow> m_rows;
    StatementPeriod m_period;
};

} // namespace zumraqa::accounts
