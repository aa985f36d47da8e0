#pragma once

#include "payroll_screens.h"
#include "shell/interaction.h"
#include "shell/ui/screen_dialog.h"

namespace zumraqa::ui {
class DBGrid;
}

namespace zumraqa::payroll::ui {

// The salaries register: one row per salary payment, typed into the grid; posting works out
// the deductions, the net and its words (the payroll's rules). The certificate of the
// current row is previewed from here.
class TF_Salary : public shell::ui::ScreenDialog {
    Q_OBJECT

public:
    TF_Salary(data::DataModule& dm, shell::Interaction& ui, Payroll& payroll,
              const ReportViewer& viewer, QWidget* parent = nullptr);

    // The salary certificate of the current row (a row being typed is saved first).
    void previewCertificate();

protected:
    void showEvent(QShowEvent* e) override;
    // Closing with a row being typed asks whether to save it.
    void done(int r) override;

private:
    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    Payroll& m_payroll;
    const ReportViewer& m_viewer;
    zumraqa::ui::DBGrid* m_grid;
};

} // namespace zumraqa::payroll::ui
