/*
 * Shows one invoice at a time, its header values in read-only boxes and its lines in a grid, all
 * fed by a single query through one data source. The constructor opens the query and binds the
 * widgets; showInvoice then points the same query at another invoice, so the widgets are never
 * rebuilt.
 */
#include "tform1.h"

#include "data/query_dataset.h"
#include "sales/invoice_list.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>

namespace zumraqa::sales::ui {

TForm1::TForm1(data::Connection& c, QWidget* parent)
    : ScreenDialog(QStringLiteral("Form1"), QStringLiteral("Form1"), parent) {
    setLayoutDirection(Qt::RightToLeft);
    m_query = addDataset(makeInvoiceView(c));
    data::DataSource* src = addSource("DataSource1", m_query);
    // Guarded, so a query that fails to open does not stop the rest of the window from being
    // built.
    zumraqa::ui::guarded(this, [this] { m_query->open(); });
    auto* g = new QGridLayout(this);
    int row = 0;
    for (const char* f : {"id", "dateTran", "Tot"}) {
        auto* l = new QLabel(QString::fromLatin1(f), this);
        l->setObjectName(QStringLiteral("Label_") + QString::fromLatin1(f));
        g->addWidget(l, row, 0);
        auto* e = new zumraqa::ui::DBEdit(src, QString::fromLatin1(f), this);
        e->setObjectName(QStringLiteral("DBEdit_") + QString::fromLatin1(f));
        e->setReadOnly(true);
        // The row moves on only after the box is placed: the three fields take rows 0 to 2, and
        // the grid below gets row 3 across both columns.
        g->addWidget(e, row++, 1);
    }
    auto* grid = new zumraqa::ui::DBGrid(src, this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    // Titled as the invoice's total and its lines' fields are elsewhere.
    grid->setColumns({{QStringLiteral("Tot"), QStringLiteral("المجموع")},
                      {QStringLiteral("items"), QStringLiteral("item البيان")},
                      {QStringLiteral("Qty"), QStringLiteral("Qty الكمية")},
                      {QStringLiteral("ID_uNIT"), QStringLiteral("رقم الوحدة")},
                      {QString(), QStringLiteral(" ")}});
    grid->setReadOnly(true);
    grid->horizontalHeader()->setStretchLastSection(true);
    g->addWidget(grid, row, 0, 1, 2);
    resize(560, 420);
}

TForm1::~TForm1() = default;

void TForm1::showInvoice(std::int64_t id) {
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // free function.
    sales::showInvoice(*m_query, id);
}

} // namespace zumraqa::sales::ui
