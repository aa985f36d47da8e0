/*
 * Builds a small dialog for editing one dataset in place. The grid and the navigator share a
 * single data source, so both act on the same current row. Showing the dialog opens the dataset if
 * it is closed, and leaving it first settles a row still being edited.
 */
#include "list_editor.h"

#include "screen_look.h"
#include "ui/db_grid.h"
#include "ui/db_navigator.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace zumraqa::shell::ui {

ListEditor::ListEditor(const QString& objectName, const QString& caption, data::Dataset& list,
                       std::vector<zumraqa::ui::DatasetModel::Column> columns, Interaction& ui,
                       QWidget* parent)
    : ScreenDialog(objectName, caption, parent), m_list(list), m_ui(ui) {
    data::DataSource* source = addSource("DataSource1", &list);

    m_grid = new zumraqa::ui::DBGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setDataSource(source);
    m_grid->setColumns(std::move(columns));
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* navigator = new zumraqa::ui::DBNavigator(source, this);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));

    auto* close = addButton(QStringLiteral("BitBtn1"), QStringLiteral("Close"));
    // Close rejects, so showModal answers Cancel; rows already posted stay posted.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(navigator);
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(440, 320);
}

void ListEditor::showEvent(QShowEvent* e) {
    ensureOpen(this, m_list);
    ScreenDialog::showEvent(e);
}

void ListEditor::done(int r) {
    // QDialog sends accept, reject and the close box through done, so returning before the base
    // call keeps the dialog open. That happens when the user answers Cancel or the post fails.
    if (!settleEdits(this, m_ui, {&m_list})) return;
    ScreenDialog::done(r);
}

} // namespace zumraqa::shell::ui
