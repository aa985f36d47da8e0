#pragma once

#include "report_template.h"

#include <QFont>
#include <QStringList>

namespace zumraqa::reports {

// The installed families that stand in for a template's family, in fallback order: the
// metric twin first (Carlito for Calibri, Liberation Sans for Arial, Liberation Mono for
// Courier New), then Noto Sans Arabic, which shapes Arabic and keeps it searchable in a PDF.
QStringList fontFamilies(const QString& templateFamily);

// The font of a text object, sized in points, without hinting so that measuring and
// painting agree on every device.
QFont reportFont(const FontSpec& spec);

// Registers the twins as substitutes of the original names for the whole program.
void installFontSubstitutions();

} // namespace zumraqa::reports
