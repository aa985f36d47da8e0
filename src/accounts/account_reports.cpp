/*
 * Report data for the accounts' printouts is assembled here and laid out with a template. Each
 * builder fills a ReportData with named datasets, taken from a data module table, a computed
 * statement or the balance rows. The caller then passes that data with a template name to the
 * layout function. Dataset and column names are the link between the two steps, so they have to
 * agree with what the templates use.
 */
#include "account_reports.h"

#include <stdexcept>

#include "account_balances.h"
#include "account_statement.h"
#include "data/data_module.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"

namespace zumraqa::accounts {

using reports::PublishedField;
using reports::dateValue;
using reports::ReportData;
using reports::ReportDataset;
using reports::RowScope;

namespace {
// An absent amount becomes a null QVariant, which keeps it distinct from a real 0.
QVariant amountOf(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }
} // namespace

ReportData accountListData(data::DataModule& dm) {
    ReportData out;
    // Each pair gives the column name published to the template and the dataset field it is read
    // from.
    out.add(reports::adaptDataset(QStringLiteral("frxDBAccounts"), *dm.ABSTable_Accounts, RowScope::AllRows,
                                  {{QStringLiteral("no_st"), "no_st"},
                                   {QStringLiteral("name_st"), "name_st"},
                                   {QStringLiteral("Lookup_Type_Account"), "Lookup_Type_Account"},
                                   {QStringLiteral("mobile_st"), "mobile_st"},
                                   {QStringLiteral("id_nation"), "id_nation"}}));
    return out;
}

ReportData statementData(data::DataModule& dm, const AccountStatement& st, std::int64_t account,
                         const QString& accountName, double openingBalance) {
    ReportData out;
    ReportDataset sheet(QStringLiteral("sheet"),
                        {QStringLiteral("id"), QStringLiteral("DateTran"), QStringLiteral("Value1"),
                         QStringLiteral("Value2"), QStringLiteral("Balance"), QStringLiteral("ID_No"),
                         QStringLiteral("Notes")});
    // Values go in by position, so their order must follow the column list above; swapping two
    // would put them under the wrong names.
    for (const StatementRow& r : st.rows())
        sheet.appendRow({QVariant(static_cast<qlonglong>(r.id)), dateValue(r.DateTran), amountOf(r.Value1),
                         amountOf(r.Value2), QVariant(r.Balance), QVariant(static_cast<qlonglong>(r.ID_No)),
                         QVariant(QString::fromStdString(r.Notes))});
    out.add(std::move(sheet));

    // The account dataset has a single row built from the arguments, so the caller must pass the
    // name and opening balance that belong to this statement.
    ReportDataset acc(QStringLiteral("frxAcc"),
                      {QStringLiteral("no_st"), QStringLiteral("name_st"), QStringLiteral("bal")});
    acc.appendRow({QVariant(static_cast<qlonglong>(account)), QVariant(accountName), QVariant(openingBalance)});
    out.add(std::move(acc));

    const StatementPeriod& p = st.period();
    ReportDataset period(QStringLiteral("frxDB_DateFromTo"),
                         {QStringLiteral("FromDate"), QStringLiteral("ToDate"), QStringLiteral("Balance_before"),
                          QStringLiteral("v1"), QStringLiteral("v2")});
    period.appendRow({dateValue(p.FromDate), dateValue(p.ToDate), QVariant(p.Balance_before), QVariant(p.v1), QVariant(p.v2)});
    out.add(std::move(period));

    // The company table is opened only if it is closed, before its row is adapted for the report.
    if (!dm.infoCompany->active()) dm.infoCompany->open();
    out.add(reports::companyInfoDataset(*dm.infoCompany));
    return out;
}

// Rows come from balanceRows, so the list follows the filter and type row current at the time of
// the call. If the account list is closed, the dataset is still added, with its columns but no
// rows.
ReportData balanceListData(data::DataModule& dm, const QString& title) {
    ReportDataset rows(QStringLiteral("frxdb"),
                       {QStringLiteral("id"), QStringLiteral("Diploma"), QStringLiteral("no_st"),
                        QStringLiteral("name_st"), QStringLiteral("value1"), QStringLiteral("Value2"),
                        QStringLiteral("Balance"), QStringLiteral("Lookup_Account"), QStringLiteral("bal")});
    for (const BalanceRow& r : balanceRows(dm)) {
        const QString name = QString::fromStdString(r.name_st);
        // The account name fills both name_st and Lookup_Account, so a template can use either
        // column.
        rows.appendRow({QVariant(static_cast<qlonglong>(r.id)), QVariant(QString::fromStdString(r.Diploma)),
                        QVariant(static_cast<qlonglong>(r.no_st)), QVariant(name), QVariant(r.value1),
                        QVariant(r.Value2), QVariant(r.Balance), QVariant(name), QVariant(r.bal)});
    }
    ReportData out;
    out.add(std::move(rows));
    out.setTitle(title);
    return out;
}

reports::Document layoutAccountsReport(const QString& templateName, const ReportData& data) {
    const QString path = reports::findTemplate(templateName);
    // An empty path means that no template was found; throwing here names the template asked for
    // instead of trying to load an empty path.
    if (path.isEmpty()) throw std::runtime_error("no report template " + templateName.toStdString());
    return reports::layoutReport(reports::loadTemplate(path), data);
}

} // namespace zumraqa::accounts
