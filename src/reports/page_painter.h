#pragma once

#include "layout.h"

#include <QPainter>

namespace zumraqa::reports {

// Draws one laid-out page into `target` (painter coordinates). The preview, the printer,
// PDF and PNG all draw through this function, text straight from QTextLayout glyph runs:
// replaying pages through QPicture loses the spaces between Arabic and Latin runs.
void paintPage(QPainter& painter, const Page& page, const QRectF& target);

} // namespace zumraqa::reports
