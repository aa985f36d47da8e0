#pragma once

#include "reports/report_data.h"
#include "shell/interaction.h"
#include "shell/ui/screen_registry.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::shell {
class Session;
namespace ui {
class QtInteraction;
}
} // namespace zumraqa::shell

namespace zumraqa::payroll {
class Payroll;
}

namespace zumraqa::payroll::ui {

class TF_Salary;
class TF_Employee;

// Shows a report of a template by its name over the data given; by default the report
// preview, modally (a template that cannot be read goes to the error box).
using ReportViewer =
    std::function<void(QWidget* parent, const QString& templateName, reports::ReportData data)>;
void previewReport(QWidget* parent, const QString& templateName, reports::ReportData data);

// The payroll's screens, the salaries register F_Salary and the employees file F_Employee,
// each made on first use and kept for the rest of the run. Making the registry attaches the
// payroll's rules to the data module; they stay while the registry stands. With a session
// source, a screen shown by name is refused to a user without its right.
class PayrollScreens {
public:
    PayrollScreens(data::DataModule& dm, shell::Interaction& ui,
                   std::function<const shell::Session*()> session = {}, QWidget* parent = nullptr);
    ~PayrollScreens();
    PayrollScreens(const PayrollScreens&) = delete;
    PayrollScreens& operator=(const PayrollScreens&) = delete;

    TF_Salary& salary();
    TF_Employee& employee();
    Payroll& payroll() { return *m_payroll; }

    // Shows a screen by its name modally; empty for a name that is not one of these.
    std::optional<shell::Answer> show(const std::string& name);
    // Makes the screens answer the interaction's requests by name.
    void registerWith(shell::ui::QtInteraction& qt);
    // How reports are shown (the preview window unless replaced, e.g. by tests).
    void setReportViewer(ReportViewer viewer) { m_viewer = std::move(viewer); }

private:
    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    QWidget* m_parent;
    std::unique_ptr<Payroll> m_payroll;
    ReportViewer m_viewer = previewReport;
    shell::ui::ScreenRegistry m_screens;
};

} // namespace zumraqa::payroll::ui
