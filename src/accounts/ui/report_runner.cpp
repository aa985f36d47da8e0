/*
 * Sends a report to a replaceable handler, or to the preview window when none is set.
 */
#include "report_runner.h"

#include "reports/report_template.h"
#include "reports/template_paths.h"
#include "reports/ui/report_preview.h"
#include "ui/guard.h"

namespace zumraqa::accounts::ui {

namespace {
PreviewHandler& handler() {
    static PreviewHandler h;
    return h;
}
} // namespace

// An empty function brings the preview window back.
void setPreviewHandler(PreviewHandler h) { handler() = std::move(h); }

void previewReport(QWidget* parent, const QString& templateName, reports::ReportData data) {
    if (handler()) {
        // The handler runs outside guarded(), so what it throws reaches the caller.
        handler()(parent, templateName, std::move(data));
        return;
    }
    zumraqa::ui::guarded(parent, [&] { reports::previewTemplate(parent, templateName, std::move(data)); });
}

} // namespace zumraqa::accounts::ui
