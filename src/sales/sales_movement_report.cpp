/*
 * Turns sales invoices that were already read into a printable document or a worksheet. The print
 * path goes from layoutSalesMovement to salesMovementData, which packs the invoices, the period
 * and the company into datasets the template finds by name; the worksheet path needs just the
 * rows. No invoice is read or filtered here: the filter only labels the print, so the caller must
 * pass the one the rows were taken with.
 */
#include "sales_movement_report.h"

#include "data/data_module.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"
#include "stock/xlsx_export.h"

#include <stdexcept>

namespace zumraqa::sales {

using data::Value;
using reports::dateValue;
using reports::ReportData;
using reports::ReportDataset;

namespace {

// Unset text goes to the template as a null value, not as an empty string.
QVariant textOf(const std::string& s) {
    return s.empty() ? QVariant() : QVariant(QString::fromStdString(s));
}

QVariant idOf(const std::optional<std::int64_t>& v) {
    return v ? QVariant(static_cast<qlonglong>(*v)) : QVariant();
}

Value cellOf(const std::string& s) {
    return s.empty() ? Value() : Value(s);
}

// Zero is still a number and fills its cell; an absent value alone leaves the cell empty.
Value cellOf(const std::optional<std::int64_t>& v) {
    return v ? Value(static_cast<long long>(*v)) : Value();
}

} // namespace

ReportData salesMovementData(data::DataModule& dm, const SalesMovementFilter& filter,
                             const std::vector<SalesMovementRow>& rows) {
    ReportData out;
    // Row values are matched to these names by position, so appendRow below must list its nine
    // values in this same order.
    ReportDataset list(
        QStringLiteral("frxDBTran"),
        {QStringLiteral("id"), QStringLiteral("dateTran"), QStringLiteral("TimeTran"),
         QStringLiteral("StNo"), QStringLiteral("NameSt"), QStringLiteral("idDisplay"),
         QStringLiteral("Lookup_Type_Pay"), QStringLiteral("notes"), QStringLiteral("Tot")});
    for (const SalesMovementRow& r : rows)
        list.appendRow({QVariant(static_cast<qlonglong>(r.id)), dateValue(r.date), textOf(r.time),
                        idOf(r.account), textOf(r.accountName), idOf(r.payType),
                        textOf(r.payTypeName), textOf(r.notes), QVariant(r.total)});
    out.add(std::move(list));

    // What the list covers: the period, and the method's name when it is of one method.
    ReportDataset period(
        QStringLiteral("frxDB_Period"),
        {QStringLiteral("من تاريخ"), QStringLiteral("الي تاريخ"), QStringLiteral("طريقة الدفع")});
    // The method's name is looked up from the filter's number, not taken from a row, so it is
    // printed even when no invoice was found.
    period.appendRow(
        {dateValue(filter.from), dateValue(filter.to),
         filter.payType ? textOf(payTypeName(dm.connection(), *filter.payType)) : QVariant()});
    out.add(std::move(period));

    // The company dataset is shared through the data module and may not be open yet; it stays open
    // afterwards.
    if (!dm.infoCompany->active()) dm.infoCompany->open();
    out.add(reports::companyInfoDataset(*dm.infoCompany));
    return out;
}

reports::Document layoutSalesMovement(data::DataModule& dm, const SalesMovementFilter& filter,
                                      const std::vector<SalesMovementRow>& rows) {
    return layoutSalesMovement(dm, filter, rows, reports::LayoutOptions{});
}

reports::Document layoutSalesMovement(data::DataModule& dm, const SalesMovementFilter& filter,
                                      const std::vector<SalesMovementRow>& rows,
                                      const reports::LayoutOptions& options) {
    const QString path = reports::findTemplate(kSalesMovementTemplate);
    // Checked before any data is gathered, so that the error can name the template.
    if (path.isEmpty())
        throw std::runtime_error("no report template " + kSalesMovementTemplate.toStdString());
    return reports::layoutReport(reports::loadTemplate(path), salesMovementData(dm, filter, rows),
                                 options);
}

void writeSalesMovementXlsx(const std::string& path, const std::vector<SalesMovementRow>& rows,
                            const std::function<void(long long done, long long total)>& progress) {
    static const std::vector<std::string> titles = {"رقم الفاتورة", "التاريخ", "الوقت",
                                                    "رقم الحساب",   "الحساب",  "طريقة الدفع",
                                                    "البيان",       "المجموع"};
    std::vector<std::vector<Value>> cells;
    cells.reserve(rows.size());
    // The cells follow the order of the titles. The payment method goes out by name, without its
    // number.
    for (const SalesMovementRow& r : rows)
        cells.push_back({Value(static_cast<long long>(r.id)), cellOf(r.date), cellOf(r.time),
                         cellOf(r.account), cellOf(r.accountName), cellOf(r.payTypeName),
                         cellOf(r.notes), Value(r.total)});
    stock::writeXlsx(path, titles, cells, progress);
}

} // namespace zumraqa::sales
