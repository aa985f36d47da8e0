/*
 * Shows the sales, supply and return lines of one item in four grids and prints them. The
 * ItemMovement member owns the queries: the constructor binds a grid to each and opens them once,
 * and each showing then points them at the catalogue's current item. Whoever opens this screen
 * must therefore place the catalogue on the wanted item first. Printing uses the same
 * ItemMovement, so it follows the item on screen.
 */
#include "tform2.h"

#include "data/data_module.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zumraqa::stock::ui {

using zumraqa::ui::guarded;
using Column = zumraqa::ui::DatasetModel::Column;

TForm2::TForm2(data::DataModule& dm, const ReportViewer& viewer, QWidget* parent)
    : ScreenDialog(QStringLiteral("Form2"), QStringLiteral("Form2"), parent), m_dm(dm),
      m_viewer(viewer), m_movement(dm.connection()) {
    setLayoutDirection(Qt::RightToLeft);
    auto* bar = new QHBoxLayout;
    QPushButton* print = addButton(QStringLiteral("B_Print"), QStringLiteral("طبا&عة"));
    QPushButton* close = addButton(QStringLiteral("B_Close"), QStringLiteral("اغلاق"));
    // The viewer runs only when movementData() succeeded, and it takes over the data by move.
    connect(print, &QPushButton::clicked, this, [this] {
        reports::ReportData data;
        if (guarded(this, [&] { data = movementData(m_dm, m_movement); }))
            m_viewer(this, QStringLiteral("stock/item_movement"), std::move(data));
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(print);
    bar->addWidget(close);
    bar->addStretch();

    const QString item = QStringLiteral("Lookup_item"), id = QStringLiteral("id_item"),
                  qty = QStringLiteral("Qty"), doc = QStringLiteral("id_m");
    // Every column titled in words: a column without a title of its own takes its title from
    // the sales grid's column of the same field.
    const QString itemTitle = QStringLiteral("الصنف"), idTitle = QStringLiteral("كود الصنف"),
                  qtyTitle = QStringLiteral("الكمية");
    // Pieces first (they add up to the balance), then the line as it was entered.
    const Column entered{QStringLiteral("Qty_Entered"), QStringLiteral("الكمية المدخلة")},
        unit{QStringLiteral("unit"), QStringLiteral("الوحدة")};
    // One entry describes one grid, so the loop below can build all four the same way. The dataset
    // pointers lead into m_movement and stay valid as long as the dialog's members do.
    struct Grid {
        const char16_t* name;
        const char16_t* caption;
        data::QueryDataset* dataset;
        std::vector<Column> columns;
    };
    const Grid grids[] = {
        {u"DBGrid1",
         u"المبيعات",
         &m_movement.sales(),
         {{id, idTitle},
          {item, itemTitle},
          {qty, qtyTitle},
          entered,
          unit,
          {doc, QStringLiteral("رقم الفاتورة")}}},
        {u"DBGrid2",
         u"المشتريات",
         &m_movement.supply(),
         {{item, itemTitle},
          {id, idTitle},
          {qty, qtyTitle},
          entered,
          unit,
          {doc, QStringLiteral("رقم الفاتورة")}}},
        {u"DBGrid3",
         u"مردودات المبيعات",
         &m_movement.salesReturns(),
         {{item, itemTitle},
          {id, idTitle},
          {qty, qtyTitle},
          entered,
          unit,
          {doc, QStringLiteral("رقم المستند")}}},
        {u"DBGrid4",
         u"مردودات المشتريات",
         &m_movement.purchaseReturns(),
         {{item, itemTitle},
          {id, idTitle},
          {qty, qtyTitle},
          entered,
          unit,
          {doc, QStringLiteral("رقم المستند")}}},
    };
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    for (const Grid& g : grids) {
        // Each grid needs a data source of its own, named after its dataset, because the four
        // lists move independently of each other.
        auto* grid = new zumraqa::ui::DBGrid(addSource(g.dataset->name(), g.dataset), this);
        grid->setObjectName(QString::fromUtf16(g.name));
        grid->setColumns(g.columns);
        grid->setReadOnly(true);
        grid->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(new QLabel(QString::fromUtf16(g.caption), this));
        layout->addWidget(grid, 1);
    }
    resize(760, 700);
    // Opened after the grids are bound and before any item is known; showEvent supplies the item.
    // An error is handled by guarded() and does not leave the constructor.
    guarded(this, [this] { m_movement.open(); });
}

// findChildren returns a separate list, so deleting widgets while walking through it is sound.
// Only direct children are taken: each deletes its own children, and a nested widget in the list
// would be deleted twice.
TForm2::~TForm2() {
    // The grids watch the movement queries, which go before the base class frees them.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TForm2::showEvent(QShowEvent* e) {
    guarded(this, [this] {
        data::Dataset& items = *m_dm.iTEMS;
        // A closed or empty catalogue has no current item, and 0 is passed in place of an id. This
        // comes before the base class call, so the lines are set before its own show handling
        // runs.
        m_movement.showItem(items.active() && !items.isEmpty() ? items.integer("ID") : 0);
    });
    ScreenDialog::showEvent(e);
}

} // namespace zumraqa::stock::ui
