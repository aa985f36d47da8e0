#pragma once

#include "reports/report_data.h"

#include <QString>
#include <functional>

class QWidget;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::stock {
class ItemMovement;
}

namespace zumraqa::stock::ui {

// Shows a report of a template by its name ("stock/item_list") over the data given; by
// default the report preview, modally.
using ReportViewer =
    std::function<void(QWidget* parent, const QString& templateName, reports::ReportData data)>;
void previewReport(QWidget* parent, const QString& templateName, reports::ReportData data);

// The data of each stock report, read from the data module as it stands.
reports::ReportData itemListData(data::DataModule& dm);
reports::ReportData labelData(data::DataModule& dm, int copies);
reports::ReportData stockData(data::DataModule& dm);
reports::ReportData movementData(data::DataModule& dm, ItemMovement& movement);

} // namespace zumraqa::stock::ui
