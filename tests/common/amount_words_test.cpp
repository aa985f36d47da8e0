/*
 * Compares amounts in words with complete Arabic texts, character for character, including their
 * uneven spacing. The table fixes the wording, while the command-line test takes its expected
 * output from direct calls and so checks only that the texts pass through unchanged. The remaining
 * tests cover lookups that have no entry and the length of the longest texts.
 */
#include "common/amount_words.h"
#include "support/test_support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using zumraqa::common::A1;
using zumraqa::common::A2;

namespace {

// One row is an amount with its whole text. A change in the wording or in a single space has to be
// made here too.
struct Case {
    // The fraction counts in thousandths, rounded to whole dirhams. 1.9996 is 1 dinar and 999.6
    // dirhams, which rounds to 1000 and carries, giving 2 dinars and 0 dirhams. 2147483647.9999
    // carries in the same way to 2147483648, outside 32 bits, and loses its text. 0.0625 is exact
    // in binary, so its 62.5 dirhams are a true half and go to 63, and the negative one to -63.
    double amount;
    // Compared byte for byte, so double spaces and stretched letters count.
    const char* text;
    // Plays no part in the comparison and is printed only when the row fails.
    const char* why;
};

// The worked examples and edge cases of the amount in words, whole texts, then the three
// mends: a fraction rounding to 1000 dirhams is carried, integer parts from ten million to
// the 32-bit limit get their words, negative amounts of a dinar or more get "سالب " and
// their words; outside 32 bits there is no text.
const Case kCases[] = {
    {1, "  فقط  واحد دينار  و 0  درهم  لاغـــير", "worked example"},
    {6, "  فقط  ست دينار  و 0  درهم  لاغـــير", "worked example"},
    {12, "  فقط  اثنى عشر دينار  و 0  درهم  لاغـــير", "worked example"},
    {25, "  فقط  خمسة و عشرون دينار  و 0  درهم  لاغـــير", "worked example"},
    {115, "  فقط  مائة و خمسة عشر دينار  و 0  درهم  لاغـــير", "worked example"},
    {125, "  فقط  مائة و خمسة و عشرون دينار  و 0  درهم  لاغـــير", "worked example"},
    {1500, "  فقط  الف و خمسمائة دينار  و 0  درهم  لاغـــير", "worked example"},
    {3000, "  فقط  ثلاثة آلاف دينار  و 0  درهم  لاغـــير", "worked example"},
    {12345, "  فقط  اثنى عشر الف و ثلاثمائة و خمسة و اربعون دينار  و 0  درهم  لاغـــير",
     "worked example"},
    {200000, "  فقط  مائتي آلف دينار  و 0  درهم  لاغـــير", "worked example"},
    {123456, "  فقط  مائة و ثلاثة و عشرون الف  و اربعمائة و ست و خمسون دينار  و 0  درهم  لاغـــير",
     "worked example"},
    {2500000, "  فقط  اثنين مليون و خمسمائة الف  دينار  و 0  درهم  لاغـــير", "worked example"},
    {12.345, "  فقط  اثنى عشر دينار  و 345  درهم  لاغـــير", "worked example"},
    {0.25, "فـقـط  250  درهم لاغـــير", "worked example"},
    {0, "فـقـط  0  درهم لاغـــير", "edge case"},
    {10, "  فقط  عشرة دينار  و 0  درهم  لاغـــير", "edge case"},
    {20, "  فقط  عشرون دينار  و 0  درهم  لاغـــير", "edge case"},
    {100, "  فقط  مائة دينار  و 0  درهم  لاغـــير", "edge case"},
    {105, "  فقط  مائة و خمسة دينار  و 0  درهم  لاغـــير", "edge case"},
    {110, "  فقط  مائة و عشرة دينار  و 0  درهم  لاغـــير", "edge case"},
    {1000, "  فقط  الف دينار  و 0  درهم  لاغـــير", "edge case"},
    {2000, "  فقط  الفان دينار  و 0  درهم  لاغـــير", "edge case"},
    {1100, "  فقط  الف و مائة دينار  و 0  درهم  لاغـــير", "edge case"},
    {1001, "  فقط  الف و واحد دينار  و 0  درهم  لاغـــير", "edge case"},
    {10000, "  فقط  عشرة الف دينار  و 0  درهم  لاغـــير", "edge case"},
    {100000, "  فقط  مائة الف دينار  و 0  درهم  لاغـــير", "edge case"},
    {1000000, "  فقط   مليون دينار  و 0  درهم  لاغـــير", "edge case"},
    {11, "  فقط  احدى عشر دينار  و 0  درهم  لاغـــير", "edge case"},
    {13, "  فقط  ثلاثة عشر دينار  و 0  درهم  لاغـــير", "edge case"},
    {14, "  فقط  اربعة عشر دينار  و 0  درهم  لاغـــير", "edge case"},
    {15, "  فقط  خمسة عشر دينار  و 0  درهم  لاغـــير", "edge case"},
    {16, "  فقط  ستة عشر دينار  و 0  درهم  لاغـــير", "edge case"},
    {17, "  فقط  سبعة عشر دينار  و 0  درهم  لاغـــير", "edge case"},
    {18, "  فقط  ثمانية عشر دينار  و 0  درهم  لاغـــير", "edge case"},
    {19, "  فقط  تسعة عشر دينار  و 0  درهم  لاغـــير", "edge case"},
    {-0.25, "فـقـط  -250  درهم لاغـــير", "edge case"},
    {0.0625, "فـقـط  63  درهم لاغـــير", "halves away from zero"},
    {-0.0625, "فـقـط  -63  درهم لاغـــير", "halves away from zero"},
    {2.675, "  فقط  اثنين دينار  و 675  درهم  لاغـــير", "18 significant digits"},
    {1.9996, "  فقط  اثنين دينار  و 0  درهم  لاغـــير", "mended: carried into the dinars"},
    {0.9996, "  فقط  واحد دينار  و 0  درهم  لاغـــير", "mended: carried into the dinars"},
    {-0.9996, "  فقط  سالب واحد دينار  و 0  درهم  لاغـــير", "mended: carried, negative"},
    {10000000, "  فقط  عشرة مليون دينار  و 0  درهم  لاغـــير", "mended: tens of millions"},
    {25000000, "  فقط  خمسة و عشرون مليون دينار  و 0  درهم  لاغـــير", "mended"},
    {12345678,
     "  فقط  اثنى عشر مليون و ثلاثمائة و خمسة و اربعون الف  و ستمائة و ثمانية و سبعون دينار  و 0  "
     "درهم  لاغـــير",
     "mended"},
    {100000000, "  فقط  مائة مليون دينار  و 0  درهم  لاغـــير", "mended: hundreds of millions"},
    {999999999,
     "  فقط  تسعمائة و تسعة و تسعون مليون و تسعمائة و تسعة و تسعون الف  و تسعمائة و تسعة و تسعون "
     "دينار  و 0  درهم  لاغـــير",
     "mended"},
    {1000000000, "  فقط   مليار دينار  و 0  درهم  لاغـــير", "mended: billions"},
    {1001000000, "  فقط   مليار و واحد مليون دينار  و 0  درهم  لاغـــير", "mended"},
    {2000500000, "  فقط  اثنين مليار و خمسمائة الف  دينار  و 0  درهم  لاغـــير", "mended"},
    {2147483647,
     "  فقط  اثنين مليار و مائة و سبع و اربعون مليون و اربعمائة و ثلاثة و ثمانون الف  و ستمائة و "
     "سبع و اربعون دينار  و 0  درهم  لاغـــير",
     "mended: the 32-bit limit"},
    {-1, "  فقط  سالب واحد دينار  و 0  درهم  لاغـــير", "mended: negative"},
    {-5.5, "  فقط  سالب خمسة دينار  و -500  درهم  لاغـــير",
     "mended: negative, dirhams keep their sign"},
    {-1.9996, "  فقط  سالب اثنين دينار  و 0  درهم  لاغـــير", "mended: negative carry"},
    {-2147483648,
     "  فقط  سالب اثنين مليار و مائة و سبع و اربعون مليون و اربعمائة و ثلاثة و ثمانون الف  و "
     "ستمائة و ثمانية و اربعون دينار  و 0  درهم  لاغـــير",
     "mended: the 32-bit limit"},
    {2147483648, "", "mended: outside 32 bits, no text"},
    {-2147483649, "", "mended: outside 32 bits, no text"},
    {2147483647.9999, "", "mended: carried outside 32 bits"},
    {1e300, "", "mended: outside 32 bits"},
    {NAN, "", "not a number"},
};

// Counts characters in UTF-8 by skipping continuation bytes, which have the bit pattern 10xxxxxx.
// For D9 81, one Arabic letter, D9 & C0 is C0 and counts, while 81 & C0 is 80 and does not, so the
// result is 1. The text must be valid UTF-8 for the count to mean anything.
std::size_t codePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

} // namespace

