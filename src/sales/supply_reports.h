#pragma once

#include "reports/layout.h"
#include "reports/report_data.h"

#include <QString>

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::sales {

// The A4 landscape supply list.
inline const QString kSupplyTemplate = QStringLiteral("sales/supply_a4");
// The blank till page that "Print P.O.S" gives on the supply screen: 80 mm x 215.9 mm, no bands.
inline const QString kBlankReceiptTemplate = QStringLiteral("sales/blank_receipt_80mm");

// Report data of the current supply invoice: frxlook (its header with the lookups, `ID_Master`
// as `id_master`), frxd_z (its lines with Rate, Price_Local and Tot_Local), frxSum (s,
// display_DL, and s_Local: the local total, empty without a rate) and frxDBinfoCompany.
// Throws std::runtime_error when there is no supply invoice.
reports::ReportData supplyReportData(data::DataModule& dm);

// Lays out the supply list; throws reports::TemplateError or std::runtime_error when the
// template is missing or wrong.
reports::Document layoutSupply(data::DataModule& dm);

// The current supply invoice as an A4 landscape PDF; throws std::runtime_error naming the
// file when it cannot be written.
void writeSupplyPdf(data::DataModule& dm, const QString& path);

// The blank receipt page (one empty 80 mm page); throws like layoutSupply.
reports::Document layoutBlankReceipt();

} // namespace zumraqa::sales
