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
    // Closing with a row being typed asks the user through `ui` whether to save it.
    TF_lab(data::DataModule& dm, Interaction& ui, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    data::DataModule& m_dm;
    Interaction& m_ui;
};

} // namespace zumraqa::shell::ui
