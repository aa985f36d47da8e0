/*
 * Turns a computed TrialBalance into the named datasets its report template reads, and lays out
 * the print from them. trialBalanceData() adds the account rows, then a single row with the
 * period, level and totals, then the company's data; layoutTrialBalance() passes the result to
 * layoutAccountsReport().
 */
#include "trial_balance_report.h"

#include "account_reports.h"
#include "chart.h"
#include "data/data_module.h"
#include "reports/report_template.h"
#include "trial_balance.h"

namespace zumraqa::accounts {

using reports::dateValue;
using reports::ReportData;
using reports::ReportDataset;

namespace {
QVariant textOf(const std::string& s) {
    return QVariant(QString::fromStdString(s));
}
} // namespace

ReportData trialBalanceData(data::DataModule& dm, const TrialBalance& trial) {
    ReportData out;
    ReportDataset rows(QStringLiteral("frxDBTrial"),
                       {QStringLiteral("path"), QStringLiteral("AccName"), QStringLiteral("Value1"),
                        QStringLiteral("Value2"), QStringLiteral("Balance")});
    // Values are matched to the field names above by position, so both lists must keep the same
    // order.
    for (const TrialRow& r : trial.rows)
        rows.appendRow({textOf(r.path), textOf(r.name), QVariant(r.debit), QVariant(r.credit),
                        QVariant(r.balance())});
    out.add(std::move(rows));

    // The period, the level (its number and the title of its accounts) and the totals.
    ReportDataset period(QStringLiteral("frxDB_DateFromTo"),
                         {QStringLiteral("FromDate"), QStringLiteral("ToDate"),
                          QStringLiteral("Level"), QStringLiteral("LevelTitle"),
                          QStringLiteral("v1"), QStringLiteral("v2"), QStringLiteral("Balance")});
    // Titles are indexed from 0: level 2 takes kChartLevelTitles[1]. A level outside 1 to 4 gets
    // an empty title instead of a read past the array.
    const bool known = trial.level >= 1 && trial.level <= 4;
    period.appendRow(
        {dateValue(trial.from), dateValue(trial.to), QVariant(trial.level),
         known ? QVariant(QString::fromUtf8(kChartLevelTitles[trial.level - 1]).trimmed())
               : QVariant(),
         QVariant(trial.debits), QVariant(trial.credits), QVariant(trial.debits - trial.credits)});
    out.add(std::move(period));

    // The company dataset may not have been opened yet; it is opened before its data is taken, and
    // left open afterwards.
    if (!dm.infoCompany->active()) dm.infoCompany->open();
    out.add(reports::companyInfoDataset(*dm.infoCompany));
    return out;
}

reports::Document layoutTrialBalance(data::DataModule& dm, const TrialBalance& trial) {
    return layoutAccountsReport(kTrialBalanceTemplate, trialBalanceData(dm, trial));
}

} // namespace zumraqa::accounts
