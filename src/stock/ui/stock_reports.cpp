/*
 * Turns the data module's item datasets into the named datasets that report templates read, and
 * opens the preview on them. The item list and the stock report take all rows of the catalogue,
 * while the labels and the heading of the movement report take its current row, so the caller
 * places the catalogue on the right item first. The preview runs inside the guard shared by the
 * screens.
 */
#include "stock_reports.h"

#include "data/data_module.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"
#include "reports/ui/report_preview.h"
#include "stock/item_movement.h"
#include "ui/guard.h"

namespace zumraqa::stock::ui {

using reports::adaptDataset;
using reports::RowScope;

void previewReport(QWidget* parent, const QString& templateName, reports::ReportData data) {
    zumraqa::ui::guarded(parent, [&] { reports::previewTemplate(parent, templateName, std::move(data)); });
}

reports::ReportData itemListData(data::DataModule& dm) {
    reports::ReportData d;
    d.add(adaptDataset(QStringLiteral("frxDBitems"), *dm.iTEMS, RowScope::AllRows));
    return d;
}

reports::ReportData labelData(data::DataModule& dm, int copies) {
    const reports::ReportDataset one =
        adaptDataset(QStringLiteral("frxDBitems"), *dm.iTEMS, RowScope::CurrentRow,
                     {{QStringLiteral("ITEM"), "ITEM"},
                      {QStringLiteral("PRICE_ONE"), "PRICE_ONE"},
                      {QStringLiteral("ID_ITEM"), "ID_ITEM"}});
    // The current row is copied once per label, under the same dataset name and fields: copies = 3
    // gives three equal rows. With no current row, or copies of zero or less, the dataset keeps
    // its fields but has no rows.
    reports::ReportDataset labels(one.name(), one.fields());
    for (int c = 0; c < copies && one.rowCount() > 0; ++c) {
        std::vector<QVariant> row;
        for (int f = 0; f < one.fields().size(); ++f)
            row.push_back(one.value(0, f));
        labels.appendRow(std::move(row));
    }
    reports::ReportData d;
    d.add(std::move(labels));
    return d;
}

reports::ReportData stockData(data::DataModule& dm) {
    reports::ReportData d;
    d.add(adaptDataset(QStringLiteral("frxDBitem"), *dm.iTEMS, RowScope::AllRows));
    return d;
}

reports::ReportData movementData(data::DataModule& dm, ItemMovement& m) {
    reports::ReportData d;
    d.add(adaptDataset(QStringLiteral("frxITEMS"), *dm.iTEMS, RowScope::CurrentRow));
    d.add(adaptDataset(QStringLiteral("frxDB_COME"), m.supply(), RowScope::AllRows));
    d.add(adaptDataset(QStringLiteral("frxDBOUT"), m.sales(), RowScope::AllRows));
    d.add(adaptDataset(QStringLiteral("frxDB_OUT1"), m.salesReturns(), RowScope::AllRows));
    d.add(adaptDataset(QStringLiteral("frxDBCOME1"), m.purchaseReturns(), RowScope::AllRows));
    return d;
}

} // namespace zumraqa::stock::ui
