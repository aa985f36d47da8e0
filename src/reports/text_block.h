#pragma once

#include "report_template.h"

#include <QTextLayout>
#include <memory>

namespace zumraqa::reports {

// Inner gap between a text box's edge and its text, mm.
inline constexpr double kTextPadX = 0.5;
inline constexpr double kTextPadY = 0.25;
inline constexpr double kPointsPerMm = 72.0 / 25.4;

// A text laid out in points (1/72 inch) for a box of the given width: the same layout
// measures a band's growth and is drawn on every device.
struct TextBlock {
    std::unique_ptr<QTextLayout> layout;
    double width = 0;  // pt, the box's inner width
    double height = 0; // pt, all lines
};

TextBlock layoutText(const QString& text, const FontSpec& font, HAlign align, bool wrap,
                     TextDirection direction, double boxWidthMm);

// Height in mm a text needs in a box of that width, gaps included.
double textHeightMm(const QString& text, const FontSpec& font, bool wrap, TextDirection direction,
                    double boxWidthMm);

// Whether a text fits a box whole: all its lines within the height and, where it may not wrap,
// each line within the width.
bool textFits(const QString& text, const FontSpec& font, bool wrap, TextDirection direction,
              const QSizeF& boxMm);

// The size to set a text at so that it fits its box: its own size when it fits, else the first
// size that fits going down by half points, but never below `floor` (where it may still overrun).
double fittedFontSize(const QString& text, const FontSpec& font, bool wrap, TextDirection direction,
                      const QSizeF& boxMm, double floor);

} // namespace zumraqa::reports
