#pragma once

#include <QString>

#include <functional>

#include "reports/report_data.h"

class QWidget;

namespace zumraqa::accounts::ui {

// How the accounts' screens preview a report: the preview window unless replaced (tests
// take the data instead). A template that cannot be read goes to the error box.
using PreviewHandler = std::function<void(QWidget* parent, const QString& templateName, reports::ReportData data)>;
void setPreviewHandler(PreviewHandler handler);
void previewReport(QWidget* parent, const QString& templateName, reports::ReportData data);

} // namespace zumraqa::accounts::ui
