#pragma once

#include "screen_dialog.h"
#include "ui/dataset_model.h"

#include <vector>

namespace zumraqa::ui {
class DBGrid;
}

namespace zumraqa::shell::ui {

// A short list edited in place: a grid and a navigator over one of the data module's tables,
// and a close button. Rows change the table at once; closing with a row being typed asks the
// user whether to save it. The current row stays where it was left whichever way the dialog
// is closed.
class ListEditor : public ScreenDialog {
    Q_OBJECT

public:
    ListEditor(const QString& objectName, const QString& caption, data::Dataset& list,
               std::vector<zumraqa::ui::DatasetModel::Column> columns, Interaction& ui,
               QWidget* parent = nullptr);

protected:
    zumraqa::ui::DBGrid& grid() { return *m_grid; }
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    data::Dataset& m_list;
    Interaction& m_ui;
    zumraqa::ui::DBGrid* m_grid = nullptr;
};

} // namespace zumraqa::shell::ui
