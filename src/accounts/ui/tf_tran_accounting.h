#pragma once

#include "shell/ui/screen_dialog.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::ui {
class DBGrid;
class DBNavigator;
class DatasetWatch;
} // namespace zumraqa::ui

namespace zumraqa::accounts {
class Journal;
}

namespace zumraqa::accounts::ui {

// The journal entries: the entries above, the lines of the current entry below with the
// totals of its two sides, and the buttons of the journal's operations. The rules are those
// of the Journal the screen is given.
class TF_TranAccounting : public shell::ui::ScreenDialog {
    Q_OBJECT
public:
    TF_TranAccounting(data::DataModule& dm, shell::Interaction& ui, Journal& journal,
                      std::function<bool()> isAdmin, QWidget* parent = nullptr);
    ~TF_TranAccounting() override;

    // The state of an entry as the entries' grid shows it.
    static QString stateText(bool balanced, bool posted);
    // What the state column of the entries' grid shows on a row.
    QString stateShown(int row) const;

protected:
    void showEvent(QShowEvent* e) override;
    // Closing with typing in hand asks what to do with it; an entry left unbalanced is
    // warned of once, and the screen closes all the same.
    void done(int r) override;

private:
    void run(const std::function<void()>& op);
    void showState();
    void showTotals();

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    Journal& m_journal;
    std::function<bool()> m_isAdmin;
    zumraqa::ui::DBNavigator* m_navigator = nullptr;
    zumraqa::ui::DBGrid* m_entries = nullptr;
    zumraqa::ui::DBGrid* m_lines = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_post = nullptr;
    QPushButton* m_delete = nullptr;
    QLabel* m_debits = nullptr;
    QLabel* m_credits = nullptr;
    QLabel* m_difference = nullptr;
    std::unique_ptr<zumraqa::ui::DatasetWatch> m_entriesWatch;
    std::unique_ptr<zumraqa::ui::DatasetWatch> m_linesWatch;
};

} // namespace zumraqa::accounts::ui
