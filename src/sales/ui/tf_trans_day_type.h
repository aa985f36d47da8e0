#pragma once

#include "sales/sales_movement.h"
#include "shell/ui/screen_dialog.h"

#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::ui {
class DBGrid;
}

namespace zumraqa::sales::ui {

// The sales movement report: the sales invoices of a period, of every payment method or of
// the chosen one, the period's total and the method's total; the list printed and exported
// to a spreadsheet.
class TF_TransDayType : public shell::ui::ScreenDialog {
    Q_OBJECT

public:
    TF_TransDayType(data::DataModule& dm, shell::Interaction& ui, QWidget* parent = nullptr);
    ~TF_TransDayType() override;

    SalesMovement& movement() { return *m_movement; }

    // "تطبيق Apply": the invoices of the pickers' range, with the totals.
    void apply();
    // "طباعة Print ": the listed invoices previewed.
    void print();
    // Writes the listed invoices to a spreadsheet the user names; returns the file written
    // (empty when none was).
    QString exportToSpreadsheet();

    // Where the spreadsheet goes, given the name suggested (a save dialog unless replaced;
    // empty: not exported), and how it is opened (the desktop's program unless replaced;
    // false: it could not be).
    using PathChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
    void setExportPathChooser(PathChooser choose) { m_choosePath = std::move(choose); }
    void setFileOpener(std::function<bool(const QString& path)> open) { m_open = std::move(open); }

    static constexpr const char* kProgress = "Exporting to MS Excel...";

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fillMethods();
    void methodChosen();
    void showTotals();
    QString amountText(std::optional<double> amount);

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    std::unique_ptr<SalesMovement> m_movement;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_methods = nullptr;
    QCheckBox* m_byMethod = nullptr;
    zumraqa::ui::DBGrid* m_grid = nullptr;
    QLabel* m_periodTotal = nullptr;
    QLabel* m_methodLabel = nullptr;
    QLabel* m_methodTotal = nullptr;
    PathChooser m_choosePath;
    std::function<bool(const QString&)> m_open;
    bool m_shownOnce = false;
    bool m_filling = false;
};

} // namespace zumraqa::sales::ui
