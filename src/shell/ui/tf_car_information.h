#pragma once

#include "screen_dialog.h"

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::shell::ui {

// The car models with their brand logos. Answers OK or Cancel; the chosen car is the
// current row of DM.cAR. Closing with typed changes asks whether to save them.
class TF_CarInformation : public ScreenDialog {
    Q_OBJECT

public:
    TF_CarInformation(data::DataModule& dm, Interaction& ui, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    data::DataModule& m_dm;
    Interaction& m_ui;
};

} // namespace zumraqa::shell::ui
