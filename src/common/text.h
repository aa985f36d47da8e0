#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text as it comes in from a keyboard, a scanner, a file or the command line.
namespace zumraqa::common {

// Arabic-Indic and Eastern Arabic-Indic digits as ASCII digits, so a code typed on an Arabic
// keyboard finds the same item as the scanner's.
std::string asciiDigits(std::string_view text);

// Text without leading and trailing blanks (spaces, tabs, line ends).
std::string trimmed(std::string_view s);

// A number as typed: outer blanks dropped, Arabic-Indic digits and a decimal comma (or the
// Arabic decimal sign) accepted; finite, written in decimals (no hexadecimal, no "inf").
// Empty when the text is empty or not such a number.
std::optional<double> parseNumber(std::string_view text);

// A quantity as typed: empty text gives an empty value; text that is not a number gives
// ok = false.
struct Quantity {
    bool ok = true;
    std::optional<double> value;
};
Quantity parseQuantity(std::string_view text);

// Characters, not bytes (the text is UTF-8).
std::size_t utf8Length(std::string_view s);
// The first `chars` characters.
std::string_view utf8Prefix(std::string_view s, std::size_t chars);

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing
// beyond U+10FFFF.
bool isValidUtf8(std::string_view s);

// Why a text cannot be stored as a name, a code or a note; empty when it can. Invalid UTF-8
// and control characters are refused (tabs and line ends too, unless `multiLine`), and so is
// text longer than `maxChars` characters when a limit is given.
std::string textProblem(std::string_view s, std::size_t maxChars = 0, bool multiLine = false);

} // namespace zumraqa::common
