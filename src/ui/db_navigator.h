#pragma once

#include <QWidget>

#include <array>
#include <functional>

#include "data/dataset.h"
#include "dataset_watch.h"

class QToolButton;

namespace zumraqa::ui {

// Buttons that move through and edit the dataset of a data source, each enabled only when
// its action makes sense in the dataset's state. Their object names are nbFirst, nbPrior,
// nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel and nbRefresh.
class DBNavigator : public QWidget {
    Q_OBJECT

public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    static constexpr int kButtons = 10;

    explicit DBNavigator(QWidget* parent = nullptr);
    explicit DBNavigator(data::DataSource* source, QWidget* parent = nullptr);

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const { return m_source; }

    // The buttons shown, in their usual order whatever the order given.
    void setVisibleButtons(std::initializer_list<Button> buttons);
    QToolButton* button(Button b) const { return m_buttons[b]; }

    // Asked before Delete; the default asks the user.
    void setConfirmDelete(std::function<bool()> ask) { m_confirmDelete = std::move(ask); }
    // Runs before a button's own action; false leaves the action undone.
    void setBeforeAction(std::function<bool(Button)> hook) { m_beforeAction = std::move(hook); }

    // What pressing the button does.
    void press(Button b);

signals:
    // After a button's action (whether or not the engine refused it).
    void pressed(zumraqa::ui::DBNavigator::Button button);

protected:
    void changeEvent(QEvent* e) override;

private:
    void updateButtons();
    void updateIcons();

    data::DataSource* m_source = nullptr;
    DatasetWatch m_watch;
    std::array<QToolButton*, kButtons> m_buttons{};
    std::function<bool()> m_confirmDelete;
    std::function<bool(Button)> m_beforeAction;
};

} // namespace zumraqa::ui
