#include "account_statement.h"

#include <algorithm>
#include <cmath>

#include "account_rules.h"
#include "data/data_module.h"
#include "data/schema.h"

namespace zumraqa::accounts {

using data::Value;

namespace {

// The documents of one account, debit or credit, as the balance counts them: each in the
// books' currency (data::bookValueSql). Every source is read by (account, method, date) or
// (account, date), so that a busy account reads only its own rows.
std::string rangeSql() {
    auto doc = [](int src, const char* table) {
        return std::string(src ? " UNION ALL " : "") + "SELECT " + std::to_string(src) + (src ? "" : " AS src") +
               ", id, dateTran, " + data::bookValueSql(table) + " FROM " + table +
               " WHERE StNo = :a AND idDisplay = 4 AND dateTran >= :d1 AND dateTran <= :d2";
    };
    return doc(0, "Looksys") + doc(1, "Looksys1") + doc(2, "Looksys2") + doc(3, "Looksys3") +
           " UNION ALL SELECT 4, id, TranDate, value1 FROM in_money"
           " WHERE no_st = :a AND TranDate >= :d1 AND TranDate <= :d2"
           " UNION ALL SELECT 5, id, TranDate, value1 FROM out_money"
           " WHERE no_st = :a AND TranDate >= :d1 AND TranDate <= :d2"
           " ORDER BY 3, 1, 2";
}

// Before the range; a document without a date counts here, as it does in the balance.
std::string beforeSql() {
    auto doc = [](const char* table) {
        return "(SELECT total(" + data::bookValueSql(table) + ") FROM " + table +
               " WHERE StNo = :a AND idDisplay = 4 AND ifnull(dateTran, '') < :d1)";
    };
    return "SELECT " + doc("Looksys") + " + " + doc("Looksys3") +
           " + (SELECT total(value1) FROM out_money WHERE no_st = :a AND ifnull(TranDate, '') < :d1), " +
           doc("Looksys1") + " + " + doc("Looksys2") +
           " + (SELECT total(value1) FROM in_money WHERE no_st = :a AND ifnull(TranDate, '') < :d1)";
}

const char* const kNotes[] = {kNoteSale, kNoteSupply, kNoteSalesReturn, kNotePurchaseReturn, kNoteReceipt, kNotePayment};
constexpr bool kDebit[] = {true, false, false, true, false, true};

double fourPlaces(double v) { return std::round(v * 10000.0) / 10000.0; }

} // namespace

void AccountStatement::clear() {
    m_rows.clear();
    m_period = {};
    m_bal121Now = m_bal121 = 0;
    m_date121.clear();
}

void AccountStatement::run(data::DataModule& dm, const std::string& from, const std::string& to) {
    data::Dataset& find = *dm.ABSQuery_find;
    const bool has = find.active() && !find.isEmpty();
    run(dm.connection(), has ? find.integer("no_st") : 0, has ? find.amount("bal") : 0.0, from, to);
}

void AccountStatement::run(data::Connection& c, std::int64_t account, double openingBalance,
                           const std::string& from, const std::string& to) {
    clear();
    m_account = account;
    m_opening = openingBalance;
    m_period.FromDate = from;
    m_period.ToDate = to;

    auto before = c.prepare(beforeSql());
    before->bind("a", Value(account));
    before->bind("d1", Value(from));
    if (before->step()) {
        m_period.v1 = before->column(0).toDouble();
        m_period.v2 = before->column(1).toDouble();
    }
    m_period.Balance_before = m_period.v1 - m_period.v2;

    auto range = c.prepare(rangeSql());
    range->bind("a", Value(account));
    range->bind("d1", Value(from));
    range->bind("d2", Value(to));
    while (range->step()) {
        const auto src = range->column(0).toInt();
        if (src < 0 || src > 5) continue;
        StatementRow r;
        r.id = static_cast<std::int64_t>(m_rows.size()) + 1;
        r.ID_No = range->column(1).toInt();
        r.DateTran = range->column(2).toString();
        const Value amount = range->column(3);
        std::optional<double> v = amount.isNull() ? std::nullopt : std::optional<double>(amount.toDouble());
        (kDebit[src] ? r.Value1 : r.Value2) = v;
        r.Notes = kNotes[src];
        m_rows.push_back(std::move(r));
    }
    // The rows are added in (date, source, document) order, so insertion order is index order.
    double b = m_period.Balance_before + m_opening;
    for (auto& r : m_rows) {
        b += r.Value1.value_or(0) - r.Value2.value_or(0);
        r.Balance = b;
    }
    if (!m_rows.empty()) {
        const StatementRow& last = m_rows.back();
        const StatementRow& prev = m_rows.size() > 1 ? m_rows[m_rows.size() - 2] : last;
        m_bal121Now = fourPlaces(last.Balance);
        m_bal121 = fourPlaces(prev.Balance);
        m_date121 = prev.DateTran;
    }
}

} // namespace zumraqa::accounts