// EXPECT lets the loop run on after a mismatch, so one run shows every row that differs.
TEST(WordNum, WorkedExamplesEdgeCasesAndMends) {
    for (const Case& c : kCases)
        EXPECT_EQ(A1(c.amount), c.text) << c.amount << " (" << c.why << ")";
}

TEST(WordNum, TheWordTableLeavesTheResultWhereItHasNoEntry) {
    // Starting from "x" tells a call that writes nothing from one that writes an empty text.
    std::string r = "x";
    A2(0, 0, 1, r);
    A2(5, 0, 7, r);
    A2(2, 5, 20, r);
    A2(1, 10, 20, r);
    EXPECT_EQ(r, "x");
    // The expected text has no "x" before it, and the next one holds nothing of this one, so an
    // entry that is found replaces the string and is not appended to it.
    A2(3, 0, 5, r);
    EXPECT_EQ(r, "ثلاثون آلاف") << "position 5 has its words though A1 never asks for them";
    A2(1, 1, 20, r);
    EXPECT_EQ(r, "احدى عشر");
}

TEST(WordNum, TheLongestTextsExceedTheCallersHundredCharacters) {
    // An amount with an 8 in every place needs a word for each of them. The length is taken in
    // characters because Arabic letters are two bytes each in UTF-8, and a byte count would be far
    // larger.
    EXPECT_GT(codePoints(A1(8888888.888)), 100u);
    EXPECT_LT(codePoints(A1(25)), 100u);
}

