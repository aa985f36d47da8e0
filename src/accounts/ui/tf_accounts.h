#pragma once

#include "shell/ui/screen_dialog.h"

class QCheckBox;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::ui {
class DBEdit;
class DBGrid;
class DBNavigator;
} // namespace zumraqa::ui

namespace zumraqa::accounts::ui {

// The accounts register: accounts on the first page, account types on the second. The
// toolbar acts on the dataset of the page that is showing.
class TF_Accounts : public shell::ui::ScreenDialog {
    Q_OBJECT
public:
    TF_Accounts(data::DataModule& dm, shell::Interaction& ui, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    data::Dataset& pageDataset() const;
    void append();
    void edit();
    void save();
    void cancel();
    void remove();
    void chooseParent();
    void showDependants(bool on);

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    QTabWidget* m_pages;
    QLineEdit* m_search;
    QCheckBox* m_toggle;
    zumraqa::ui::DBEdit* m_name;
    zumraqa::ui::DBGrid* m_dependants;
    zumraqa::ui::DBNavigator* m_dependantsMove;
    zumraqa::ui::DBNavigator* m_dependantsEdit;
};

} // namespace zumraqa::accounts::ui
