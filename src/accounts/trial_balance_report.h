#pragma once

#include <QString>

#include "reports/layout.h"
#include "reports/report_data.h"

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::accounts {

struct TrialBalance;

// The trial balance's A4 portrait print: title "ميزان المراجعة", the period and level, a row
// per account (code path, name, debit, credit, balance) and the totals.
inline const QString kTrialBalanceTemplate = QStringLiteral("accounts/trial_balance");

// Its datasets: the rows (frxDBTrial), the period and level (frxDB_DateFromTo) and the
// company (frxDBinfoCompany).
reports::ReportData trialBalanceData(data::DataModule& dm, const TrialBalance& trial);
// Lays out the print; throws reports::TemplateError or std::runtime_error when the template is
// missing or wrong.
reports::Document layoutTrialBalance(data::DataModule& dm, const TrialBalance& trial);

} // namespace zumraqa::accounts
