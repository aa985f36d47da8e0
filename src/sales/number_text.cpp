#include "number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace zumraqa::sales {

std::string asciiDigits(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (i + 1 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            // U+0660..U+0669 are D9 A0..A9; U+06F0..U+06F9 are DB B0..B9.
            if (b0 == 0xD9 && b1 >= 0xA0 && b1 <= 0xA9) {
                out += static_cast<char>('0' + (b1 - 0xA0));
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

namespace {
std::string trimmed(std::string_view s) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}
} // namespace

Quantity parseQuantity(std::string_view text) {
    std::string s = asciiDigits(trimmed(text));
    if (s.empty()) return {true, std::nullopt};
    // The Arabic decimal separator U+066B (D9 AB) and a comma both mean the decimal point.
    for (std::size_t p; (p = s.find("\xD9\xAB")) != std::string::npos;)
        s.replace(p, 2, ".");
    for (char& c : s)
        if (c == ',') c = '.';
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v))
        return {false, std::nullopt};
    // strtod also reads hexadecimal and "inf"; a typed quantity is digits, a sign and a point.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return {false, std::nullopt};
    return {true, v};
}

} // namespace zumraqa::sales
