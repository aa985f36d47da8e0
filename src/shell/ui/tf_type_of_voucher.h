#pragma once

#include "screen_dialog.h"

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::shell::ui {

// The invoice-type picker: answers OK or Cancel; the chosen type stays current in
// DM.Type_Of_Vouvher.
class TF_Type_of_voucher : public ScreenDialog {
    Q_OBJECT

public:
    explicit TF_Type_of_voucher(data::DataModule& dm, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    data::DataModule& m_dm;
};

} // namespace zumraqa::shell::ui
