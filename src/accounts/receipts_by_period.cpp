/*
 * Keeps a list of in_money rows for a date range, narrowed to one payment method or one account
 * when asked, on named queries held by the data module. The constructor finds or adds those
 * queries and reads the current range and filters back from the list's parameters. A change that
 * alters the conditions goes through reread(), which binds what filter() gives and opens the list
 * again. printRows() hands the same filter to listVouchers().
 */
#include "receipts_by_period.h"

#include "common/dates.h"

namespace zumraqa::accounts {

using data::FieldType;
using data::QueryDataset;
using data::Value;

namespace {

// The method and the account narrow the list through bound parameters: an empty one takes
// every method (account). Ordered by number, the order the receipts were stored in.
constexpr const char* kListSql = "Select *\n"
                                 "From in_money\n"
                                 "where (TranDate>=:d1)and(TranDate<=:d2)\n"
                                 "and ((:pay is null)or(Type_Pay=:pay))\n"
                                 "and ((:acc is null)or(no_st=:acc))\n"
                                 "order by id";
constexpr const char* kPayTypesSql = "Select *\nfrom Type_Pay";
constexpr const char* kAccountsSql = "Select no_st,name_st,type_class\nfrom student";

// std::int64_t is long on 64-bit Linux and long long on Windows; the cast gives Value the same
// argument type on both.
Value integer(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

// An empty optional becomes a null Value, which is what the "is null" tests in kListSql need to
// let every row through.
Value orNull(const std::optional<std::int64_t>& v) {
    return v ? integer(*v) : Value();
}
Value orNull(const std::optional<std::string>& v) {
    return v ? Value(*v) : Value();
}

std::optional<std::string> textParam(const QueryDataset& q, const char* name) {
    const Value v = q.param(name);
    if (v.isNull()) return std::nullopt;
    return v.toString();
}
std::optional<std::int64_t> intParam(const QueryDataset& q, const char* name) {
    const Value v = q.param(name);
    if (v.isNull()) return std::nullopt;
    return v.toInt();
}

} // namespace

ReceiptsByPeriod::ReceiptsByPeriod(data::DataModule& dm, shell::Interaction& ui)
    : m_dm(dm), m_ui(ui) {
    // A second object on the same module finds the queries already there and skips their setup, so
    // it shares their records and parameters.
    m_payTypes = dynamic_cast<QueryDataset*>(dm.dataset("ABSQuery_Type_Pay"));
    if (!m_payTypes) {
        m_payTypes = dm.addQuery("ABSQuery_Type_Pay", kPayTypesSql);
        dm.setTypesFrom(*m_payTypes, "Type_Pay");
        dm.addSource("Ds_ABSQuery_Type_Pay", m_payTypes, false);
    }
    m_accounts = dynamic_cast<QueryDataset*>(dm.dataset("ABSQuery_List_Accounting"));
    if (!m_accounts) {
        m_accounts = dm.addQuery("ABSQuery_List_Accounting", kAccountsSql);
        dm.setTypesFrom(*m_accounts, "STUDENT");
        // A name is read by its key, not by reading every account.
        m_accounts->setKeyedLookup({"no_st"}, std::string(kAccountsSql) + " where no_st = :k0");
    }
    m_list = dynamic_cast<QueryDataset*>(dm.dataset("ABSQuery_DayTran_In_money"));
    if (!m_list) {
        m_list = dm.addQuery("ABSQuery_DayTran_In_money", kListSql);
        dm.setTypesFrom(*m_list, "in_money");
        // The lookups refer to the two queries obtained above, so those must exist before the list
        // is set up.
        m_list->addLookupField("Lookup_Type", FieldType::Text, 35, {"Type_Pay"}, *m_payTypes,
                               {"id"}, "Type_Pay");
        m_list->addLookupField("Lookup_AccName", FieldType::Text, 35, {"no_st"}, *m_accounts,
                               {"no_st"}, "name_st");
        // With d1 and d2 null both date comparisons are null in SQL, so the list has no rows until
        // a range is applied.
        for (const char* p : {"d1", "d2", "pay", "acc"})
            m_list->setParam(p, Value());
        dm.addSource("Ds_ABSQuery_DayTran_In_money", m_list, false);
    }
    m_listSource = dm.dataSource("Ds_ABSQuery_DayTran_In_money");
    m_payTypesSource = dm.dataSource("Ds_ABSQuery_Type_Pay");

    // The range and filters the list was last read with, when another took them before.
    m_from = textParam(*m_list, "d1");
    m_to = textParam(*m_list, "d2");
    m_account = intParam(*m_list, "acc");
    m_method = intParam(*m_list, "pay");
    // reread() binds pay only while the filter is on, so a value here means it was on. A method
    // chosen with the filter off is not carried over.
    m_methodOn = m_method.has_value();

    // Open from creation.
    if (!m_payTypes->active()) m_payTypes->open();
    if (!m_accounts->active()) m_accounts->open();
}

VoucherFilter ReceiptsByPeriod::filter() const {
    VoucherFilter f;
    f.from = m_from;
    f.to = m_to;
    if (m_methodOn) f.payType = m_method;
    f.account = m_account;
    return f;
}

void ReceiptsByPeriod::reread() {
    const VoucherFilter f = filter();
    // The list is closed while its four parameters change, so it is never open on a mix of old and
    // new conditions.
    m_list->close();
    m_list->setParam("d1", orNull(f.from));
    m_list->setParam("d2", orNull(f.to));
    m_list->setParam("pay", orNull(f.payType));
    m_list->setParam("acc", orNull(f.account));
    m_list->open();
}

void ReceiptsByPeriod::chooseMethod(std::optional<std::int64_t> id) {
    if (id == m_method) return;
    m_method = id;
    // With the filter off, pay is bound as null whichever method is chosen, so reading again would
    // use the same conditions.
    if (m_methodOn) reread();
}

void ReceiptsByPeriod::setMethodFilter(bool on) {
    if (on == m_methodOn) return;
    m_methodOn = on;
    // With no method chosen, pay is null whether the filter is on or off.
    if (m_method) reread();
}

void ReceiptsByPeriod::setAccount(std::optional<std::int64_t> noSt) {
    if (noSt == m_account) return;
    m_account = noSt;
    reread();
}

bool ReceiptsByPeriod::apply(const std::string& from, const std::string& to) {
    // Both dates are checked before either member changes, so one bad date leaves the whole
    // previous range in force.
    if (!common::isDate(from) || !common::isDate(to)) {
        m_ui.warn(kBadPeriodDate);
        return false;
    }
    m_from = from;
    m_to = to;
    reread();
    return true;
}

void ReceiptsByPeriod::showing() {
    reread();
    if (!m_payTypes->active())
        m_payTypes->open();
    else
        m_payTypes->refresh();
    if (!m_accounts->active())
        m_accounts->open();
    else
        m_accounts->refresh();
}

std::vector<VoucherRow> ReceiptsByPeriod::printRows() {
    if (!m_list->active() || m_list->isEmpty() || !m_from || !m_to) return {};
    // The rows are read through the connection with the current filter, not copied from the list's
    // records.
    return listVouchers(m_dm.connection(), VoucherKind::Receipt, filter());
}

} // namespace zumraqa::accounts
