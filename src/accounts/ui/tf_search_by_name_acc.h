/*
 * Declares an account search dialog whose text box drives a query in the shared data module and
 * whose grid displays the rows found.
 */
#pragma once

#include "shell/ui/screen_dialog.h"

class QLineEdit;
class QPushButton;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::ui {
class DBGrid;
}

namespace zumraqa::accounts::ui {

// The account search: leaves DM.ABSQuery_find on the chosen account and answers Ok.
class TF_SearchByNameAcc : public shell::ui::ScreenDialog {
    Q_OBJECT
public:
    TF_SearchByNameAcc(data::DataModule& dm, shell::Interaction& ui, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void search(const QString& text);

    // Kept as a reference, so the module must outlive the dialog.
    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    QLineEdit* m_box;
    zumraqa::ui::DBGrid* m_grid;
    // Looked up by object name once the buttons exist; receives the focus on Enter.
    QPushButton* m_ok;
};

} // namespace zumraqa::accounts::ui
