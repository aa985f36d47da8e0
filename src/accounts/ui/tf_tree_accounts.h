#pragma once

#include "accounts/trial_balance.h"
#include "shell/ui/screen_dialog.h"

#include <array>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QTabWidget;
class QTableWidget;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::ui {
class DBGrid;
class DBNavigator;
class DatasetWatch;
} // namespace zumraqa::ui

namespace zumraqa::accounts {
class Chart;
}

namespace zumraqa::accounts::ui {

// The chart of accounts: its four levels side by side, each under the current account of the
// level above, with the path of the account in hand; and the trial balance of a period at a
// chosen level. The chart's rules are those of the Chart the screen is given.
class TF_TreeAccounts : public shell::ui::ScreenDialog {
    Q_OBJECT
public:
    TF_TreeAccounts(data::DataModule& dm, shell::Interaction& ui, Chart& chart,
                    QWidget* parent = nullptr);
    ~TF_TreeAccounts() override;

    // "تطبيق Apply" of the trial balance: the balance of the pickers' period at the chosen
    // level; false when it could not be worked out (the error box has said why).
    bool runTrialBalance();
    const TrialBalance& trial() const { return m_trial; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* buildChartPage();
    QWidget* buildTrialPage();
    void showPath();
    void showTrialRows();
    void printTrialBalance();
    bool confirmDelete();

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    Chart& m_chart;
    QTabWidget* m_pages = nullptr;
    std::array<zumraqa::ui::DBGrid*, 4> m_grids{};
    std::array<zumraqa::ui::DBNavigator*, 4> m_navigators{};
    std::array<std::unique_ptr<zumraqa::ui::DatasetWatch>, 4> m_watches;
    int m_pathLevel = 1; // the level whose account the path line names
    QLabel* m_path = nullptr;

    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_level = nullptr;
    QTableWidget* m_rows = nullptr;
    QLabel* m_debits = nullptr;
    QLabel* m_credits = nullptr;
    QLabel* m_balance = nullptr;
    TrialBalance m_trial;
};

} // namespace zumraqa::accounts::ui
