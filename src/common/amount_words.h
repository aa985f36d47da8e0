#pragma once

#include <string>

// Amounts written out in Arabic words, in dinars and dirhams (1000 dirhams to the dinar),
// as every printed money document carries them.
namespace zumraqa::common {

// One word of the word table: digit 1 to 9 at position 1 (units), 2 (tens), 3 (hundreds),
// 4 (thousands), 5 (ten-thousands) or 6 (hundred-thousands); position 20 with digit 1 gives
// the teen of teenUnit 1 to 9. Where the table has no entry, result is left as it was.
void A2(int digit, int teenUnit, int position, std::string& result);

// The frame around the words: "only", the words, "dinar", the dirhams in digits (with their
// sign), "dirham", "nothing else"; with no dinars, the dirhams alone.
std::string ShowValue(int dinars, int dirhams, const std::string& words);

// The amount in words. An integer part outside the signed 32-bit range gives an empty text.
std::string A1(double amount);

} // namespace zumraqa::common
