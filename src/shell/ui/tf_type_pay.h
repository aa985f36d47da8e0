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
    explicit TF_type_pay(data::DataModule& dm, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    data::DataModule& m_dm;
};

} // namespace zumraqa::shell::ui
