/*
 * Builds the widgets that invoice screens share and hands them back as plain pointers, with Qt
 * parents owning them. Object names are set along the way, and fitKeyTags relies on one of them to
 * find the labels that showKey made. Several pieces are built in stages: a HeaderArea takes its
 * boxes through put, then side, then finishSide, and a ReturnsPanel must have its strip filled by
 * the screen before addReturnPages measures the buttons. Events run the other way: the screen's
 * event filter passes them to enterPostsRow, which calls the screen's own posting function and
 * reports whether the event is used up.
 */
#include "document_screen.h"

#include "data/dataset.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QCheckBox>
#include <QChildEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace zumraqa::sales::ui {

using zumraqa::ui::DBEdit;
using zumraqa::ui::DBGrid;

QLabel* label(const QString& text, QWidget* parent, const QString& name) {
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

// Call it once per button, after the icon is set: the tag's side is chosen here from the icon and
// not revised later, and a button can hold only one layout.
void showKey(QPushButton* b, const QKeySequence& key) {
    if (!b || key.isEmpty()) return;
    const QString text = key.toString(QKeySequence::NativeText);
    auto* tag = new QLabel(text, b);
    tag->setObjectName(QStringLiteral("KeyTag"));
    // Clicks that land on the tag must reach the button beneath it.
    tag->setAttribute(Qt::WA_TransparentForMouseEvents);
    tag->setStyleSheet(
        QStringLiteral("QLabel { color: #55606e; font-size: 8pt; background: transparent; }"));
    auto* l = new QHBoxLayout(b);
    l->setContentsMargins(4, 0, 4, 0);
    // At the end of the caption; at its start when the end holds the button's picture.
    if (b->icon().isNull()) l->addStretch();
    l->addWidget(tag, 0, Qt::AlignVCenter);
    if (!b->icon().isNull()) l->addStretch();
    fitKeyTags(b);
    // With the tooltip "Print" and the key F9 this gives "Print (F9)"; with no tooltip, just "F9".
    b->setToolTip(b->toolTip().isEmpty()
                      ? text
                      : b->toolTip() + QStringLiteral(" (") + text + QStringLiteral(")"));
}

void fitKeyTags(QWidget* screen) {
    QList<QPushButton*> buttons = screen->findChildren<QPushButton*>();
    // findChildren leaves out the widget itself, so a button passed in directly, as showKey does,
    // has to be added by hand.
    if (auto* self = qobject_cast<QPushButton*>(screen)) buttons << self;
    for (QPushButton* b : buttons) {
        auto* tag = b->findChild<QLabel*>(QStringLiteral("KeyTag"), Qt::FindDirectChildrenOnly);
        if (!tag) continue;
        // Room for the caption, centred, with the key's width on both sides of it.
        b->setMinimumWidth(0);
        // The style sheet's 8pt font has to be applied before the text is measured, or the width
        // would be that of the default font.
        tag->ensurePolished();
        const int room =
            std::max(tag->sizeHint().width(), tag->fontMetrics().horizontalAdvance(tag->text())) +
            12;
        // A tag 10 pixels wide gives a room of 22, raised to 28, so 56 are added; one of 30 gives
        // 42, so 84 are added. The sum starts from the size hint, not the previous minimum, so
        // repeated calls don't widen the button further.
        b->setMinimumWidth(b->sizeHint().width() + 2 * std::max(room, 28));
    }
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Buttons in a QDialog are auto-default, and Enter would then click one of them; on these
    // screens Enter is needed for posting grid rows.
    b->setAutoDefault(false);
    return b;
}

QAction* menuAction(QObject* owner, const QString& name, const QString& caption, QMenu* menu) {
    auto* a = new QAction(caption, owner);
    // QMenu::addAction takes no ownership, so the action lives as long as its owner, even if the
    // menu goes first.
    a->setObjectName(name);
    if (menu) menu->addAction(a);
    return a;
}

HeaderArea::HeaderArea(QWidget* screen, int boxWidth) : boxWidth(boxWidth) {
    area = new QWidget(screen);
    area->setObjectName(QStringLiteral("P_Header"));
    row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    grid = new QGridLayout;
    // The grid has no parent until this call. Its stretch of 1 gives it the spare width, while the
    // side panel, added later without stretch, keeps its own.
    row->addLayout(grid, 1);
}

void HeaderArea::put(int r, int c, const QString& caption, QWidget* box) {
    // Each pair takes two grid columns: c = 1 puts the caption in column 2 and the box in column
    // 3. Only box columns get stretch, so captions stay at their natural width.
    grid->addWidget(label(caption, area), r, c * 2);
    grid->addWidget(box, r, c * 2 + 1);
    box->setMinimumWidth(boxWidth);
    grid->setColumnStretch(c * 2 + 1, 1);
}

// The panel is not in the row yet; finishSide places it, and needs the vertical layout made here.
QWidget* HeaderArea::side() {
    sidePanel = new QWidget(area);
    sidePanel->setObjectName(QStringLiteral("Panel1"));
    auto* l = new QVBoxLayout(sidePanel);
    l->setContentsMargins(0, 0, 0, 0);
    return sidePanel;
}

void HeaderArea::finishSide(std::initializer_list<QPushButton*> buttons) {
    auto* l = static_cast<QVBoxLayout*>(sidePanel->layout());
    for (QPushButton* b : buttons)
        l->addWidget(b);
    // Takes up the height left over, keeping the buttons together at the top.
    l->addStretch();
    sidePanel->setMinimumWidth(sidePanel->sizeHint().width());
    row->addWidget(sidePanel);
}

QPushButton* onOffSwitch(QWidget* bar, const std::function<void(bool on)>& toggled) {
    auto* b = button(QStringLiteral("asf"), QString::fromUtf8("On تشغيل"), bar);
    b->setCheckable(true);
    // Checked before the signal is connected, so `toggled` is not called for the starting state;
    // what it switches must already be enabled.
    b->setChecked(true);
    QObject::connect(b, &QPushButton::toggled, bar, [b, toggled](bool on) {
        b->setText(on ? QString::fromUtf8("On تشغيل") : QString::fromUtf8("Off ايقاف التشغيل"));
        toggled(on);
    });
    return b;
}

void maximise(QWidget* screen) {
    // Adds the flag to the present state instead of replacing it, and does nothing when the screen
    // is already maximised.
    if (!(screen->windowState() & Qt::WindowMaximized))
        screen->setWindowState(screen->windowState() | Qt::WindowMaximized);
}

bool enterPostsRow(QWidget* screen, DBGrid* grid, QObject* watched, QEvent* e,
                   const std::function<void()>& post) {
    // The cast is valid only for key events, so both uses test for KeyPress first. With Ctrl or
    // Shift held the key doesn't count, and the event goes on to the grid.
    auto isEnter = [](QEvent* ev) {
        auto* k = static_cast<QKeyEvent*>(ev);
        return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
               k->modifiers() == Qt::NoModifier;
    };
    if (watched == grid->viewport() && e->type() == QEvent::ChildAdded) {
        // A cell editor: watched after the grid's delegate, so that its Enter comes here first.
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) {
            // When ChildAdded arrives the editor is still being constructed and the delegate has
            // not installed its filter. Qt asks the filter installed last first, so ours is queued
            // to go in after the delegate's. The editor may be deleted before then, hence the
            // QPointer.
            QPointer<QWidget> editor(w);
            QMetaObject::invokeMethod(
                screen,
                [screen, editor] {
                    if (editor) editor->installEventFilter(screen);
                },
                Qt::QueuedConnection);
        }
    } else if (e->type() == QEvent::KeyPress && watched->parent() == grid->viewport() &&
               isEnter(e)) {
        // Enter in a cell: the cell is stored, then the line posted as one unit with its total.
        auto* editor = static_cast<QWidget*>(watched);
        // Called by name because these slots are protected in the view. The direct connection
        // makes the cell's value reach the dataset before `post` runs, and NoHint below closes the
        // editor without opening a neighbouring cell.
        QMetaObject::invokeMethod(grid, "commitData", Qt::DirectConnection,
                                  Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(
            grid, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        zumraqa::ui::guarded(screen, post);
        // Stops the key here; the delegate would otherwise handle the same Enter for an editor
        // already closed.
        return true;
    } else if (watched == grid && e->type() == QEvent::KeyPress && isEnter(e)) {
        // Enter on a row being typed posts it as one unit with the total it rewrites.
        const data::Dataset* ds = grid->datasetModel()->dataset();
        // A grid without a dataset counts as inactive, so Enter is left to it, as it is when no
        // row is being inserted or edited.
        const auto st = ds ? ds->state() : data::DatasetState::Inactive;
        if ((st == data::DatasetState::Insert || st == data::DatasetState::Edit) &&
            !grid->findChild<QLineEdit*>()) {
            zumraqa::ui::guarded(screen, post);
            return true;
        }
    }
    // Also reached after ChildAdded, which is only observed: the grid must still receive it.
    return false;
}

BarcodePage makeBarcodePage(QWidget* screen) {
    BarcodePage b;
    // Made without a parent; the tab widget that takes the page becomes its owner. `screen` only
    // lends its style for the icon.
    b.page = new QWidget;
    b.page->setObjectName(QStringLiteral("TabSheet_Items"));
    b.layout = new QVBoxLayout(b.page);
    auto* picture = new QLabel(b.page);
    picture->setObjectName(QStringLiteral("Image_Scanner"));
    picture->setPixmap(screen->style()->standardIcon(QStyle::SP_DriveCDIcon).pixmap(40, 40));
    picture->setAlignment(Qt::AlignCenter);
    b.layout->addWidget(picture);
    b.layout->addWidget(label(QString::fromUtf8("الكمية"), b.page, QStringLiteral("Label_Qty")));
    b.search = new QLineEdit(b.page);
    b.search->setObjectName(QStringLiteral("SearchBox1"));
    b.search->setPlaceholderText(QString::fromUtf8("الباكود للصنف"));
    b.layout->addWidget(b.search);
    b.piecePrice = new QCheckBox(QString::fromUtf8("سعر القطعة"), b.page);
    b.piecePrice->setObjectName(QStringLiteral("CheckBox1"));
    b.piecePrice->setChecked(true);
    b.layout->addWidget(b.piecePrice);
    return b;
}

QSpinBox* quantityBox(QWidget* page) {
    auto* qty = new QSpinBox(page);
    qty->setObjectName(QStringLiteral("NumberBox1"));
    // The range lifts the spin box's initial 0 to 1. The box is not put in a layout here, so the
    // caller has to place it.
    qty->setRange(1, 1000);
    qty->setAlignment(Qt::AlignCenter);
    return qty;
}

// `head` and `aboveGrid` may be empty functions and are then skipped; `barcodePage` is called
// unconditionally and must be set.
DayPanel makeDayPanel(QWidget* screen, data::DataSource* invoices, GridColumns columns,
                      data::DataSource* dayCode,
                      const std::function<void(QWidget* panel, QVBoxLayout* layout)>& head,
                      const std::function<void(QWidget* page, QVBoxLayout* layout)>& aboveGrid,
                      const std::function<QWidget*()>& barcodePage) {
    DayPanel d;
    d.panel = new QWidget(screen);
    d.panel->setObjectName(QStringLiteral("Panel3"));
    auto* l = new QVBoxLayout(d.panel);
    l->setContentsMargins(0, 0, 0, 0);
    if (head) head(d.panel, l);
    d.pages = new QTabWidget(d.panel);
    d.pages->setObjectName(QStringLiteral("RzPageControl1"));
    auto* days = new QWidget;
    days->setObjectName(QStringLiteral("TabSheet_Days"));
    auto* dl = new QVBoxLayout(days);
    if (aboveGrid) aboveGrid(days, dl);
    d.grid = new DBGrid(invoices, days);
    d.grid->setObjectName(QStringLiteral("RzDBGrid4"));
    d.grid->setColumns(std::move(columns));
    d.grid->setReadOnly(true);
    d.grid->setRowSelect(true);
    dl->addWidget(d.grid, 1);
    // Reads from `dayCode`, not from the source of the grid above it.
    auto* code = new DBEdit(dayCode, QStringLiteral("ID_Master"), days);
    code->setObjectName(QStringLiteral("DBEdit3"));
    code->setReadOnly(true);
    code->setToolTip(QString::fromUtf8("كود اليومية"));
    dl->addWidget(code);
    d.pages->addTab(days, QString::fromUtf8("بيانات اليومية"));
    d.pages->addTab(barcodePage(), QString::fromUtf8("بيانات الاصناف"));
    l->addWidget(d.pages, 1);
    return d;
}

// `pages`, `list` and `lines` stay null until addReturnPages, and the strip joins the layout only
// there.
ReturnsPanel makeReturnsPanel(QWidget* screen, const QString& name) {
    ReturnsPanel p;
    p.panel = new QWidget(screen);
    p.panel->setObjectName(name);
    p.panel->setMinimumWidth(420);
    p.layout = new QVBoxLayout(p.panel);
    p.layout->setContentsMargins(0, 0, 0, 0);
    p.strip = new QWidget(p.panel);
    p.strip->setObjectName(QStringLiteral("Panel8"));
    p.buttons = new QGridLayout(p.strip);
    p.buttons->setContentsMargins(0, 0, 0, 0);
    return p;
}

void addReturnPages(ReturnsPanel& p, data::DataSource* returns, GridColumns listColumns,
                    const QString& listCaption, data::DataSource* lines, GridColumns lineColumns) {
    // Widths come from the captions as they are now; a button added or given a longer caption
    // afterwards is not covered.
    for (QPushButton* b : p.strip->findChildren<QPushButton*>())
        b->setMinimumWidth(b->sizeHint().width());
    p.layout->addWidget(p.strip);

    p.pages = new QTabWidget(p.panel);
    p.pages->setObjectName(QStringLiteral("RzPageControl2"));
    p.list = new DBGrid(returns, p.pages);
    p.list->setObjectName(QStringLiteral("RzDBGrid3"));
    p.list->setColumns(std::move(listColumns));
    // Rows can't be deleted through this grid, nor through the lines grid below.
    p.list->setDeleteAllowed(false);
    p.pages->addTab(p.list, listCaption);

    p.lines = new DBGrid(lines, p.pages);
    p.lines->setObjectName(QStringLiteral("RzDBGrid5"));
    p.lines->setColumns(std::move(lineColumns));
    p.lines->setDeleteAllowed(false);
    p.lines->horizontalHeader()->setStretchLastSection(true);
    p.pages->addTab(p.lines, QString::fromUtf8("تفاصيل فاتورة المردودات"));
    // The pages take the spare height, leaving the strip at its own.
    p.layout->addWidget(p.pages, 1);
}

} // namespace zumraqa::sales::ui
