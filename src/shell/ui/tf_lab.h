#pragma once

#include "screen_dialog.h"

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::shell::ui {

// The lab list: rows added, changed or deleted here change the table at once; the lab last
// chosen stays the current row of DM.Lab whichever way the dialog is closed.
class TF_lab : public ScreenDialog {
    Q_OBJECT

public:
    explicit TF_lab(data::DataModule& dm, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    data::DataModule& m_dm;
};

} // namespace zumraqa::shell::ui
