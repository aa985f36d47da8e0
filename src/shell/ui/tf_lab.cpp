#include "tf_lab.h"

#include "data/data_module.h"
#include "screen_look.h"
#include "ui/db_grid.h"
#include "ui/db_navigator.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace zumraqa::shell::ui {

TF_lab::TF_lab(data::DataModule& dm, Interaction& ui, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_lab"), QStringLiteral("Lab"), parent), m_dm(dm), m_ui(ui) {
    setLayoutDirection(Qt::RightToLeft);
    data::DataSource* source = addSource("DataSource1", dm.Lab);

    auto* grid = new zumraqa::ui::DBGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setDataSource(source);
    grid->setColumns({{QStringLiteral("ID"), QStringLiteral("الرقم")},
                      {QStringLiteral("LEVEL"), QStringLiteral("Lab")}});
    grid->setEnterKey(zumraqa::ui::DBGrid::EnterKey::NextCell);
    grid->horizontalHeader()->setStretchLastSection(true);

    auto* navigator = new zumraqa::ui::DBNavigator(source, this);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));

    auto* close = addButton(QStringLiteral("BitBtn1"), QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(navigator);
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(bottom);
    resize(440, 320);
}

void TF_lab::done(int r) {
    if (!settleEdits(this, m_ui, {m_dm.Lab})) return;
    ScreenDialog::done(r);
}

void TF_lab::showEvent(QShowEvent* e) {
    ensureOpen(this, *m_dm.Lab);
    ScreenDialog::showEvent(e);
}

} // namespace zumraqa::shell::ui
