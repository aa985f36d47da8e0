#pragma once

#include "screen_dialog.h"

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::shell::ui {

// The business's own particulars and logo (the first row of DM.infoCompany) and the
// one-row setting DM.Display_Field. Typing into a box starts editing the row; on an empty
// table the first edit or logo creates the row. Closing with typed changes asks whether to
// save them.
class TF_infoCompany : public ScreenDialog {
    Q_OBJECT

public:
    TF_infoCompany(data::DataModule& dm, Interaction& ui, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    data::DataModule& m_dm;
    Interaction& m_ui;
};

} // namespace zumraqa::shell::ui
