#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// QR Code symbols (ISO/IEC 18004, error-correction level L) as the sales invoice prints them.
namespace zumraqa::peripherals {

// The encoding modes, by their index in the generator's drop-down list.
enum class QrMode {
    Auto = 0,
    Numeric = 1,
    Alphanumeric = 2,
    Iso88591 = 3,
    Utf8 = 4,    // UTF-8 without BOM
    Utf8Bom = 5, // UTF-8 with BOM
};
inline constexpr int kQrModeCount = 6;
// "Auto", "Numeric", "Alphanumeric", "ISO-8859-1", "UTF-8 without BOM", "UTF-8 with BOM".
const char* qrModeName(QrMode mode);
// The mode of a list index; none outside 0 to 5.
std::optional<QrMode> qrModeFromIndex(int index);

inline constexpr int kDefaultQuietZone = 4;
inline constexpr int kMaxQuietZone = 100;

// The quiet zone a typed text asks for: a text that is not an integer counts as 4; an
// integer outside 0 to 100 leaves the previous quiet zone in force.
int quietZoneFrom(const std::string& text, int previous);

// A symbol as a square of modules, its quiet zone included on every side; empty when there
// is no symbol.
class QrMatrix {
public:
    QrMatrix() = default;
    QrMatrix(int size, std::vector<std::uint8_t> dark) : m_size(size), m_dark(std::move(dark)) {}
    int rows() const { return m_size; }
    int columns() const { return m_size; }
    bool empty() const { return m_size == 0; }
    bool dark(int row, int column) const {
        return m_dark[static_cast<std::size_t>(row) * m_size + column] != 0;
    }

private:
    int m_size = 0;
    std::vector<std::uint8_t> m_dark;
};

// Encodes a UTF-8 text. Auto takes the first mode that carries the whole text: numeric,
// alphanumeric, ISO-8859-1, else UTF-8 without BOM. A text the mode cannot carry (letters
// under Numeric, Arabic under ISO-8859-1), an empty text, a text too long for version 40 or
// one that is not UTF-8 gives an empty matrix. A quiet zone outside 0 to 100 counts as 4.
QrMatrix encodeQr(const std::string& text, QrMode mode, int quietZone = kDefaultQuietZone);

// One byte per pixel, row by row, 0 for a dark module and 255 for a light one, each module
// scale x scale pixels.
std::vector<std::uint8_t> qrPixels(const QrMatrix& matrix, int scale);

struct PreviewRect {
    int width = 0;
    int height = 0;
};
// Where the preview draws the bitmap, from the area's top-left corner: scaled by the
// area's width over the bitmap's width when the area is narrower than it is tall, else by
// the heights; each side truncated to whole pixels. None for an empty bitmap.
std::optional<PreviewRect> qrPreviewRect(int areaWidth, int areaHeight, int bitmapWidth,
                                         int bitmapHeight);

} // namespace zumraqa::peripherals
