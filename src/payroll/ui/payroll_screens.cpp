/*
 * Ties the two payroll screens to one shared Payroll object and to a registry that makes each
 * screen by name when it is first asked for. The Payroll is made first and is passed to both
 * screens by reference, so it has to outlive them; the destructor sees to that order.
 */
#include "payroll_screens.h"

#include "payroll/payroll.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"
#include "reports/ui/report_preview.h"
#include "shell/ui/qt_interaction.h"
#include "shell/ui/tf_date.h"
#include "tf_employee.h"
#include "tf_salary.h"
#include "ui/guard.h"

#include <QApplication>
#include <QDate>
#include <stdexcept>

namespace zumraqa::payroll::ui {

void previewReport(QWidget* parent, const QString& templateName, reports::ReportData data) {
    // The data arrives by value, so it can be moved on into the preview; what the preview throws
    // is dealt with by guarded.
    zumraqa::ui::guarded(parent, [&] { reports::previewTemplate(parent, templateName, std::move(data)); });
}

namespace {
// The date the day picker shows: the one chosen when it last closed with OK.
std::string chosenDate() {
    // Both the type and the object name must match. If no such picker exists yet, today's date is
    // the answer.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<shell::ui::TF_Date*>(w);
            d && d->objectName() == QLatin1String("F_Date"))
            return d->date().toString(Qt::ISODate).toStdString();
    return QDate::currentDate().toString(Qt::ISODate).toStdString();
}
} // namespace

PayrollScreens::PayrollScreens(data::DataModule& dm, shell::Interaction& ui,
                               std::function<const shell::Session*()> session, QWidget* parent)
    : m_dm(dm), m_ui(ui), m_parent(parent), m_payroll(std::make_unique<Payroll>(dm, ui)),
      m_screens(ui, std::move(session)) {
    m_payroll->setDateChoice(chosenDate);
    // These factories run on first use, not here, so they read m_viewer as it stands at that
    // moment.
    m_screens.add("F_Salary",
                  [this] { return new TF_Salary(m_dm, m_ui, *m_payroll, m_viewer, m_parent); });
    m_screens.add("F_Employee",
                  [this] { return new TF_Employee(m_dm, m_ui, *m_payroll, m_viewer, m_parent); });
}

PayrollScreens::~PayrollScreens() {
    // The screens go while the rules they call still stand.
    m_screens.destroyAll();
}

TF_Salary& PayrollScreens::salary() {
    return m_screens.get<TF_Salary>("F_Salary");
}
TF_Employee& PayrollScreens::employee() {
    return m_screens.get<TF_Employee>("F_Employee");
}

std::optional<shell::Answer> PayrollScreens::show(const std::string& name) {
    return m_screens.show(name);
}

void PayrollScreens::registerWith(shell::ui::QtInteraction& qt) {
    m_screens.registerWith(qt);
}

} // namespace zumraqa::payroll::ui
