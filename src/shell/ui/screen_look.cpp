#include "screen_look.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace zumraqa::shell::ui {

int WholeWordMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* returnData) const {
    if (hint == SH_UnderlineShortcut) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void drawPadlock(QPainter& p, bool closed) {
    p.setPen(QPen(closed ? QColor(0xB0, 0x20, 0x20) : QColor(0x20, 0x80, 0x20), 2.5));
    const QRectF shackle(6, 2, 12, 14);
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
    p.end();
    return QIcon(pm);
}

} // namespace zumraqa::shell::ui
