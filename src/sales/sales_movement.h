#pragma once

#include "data/data_module.h"
#include "shell/interaction.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zumraqa::data {
class Connection;
}

namespace zumraqa::sales {

// Our own text: a range the report cannot be read for.
inline constexpr const char* kBadReportDate =
    "عفواً التاريخ غير صحيح / the dates of the period must be calendar dates written YYYY-MM-DD";

// One sales invoice of the movement report, as its list shows and prints it.
struct SalesMovementRow {
    std::int64_t id = 0;
    std::string date;                  // dateTran, "YYYY-MM-DD"
    std::string time;                  // TimeTran as stored (empty when not set)
    std::optional<std::int64_t> account; // StNo
    std::string accountName;           // NameSt
    std::optional<std::int64_t> payType; // idDisplay
    std::string payTypeName;           // Lookup_Type_Pay
    std::string notes;
    double total = 0;                  // Tot (0 when not set)
};

// Which invoices the report takes: those dated from..to, both days included, and of one
// payment method when set.
struct SalesMovementFilter {
    std::string from, to;
    std::optional<std::int64_t> payType;
};

// The invoices the filter takes, in number order.
std::vector<SalesMovementRow> salesMovementRows(data::Connection& c, const SalesMovementFilter& f);
// The sum of Tot over the invoices of from..to of every method (`payType` ignored), and over
// those of `payType` when it is set; each empty when no invoice is summed.
struct SalesMovementTotals {
    std::optional<double> period;
    std::optional<double> method;
};
SalesMovementTotals salesMovementTotals(data::Connection& c, const SalesMovementFilter& f);
// The name of a payment method (empty when there is none of that number).
std::string payTypeName(data::Connection& c, std::int64_t id);

// The sales movement report (screen F_TransDayType): the sales invoices of a period, of every
// payment method or of the chosen one, the period's total and the method's total.
//
// Making one adds its read-only queries to the module, once: ABSQuery_TranLooksys (the invoices
// of :d1..:d2 with the lookup Lookup_Type_Pay; the method filter is the bound parameter :pay,
// empty for every method), ABSQuery_Sum_Tot (:d1, :d2), ABSQuery_Sum_Tot_Type_Pay (:d1, :d2,
// :id121) and ABSQuery_Type_Pay (the payment methods; shared with the receipts report).
//
// The list, the filter and the totals stay as last applied until the next apply: choosing
// another method or ticking "تحديد" changes nothing but hides the method total.
class SalesMovement {
public:
    SalesMovement(data::DataModule& dm, shell::Interaction& ui);

    data::QueryDataset& list() { return *m_list; }
    data::QueryDataset& payTypes() { return *m_payTypes; }
    data::DataSource& listSource() { return *m_listSource; }
    data::DataSource& payTypesSource() { return *m_payTypesSource; }

    // The method chosen in the drop-down (none: the first method of the list); choosing hides
    // the method total until the next apply.
    void chooseMethod(std::optional<std::int64_t> id);
    std::optional<std::int64_t> chosenMethod() const { return m_method; }
    // "تحديد": read at the next apply.
    void setMethodFilter(bool on) { m_methodOn = on; }
    bool methodFilter() const { return m_methodOn; }

    // "تطبيق Apply": the invoices dated from `from` to `to`, both days included, the period's
    // total and, with "تحديد" ticked, the list narrowed to the chosen method (the first of the
    // list when none is chosen) and the method's total shown. A date that is not a calendar
    // date is refused (warned, false) and everything stays.
    bool apply(const std::string& from, const std::string& to);

    // What the list shows now (the filter of the last apply); empty `from` before the first.
    const SalesMovementFilter& applied() const { return m_applied; }
    // The totals of the last apply: the period's, and the method's while it is shown.
    std::optional<double> periodTotal() const { return m_periodTotal; }
    std::optional<double> methodTotal() const { return m_methodTotal; }
    bool methodTotalShown() const { return m_methodShown; }
    // The name of the method the shown method total is of (the drop-down's text).
    const std::string& methodName() const { return m_methodName; }

    // On show: the method total hidden; the list keeps the last result.
    void showing();

    // Print and export: the invoices the list shows, in its order.
    std::vector<SalesMovementRow> rows();

private:
    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    data::QueryDataset* m_list = nullptr;
    data::QueryDataset* m_sumTot = nullptr;
    data::QueryDataset* m_sumTotTypePay = nullptr;
    data::QueryDataset* m_payTypes = nullptr;
    data::DataSource* m_listSource = nullptr;
    data::DataSource* m_payTypesSource = nullptr;
    SalesMovementFilter m_applied;
    std::optional<std::int64_t> m_method;
    bool m_methodOn = false;
    std::optional<double> m_periodTotal, m_methodTotal;
    bool m_methodShown = false;
    std::string m_methodName;
};

} // namespace zumraqa::sales
