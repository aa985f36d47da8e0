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
    explicit TF_Notes_item_in_Voucher(data::DataModule& dm, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    data::DataModule& m_dm;
};

} // namespace zumraqa::sales::ui
