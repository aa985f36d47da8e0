#pragma once

#include "shell/ui/screen_dialog.h"
#include "stock/item_movement.h"
#include "stock_reports.h"

namespace zumraqa::stock::ui {

// The movement of the current item of DM.iTEMS: its sales, supply, sales-return and
// purchase-return lines, read anew each time the screen is shown.
class TForm2 : public shell::ui::ScreenDialog {
    Q_OBJECT

public:
    TForm2(data::DataModule& dm, const ReportViewer& viewer, QWidget* parent = nullptr);
    ~TForm2() override;
    ItemMovement& movement() { return m_movement; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    data::DataModule& m_dm;
    const ReportViewer& m_viewer;
    ItemMovement m_movement;
};

} // namespace zumraqa::stock::ui
