#include "sales_movement.h"

#include "common/dates.h"
#include "data/database.h"

namespace zumraqa::sales {

using data::FieldType;
using data::QueryDataset;
using data::Value;

namespace {

// The method narrows the list through a bound parameter, empty for every method. In number
// order, the order the invoices were stored in.
//
// The list is read a batch at a time, and each batch runs its query again: read through the
// dates, every batch sorts the whole period anew (ten sorts of a busy shop's year). Invoices are
// numbered as they are made, so a period's numbers mostly run together: read along the numbers
// between the period's first and last, the rows come in order with nothing to sort. An invoice
// entered under another day spreads those numbers over other periods' invoices; when they are
// more than a few, the list is read through the dates and sorted after all.
constexpr const char* kListSql = "select *\n"
                                 "from Looksys\n"
                                 "where (datetran>=:d1)and(datetran<=:d2)\n"
                                 "and ((:pay is null)or(idDisplay=:pay))\n"
                                 "order by id";
constexpr const char* kListByNumberSql =
    "select *\n"
    "from Looksys\n"
    "where (id>=(select min(id) from Looksys where (datetran>=:d1)and(datetran<=:d2)))\n"
    "and (id<=(select max(id) from Looksys where (datetran>=:d1)and(datetran<=:d2)))\n"
    "and (+datetran>=:d1)and(+datetran<=:d2)\n"
    "and ((:pay is null)or(idDisplay=:pay))\n"
    "order by id";
constexpr const char* kSpreadSql = "select count(*), min(id), max(id)\n"
                                   "from Looksys\n"
                                   "where (datetran>=:d1)and(datetran<=:d2)";
// Numbers of other periods' invoices read past, beyond the period's own, before sorting pays.
constexpr std::int64_t kSpreadSlack = 1024;
constexpr const char* kSumSql = "select  sum(tot) as Sum_tot\n"
                                "from Looksys\n"
                                "where (datetran>=:d1)and(datetran<=:d2)";
constexpr const char* kSumPaySql = "select  sum(tot) as Sum_tot\n"
                                   "from Looksys\n"
                                   "where (datetran>=:d1)and(datetran<=:d2)and(idDisplay=:id121)";
constexpr const char* kPayTypesSql = "Select *\nfrom Type_Pay";

Value integer(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

std::optional<std::int64_t> optInt(const Value& v) {
    if (v.isNull()) return std::nullopt;
    return v.toInt();
}

std::optional<double> optAmount(const Value& v) {
    if (v.isNull()) return std::nullopt;
    return v.toDouble();
}

QueryDataset* existing(data::DataModule& dm, const char* name) {
    return dynamic_cast<QueryDataset*>(dm.dataset(name));
}

// Reads a one-row sum query again with the period (and method) given.
std::optional<double> sumOf(QueryDataset& q, const SalesMovementFilter& f, bool byMethod) {
    q.close();
    q.setParam("d1", Value(f.from));
    q.setParam("d2", Value(f.to));
    if (byMethod) q.setParam("id121", f.payType ? integer(*f.payType) : Value());
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return optAmount(q.value("Sum_tot"));
}

// Whether the period's numbers run together enough to read the list along them.
bool readByNumber(data::Connection& c, const SalesMovementFilter& f) {
    auto st = c.prepare(kSpreadSql);
    st->bind("d1", Value(f.from));
    st->bind("d2", Value(f.to));
    if (!st->step() || st->column(1).isNull()) return true; // nothing to read either way
    const std::int64_t count = st->column(0).toInt();
    const std::int64_t span = st->column(2).toInt() - st->column(1).toInt() + 1;
    return span <= 2 * count + kSpreadSlack;
}

} // namespace

std::vector<SalesMovementRow> salesMovementRows(data::Connection& c, const SalesMovementFilter& f) {
    std::string sql =
        "SELECT h.id, h.dateTran, h.TimeTran, h.StNo, h.NameSt, h.idDisplay, t.Type_Pay, "
        "h.notes, h.Tot FROM Looksys h LEFT JOIN Type_Pay t ON t.id = h.idDisplay "
        "WHERE h.dateTran >= :d1 AND h.dateTran <= :d2";
    if (f.payType) sql += " AND h.idDisplay = :pay";
    sql += " ORDER BY h.id";
    auto st = c.prepare(sql);
    st->bind("d1", Value(f.from));
    st->bind("d2", Value(f.to));
    if (f.payType) st->bind("pay", integer(*f.payType));
    std::vector<SalesMovementRow> out;
    while (st->step()) {
        SalesMovementRow r;
        r.id = st->column(0).toInt();
        r.date = st->column(1).toString();
        r.time = st->column(2).toString();
        r.account = optInt(st->column(3));
        r.accountName = st->column(4).toString();
        r.payType = optInt(st->column(5));
        r.payTypeName = st->column(6).toString();
        r.notes = st->column(7).toString();
        r.total = st->column(8).isNull() ? 0.0 : st->column(8).toDouble();
        out.push_back(std::move(r));
    }
    return out;
}

SalesMovementTotals salesMovementTotals(data::Connection& c, const SalesMovementFilter& f) {
    SalesMovementTotals t;
    auto sum = c.prepare(kSumSql);
    sum->bind("d1", Value(f.from));
    sum->bind("d2", Value(f.to));
    if (sum->step()) t.period = optAmount(sum->column(0));
    if (f.payType) {
        auto byPay = c.prepare(kSumPaySql);
        byPay->bind("d1", Value(f.from));
        byPay->bind("d2", Value(f.to));
        byPay->bind("id121", integer(*f.payType));
        if (byPay->step()) t.method = optAmount(byPay->column(0));
    }
    return t;
}

std::string payTypeName(data::Connection& c, std::int64_t id) {
    auto st = c.prepare("SELECT Type_Pay FROM Type_Pay WHERE id = :id");
    st->bind("id", integer(id));
    return st->step() ? st->column(0).toString() : std::string();
}

SalesMovement::SalesMovement(data::DataModule& dm, shell::Interaction& ui) : m_dm(dm), m_ui(ui) {
    m_payTypes = existing(dm, "ABSQuery_Type_Pay");
    if (!m_payTypes) {
        m_payTypes = dm.addQuery("ABSQuery_Type_Pay", kPayTypesSql);
        dm.setTypesFrom(*m_payTypes, "Type_Pay");
        dm.addSource("Ds_ABSQuery_Type_Pay", m_payTypes, false);
    }
    m_list = existing(dm, "ABSQuery_TranLooksys");
    if (!m_list) {
        m_list = dm.addQuery("ABSQuery_TranLooksys", kListSql);
        dm.setTypesFrom(*m_list, "Looksys");
        m_list->addLookupField("Lookup_Type_Pay", FieldType::Text, 55, {"idDisplay"}, *m_payTypes,
                               {"id"}, "Type_Pay");
        for (const char* p : {"d1", "d2", "pay"})
            m_list->setParam(p, Value());
        dm.addSource("Ds_ABSQuery_TranLooksys", m_list, false);
    }
    m_sumTot = existing(dm, "ABSQuery_Sum_Tot");
    if (!m_sumTot) {
        m_sumTot = dm.addQuery("ABSQuery_Sum_Tot", kSumSql);
        m_sumTot->setFieldType("Sum_tot", FieldType::Amount);
        for (const char* p : {"d1", "d2"})
            m_sumTot->setParam(p, Value());
    }
    m_sumTotTypePay = existing(dm, "ABSQuery_Sum_Tot_Type_Pay");
    if (!m_sumTotTypePay) {
        m_sumTotTypePay = dm.addQuery("ABSQuery_Sum_Tot_Type_Pay", kSumPaySql);
        m_sumTotTypePay->setFieldType("Sum_tot", FieldType::Amount);
        for (const char* p : {"d1", "d2", "id121"})
            m_sumTotTypePay->setParam(p, Value());
    }
    m_listSource = dm.dataSource("Ds_ABSQuery_TranLooksys");
    m_payTypesSource = dm.dataSource("Ds_ABSQuery_Type_Pay");
    if (!m_payTypes->active()) m_payTypes->open();
}

void SalesMovement::chooseMethod(std::optional<std::int64_t> id) {
    m_method = id;
    // Hidden, the method total is no longer the chosen method's: it is read again at apply.
    m_methodShown = false;
    m_methodTotal.reset();
}

bool SalesMovement::apply(const std::string& from, const std::string& to) {
    if (!common::isDate(from) || !common::isDate(to)) {
        m_ui.warn(kBadReportDate);
        return false;
    }
    if (!m_payTypes->active()) m_payTypes->open();
    SalesMovementFilter f{from, to, std::nullopt};
    if (m_methodOn) {
        // With none chosen, the method the list stands on: its first.
        f.payType = m_method;
        if (!f.payType && !m_payTypes->isEmpty()) {
            m_payTypes->first();
            f.payType = optInt(m_payTypes->value("id"));
        }
    }
    m_list->close();
    const char* sql = readByNumber(m_dm.connection(), f) ? kListByNumberSql : kListSql;
    if (m_list->sql() != sql) m_list->setSql(sql);
    m_list->setParam("d1", Value(f.from));
    m_list->setParam("d2", Value(f.to));
    m_list->setParam("pay", f.payType ? integer(*f.payType) : Value());
    m_list->open();
    m_applied = f;
    m_periodTotal = sumOf(*m_sumTot, f, false);
    m_methodTotal.reset();
    m_methodShown = false;
    m_methodName.clear();
    if (m_methodOn && f.payType) {
        m_methodTotal = sumOf(*m_sumTotTypePay, f, true);
        m_methodShown = true;
        m_methodName = payTypeName(m_dm.connection(), *f.payType);
    }
    return true;
}

void SalesMovement::showing() {
    m_methodShown = false;
    m_methodTotal.reset();
    if (!m_payTypes->active())
        m_payTypes->open();
    else
        m_payTypes->refresh();
}

std::vector<SalesMovementRow> SalesMovement::rows() {
    if (m_applied.from.empty() || !m_list->active() || m_list->isEmpty()) return {};
    return salesMovementRows(m_dm.connection(), m_applied);
}

} // namespace zumraqa::sales
