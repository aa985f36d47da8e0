#pragma once

#include "payroll_screens.h"
#include "shell/interaction.h"
#include "shell/ui/list_editor.h"
#include "shell/ui/screen_dialog.h"

#include <functional>
#include <span>

class QHBoxLayout;
class QTabWidget;

namespace zumraqa::ui {
class DBGrid;
}

namespace zumraqa::payroll::ui {

// A short list of names (the nations, the jobs) edited in place over one of the data module's
// tables, its id read-only.
class TF_NamedList : public shell::ui::ListEditor {
    Q_OBJECT

public:
    TF_NamedList(const QString& objectName, const QString& caption, data::Dataset& list,
                 const QString& field, const QString& title, shell::Interaction& ui,
                 QWidget* parent = nullptr);
};

// The employees file: the employees with their boxes and grid, and the current employee's
// monthly salary statement in dollars. A statement row starts from the month chosen with the
// ellipsis of MONTHS; Enter in the statement grid fills the month's working days and posts.
class TF_Employee : public shell::ui::ScreenDialog {
    Q_OBJECT

public:
    TF_Employee(data::DataModule& dm, shell::Interaction& ui, Payroll& payroll,
                const ReportViewer& viewer, QWidget* parent = nullptr);

    // The statement of the current employee.
    void previewStatement();
    // The list editors of the File menu, made on first use.
    TF_NamedList& nations();
    TF_NamedList& jobs();

protected:
    void showEvent(QShowEvent* e) override;
    // Closing with an employee or a statement row being typed asks whether to save it.
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // A command button: its name, its caption and what it does on this screen.
    struct Command {
        const char16_t* name;
        const char16_t* caption;
        std::function<void(TF_Employee&)> action;
    };
    // The buttons of `commands` in a row, on `owner`.
    QHBoxLayout* commandRow(std::span<const Command> commands, QWidget* owner);
    QWidget* buildStatementPage();
    void fillWorkingDays();

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    Payroll& m_payroll;
    const ReportViewer& m_viewer;
    zumraqa::ui::DBGrid* m_employees = nullptr;
    zumraqa::ui::DBGrid* m_statement = nullptr;
    QTabWidget* m_pages = nullptr;
    TF_NamedList* m_nations = nullptr;
    TF_NamedList* m_jobs = nullptr;
};

} // namespace zumraqa::payroll::ui
