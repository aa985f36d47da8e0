/*
 * Cleans and reads typed text, and measures, cuts and checks UTF-8 byte by byte. A typed quantity
 * goes through parseQuantity to parseNumber, which trims it, turns Arabic digits into ASCII and
 * only then converts it. textProblem builds on isValidUtf8 and utf8Length, and depends on validity
 * being settled before it looks for control characters.
 */
#include "text.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace zumraqa::common {

std::string asciiDigits(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        // Both digit ranges take two bytes, so a lead byte at the very end is copied unchanged.
        if (i + 1 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            // U+0660..U+0669 are D9 A0..A9; U+06F0..U+06F9 are DB B0..B9.
            if (b0 == 0xD9 && b1 >= 0xA0 && b1 <= 0xA9) {
                out += static_cast<char>('0' + (b1 - 0xA0));
                // Steps over the second byte; the loop's own increment steps over the first.
                ++i;
                continue;
            }
            if (b0 == 0xDB && b1 >= 0xB0 && b1 <= 0xB9) {
                out += static_cast<char>('0' + (b1 - 0xB0));
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string trimmed(std::string_view s) {
    // Blanks only: another control character is not dropped unseen but refused where the
    // text is checked.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::optional<double> parseNumber(std::string_view text) {
    std::string s = asciiDigits(trimmed(text));
    if (s.empty()) return std::nullopt;
    // The Arabic decimal separator U+066B (D9 AB) and a comma both mean the decimal point.
    for (std::size_t p; (p = s.find("\xD9\xAB")) != std::string::npos;)
        s.replace(p, 2, ".");
    // A comma is never a thousands mark: "1,5" is 1.5 and "1,234" is 1.234. "1,234.5" ends up with
    // two points and is refused below.
    for (char& c : s)
        if (c == ',') c = '.';
    // strtod also reads hexadecimal and "inf"; a typed number is digits, a sign and a point.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    // strtod sets errno only on a range error and never resets it, so an old value would be
    // mistaken for a failure.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The whole text must be consumed: "1-2" passes the character filter but stops strtod at the
    // dash. "1e999" is refused as out of range.
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}

Quantity parseQuantity(std::string_view text) {
    // A blank field is accepted without a value, which keeps it distinct from unreadable text,
    // where the first member is false.
    if (trimmed(text).empty()) return {true, std::nullopt};
    auto v = parseNumber(text);
    if (!v) return {false, std::nullopt};
    return {true, v};
}

std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted: an Arabic
    // letter followed by "5" is three bytes but length 2.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The result is a view into the bytes of `s` and must not outlive them.
std::string_view utf8Prefix(std::string_view s, std::size_t chars) {
    std::size_t i = 0, n = 0;
    while (i < s.size()) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Stops at the start of the next character, not right after counting the last, so the
            // last one kept retains all its bytes.
            if (n == chars) break;
            ++n;
        }
        ++i;
    }
    return s.substr(0, i);
}

bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the number of continuation bytes and the top bits of the code point.
        int extra;
        std::uint32_t cp;
        if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07;
        else return false;
        // Refuses a character cut off by the end of the text, before its missing bytes are read.
        if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: D9 A0 gives 0x19 shifted by six plus 0x20,
            // which is U+0660.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest code point allowed for each count of continuation bytes; a lower one is an
        // overlong form, such as C0 80 for zero. Surrogates and values past U+10FFFF are refused
        // with it.
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

std::string textProblem(std::string_view s, std::size_t maxChars, bool multiLine) {
    // Must come first: in valid text the byte after C2 is at least 80, so the C1 test below needs
    // only the upper bound.
    if (!isValidUtf8(s)) return "النص ليس UTF-8 صالحاً (the text is not valid UTF-8)";
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // C0 controls and DEL, and the C1 controls U+0080..U+009F (C2 80..C2 9F).
        const bool c1 = c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F;
        // Multi-line text may hold line breaks and tabs, but no other control character.
        if (c1 || c == 0x7F || (c < 0x20 && !(multiLine && (c == '\n' || c == '\r' || c == '\t'))))
            return "النص يحوي محارف تحكم (the text contains control characters)";
    }
    // A maxChars of 0 means no limit; the length is counted in characters, not bytes.
    if (maxChars && utf8Length(s) > maxChars)
        return "النص أطول من " + std::to_string(maxChars) + " حرفاً (the text is longer than " +
               std::to_string(maxChars) + " characters)";
    return {};
}

} // namespace zumraqa::common
