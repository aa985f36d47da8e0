/*
 * Turns text into dark rectangles in module units, for Code 11 through zint and for QR Code
 * through encodeQr. Both functions scan rows from left to right and merge neighbouring dark
 * modules into one bar. The size is set only on success: an empty input returns a zero size
 * without an error, and a failed encoding returns a zero size with the error filled in.
 */
#include "barcode.h"

#include "peripherals/qr_code.h"

#include <memory>
#include <zint.h>

namespace zumraqa::reports {

BarcodeSymbol code11Symbol(const QString& data, int checkDigits) {
    BarcodeSymbol out;
    out.text = data;
    if (data.isEmpty()) return out;
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_CODE11;
    // zint's option_2: 0 adds two check digits, 1 one, 2 none.
    symbol->option_2 = checkDigits == 2 ? 0 : checkDigits == 1 ? 1 : 2;
    // zint adds neither readable text nor side margins, so the width counts the symbol's own
    // modules; the text travels in out.text.
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    QByteArray bytes = data.toUtf8();
    int rc =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                        static_cast<int>(bytes.size()));
    // Codes below ZINT_ERROR are warnings, for which a symbol still exists.
    if (rc >= ZINT_ERROR) {
        out.error = QString::fromUtf8(symbol->errtxt);
        return out;
    }
    // One row of modules: runs of dark modules become bars.
    const int width = symbol->width;
    // Modules are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte 1.
    auto dark = [&](int col) { return (symbol->encoded_data[0][col >> 3] >> (col & 7)) & 1; };
    for (int col = 0; col < width;) {
        if (!dark(col)) {
            ++col;
            continue;
        }
        // Modules 1 1 0 1 give two bars: start 0 with width 2, and start 3 with width 1.
        int start = col;
        while (col < width && dark(col))
            ++col;
        out.bars.emplace_back(start, 0, col - start, 1);
    }
    out.width = width;
    out.height = 1;
    return out;
}

BarcodeSymbol qrSymbol(const QString& text, int quietZone) {
    BarcodeSymbol out;
    out.linear = false;
    if (text.isEmpty()) return out;
    auto matrix = peripherals::encodeQr(text.toStdString(), peripherals::QrMode::Auto, quietZone);
    if (matrix.empty()) {
        out.error = QStringLiteral("no QR Code symbol for this text");
        return out;
    }
    for (int r = 0; r < matrix.rows(); ++r) {
        // Runs end with their row, so each bar is one module high. The light quiet zone adds no
        // bars but still counts in the width and height.
        for (int c = 0; c < matrix.columns();) {
            if (!matrix.dark(r, c)) {
                ++c;
                continue;
            }
            int start = c;
            while (c < matrix.columns() && matrix.dark(r, c))
                ++c;
            out.bars.emplace_back(start, r, c - start, 1);
        }
    }
    out.width = matrix.columns();
    out.height = matrix.rows();
    return out;
}

} // namespace zumraqa::reports
