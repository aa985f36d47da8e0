#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zumraqa::sales {

// Arabic-Indic and Eastern Arabic-Indic digits as ASCII digits, so a code typed on an Arabic
// keyboard finds the same item as the scanner's.
std::string asciiDigits(std::string_view text);

// A quantity as typed: outer blanks dropped, Arabic-Indic digits and a decimal comma (or the
// Arabic decimal sign) accepted. Empty text gives an empty value; text that is not a number
// gives nullopt in `ok`.
struct Quantity {
    bool ok = true;
    std::optional<double> value;
};
Quantity parseQuantity(std::string_view text);

} // namespace zumraqa::sales
