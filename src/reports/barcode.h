#pragma once

#include <QRectF>
#include <QString>
#include <vector>

namespace zumraqa::reports {

// A barcode as dark rectangles in module units, ready to be scaled into its box.
struct BarcodeSymbol {
    std::vector<QRectF> bars;
    double width = 0;  // modules, quiet zone included
    double height = 0; // modules; 1 for linear symbols (bars span the height)
    QString text;      // printed under a linear symbol
    QString error;     // why no symbol could be made
    bool linear = true;
};

// Code 11 of the given digits and hyphens, with 0, 1 or 2 check digits; narrow bars one
// module wide and wide bars two.
BarcodeSymbol code11Symbol(const QString& data, int checkDigits);

// A QR Code symbol of the text (UTF-8, automatic mode) with a quiet zone of that many modules.
BarcodeSymbol qrSymbol(const QString& text, int quietZone);

} // namespace zumraqa::reports
