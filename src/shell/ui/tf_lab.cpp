/*
 * Sets up the shared list editor for the lab table, with a number and a name column, right-to-left
 * layout and Enter moving to the next cell.
 */
#include "tf_lab.h"

#include "data/data_module.h"
#include "ui/db_grid.h"

namespace zumraqa::shell::ui {

TF_lab::TF_lab(data::DataModule& dm, Interaction& ui, QWidget* parent)
    : ListEditor(QStringLiteral("F_lab"), QStringLiteral("Lab"), *dm.Lab,
                 {{QStringLiteral("ID"), QStringLiteral("الرقم")},
                  {QStringLiteral("LEVEL"), QStringLiteral("Lab")}},
                 ui, parent) {
    setLayoutDirection(Qt::RightToLeft);
    grid().setEnterKey(zumraqa::ui::DBGrid::EnterKey::NextCell);
}

} // namespace zumraqa::shell::ui
