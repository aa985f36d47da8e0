#pragma once

#include "shell/interaction.h"
#include "shell/ui/screen_dialog.h"
#include "stock_reports.h"

#include <QString>
#include <functional>

namespace zumraqa::ui {
class DBGrid;
}

namespace zumraqa::stock::ui {

// The stock valuation: every item with its opening quantity, movement, balance, cost and
// value; both stock reports, the item's movement and a spreadsheet of the grid.
class TF_Stock_Bal : public shell::ui::ScreenDialog {
    Q_OBJECT

public:
    TF_Stock_Bal(data::DataModule& dm, shell::Interaction& ui, const ReportViewer& viewer,
                 QWidget* parent = nullptr);

    // Reads the catalogue anew from its first item.
    void apply();
    // Writes the grid's columns and rows to a new .xlsx in the export folder and opens it
    // with the desktop's program for it; returns the file written (empty when nothing was).
    QString exportToSpreadsheet();
    void setExportFolder(QString folder) { m_exportFolder = std::move(folder); }
    void setFileOpener(std::function<void(const QString&)> open) { m_open = std::move(open); }

    static constexpr const char* kProgress = "Exporting to MS Excel...";

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    const ReportViewer& m_viewer;
    zumraqa::ui::DBGrid* m_grid;
    QString m_exportFolder;
    std::function<void(const QString&)> m_open;
};

} // namespace zumraqa::stock::ui
