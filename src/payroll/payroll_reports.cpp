/*
 * Turns stored payroll rows into the named datasets that the two printed reports read, and lays
 * those reports out from templates. The data builders take a row's id and read through the
 * module's connection, so they do not depend on which row a screen stands on; an unknown id is
 * thrown as std::invalid_argument. The layout functions pass the same data to a template found by
 * name, while a caller with its own preview can take the data alone. In each dataset the values of
 * an appended row match the column names by position only, so the two lists must change together.
 */
#include "payroll_reports.h"

#include "common/amount_words.h"
#include "data/data_module.h"
#include "payroll.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"

#include <QDate>
#include <stdexcept>

namespace zumraqa::payroll {

using reports::ReportData;
using reports::ReportDataset;

namespace {

// An empty string becomes a null value, so the report sees a missing field rather than an empty
// text.
QVariant text(const std::string& s) {
    return s.empty() ? QVariant() : QVariant(QString::fromStdString(s));
}

// Only the first ten characters are parsed: "2026-03-05 00:00:00" gives 5 March 2026. An empty
// text or an impossible date such as "2026-02-30" gives a null value.
QVariant dateOf(const std::string& s) {
    const QDate d = QDate::fromString(QString::fromStdString(s.substr(0, 10)), Qt::ISODate);
    return d.isValid() ? QVariant(d) : QVariant();
}

// The cast names the 64-bit type QVariant has a constructor for; where std::int64_t is a plain
// long, passing it directly would not pick one.
QVariant id(std::int64_t v) {
    return QVariant(static_cast<qlonglong>(v));
}

template <typename T> QVariant orNull(const std::optional<T>& v) {
    if (!v) return {};
    // Integers are widened as in id(); the other branch is not instantiated for them. A salary,
    // being a double, goes in as it is, and an empty optional has already left as null.
    if constexpr (std::is_integral_v<T>)
        return QVariant(static_cast<qlonglong>(*v));
    else
        return QVariant(*v);
}

reports::Document layout(const QString& name, const ReportData& data) {
    const QString path = reports::findTemplate(name);
    // A template that cannot be found is a std::runtime_error, which keeps it apart from the
    // std::invalid_argument of an unknown id.
    if (path.isEmpty()) throw std::runtime_error("no report template " + name.toStdString());
    return reports::layoutReport(reports::loadTemplate(path), data);
}

} // namespace

ReportData salaryCertificateData(data::DataModule& dm, std::int64_t salaryId) {
    const auto row = readSalary(dm.connection(), salaryId);
    if (!row) throw std::invalid_argument(kNoSuchSalary);
    ReportDataset salary(
        QStringLiteral("frxDBSalary"),
        {QStringLiteral("id"), QStringLiteral("emp_id"), QStringLiteral("emp_name"),
         QStringLiteral("idnation"), QStringLiteral("idaccbank"), QStringLiteral("bank"),
         QStringLiteral("m"), QStringLiteral("y"), QStringLiteral("datetran"),
         QStringLiteral("BASIC"), QStringLiteral("TAMAN"), QStringLiteral("TATHAMAN"),
         QStringLiteral("JAHAD"), QStringLiteral("RAAUISAHUA"), QStringLiteral("TOT_CUT"),
         QStringLiteral("NET_TOT"), QStringLiteral("DisplaySalaryText")});
    const Deductions& d = row->deductions;
    // The words are those of the net printed beside them, whole: the screen's field holds only
    // the first 100 characters.
    salary.appendRow({id(row->id), text(row->empId), text(row->name), text(row->nationalId),
                      text(row->bankAccount), text(row->bank), QVariant(row->month),
                      QVariant(row->year), dateOf(row->date), QVariant(row->basic),
                      QVariant(d.taman), QVariant(d.tathaman), QVariant(d.jahad),
                      QVariant(d.health), QVariant(d.total), QVariant(d.net),
                      QVariant(QString::fromStdString(common::A1(d.net)))});
    ReportData data;
    data.add(std::move(salary));
    return data;
}

reports::Document layoutSalaryCertificate(data::DataModule& dm, std::int64_t salaryId) {
    return layout(kSalaryCertificateTemplate, salaryCertificateData(dm, salaryId));
}

ReportData salaryStatementData(data::DataModule& dm, std::int64_t employeeId) {
    auto& c = dm.connection();
    ReportDataset employee(QStringLiteral("frxDBEmployee"),
                           {QStringLiteral("id"), QStringLiteral("Emp_ID"),
                            QStringLiteral("NameEmp"), QStringLiteral("Lookup_job"),
                            QStringLiteral("Lookup_Nation"), QStringLiteral("Salary_Basic")});
    bool found = false;
    for (const EmployeeRow& e : listEmployees(c))
        if (e.id == employeeId) {
            employee.appendRow({id(e.id), orNull(e.empId), text(e.name), text(e.job),
                                text(e.nation), orNull(e.salary)});
            found = true;
        }
    // Only an unknown employee is refused. One without statement rows goes on, with an empty
    // statement dataset beside the filled employee one.
    if (!found) throw std::invalid_argument(kNoSuchEmployee);

    ReportDataset statement(QStringLiteral("frxDBSalary_Statement"),
                            {QStringLiteral("id"), QStringLiteral("id_m"), QStringLiteral("MONTHS"),
                             QStringLiteral("WORKING DAYS"), QStringLiteral("SALARY"),
                             QStringLiteral("Overtime (Hrs)"), QStringLiteral("OVERTIME"),
                             QStringLiteral("$ Rate(1USD =)"), QStringLiteral("ADVANCE"),
                             QStringLiteral("Advance (USD)"), QStringLiteral("Net Salary (USD)")});
    // Working days may go out as null, but the amounts are plain doubles in StatementRow, so they
    // go out as numbers, zero included.
    for (const StatementRow& r : listStatement(c, employeeId))
        statement.appendRow({id(r.id), id(r.employee), dateOf(r.month), orNull(r.workingDays),
                             QVariant(r.salary), QVariant(r.overtimeHours), QVariant(r.overtime),
                             QVariant(r.rate), QVariant(r.advance), QVariant(r.advanceUsd),
                             QVariant(r.net)});

    ReportData data;
    data.add(std::move(employee));
    data.add(std::move(statement));
    return data;
}

reports::Document layoutSalaryStatement(data::DataModule& dm, std::int64_t employeeId) {
    return layout(kSalaryStatementTemplate, salaryStatementData(dm, employeeId));
}

} // namespace zumraqa::payroll
