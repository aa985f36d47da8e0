#pragma once

#include <QDialog>
#include <QPointer>

#include "ui/dataset_watch.h"

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::ui {
class DBGrid;
}

namespace zumraqa::sales::ui {

// An invoice-list window over the sales screen's own headers: choosing a row here chooses
// the invoice there. Several may be open at once; each frees itself when closed.
class TF__ListDay : public QDialog {
    Q_OBJECT

public:
    explicit TF__ListDay(data::DataModule& dm, QWidget* parent = nullptr);
    zumraqa::ui::DBGrid* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showPostedState();

    data::DataModule& m_dm;
    zumraqa::ui::DBGrid* m_grid;
    zumraqa::ui::DatasetWatch m_watch;
    QPointer<QWidget> m_owner; // the modal screen it was opened from
};

} // namespace zumraqa::sales::ui
