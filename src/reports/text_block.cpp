/*
 * Breaks a text into lines with QTextLayout and answers questions of size from the result.
 * layoutText does the work in points; textHeightMm and textFits run it with left alignment,
 * whatever the caller draws with, and convert to millimetres with the padding added back.
 * fittedFontSize calls textFits again for each smaller size, so a long text in a tight box may be
 * laid out many times.
 */
#include "text_block.h"

#include "fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextOption>

namespace zumraqa::reports {
namespace {

// Text is laid out against a 72 dpi device so that one unit is one point.
QPaintDevice* pointDevice() {
    // 72 / 0.0254 is 2834.6, rounded to 2835 dots per metre. The image is static because its
    // address is used after this function returns.
    static QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        img.setDotsPerMeterX(qRound(72 / 0.0254));
        img.setDotsPerMeterY(qRound(72 / 0.0254));
        return img;
    }();
    return &image;
}

} // namespace

TextBlock layoutText(const QString& source, const FontSpec& font, HAlign align, bool wrap,
                     TextDirection direction, double boxWidthMm) {
    QString text = source;
    // The pair goes first so that a CRLF gives one break, not two; QTextLayout breaks at a line
    // separator but not at a plain newline.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QChar::LineSeparator);
    TextBlock block;
    block.width = qMax(0.0, boxWidthMm - 2 * kTextPadX) * kPointsPerMm;
    block.layout = std::make_unique<QTextLayout>(text, reportFont(font), pointDevice());
    QTextOption option;
    // AlignAbsolute keeps left and right physical, where Qt would otherwise swap them in
    // right-to-left text.
    Qt::Alignment a = Qt::AlignAbsolute;
    switch (align) {
    case HAlign::Left:
        a |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        a = Qt::AlignHCenter;
        break;
    case HAlign::Right:
        a |= Qt::AlignRight;
        break;
    case HAlign::Justify:
        a = Qt::AlignJustify;
        break;
    }
    option.setAlignment(a);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    Qt::LayoutDirection dir = direction == TextDirection::RightToLeft ? Qt::RightToLeft
                              : direction == TextDirection::LeftToRight
                                  ? Qt::LeftToRight
                                  : (text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setTextDirection(dir);
    option.setUseDesignMetrics(true);
    block.layout->setTextOption(option);
    block.layout->setCacheEnabled(true);
    // Lines advance by the template font's own spacing, as they would where that font carries
    // Arabic itself; a taller fallback face for Arabic letters must not stretch the rows.
    QFont primary = reportFont(font);
    primary.setFamilies(fontFamilies(font.family).mid(0, 1));
    const QFontMetricsF metrics(primary, pointDevice());
    const double lineSpacing = metrics.height();
    block.layout->beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = block.layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(block.width);
        // Puts each baseline at y plus the primary ascent: with ascents of 10 for the primary and
        // 13 for a fallback line, the line's top moves up by 3.
        line.setPosition(QPointF(0, y + metrics.ascent() - line.ascent()));
        y += lineSpacing;
    }
    block.layout->endLayout();
    block.height = y;
    return block;
}

double textHeightMm(const QString& text, const FontSpec& font, bool wrap, TextDirection direction,
                    double boxWidthMm) {
    // An empty text takes no padding either, so its height is 0 rather than 0.5 mm.
    if (text.isEmpty()) return 0;
    return layoutText(text, font, HAlign::Left, wrap, direction, boxWidthMm).height / kPointsPerMm +
           2 * kTextPadY;
}

bool textFits(const QString& text, const FontSpec& font, bool wrap, TextDirection direction,
              const QSizeF& boxMm) {
    if (text.isEmpty()) return true;
    constexpr double kSlack = 0.01; // mm, for rounding in the measures
    const TextBlock b = layoutText(text, font, HAlign::Left, wrap, direction, boxMm.width());
    if (b.height / kPointsPerMm + 2 * kTextPadY > boxMm.height() + kSlack) return false;
    if (wrap) return true; // lines are broken within the width, inside a word if need be
    const double inner = boxMm.width() - 2 * kTextPadX;
    for (int i = 0; i < b.layout->lineCount(); ++i)
        if (b.layout->lineAt(i).naturalTextWidth() / kPointsPerMm > inner + kSlack) return false;
    return true;
}

double fittedFontSize(const QString& text, const FontSpec& font, bool wrap, TextDirection direction,
                      const QSizeF& boxMm, double floor) {
    constexpr double kStep = 0.5;
    FontSpec f = font;
    // From 10 with a floor of 8.2 the sizes tried are 10, 9.5, 9 and 8.5, and 8.2 is then returned
    // untested. A size already at or below the floor comes back unchanged.
    while (f.size > floor && !textFits(text, f, wrap, direction, boxMm))
        f.size = qMax(floor, f.size - kStep);
    return f.size;
}

} // namespace zumraqa::reports
