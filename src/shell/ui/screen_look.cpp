/*
 * Holds the look and window behaviour the screens share: application style, the save question on
 * closing, window placement and the padlock icon. Placement works by an event filter that reacts
 * to a window being shown, restored or moved and runs the same correction several times, because
 * the window manager may move or frame the window late. The correction does nothing once the frame
 * fits, so the events it causes itself die out.
 */
#include "screen_look.h"

#include "data/dataset.h"
#include "ui/guard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <vector>

namespace zumraqa::shell::ui {

int WholeWordMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* returnData) const {
    // Zero tells the style not to underline; every other hint goes on to the base style.
    if (hint == SH_UnderlineShortcut) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void applyScreenLook(QApplication& app) {
    app.setLayoutDirection(Qt::RightToLeft);
    // The application takes ownership of the style, and the proxy of the Fusion style inside it.
    app.setStyle(new WholeWordMenuStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
}

const char* const kSaveChangesQuestion =
    "هل تريد حفظ التعديلات قبل الاغلاق؟ / Save the changes before closing?";

bool settleEdits(QWidget* screen, Interaction& ui, std::initializer_list<data::Dataset*> datasets) {
    // Gathered first, so that one question covers all the rows being edited; null entries are
    // skipped.
    std::vector<data::Dataset*> editing;
    for (data::Dataset* ds : datasets)
        if (ds &&
            (ds->state() == data::DatasetState::Edit || ds->state() == data::DatasetState::Insert))
            editing.push_back(ds);
    if (editing.empty()) return true;
    Answer answer = Answer::Cancel;
    // If asking the question itself fails there is no answer, so the screen stays open with its
    // edits untouched.
    if (!zumraqa::ui::guarded(
            screen, [&] { answer = ui.confirm(kSaveChangesQuestion, Buttons::YesNoCancel); }))
        return false;
    bool done = true;
    for (data::Dataset* ds : editing) {
        if (answer == Answer::Yes)
            done = done && zumraqa::ui::guarded(screen, [ds] { ds->post(); });
        else if (answer == Answer::No)
            zumraqa::ui::guarded(screen, [ds] { ds->cancel(); });
        else
            return false;
    }
    return done;
}

void keepWindowInsideScreen(QWidget* window) {
    if (!window || !window->isVisible() || !window->screen()) return;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (area.contains(frame)) return;
    // Width and height are capped to the area first, so the upper bounds in the move below never
    // fall under the lower ones.
    const int w = qMin(frame.width(), area.width());
    const int h = qMin(frame.height(), area.height());
    if (w != frame.width() || h != frame.height())
        window->resize(window->width() - (frame.width() - w), window->height() - (frame.height() - h));
    // A window's position is its frame's.
    window->move(qBound(area.left(), frame.left(), area.right() - w + 1),
                 qBound(area.top(), frame.top(), area.bottom() - h + 1));
}

namespace {
// Watches a window for a second after it is shown or restored.
class PlacementFollower : public QObject {
public:
    // The window is the parent, so the follower is deleted with it.
    explicit PlacementFollower(QWidget* window) : QObject(window), m_window(window) {
        window->installEventFilter(this);
    }
    void start() {
        m_until.start();
        // Checked at once and twice more, since the frame may arrive after the first check. With
        // `this` as context, pending calls are dropped if the follower goes.
        for (int ms : {0, 100, 300}) QTimer::singleShot(ms, this, [this] { keepWindowInsideScreen(m_window); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != m_window) return false;
        switch (e->type()) {
        case QEvent::Show: start(); break;
        case QEvent::WindowStateChange:
            if (!(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) start();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Outside that second the user may drag the window partly off the screen. The check is
            // queued, so the window is not moved from inside its own move event.
            if (m_until.isValid() && m_until.elapsed() < 1000)
                QTimer::singleShot(0, this, [this] { keepWindowInsideScreen(m_window); });
            break;
        default: break;
        }
        // False lets the window handle the event as usual.
        return false;
    }

private:
    QWidget* m_window;
    QElapsedTimer m_until;
};
} // namespace

void followPlacement(QWidget* window) {
    if (window && !window->findChild<PlacementFollower*>(QString(), Qt::FindDirectChildrenOnly))
        new PlacementFollower(window);
}

void drawPadlock(QPainter& p, bool closed) {
    p.setPen(QPen(closed ? QColor(0xB0, 0x20, 0x20) : QColor(0x20, 0x80, 0x20), 2.5));
    const QRectF shackle(6, 2, 12, 14);
    // Angles are in sixteenths of a degree, so this is the upper half of the ellipse. The open
    // shackle is drawn 5 to the right and 1 up, off the body.
    p.drawArc(closed ? shackle : shackle.translated(5, -1), 0, 180 * 16);
    p.setBrush(closed ? QColor(0xD0, 0x40, 0x40) : QColor(0x40, 0xA0, 0x40));
    p.drawRoundedRect(QRectF(4, 10, 16, 12), 2, 2);
}

QIcon padlock(bool closed) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawPadlock(p, closed);
    // Painting must end before the pixmap is handed to the icon.
    p.end();
    return QIcon(pm);
}

} // namespace zumraqa::shell::ui
