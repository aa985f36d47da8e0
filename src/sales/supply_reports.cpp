#include "supply_reports.h"

#include "common/amount_words.h"
#include "data/data_module.h"
#include "reports/report_output.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace zumraqa::sales {

using reports::ReportData;
using reports::ReportDataset;
using reports::RowScope;

namespace {

constexpr const char* kNoSupplyToPrint =
    "عفواً لا توجد فاتورة توريد للطباعة / there is no supply invoice to print";

// The datasets a lookup field reads must be open for the printed names to show.
void openLookupSources(data::Dataset& ds) {
    for (data::Dataset* source : ds.lookupSources())
        if (source && !source->active()) source->open();
}

bool isEmptyNumber(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

reports::Document layoutNamed(const QString& templateName, const ReportData& data) {
    const QString path = reports::findTemplate(templateName);
    if (path.isEmpty())
        throw std::runtime_error("no report template " + templateName.toStdString());
    return reports::layoutReport(reports::loadTemplate(path), data);
}

} // namespace

ReportData supplyReportData(data::DataModule& dm) {
    data::TableDataset& header = *dm.ABSTable_Looksys1;
    data::TableDataset& lines = *dm.ABSTable_D_z1;
    if (!header.active()) header.open();
    if (header.isEmpty()) throw std::runtime_error(kNoSupplyToPrint);
    if (!lines.active()) lines.open();
    openLookupSources(header);
    openLookupSources(lines);

    ReportData out;

    // The header as it stands (an edit in progress prints as typed); the invoice type is
    // printed under the name the templates know.
    std::vector<reports::PublishedField> headerFields;
    for (const auto& f : header.fields())
        headerFields.push_back(
            {f.name == "ID_Master" ? QStringLiteral("id_master") : QString::fromStdString(f.name),
             f.name});
    out.add(reports::adaptDataset(QStringLiteral("frxlook"), header, RowScope::CurrentRow,
                                  headerFields));

    // The exchange rate of the invoice: local-currency value of one unit of its currency. Without
    // one the local prices and totals stay empty.
    const data::Value rateValue = header.value("Rate");
    const double rate = rateValue.isNull() ? 0.0 : rateValue.toDouble();
    const bool hasRate = rate != 0.0;

    const ReportDataset read =
        reports::adaptDataset(QStringLiteral("frxd_z"), lines, RowScope::AllRows,
                              {{QStringLiteral("id"), "id"},
                               {QStringLiteral("id_m"), "id_m"},
                               {QStringLiteral("items"), "items"},
                               {QStringLiteral("Qty"), "Qty"},
                               {QStringLiteral("Price"), "Price"},
                               {QStringLiteral("Amount"), "Amount"},
                               {QStringLiteral("id_item"), "id_item"},
                               {QStringLiteral("ID_uNIT"), "ID_uNIT"},
                               {QStringLiteral("Lookup_item"), "Lookup_item"},
                               {QStringLiteral("Lookup_Unit"), "Lookup_Unit"},
                               {QStringLiteral("Lookup_id_item"), "Lookup_id_item"},
                               {QStringLiteral("Rate"), "Rate"},
                               {QStringLiteral("Price_Local"), "Price_Local"},
                               {QStringLiteral("Tot_Local"), "Tot_Local"}});
    const int qtyAt = read.fieldIndex(QStringLiteral("Qty"));
    const int priceAt = read.fieldIndex(QStringLiteral("Price"));
    const int amountAt = read.fieldIndex(QStringLiteral("Amount"));
    const int rateAt = read.fieldIndex(QStringLiteral("Rate"));
    const int priceLocalAt = read.fieldIndex(QStringLiteral("Price_Local"));
    const int totLocalAt = read.fieldIndex(QStringLiteral("Tot_Local"));

    // The local values as the lines' calculated fields give them; worked out from the header's
    // rate where the lines have none of their own.
    ReportDataset linesOut(read.name(), read.fields());
    double s = 0, sLocal = 0;
    for (qsizetype r = 0; r < read.rowCount(); ++r) {
        std::vector<QVariant> row;
        for (int f = 0; f < read.fields().size(); ++f)
            row.push_back(read.value(r, f));
        if (!hasRate) {
            row[rateAt] = row[priceLocalAt] = row[totLocalAt] = QVariant();
        } else {
            if (isEmptyNumber(row[rateAt])) row[rateAt] = rate;
            if (isEmptyNumber(row[priceLocalAt]) && !isEmptyNumber(row[priceAt]))
                row[priceLocalAt] = row[priceAt].toDouble() * rate;
            if (isEmptyNumber(row[totLocalAt]) && !isEmptyNumber(row[qtyAt]) &&
                !isEmptyNumber(row[priceLocalAt]))
                row[totLocalAt] = row[qtyAt].toDouble() * row[priceLocalAt].toDouble();
            sLocal += row[totLocalAt].toDouble();
        }
        s += row[amountAt].toDouble();
        linesOut.appendRow(std::move(row));
    }
    linesOut.setCurrentRow(read.currentRow());
    const bool anyLine = linesOut.rowCount() > 0;
    out.add(std::move(linesOut));

    // The invoice total in its currency and in words, from the lines printed; the local total
    // only when the invoice has a rate.
    ReportDataset sum(QStringLiteral("frxSum"), {QStringLiteral("s"), QStringLiteral("display_DL"),
                                                 QStringLiteral("s_Local")});
    sum.appendRow({anyLine ? QVariant(s) : QVariant(),
                   QVariant(QString::fromStdString(common::A1(s))),
                   anyLine && hasRate ? QVariant(sLocal) : QVariant()});
    out.add(std::move(sum));

    if (!dm.infoCompany->active()) dm.infoCompany->open();
    out.add(reports::companyInfoDataset(*dm.infoCompany));
    return out;
}

reports::Document layoutSupply(data::DataModule& dm) {
    return layoutNamed(kSupplyTemplate, supplyReportData(dm));
}

void writeSupplyPdf(data::DataModule& dm, const QString& path) {
    reports::writePdf(layoutSupply(dm), path);
}

reports::Document layoutBlankReceipt() {
    return layoutNamed(kBlankReceiptTemplate, ReportData());
}

} // namespace zumraqa::sales
