/*
 * Shows the invoice types in a read-only list and closes with OK or Cancel. The list works on the
 * data module's own dataset, so selecting a row moves the current record that a caller reads
 * afterwards.
 */
#include "tf_type_of_voucher.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/data_module.h"
#include "ui/db_grid.h"

namespace zumraqa::shell::ui {

TF_Type_of_voucher::TF_Type_of_voucher(data::DataModule& dm, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_Type_of_voucher"), QStringLiteral("نوع الفاتورة "), parent), m_dm(dm) {
    setLayoutDirection(Qt::RightToLeft);
    auto* grid = new zumraqa::ui::DBGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setDataSource(addSource("DataSource1", dm.Type_Of_Vouvher));
    grid->setColumns({{QStringLiteral("YEAR_STUDY"), QStringLiteral("نوع الفاتورة")}});
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->horizontalHeader()->setStretchLastSection(true);


    auto* buttons = addOkCancel(QStringLiteral("BitBtn1"), QStringLiteral("OK"), QStringLiteral("BitBtn2"), QStringLiteral("Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    resize(320, 280);
}

void TF_Type_of_voucher::showEvent(QShowEvent* e) {
    // Opened on showing and not in the constructor, so the dialog can be built while the dataset
    // is still closed.
    ensureOpen(this, *m_dm.Type_Of_Vouvher);
    ScreenDialog::showEvent(e);
}

} // namespace zumraqa::shell::ui
