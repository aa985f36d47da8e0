/*
 * Builds a dialog over two data sources of the data module: a read-only box shows the item of the
 * invoice line, while the grid and the navigator share the notes source, so the buttons act on the
 * row picked in the grid. The tables belong to the data module, not to this dialog. showEvent
 * makes sure the notes table is open, and done settles a half-typed note before the dialog may
 * close.
 */
#include "tf_notes_item_in_voucher.h"

#include "data/data_module.h"
#include "shell/ui/screen_look.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/db_navigator.h"

#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace zumraqa::sales::ui {

TF_Notes_item_in_Voucher::TF_Notes_item_in_Voucher(data::DataModule& dm, shell::Interaction& ui,
                                                   QWidget* parent)
    : ScreenDialog(QStringLiteral("F_Notes_item_in_Voucher"),
                   QString::fromUtf8("اضافة ملاحظة علي الصنف في الفاتورة "), parent),
      m_dm(dm), m_ui(ui) {
    setLayoutDirection(Qt::RightToLeft);
    auto* l = new QVBoxLayout(this);
    auto* item = new zumraqa::ui::DBEdit(dm.Ds_D_z, QStringLiteral("Lookup_item"), this);
    item->setObjectName(QStringLiteral("DBEdit1"));
    item->setReadOnly(true);
    l->addWidget(item);
    auto* grid = new zumraqa::ui::DBGrid(dm.Ds_d_z_details_db, this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setColumns({{QStringLiteral("notes"), QString::fromUtf8("ملاحظات علي الصنف")}});
    grid->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(grid, 1);
    auto* nav = new zumraqa::ui::DBNavigator(dm.Ds_d_z_details_db, this);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    using N = zumraqa::ui::DBNavigator;
    // There are no movement buttons: the user picks a row in the grid.
    nav->setVisibleButtons({N::Insert, N::Delete, N::Edit, N::Post, N::Cancel});
    l->addWidget(nav);
    auto* close = addButton(QStringLiteral("B_Close"), QString::fromUtf8("اغلاق"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(close);
    resize(480, 360);
}

void TF_Notes_item_in_Voucher::done(int r) {
    // accept() from the close button ends here too. Returning without the base call keeps the
    // dialog open, with the edit still pending.
    if (!shell::ui::settleEdits(this, m_ui, {m_dm.ABSTable_d_z_details_db})) return;
    ScreenDialog::done(r);
}

void TF_Notes_item_in_Voucher::showEvent(QShowEvent* e) {
    ScreenDialog::showEvent(e);
    shell::ui::ensureOpen(this, *m_dm.ABSTable_d_z_details_db);
}

} // namespace zumraqa::sales::ui
