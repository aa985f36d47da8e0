#pragma once

#include "list_editor.h"

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::shell::ui {

// The lab list: rows added, changed or deleted here change the table at once; the lab last
// chosen stays the current row of DM.Lab whichever way the dialog is closed.
class TF_lab : public ListEditor {
    Q_OBJECT

public:
    // Closing with a row being typed asks the user through `ui` whether to save it.
    TF_lab(data::DataModule& dm, Interaction& ui, QWidget* parent = nullptr);
};

} // namespace zumraqa::shell::ui
