#pragma once

#include <QString>

#include "reports/layout.h"
#include "reports/report_data.h"

#include <cstdint>

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::payroll {

// The salary certificate of one salary row (A4, one page) and the salary statement of one
// employee (Letter, a line per month).
inline const QString kSalaryCertificateTemplate = QStringLiteral("payroll/salary_certificate");
inline const QString kSalaryStatementTemplate = QStringLiteral("payroll/salary_statement");

// frxDBSalary: the salary row (with the deductions and the net in words).
reports::ReportData salaryCertificateData(data::DataModule& dm, std::int64_t salaryId);
reports::Document layoutSalaryCertificate(data::DataModule& dm, std::int64_t salaryId);
// frxDBSalary_Statement: the employee's statement rows; frxDBEmployee: the employee.
reports::ReportData salaryStatementData(data::DataModule& dm, std::int64_t employeeId);
reports::Document layoutSalaryStatement(data::DataModule& dm, std::int64_t employeeId);

} // namespace zumraqa::payroll
