/*
 * Draws one laid-out page whose items hold positions in millimetres. paintPage scales the painter
 * so that one unit is one millimetre of the page, then lays down the page colour, the page frame
 * and the items in list order, so a later item covers an earlier one. Within an item the fill goes
 * first, the content next and the frame last. The helpers change pen and brush without putting
 * them back, so each sets what it needs, and the outer save and restore in paintPage returns the
 * caller's state.
 */
#include "page_painter.h"

#include "text_block.h"

#include <QLinearGradient>
#include <QRadialGradient>

namespace zumraqa::reports {
namespace {

// Pen widths and text layouts are in points while the painter works in millimetres: 72 points are
// 25.4 mm, so one point is about 0.353 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;

Qt::PenStyle penStyle(LineStyle s) {
    switch (s) {
    case LineStyle::Dash:
        return Qt::DashLine;
    case LineStyle::Dot:
        return Qt::DotLine;
    case LineStyle::Solid:
        break;
    }
    return Qt::SolidLine;
}

// The floor of 0.05 points matters for a width of 0, which Qt draws one device pixel wide at any
// scale. Flat caps end a line exactly at its end points.
QPen pen(const QColor& color, double widthPt, LineStyle style) {
    QPen p(color, qMax(0.05, widthPt) * kMmPerPoint, penStyle(style), Qt::FlatCap, Qt::MiterJoin);
    return p;
}

void paintFill(QPainter& painter, const QRectF& r, const Fill& fill) {
    if (fill.kind == Fill::Kind::None || r.isEmpty()) return;
    if (fill.kind == Fill::Kind::Solid) {
        painter.fillRect(r, fill.color);
        return;
    }
    // Points at one of the two locals below, so both must live until the brush is built from it at
    // the end.
    QGradient* g = nullptr;
    QLinearGradient linear;
    QRadialGradient radial;
    switch (fill.style) {
    case GradientStyle::Horizontal:
    case GradientStyle::HorizontalCenter:
        linear = QLinearGradient(r.topLeft(), r.topRight());
        g = &linear;
        break;
    case GradientStyle::Vertical:
    case GradientStyle::VerticalCenter:
        linear = QLinearGradient(r.topLeft(), r.bottomLeft());
        g = &linear;
        break;
    case GradientStyle::Elliptic:
        // The radius is half the longer side. A 40 by 20 mm box gets 20 mm: the middle of its top
        // edge, 10 mm away, is halfway through the blend, and the corners, about 22 mm away, take
        // the last colour.
        radial = QRadialGradient(r.center(), qMax(r.width(), r.height()) / 2);
        g = &radial;
        break;
    }
    if (fill.style == GradientStyle::HorizontalCenter ||
        fill.style == GradientStyle::VerticalCenter) {
        g->setColorAt(0, fill.start);
        g->setColorAt(0.5, fill.end);
        g->setColorAt(1, fill.start);
    } else if (fill.style == GradientStyle::Elliptic) {
        // Position 0 is the centre here, so the end colour sits in the middle and the start colour
        // at the rim.
        g->setColorAt(0, fill.end);
        g->setColorAt(1, fill.start);
    } else {
        g->setColorAt(0, fill.start);
        g->setColorAt(1, fill.end);
    }
    painter.fillRect(r, QBrush(*g));
}

void paintFrame(QPainter& painter, const QRectF& r, const Frame& f) {
    if (!f.any()) return;
    painter.setPen(pen(f.color, f.width, f.style));
    // Sides are drawn one by one because a frame may have only some of them. Each line is centred
    // on its edge, so half its width lies outside the rectangle.
    if (f.left) painter.drawLine(r.topLeft(), r.bottomLeft());
    if (f.right) painter.drawLine(r.topRight(), r.bottomRight());
    if (f.top) painter.drawLine(r.topLeft(), r.topRight());
    if (f.bottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintText(QPainter& painter, const PageItem& item) {
    if (item.text.isEmpty()) return;
    TextBlock block =
        layoutText(item.text, item.font, item.align, item.wrap, item.direction, item.rect.width());
    // The block's height is in points, so the box is converted to match. Leaving padding aside, a
    // 10 mm box is about 28.3 points, and a centred block of 12 points starts about 8.2 points
    // down. A block taller than the box gives a negative offset and is cut at the top by the clip.
    const double innerHeight = (item.rect.height() - 2 * kTextPadY) / kMmPerPoint;
    double dy = 0;
    if (item.valign == VAlign::Center)
        dy = (innerHeight - block.height) / 2;
    else if (item.valign == VAlign::Bottom)
        dy = innerHeight - block.height;
    painter.save();
    // A text that does not wrap may run past its sides (Arabic in the metric twins is wider
    // than in the fonts the templates were drawn with); it never runs past top and bottom.
    QRectF clip = item.rect.adjusted(-0.2, -0.2, 0.2, 0.2);
    // Opens the clip by one box width on each side: a box from 50 to 70 mm is clipped at 29.8 and
    // 90.2. setLeft also changes the width, so setWidth must come second.
    if (!item.wrap)
        clip.setLeft(clip.left() - item.rect.width()), clip.setWidth(3 * item.rect.width() + 0.4);
    painter.setClipRect(clip, Qt::IntersectClip);
    // The padding is in millimetres and has to be applied before the scale; after it, one unit is
    // a point, as the layout and dy expect.
    painter.translate(item.rect.left() + kTextPadX, item.rect.top() + kTextPadY);
    painter.scale(kMmPerPoint, kMmPerPoint);
    painter.setPen(item.font.color);
    block.layout->draw(&painter, QPointF(0, dy));
    painter.restore();
}

void paintPicture(QPainter& painter, const PageItem& item) {
    if (item.image.isNull()) return;
    QRectF r = item.rect;
    if (item.keepAspect) {
        // A 200 by 100 pixel image in a 30 mm square becomes 30 by 15 mm; centred, it starts 7.5
        // mm below the top.
        QSizeF s = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
        QPointF at =
            item.center ? r.center() - QPointF(s.width() / 2, s.height() / 2) : r.topLeft();
        r = QRectF(at, s);
    }
    // A small bitmap blown up (a QR code of one pixel per module) keeps its hard edges.
    const QTransform& t = painter.worldTransform();
    // The world transform takes millimetres to device pixels. A 20 mm picture at 300 dpi covers
    // about 236 pixels, so an image 29 pixels wide is enlarged more than twice and loses
    // smoothing.
    const double devicePixels = t.mapRect(r).width();
    painter.save();
    if (devicePixels > 2.0 * item.image.width())
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(r, item.image);
    painter.restore();
}

void paintCheckBox(QPainter& painter, const PageItem& item) {
    double side = qMin(item.rect.width(), item.rect.height());
    QRectF box(item.rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.setPen(pen(item.color, 1, LineStyle::Solid));
    // A barcode drawn earlier leaves its brush on the painter, which would otherwise fill this
    // box.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    if (!item.checked) return;
    QPen mark = pen(item.color, 2, LineStyle::Solid);
    mark.setCapStyle(Qt::RoundCap);
    painter.setPen(mark);
    // The tick's points are fractions of the side, so it grows with the box. For a 4 mm side it
    // runs from (0.8, 2.2) through (1.68, 3.12) to (3.28, 0.88), measured from the top-left
    // corner.
    QPointF a(box.left() + side * 0.2, box.top() + side * 0.55);
    QPointF b(box.left() + side * 0.42, box.top() + side * 0.78);
    QPointF c(box.left() + side * 0.82, box.top() + side * 0.22);
    painter.drawPolyline(QList<QPointF>{a, b, c});
}

// The item must carry a symbol, since the pointer is followed at once. A symbol with an error is
// replaced by its message, in red at size 7 or less, drawn through paintText in the same box.
void paintBarcode(QPainter& painter, const PageItem& item) {
    const BarcodeSymbol& s = *item.barcode;
    if (!s.error.isEmpty()) {
        PageItem message = item;
        message.text = s.error;
        message.font.color = Qt::red;
        message.font.size = qMin(item.font.size, 7.0);
        paintText(painter, message);
        return;
    }
    if (s.bars.empty()) return;
    QRectF area = item.rect;
    if (s.linear && item.showText && !s.text.isEmpty()) {
        PageItem caption = item;
        // The caption takes its height off the bottom of the box and the bars get the rest: 4 mm
        // of text in a 15 mm box leaves 11 mm.
        double textHeight =
            textHeightMm(s.text, item.font, false, TextDirection::LeftToRight, area.width());
        caption.rect = QRectF(area.left(), area.bottom() - textHeight, area.width(), textHeight);
        caption.text = s.text;
        caption.align = HAlign::Center;
        caption.wrap = false;
        paintText(painter, caption);
        area.setBottom(area.bottom() - textHeight);
    }
    double sx = area.width() / s.width;
    double sy = s.linear ? area.height() : area.height() / s.height;
    if (!s.linear) {
        // Square modules, centred in the box.
        double m = qMin(sx, sy);
        // Both directions use the smaller scale. A 25 by 25 symbol in a 40 by 30 mm box gets 1.2
        // mm modules, a 30 mm square with 5 mm free on the left and right.
        area = QRectF(area.center() - QPointF(m * s.width / 2, m * s.height / 2),
                      QSizeF(m * s.width, m * s.height));
        sx = sy = m;
    }
    // An outline would make the bars wider than the symbol says.
    painter.setPen(Qt::NoPen);
    painter.setBrush(item.color);
    for (const QRectF& bar : s.bars)
        painter.drawRect(QRectF(area.left() + bar.left() * sx, area.top() + bar.top() * sy,
                                bar.width() * sx, s.linear ? area.height() : bar.height() * sy));
}

} // namespace

void paintPage(QPainter& painter, const Page& page, const QRectF& target) {
    painter.save();
    painter.translate(target.topLeft());
    // The page must have a width and height above zero. For a 210 mm page on a target 2480 units
    // wide, one millimetre becomes about 11.8 units.
    painter.scale(target.width() / page.size.width(), target.height() / page.size.height());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.fillRect(QRectF(QPointF(0, 0), page.size), page.setup.color);
    if (page.setup.frame.any()) {
        // The page frame follows the margins, not the paper's edge: a 210 by 297 mm page with 10
        // mm margins has a frame of 190 by 277 mm.
        QRectF area(page.setup.left, page.setup.top,
                    page.size.width() - page.setup.left - page.setup.right,
                    page.size.height() - page.setup.top - page.setup.bottom);
        paintFrame(painter, area, page.setup.frame);
    }
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Box:
            paintFill(painter, item.rect, item.fill);
            break;
        case PageItem::Kind::Text:
            paintFill(painter, item.rect, item.fill);
            paintText(painter, item);
            break;
        case PageItem::Kind::Line:
            painter.setPen(pen(item.color, item.lineWidth, item.lineStyle));
            painter.drawLine(item.line);
            break;
        case PageItem::Kind::Picture:
            paintFill(painter, item.rect, item.fill);
            paintPicture(painter, item);
            break;
        case PageItem::Kind::CheckBox:
            paintCheckBox(painter, item);
            break;
        case PageItem::Kind::Barcode:
            paintBarcode(painter, item);
            break;
        }
        // Drawn after the fill, which would otherwise cover the inner half of the frame's lines.
        paintFrame(painter, item.rect, item.frame);
    }
    painter.restore();
}

} // namespace zumraqa::reports
