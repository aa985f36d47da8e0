#pragma once

#include "shell/interaction.h"
#include "shell/ui/screen_dialog.h"

#include <functional>

class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::shell {
class Session;
}
namespace zumraqa::ui {
class DBGrid;
}

namespace zumraqa::stock::ui {

// The item search: items whose name, code or extra barcode contains the text typed. On OK
// the chosen item is the current row of DM.ABSQuery_FIND_ITEM_byname and the unit chosen is
// kept with it (stock::chosenUnit). Text, results and unit stay for the next showing.
class TF_QUERY_FIND_ITEM : public shell::ui::ScreenDialog {
    Q_OBJECT

public:
    TF_QUERY_FIND_ITEM(data::DataModule& dm, std::function<const shell::Session*()> session,
                       QWidget* parent = nullptr);

    // 0 piece, 1 box: the radio group rgSelect_one_box.
    int unitIndex() const;
    void search();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int result) override;

private:
    void showCost();

    data::DataModule& m_dm;
    std::function<const shell::Session*()> m_session;
    QLineEdit* m_text;
    zumraqa::ui::DBGrid* m_grid;
    QButtonGroup* m_units;
    QPushButton* m_ok;
    bool m_showCost = false;
};

} // namespace zumraqa::stock::ui
