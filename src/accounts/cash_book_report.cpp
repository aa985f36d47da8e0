/*
 * Turns a cash book that has already been run into the datasets of its printed report, then lays
 * them out with the cash book template. Rows, balances and period totals are copied as the book
 * holds them; only the method's name and the company details come from the data module.
 */
#include "cash_book_report.h"

#include "account_reports.h"
#include "cash_book.h"
#include "data/data_module.h"
#include "reports/report_template.h"

namespace zumraqa::accounts {

using reports::dateValue;
using reports::ReportData;
using reports::ReportDataset;

namespace {
// An absent amount becomes an empty variant rather than 0, so a row prints nothing on the side it
// does not use.
QVariant amountOf(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant();
}
} // namespace

ReportData cashBookData(data::DataModule& dm, const CashBook& book) {
    ReportData out;
    // Values are matched to these names by position, so a column added or moved here needs the
    // same change in appendRow below.
    ReportDataset sheet(QStringLiteral("sheet"),
                        {QStringLiteral("id"), QStringLiteral("DateTran"), QStringLiteral("Value1"),
                         QStringLiteral("Value2"), QStringLiteral("Balance"),
                         QStringLiteral("ID_No"), QStringLiteral("Notes")});
    for (const StatementRow& r : book.rows())
        // The opening row stands for no document: its number prints empty.
        sheet.appendRow({QVariant(static_cast<qlonglong>(r.id)), dateValue(r.DateTran),
                         amountOf(r.Value1), amountOf(r.Value2), QVariant(r.Balance),
                         r.ID_No ? QVariant(static_cast<qlonglong>(r.ID_No)) : QVariant(),
                         QVariant(QString::fromStdString(r.Notes))});
    out.add(std::move(sheet));

    const StatementPeriod& p = book.period();
    // Always a single row, even when the book has no method; the totals are then 0.
    ReportDataset period(QStringLiteral("frxDB_DateFromTo"),
                         {QStringLiteral("FromDate"), QStringLiteral("ToDate"),
                          QStringLiteral("v1"), QStringLiteral("v2"),
                          QStringLiteral("Balance_before")});
    period.appendRow({dateValue(p.FromDate), dateValue(p.ToDate), QVariant(p.v1), QVariant(p.v2),
                      QVariant(p.Balance_before)});
    out.add(std::move(period));

    // The method's own row; none when the book has no method (its name then prints empty).
    ReportDataset pay(QStringLiteral("frxDBpay"),
                      {QStringLiteral("id"), QStringLiteral("Type_Pay")});
    if (const auto method = book.method()) {
        // The result is null when no row has this id or its name is null. The row is still added
        // with the id, and just the name stays empty.
        const data::Value name =
            data::queryScalar(dm.connection(), "SELECT Type_Pay FROM Type_Pay WHERE id = :p",
                              {{"p", data::Value(*method)}});
        pay.appendRow(
            {QVariant(static_cast<qlonglong>(*method)),
             name.isNull() ? QVariant() : QVariant(QString::fromStdString(name.toString()))});
    }
    // Added with or without a row, so the report data has a dataset of this name either way.
    out.add(std::move(pay));

    // The company dataset has to be open before it is read below; if opened here, it is left open.
    if (!dm.infoCompany->active()) dm.infoCompany->open();
    out.add(reports::companyInfoDataset(*dm.infoCompany));
    return out;
}

// Reads the book as it stands, so run() must have been called for the wanted method and range
// beforehand.
reports::Document layoutCashBook(data::DataModule& dm, const CashBook& book) {
    return layoutAccountsReport(kCashBookTemplate, cashBookData(dm, book));
}

} // namespace zumraqa::accounts
