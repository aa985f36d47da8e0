#pragma once

#include <QString>

#include "reports/layout.h"
#include "reports/report_data.h"

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::sales {

// The A4 landscape supply list.
inline const QString kSupplyTemplate = QStringLiteral("sales/supply_a4");

// Report data of the current supply invoice: frxlook (its header with the lookups, `ID_Master`
// as `id_master`), frxd_z (its lines with Rate, Price_Local and Tot_Local), frxSum (s,
// display_DL) and frxDBinfoCompany.
reports::ReportData supplyReportData(data::DataModule& dm);

// Lays out the supply list; throws reports::TemplateError or std::runtime_error when the
// template is missing or wrong.
reports::Document layoutSupply(data::DataModule& dm);

// The current supply invoice as an A4 landscape PDF; throws std::runtime_error naming the
// file when it cannot be written.
void writeSupplyPdf(data::DataModule& dm, const QString& path);

} // namespace zumraqa::sales
