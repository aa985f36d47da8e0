/*
 * Turns UTF-8 text into a square matrix of dark and light modules through libqrencode, and turns
 * that matrix into greyscale pixels or a preview size. encodeQr decodes the text to code points
 * first, because those choose or check the mode; it then gives the library the bytes that mode
 * needs and copies the symbol into the middle of a larger light square. Text that cannot be
 * encoded gives an empty matrix rather than an exception. No state is kept between calls: the
 * quiet zone in force belongs to the caller, which passes it to quietZoneFrom as the previous
 * value.
 */
#include "qr_code.h"

#include <cctype>
#include <charconv>
#include <memory>
#include <qrencode.h>

namespace zumraqa::peripherals {
namespace {

// Code points of a UTF-8 text; none when it is not well-formed.
std::optional<std::u32string> decodeUtf8(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80)
            cp = b;
        else if ((b & 0xE0) == 0xC0)
            extra = 1, cp = b & 0x1F;
        else if ((b & 0xF0) == 0xE0)
            extra = 2, cp = b & 0x0F;
        else if ((b & 0xF8) == 0xF0)
            extra = 3, cp = b & 0x07;
        else
            return std::nullopt;
        // i + extra is the index of the sequence's last byte, so a text cut off inside a character
        // is rejected here, before the loop reads s[i + k].
        if (i + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return std::nullopt;
            // Each continuation byte adds six bits: 0xC3 0xA9 starts as 3 and becomes (3 << 6) |
            // 0x29 = 0xE9.
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest code point that needs each number of continuation bytes. It rejects
        // overlong forms: 0xC0 0x80 decodes to 0 with one continuation byte, which is below 0x80.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

bool isNumeric(char32_t c) {
    return c >= U'0' && c <= U'9';
}
bool isAlphanumeric(char32_t c) {
    return isNumeric(c) || (c >= U'A' && c <= U'Z') || c == U' ' || c == U'$' || c == U'%' ||
           c == U'*' || c == U'+' || c == U'-' || c == U'.' || c == U'/' || c == U':';
}
// True for an empty text as well, so encodeQr turns empty texts away before it picks a mode.
template <class Pred> bool all(const std::u32string& s, Pred p) {
    for (char32_t c : s)
        if (!p(c)) return false;
    return true;
}

// Together with CodeDeleter, lets unique_ptr free the C library's objects on each return path of
// encodeQr.
struct InputDeleter {
    void operator()(QRinput* p) const { QRinput_free(p); }
};
struct CodeDeleter {
    void operator()(QRcode* p) const { QRcode_free(p); }
};

} // namespace

const char* qrModeName(QrMode mode) {
    switch (mode) {
    case QrMode::Auto:
        return "Auto";
    case QrMode::Numeric:
        return "Numeric";
    case QrMode::Alphanumeric:
        return "Alphanumeric";
    case QrMode::Iso88591:
        return "ISO-8859-1";
    case QrMode::Utf8:
        return "UTF-8 without BOM";
    case QrMode::Utf8Bom:
        return "UTF-8 with BOM";
    }
    return "";
}

std::optional<QrMode> qrModeFromIndex(int index) {
    // The cast below is valid only while the enumerators run from 0 without gaps and kQrModeCount
    // matches them.
    if (index < 0 || index >= kQrModeCount) return std::nullopt;
    return static_cast<QrMode>(index);
}

int quietZoneFrom(const std::string& text, int previous) {
    // Leading blanks and a sign are allowed, as the system's integer conversion allows them.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // from_chars accepts a minus but no plus, so one plus is skipped by hand.
    if (i < text.size() && text[i] == '+') ++i;
    int value = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    // The number must reach the end of the text. "" and "4 " give the default, as does a number
    // too large for int, while "101" and "-1" parse and therefore keep the previous value.
    if (ec != std::errc() || end != last || first == last || *first == '+')
        return kDefaultQuietZone;
    return value >= 0 && value <= kMaxQuietZone ? value : previous;
}

QrMatrix encodeQr(const std::string& text, QrMode mode, int quietZone) {
    if (quietZone < 0 || quietZone > kMaxQuietZone) quietZone = kDefaultQuietZone;
    const auto chars = decodeUtf8(text);
    if (!chars || chars->empty()) return {};

    // The narrowest set is tried first, since digits also pass the wider tests: "123" becomes
    // Numeric, "AB-1" Alphanumeric, "abc" Iso88591 and Arabic text Utf8.
    if (mode == QrMode::Auto) {
        if (all(*chars, isNumeric))
            mode = QrMode::Numeric;
        else if (all(*chars, isAlphanumeric))
            mode = QrMode::Alphanumeric;
        else if (all(*chars, [](char32_t c) { return c <= 0xFF; }))
            mode = QrMode::Iso88591;
        else
            mode = QrMode::Utf8;
    }
    QRencodeMode segment = QR_MODE_8;
    std::string bytes;
    switch (mode) {
    case QrMode::Numeric:
        // Matters for a mode the caller chose; after Auto it passes again. Digits are one byte
        // each in UTF-8, so the text can be handed over unchanged.
        if (!all(*chars, isNumeric)) return {};
        segment = QR_MODE_NUM;
        bytes = text;
        break;
    case QrMode::Alphanumeric:
        if (!all(*chars, isAlphanumeric)) return {};
        segment = QR_MODE_AN;
        bytes = text;
        break;
    case QrMode::Iso88591:
        // One byte for each code point instead of the UTF-8 bytes: U+00E9 is two bytes in the text
        // but the single byte 0xE9 here.
        for (char32_t c : *chars) {
            if (c > 0xFF) return {};
            bytes.push_back(static_cast<char>(c));
        }
        break;
    case QrMode::Utf8Bom:
        // The three BOM bytes are encoded as data, so they take room from the text.
        bytes = "\xEF\xBB\xBF" + text;
        break;
    case QrMode::Utf8:
    case QrMode::Auto:
        bytes = text;
        break;
    }

    // Version 0 lets the encoder take the smallest version that holds the data.
    std::unique_ptr<QRinput, InputDeleter> input(QRinput_new2(0, QR_ECLEVEL_L));
    if (!input) return {};
    if (QRinput_append(input.get(), segment, static_cast<int>(bytes.size()),
                       reinterpret_cast<const unsigned char*>(bytes.data())) != 0)
        return {};
    std::unique_ptr<QRcode, CodeDeleter> code(QRcode_encodeInput(input.get()));
    // The library returns null when the data does not fit the largest version.
    if (!code) return {};

    const int inner = code->width;
    // The quiet zone counts on both sides: a 21-module symbol with a zone of 4 gives 29.
    const int size = inner + 2 * quietZone;
    std::vector<std::uint8_t> dark(static_cast<std::size_t>(size) * size, 0);
    // The matrix starts all light, so only the inner modules are written, shifted by the quiet
    // zone. The lowest bit of a libqrencode module is its colour; the other bits tell its role and
    // are masked off.
    for (int r = 0; r < inner; ++r)
        for (int c = 0; c < inner; ++c)
            dark[static_cast<std::size_t>(r + quietZone) * size + (c + quietZone)] =
                code->data[r * inner + c] & 1;
    return QrMatrix(size, std::move(dark));
}

std::vector<std::uint8_t> qrPixels(const QrMatrix& m, int scale) {
    // An empty matrix or a scale of 0 gives a side of 0, so no pixel is made and the divisions
    // below never run. With a scale of 3, pixel column 7 shows module column 2.
    const int side = m.rows() * scale;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(side) * side, 255);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (m.dark(y / scale, x / scale)) px[static_cast<std::size_t>(y) * side + x] = 0;
    return px;
}

std::optional<PreviewRect> qrPreviewRect(int areaWidth, int areaHeight, int bitmapWidth,
                                         int bitmapHeight) {
    // Also keeps the divisions below away from a zero size, which is what a null QImage reports.
    if (bitmapWidth < 1 || bitmapHeight <= 0) return std::nullopt;
    // One factor serves both sides, so the proportions stay: a 25 x 25 bitmap in an area of 200 x
    // 300 is scaled by 8 to 200 x 200.
    const double scale = areaWidth < areaHeight ? static_cast<double>(areaWidth) / bitmapWidth
                                                : static_cast<double>(areaHeight) / bitmapHeight;
    return PreviewRect{static_cast<int>(bitmapWidth * scale),
                       static_cast<int>(bitmapHeight * scale)};
}

} // namespace zumraqa::peripherals
