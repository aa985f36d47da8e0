#pragma once

#include "shell/ui/screen_dialog.h"

class QLineEdit;

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::accounts::ui {

// The customer picker of the sales invoice. It has no OK: the caller takes the current row
// of its query ABSQuery_List_Cust when it closes.
class TF_ListCustomer : public shell::ui::ScreenDialog {
    Q_OBJECT
public:
    TF_ListCustomer(data::DataModule& dm, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    data::DataModule& m_dm;
    QLineEdit* m_box;
};

} // namespace zumraqa::accounts::ui