TEST(WordNum, TheCommandLinePrintsEachAmountAsA1ReturnsIt) {
    // The amounts cover a plain one, a negative one, a fraction alone, one outside 32 bits and one
    // with dirhams. "-5.5" must be read as an amount although it begins like an option.
    auto r = zumraqa::test::runProgram(ZUMRAQA_CLI,
                                       {"words", "25", "-5.5", "0.25", "2147483648", "12.345"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The fourth amount has no text and still gets its line, seen here as two line ends in a row.
    // So line n of the output always belongs to amount n.
    EXPECT_EQ(r.out, A1(25) + "\n" + A1(-5.5) + "\n" + A1(0.25) + "\n\n" + A1(12.345) + "\n");
    // The leading spaces are part of the text and must reach the output.
    EXPECT_EQ(r.out.substr(0, 2), "  ") << "no trimming";

    // With --json the reply is an array with one entry per amount, even when there is just one.
    r = zumraqa::test::runProgram(ZUMRAQA_CLI, {"--json", "words", "1500"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0]["text"], A1(1500));

    // "12,5" is refused here, although parseQuantity takes a decimal comma in a typed quantity.
    for (const char* bad : {"abc", "12,5", "1.2.3", "nan", "inf", ""})
        EXPECT_EQ(zumraqa::test::runProgram(ZUMRAQA_CLI, {"words", bad}).status, 2) << bad;
    // No amount at all is bad usage, not an empty success.
    EXPECT_EQ(zumraqa::test::runProgram(ZUMRAQA_CLI, {"words"}).status, 2);
}
