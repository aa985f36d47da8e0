#pragma once

#include "screen_dialog.h"

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::shell::ui {

// The payment-method picker: the chosen method stays the current row of DM.Type_Pay.
class TF_type_pay : public ScreenDialog {
    Q_OBJECT

public:
    // Closing with a row being typed asks the user through `ui` whether to save it.
    TF_type_pay(data::DataModule& dm, Interaction& ui, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    data::DataModule& m_dm;
    Interaction& m_ui;
};

} // namespace zumraqa::shell::ui
