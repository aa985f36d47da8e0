#include "account_statement.h"

#include <algorithm>
#include <cmath>

#include "account_rules.h"
#include "data/data_module.h"
#include "data/schema.h"

namespace zumraqa::accounts {

using data::Value;

namespace {

struct Source {
    const char* table;
    const char* date;
    bool voucher;
};
// By DocumentKind.
constexpr Source kSources[kDocumentKinds] = {{"Looksys", "dateTran", false},  {"Looksys1", "dateTran", false},
                                              {"Looksys2", "dateTran", false}, {"Looksys3", "dateTran", false},
                                              {"in_money", "TranDate", true},  {"out_money", "TranDate", true}};

std::string amountSql(const Source& s) { return s.voucher ? std::string("value1") : data::bookValueSql(s.table); }
std::string whereSql(const Source& s, const DocumentFilter& f) {
    return " FROM " + std::string(s.table) + " WHERE (" + (s.voucher ? f.voucher : f.header) + ")";
}

void bindFilter(data::Statement& st, const DocumentFilter& f) {
    for (const auto& [name, value] : f.params)
        if (st.hasParameter(name)) st.bind(name, value);
}

const char* const kNotes[] = {kNoteSale, kNoteSupply, kNoteSalesReturn, kNotePurchaseReturn, kNoteReceipt, kNotePayment};
constexpr bool kDebit[] = {true, false, false, true, false, true};

double fourPlaces(double v) { return std::round(v * 10000.0) / 10000.0; }

} // namespace

// Each kind is read from the index its filter chooses and put in (date, number) order, which
// the index often gives already; the kinds are then merged by date, the earlier kind first on a
// tie. (An ORDER BY would lead the engine to the index of that order rather than the one of the
// filter: the method's, for one account's documents, reading every account's.)
std::vector<DatedDocument> documentsBetween(data::Connection& c, const DocumentFilter& filter, const std::string& from,
                                            const std::string& to) {
    std::vector<DatedDocument> byKind[kDocumentKinds];
    for (int k = 0; k < kDocumentKinds; ++k) {
        const Source& s = kSources[k];
        const std::string date = s.date;
        auto st = c.prepare("SELECT id, " + date + ", " + amountSql(s) + whereSql(s, filter) + " AND " + date +
                            " >= :d1 AND " + date + " <= :d2");
        bindFilter(*st, filter);
        st->bind("d1", Value(from));
        st->bind("d2", Value(to));
        while (st->step()) {
            DatedDocument d{static_cast<DocumentKind>(k), st->column(0).toInt(), st->column(1).toString(), {}};
            const Value amount = st->column(2);
            if (!amount.isNull()) d.amount = amount.toDouble();
            byKind[k].push_back(std::move(d));
        }
        auto before = [](const DatedDocument& a, const DatedDocument& b) {
            return a.date != b.date ? a.date < b.date : a.id < b.id;
        };
        if (!std::is_sorted(byKind[k].begin(), byKind[k].end(), before))
            std::sort(byKind[k].begin(), byKind[k].end(), before);
    }
    std::vector<DatedDocument> out;
    std::size_t total = 0, at[kDocumentKinds] = {};
    for (auto& v : byKind) total += v.size();
    out.reserve(total);
    while (out.size() < total) {
        int next = -1;
        for (int k = 0; k < kDocumentKinds; ++k)
            if (at[k] < byKind[k].size() && (next < 0 || byKind[k][at[k]].date < byKind[next][at[next]].date))
                next = k;
        out.push_back(std::move(byKind[next][at[next]++]));
    }
    return out;
}

std::array<double, kDocumentKinds> totalsBefore(data::Connection& c, const DocumentFilter& filter,
                                                const std::string& from) {
    // Two sums a kind, so that each reads a range of its index: the dated documents before the
    // day and those without a date.
    std::string sql = "SELECT ";
    for (int k = 0; k < kDocumentKinds; ++k) {
        const Source& s = kSources[k];
        const std::string part = "(SELECT total(" + amountSql(s) + ")" + whereSql(s, filter) + " AND " + s.date;
        sql += std::string(k ? ", " : "") + part + " < :d1) + " + part + " IS NULL)";
    }
    auto st = c.prepare(sql);
    bindFilter(*st, filter);
    st->bind("d1", Value(from));
    std::array<double, kDocumentKinds> out{};
    if (st->step())
        for (int k = 0; k < kDocumentKinds; ++k) out[k] = st->column(k).toDouble();
    return out;
}

DocumentFilter methodDocuments(std::int64_t method) {
    return {"idDisplay = :p", "Type_Pay = :p", {{"p", Value(method)}}};
}

std::array<double, kDocumentKinds> methodTotalsBefore(data::Connection& c, std::int64_t method,
                                                      const std::string& from) {
    const DocumentFilter filter = methodDocuments(method);
    // Nothing is dated before an empty day, while the kept totals hold the undated under "".
    if (from.empty() || !data::methodTotalsKept(c)) return totalsBefore(c, filter, from);
    // The months are those whose "YYYY-MM" sorts before the day's first seven characters; every
    // document of an earlier month sorts before the day, and those of its month before it are
    // the ones from those seven characters on. The kept sums are whole millionths.
    std::string sql = "SELECT ";
    for (int k = 0; k < kDocumentKinds; ++k) {
        const Source& s = kSources[k];
        sql += std::string(k ? ", " : "") + "(SELECT total(total) FROM " + data::kMethodMonthTable +
               " WHERE method = :p AND kind = " + std::to_string(k) +
               " AND month < substr(:d1, 1, 7)) / " +
               std::to_string(static_cast<long long>(data::kMethodMonthUnitsPerMoney)) +
               ".0 + (SELECT total(" + amountSql(s) + ")" + whereSql(s, filter) + " AND " + s.date +
               " >= substr(:d1, 1, 7) AND " + s.date + " < :d1)";
    }
    auto st = c.prepare(sql);
    bindFilter(*st, filter);
    st->bind("d1", Value(from));
    std::array<double, kDocumentKinds> out{};
    if (st->step())
        for (int k = 0; k < kDocumentKinds; ++k)
            out[k] = st->column(k).toDouble();
    return out;
}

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

    // Documents on account: of the account, paid by the account method.
    const DocumentFilter filter{"StNo = :a AND idDisplay = 4", "no_st = :a", {{"a", Value(account)}}};
    const auto before = totalsBefore(c, filter, from);
    for (int k = 0; k < kDocumentKinds; ++k) (kDebit[k] ? m_period.v1 : m_period.v2) += before[k];
    m_period.Balance_before = m_period.v1 - m_period.v2;

    for (auto& d : documentsBetween(c, filter, from, to)) {
        const auto k = static_cast<int>(d.kind);
        StatementRow r;
        r.id = static_cast<std::int64_t>(m_rows.size()) + 1;
        r.ID_No = d.id;
        r.DateTran = std::move(d.date);
        (kDebit[k] ? r.Value1 : r.Value2) = d.amount;
        r.Notes = kNotes[k];
        m_rows.push_back(std::move(r));
    }
    // The rows are added in (date, kind, document) order, so insertion order is index order.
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
