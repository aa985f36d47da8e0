/*
 * Offers the payment methods for picking and lets a row be edited in place. Grid and navigator
 * share one source over the data module's dataset, so both act on the same current row. Open edits
 * are settled in done() before the dialog gives its result.
 */
#include "tf_type_pay.h"

#include "data/data_module.h"
#include "screen_look.h"
#include "ui/db_grid.h"
#include "ui/db_navigator.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace zumraqa::shell::ui {

using zumraqa::ui::DBGrid;
using zumraqa::ui::DBNavigator;

TF_type_pay::TF_type_pay(data::DataModule& dm, Interaction& ui, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_type_pay"), QStringLiteral("طريقة الدفع"), parent), m_dm(dm),
      m_ui(ui) {
    setLayoutDirection(Qt::LeftToRight);
    data::DataSource* source = addSource("DataSource1", dm.Type_Pay);
    // The method's name is shown centred wherever the field itself is shown.
    dm.Type_Pay->fieldDef("Type_Pay").alignment = data::Alignment::Center;

    auto* grid = new DBGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setDataSource(source);
    // Titled in words: the cashier picks from this list and should never read a field's name.
    grid->setColumns({{QStringLiteral("Type_Pay"), QStringLiteral("طريقة الدفع")},
                      {QStringLiteral("id"), QStringLiteral("الرقم")}});
    grid->setDeleteAllowed(false);
    grid->horizontalHeader()->setStretchLastSection(true);

    auto* navigator = new DBNavigator(source, this);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    // Insert and delete are left out, and the grid refuses deletion as well, so a method that
    // other records may refer to can be changed here but not removed.
    navigator->setVisibleButtons({DBNavigator::Edit, DBNavigator::Post, DBNavigator::Cancel});

    auto* buttons = addOkCancel(QStringLiteral("BitBtn1"), QStringLiteral("&موافق"),
                                QStringLiteral("BitBtn2"), QStringLiteral("الغ&اء الامر"));
    buttons->insertWidget(0, navigator);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    resize(380, 320);
}

// Runs for OK and Cancel alike. When settleEdits() returns false the base call is skipped, so the
// dialog stays open and gives no result yet.
void TF_type_pay::done(int r) {
    if (!settleEdits(this, m_ui, {m_dm.Type_Pay})) return;
    ScreenDialog::done(r);
}

void TF_type_pay::showEvent(QShowEvent* e) {
    ensureOpen(this, *m_dm.Type_Pay);
    ScreenDialog::showEvent(e);
}

} // namespace zumraqa::shell::ui
