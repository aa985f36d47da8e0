/*
 * Finds an item as the user types and lets them pick it together with a unit. Typing, the apply
 * button and each showing of the dialog all lead to search(), which passes the text to searchItems
 * and then fits the name column. The grid and the fields below it share one data source, so they
 * follow the same current row. showEvent sets the columns according to the user's rights before it
 * searches. The choice is not returned: done() stores the unit, and the caller reads the current
 * row from the data module.
 */
#include "tf_query_find_item.h"

#include "data/data_module.h"
#include "shell/session.h"
#include "stock/item_search.h"
#include "ui/db_grid.h"
#include "ui/db_text.h"
#include "ui/guard.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zumraqa::stock::ui {

using zumraqa::ui::guarded;

TF_QUERY_FIND_ITEM::TF_QUERY_FIND_ITEM(data::DataModule& dm,
                                       std::function<const shell::Session*()> session,
                                       QWidget* parent)
    : ScreenDialog(QStringLiteral("F_QUERY_FIND_ITEM"),
                   QStringLiteral("الاستعلام عن صنف معين - البحث بواسطة الاسم"), parent),
      m_dm(dm), m_session(std::move(session)) {
    setLayoutDirection(Qt::RightToLeft);
    data::DataSource* found = dm.DS_ABSQuery_FIND_ITEM;

    auto* caption = new QLabel(QStringLiteral("البحث بواسطة اسم الصنف"), this);
    caption->setObjectName(QStringLiteral("Label1"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("SearchBox1"));
    m_text->setPlaceholderText(QStringLiteral("البحث بواسطة اسم الصنف"));
    m_text->setToolTip(QStringLiteral("البحث بواسطة اسم الصنف"));
    m_text->installEventFilter(this);
    // The dialog keeps its text between showings, and a change made while it is hidden runs no
    // query. Nothing is lost by that, because showEvent searches with whatever text is there.
    connect(m_text, &QLineEdit::textChanged, this, [this] {
        if (isVisible()) search();
    });
    QPushButton* apply = addButton(QStringLiteral("B_Apply"), QStringLiteral("الت&طبيق"));
    connect(apply, &QPushButton::clicked, this, &TF_QUERY_FIND_ITEM::search);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(caption);
    searchRow->addWidget(m_text, 1);
    searchRow->addWidget(apply);

    m_grid = new zumraqa::ui::DBGrid(found, this);
    m_grid->setObjectName(QStringLiteral("RzDBGrid1"));
    // This set, with the cost column in it, stands only until the first showing, when showCost()
    // gives the columns again according to the user's rights. A column added here must be added
    // there too, or it disappears as soon as the dialog opens.
    m_grid->setColumns({{QStringLiteral("ID_ITEM"), QStringLiteral("رقم الصنف")},
                        {QStringLiteral("ITEM"), QStringLiteral("الصنف")},
                        {QStringLiteral("COST"), QStringLiteral("التكلفة")},
                        {QStringLiteral("PRICE_ONE"), QStringLiteral("سعر القطاعي")},
                        {QStringLiteral("Rate"), QStringLiteral("سعر الجملة")},
                        {QStringLiteral("CAP"), QStringLiteral(" العبوة (الصندوق)")}});
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A double click chooses, as Enter twice does.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);

    auto* unitBox = new QGroupBox(QStringLiteral("اختيار الوحدة "), this);
    unitBox->setObjectName(QStringLiteral("rgSelect_one_box"));
    m_units = new QButtonGroup(unitBox);
    auto* unitLayout = new QHBoxLayout(unitBox);
    int index = 0;
    for (const QString& unit : {QStringLiteral("قطعة"), QStringLiteral("صندوق")}) {
        auto* b = new QRadioButton(unit, unitBox);
        b->setObjectName(QStringLiteral("rgSelect_one_box_%1").arg(index));
        // The ids are given by hand, 0 for the first button and 1 for the second, because
        // unitIndex() returns the checked id. Left to itself, QButtonGroup hands out negative ids
        // starting at -2.
        m_units->addButton(b, index++);
        unitLayout->addWidget(b);
    }
    // One button is checked from the start and the group is exclusive, so checkedId() has a unit
    // to return and not the -1 that means none.
    m_units->button(0)->setChecked(true);

    auto* current = new QGridLayout;
    auto row = [&](int r, const QString& label, const QString& field) {
        auto* l = new QLabel(label, this);
        auto* t = new zumraqa::ui::DBText(found, field, this);
        t->setObjectName(QStringLiteral("DBText_") + field);
        t->setFrameShape(QFrame::Box);
        current->addWidget(l, r, 0);
        current->addWidget(t, r, 1);
    };
    row(0, QStringLiteral("الصنف"), QStringLiteral("ITEM"));
    row(1, QStringLiteral("سعر القطاعي"), QStringLiteral("PRICE_ONE"));
    row(2, QStringLiteral("سعر الجملة"), QStringLiteral("Rate"));
    current->setColumnStretch(1, 1);

    auto* okRow = addOkCancel(QStringLiteral("B_OK"), QStringLiteral("&موافق"),
                              QStringLiteral("B_Cancel"), QStringLiteral("ال&غاء الامر"));
    // addOkCancel gives back only the row, so the button is looked up by name. The name must match
    // the one passed just above: findChild returns null for an unknown name, and eventFilter uses
    // m_ok without testing it.
    m_ok = findChild<QPushButton*>(QStringLiteral("B_OK"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_grid, 1);
    layout->addWidget(unitBox);
    layout->addLayout(current);
    layout->addLayout(okRow);
    resize(760, 520);
}

// Gives six columns when m_showCost is true, with the cost third, and five when it is false.
// showEvent must set the flag before calling this.
void TF_QUERY_FIND_ITEM::showCost() {
    // The cost column is left out of the grid altogether for whoever may not see it. The
    // columns are given again on every showing: the grid lists no columns while its query is
    // closed, so what it shows cannot tell which set it was last given.
    std::vector<zumraqa::ui::DatasetModel::Column> columns = {
        {QStringLiteral("ID_ITEM"), QStringLiteral("رقم الصنف")},
        {QStringLiteral("ITEM"), QStringLiteral("الصنف")}};
    if (m_showCost) columns.emplace_back(QStringLiteral("COST"), QStringLiteral("التكلفة"));
    columns.emplace_back(QStringLiteral("PRICE_ONE"), QStringLiteral("سعر القطاعي"));
    columns.emplace_back(QStringLiteral("Rate"), QStringLiteral("سعر الجملة"));
    columns.emplace_back(QStringLiteral("CAP"), QStringLiteral(" العبوة (الصندوق)"));
    m_grid->setColumns(std::move(columns));
}

int TF_QUERY_FIND_ITEM::unitIndex() const {
    return m_units->checkedId();
}

void TF_QUERY_FIND_ITEM::search() {
    guarded(this, [this] { searchItems(m_dm, m_text->text().toStdString()); });
    // Item names are read whole: their column takes the width of the longest name shown.
    const int name = m_grid->datasetModel()->columnOf(QStringLiteral("ITEM"));
    // The index is negative when the grid lists no such column, as while its query is closed, and
    // then there is nothing to resize.
    if (name >= 0) m_grid->resizeColumnToContents(name);
}

void TF_QUERY_FIND_ITEM::showEvent(QShowEvent* e) {
    // The session is asked for at each showing, so a change of user between two showings is
    // noticed. Without a session function, or without a session, the cost stays hidden.
    const shell::Session* s = m_session ? m_session() : nullptr;
    m_showCost = s && s->isAdmin();
    showCost();
    search();
    // Resizable while shown; a fixed frame again when closed.
    setMinimumSize(0, 0);
    // hideEvent's setFixedSize sets both the minimum and the maximum, so both limits have to be
    // lifted here. Otherwise the second showing would be stuck at the size the first one closed
    // with.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);
    ScreenDialog::showEvent(e);
    if (isVisible()) {
        m_text->setFocus();
        // The text of the last search is still in the box; once selected, it is replaced by the
        // first key typed.
        m_text->selectAll();
    }
}

void TF_QUERY_FIND_ITEM::hideEvent(QHideEvent* e) {
    setSizeGripEnabled(false);
    setFixedSize(size());
    ScreenDialog::hideEvent(e);
}

// OK and a double click on the grid both arrive here as Accepted. The unit is stored before the
// base class closes the dialog, so it is ready when the caller's modal call returns. Cancelling
// leaves the unit stored earlier as it was.
void TF_QUERY_FIND_ITEM::done(int result) {
    if (result == QDialog::Accepted) setChosenUnit(m_dm, unitIndex());
    ScreenDialog::done(result);
}

// Lets the user walk through the results without leaving the search box: the arrows move the
// dataset's current row, and the grid follows. Returning true keeps the key from the line edit and
// the dialog; other keys go on to the base class.
bool TF_QUERY_FIND_ITEM::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_text && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        data::Dataset& found = *m_dm.ABSQuery_FIND_ITEM_byname;
        switch (k->key()) {
        case Qt::Key_Down:
            guarded(this, [&] {
                if (found.active()) found.next();
            });
            return true;
        case Qt::Key_Up:
            guarded(this, [&] {
                if (found.active()) found.prior();
            });
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The first Enter only moves the focus to OK, and the second one presses it. The key
            // is swallowed so that it cannot also trigger a default button of the dialog.
            m_ok->setFocus();
            return true;
        default:
            break;
        }
    }
    return ScreenDialog::eventFilter(watched, e);
}

} // namespace zumraqa::stock::ui
