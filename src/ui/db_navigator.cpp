/*
 * Builds a row of tool buttons that drive the dataset behind a data source. A click runs press(),
 * which checks that the action is allowed, lets the hook and the delete question stop it, makes
 * the dataset call under guarded() and then emits pressed(). updateButtons() works out the enabled
 * flags from the dataset's state, on dataset events, after a press and when the source is set. A
 * Button value is the index into the captions, the widgets and the flags, so all three must keep
 * the enum's order.
 */
#include "db_navigator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "guard.h"

namespace zumraqa::ui {

using data::DatasetState;

namespace {

struct ButtonInfo {
    const char16_t* objectName;
    const char16_t* hint;
};

constexpr std::array<ButtonInfo, DBNavigator::kButtons> kInfo = {{
    {u"nbFirst", u"الأول First"},
    {u"nbPrior", u"السابق Prior"},
    {u"nbNext", u"التالي Next"},
    {u"nbLast", u"الأخير Last"},
    {u"nbInsert", u"إضافة Insert"},
    {u"nbDelete", u"حذف Delete"},
    {u"nbEdit", u"تعديل Edit"},
    {u"nbPost", u"حفظ Post"},
    {u"nbCancel", u"إلغاء Cancel"},
    {u"nbRefresh", u"تحديث Refresh"},
}};

// Pictures drawn here rather than taken from a font or a theme, so that they look the same
// everywhere and the arrows can point the way the layout runs.
QIcon drawIcon(DBNavigator::Button b, bool rightToLeft, const QColor& ink) {
    constexpr int kSize = 16, kScale = 2;
    // The pixmap has 32 by 32 device pixels at a ratio of 2, so the coordinates below run over 16
    // by 16 logical units.
    QPixmap pm(kSize * kScale, kSize * kScale);
    pm.setDevicePixelRatio(kScale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps x to 16 - x for the arrow buttons, which relies on First to Last being the lowest enum
    // values. Prior's tip at 4.5 then lands at 11.5, where Next has its tip when unmirrored.
    if (rightToLeft && b <= DBNavigator::Last) p.setTransform(QTransform(-1, 0, 0, 1, kSize, 0));
    QPen pen(ink, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // Fills an arrowhead 9 units high, centred on y = 8. It points left when tip is less than base
    // and right otherwise.
    auto triangle = [&](qreal tip, qreal base) {
        QPainterPath path;
        path.moveTo(tip, 8);
        path.lineTo(base, 3.5);
        path.lineTo(base, 12.5);
        path.closeSubpath();
        p.fillPath(path, ink);
    };
    switch (b) {
    case DBNavigator::First:
        p.drawLine(QPointF(3.5, 3.5), QPointF(3.5, 12.5));
        triangle(5, 12);
        break;
    case DBNavigator::Prior: triangle(4.5, 11.5); break;
    case DBNavigator::Next: triangle(11.5, 4.5); break;
    case DBNavigator::Last:
        triangle(11, 4);
        p.drawLine(QPointF(12.5, 3.5), QPointF(12.5, 12.5));
        break;
    case DBNavigator::Insert:
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case DBNavigator::Delete: p.drawLine(QPointF(3, 8), QPointF(13, 8)); break;
    case DBNavigator::Edit:
        p.drawLine(QPointF(4, 12), QPointF(12, 4));
        p.drawLine(QPointF(3, 13), QPointF(5.5, 13));
        break;
    case DBNavigator::Post:
        // Post and Cancel replace the pen with a fixed colour, so a palette change does not alter
        // them.
        p.setPen(QPen(QColor(0x1b, 0x7a, 0x2e), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4.5)}));
        break;
    case DBNavigator::Cancel:
        p.setPen(QPen(QColor(0xb0, 0x20, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case DBNavigator::Refresh: {
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // This one starts at the top and runs 270 degrees round to the right side; the head sits
        // at the top and points into the open quarter.
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        QPainterPath head;
        head.moveTo(8, 0.8);
        head.lineTo(11.2, 3);
        head.lineTo(8, 5.2);
        head.closeSubpath();
        p.fillPath(head, ink);
        break;
    }
    }
    return QIcon(pm);
}

} // namespace

DBNavigator::DBNavigator(QWidget* parent) : DBNavigator(nullptr, parent) {}

DBNavigator::DBNavigator(data::DataSource* source, QWidget* parent)
    : QWidget(parent), m_watch([this](data::DatasetEvent) { updateButtons(); }) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromUtf16(kInfo[i].objectName));
        b->setToolTip(QString::fromUtf16(kInfo[i].hint));
        b->setAccessibleName(b->toolTip());
        b->setFixedSize(30, 26);
        b->setIconSize(QSize(16, 16));
        // A click leaves the keyboard focus in the control being edited.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { press(static_cast<Button>(i)); });
        row->addWidget(b);
        m_buttons[i] = b;
    }
    row->addStretch();
    updateIcons();
    // Has to follow the loop, because it ends in updateButtons(), which dereferences every button.
    setDataSource(source);
}

void DBNavigator::setDataSource(data::DataSource* source) {
    m_source = source;
    m_watch.watch(source ? source->dataset() : nullptr);
    updateButtons();
}

void DBNavigator::setVisibleButtons(std::initializer_list<Button> buttons) {
    // Hiding all of them first makes the given list the whole choice; an empty list leaves none
    // showing.
    for (auto* b : m_buttons) b->hide();
    for (Button b : buttons) m_buttons[b]->show();
}

void DBNavigator::updateButtons() {
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    const bool active = ds && ds->active();
    const bool editing = active && (ds->state() == DatasetState::Edit || ds->state() == DatasetState::Insert);
    const bool canModify = active && !ds->readOnly();
    const bool rows = active && !ds->isEmpty();
    // In enum order. On an open, writable, empty dataset that is not editing, Insert, Edit and
    // Refresh are on while Delete, Post and Cancel are off; once an edit starts, Edit goes off and
    // Post and Cancel come on.
    const std::array<bool, kButtons> enabled = {
        active && !ds->bof(),  active && !ds->bof(),      active && !ds->eof(),   active && !ds->eof(),
        canModify,             canModify && rows,         canModify && !editing, canModify && editing,
        canModify && editing, active,
    };
    for (int i = 0; i < kButtons; ++i) m_buttons[i]->setEnabled(enabled[i]);
}

void DBNavigator::updateIcons() {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor ink = palette().color(QPalette::ButtonText);
    for (int i = 0; i < kButtons; ++i) m_buttons[i]->setIcon(drawIcon(static_cast<Button>(i), rtl, ink));
}

void DBNavigator::changeEvent(QEvent* e) {
    // The arrows depend on the layout direction and the ink on the palette, so either change makes
    // the pictures out of date.
    if (e->type() == QEvent::LayoutDirectionChange || e->type() == QEvent::PaletteChange) updateIcons();
    QWidget::changeEvent(e);
}

void DBNavigator::press(Button b) {
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    // press() can also be called from code, so the enabled state is checked here and not left to
    // the click. A hidden button still counts as enabled.
    if (!ds || !ds->active() || !m_buttons[b]->isEnabled()) return;
    // The hook comes before the delete question, so an action it stops never asks the user.
    // Stopping at either point also skips pressed().
    if (m_beforeAction && !m_beforeAction(b)) return;
    if (b == Delete && !(m_confirmDelete ? m_confirmDelete() : askDeleteRecord(this))) return;
    // The result is not looked at: after a refused action the buttons are still updated and
    // pressed() is still emitted.
    guarded(this, [&] {
        switch (b) {
        case First: ds->first(); break;
        case Prior: ds->prior(); break;
        case Next: ds->next(); break;
        case Last: ds->last(); break;
        case Insert: ds->append(); break;
        case Delete: ds->remove(); break;
        case Edit: ds->edit(); break;
        case Post: ds->post(); break;
        case Cancel: ds->cancel(); break;
        case Refresh: ds->refresh(); break;
        }
    });
    // A step past the last row changes no state the dataset tells of.
    updateButtons();
    emit pressed(b);
}

} // namespace zumraqa::ui
