#pragma once

#include "shell/ui/screen_dialog.h"

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::sales::ui {

// Several notes on one invoice line, kept in their own table beside the line.
class TF_Notes_item_in_Voucher : public shell::ui::ScreenDialog {
    Q_OBJECT

public:
    // Closing with a note being typed asks the user through `ui` whether to save it.
    TF_Notes_item_in_Voucher(data::DataModule& dm, shell::Interaction& ui,
                             QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    data::DataModule& m_dm;
    shell::Interaction& m_ui;
};

} // namespace zumraqa::sales::ui
