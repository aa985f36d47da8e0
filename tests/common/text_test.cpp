/*
 * Runs tables of good and bad input through the checks for typed numbers, stored text, numeric
 * bounds, dates and times. The checks that look for a problem return a text that is empty when the
 * value is fine, so the tests compare empty() with the expected ok. Many inputs are written as
 * byte escapes, which keeps malformed UTF-8 exactly as intended.
 */
#include "common/dates.h"
#include "common/limits.h"
#include "common/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zumraqa::common;

TEST(TypedNumbers, ArabicDigitsDecimalCommaAndWhatIsNotANumber) {
    // Both sets of Arabic digits are turned into ASCII, those from U+0660 here and those from
    // U+06F0 on the next line. Other characters, such as the x, pass unchanged.
    EXPECT_EQ(asciiDigits("\xD9\xA1\xD9\xA2\xD9\xA3x"), "123x");
    EXPECT_EQ(asciiDigits("\xDB\xB4\xDB\xB5"), "45");
    // The two results answer different questions. Blank text is ok with no value, while "abc" is
    // not ok and has no value either, so a caller must look at ok before it takes a missing value
    // for an empty field.
    struct Case {
        const char* text;
        bool ok;
        std::optional<double> value;
    } cases[] = {{"5", true, 5.0},
                 {" 2,5 ", true, 2.5},
                 {"\xD9\xA3\xD9\xAB\xD9\xA5", true, 3.5},
                 {"", true, std::nullopt},
                 {"   ", true, std::nullopt},
                 {"abc", false, std::nullopt},
                 {"0x10", false, std::nullopt},
                 {"inf", false, std::nullopt},
                 {"nan", false, std::nullopt},
                 {"1e400", false, std::nullopt},
                 {"1.2.3", false, std::nullopt}};
    for (auto& c : cases) {
        const auto q = parseQuantity(c.text);
        EXPECT_EQ(q.ok, c.ok) << c.text;
        EXPECT_EQ(q.value, c.value) << c.text;
    }
}

TEST(TextIn, Utf8AndControlCharactersAndLength) {
    struct Case {
        // A std::string and not a char pointer, because the last case has a zero byte in the
        // middle and needs its length of 3. Literals such as "\x01" "abc" are split because a, b
        // and c would otherwise be read as more hex digits.
        std::string text;
        bool ok;
    } cases[] = {{"زبون نقدي", true},
                 {"abc", true},
                 {"\xF0\x9F\x98\x80", true},   // four-byte character
                 {"\xC3", false},              // cut short
                 {"\x80" "abc", false},        // stray continuation byte
                 {"\xC0\xAF", false},          // overlong '/'
                 {"\xED\xA0\x80", false},      // surrogate
                 {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
                 {"a\tb", false},
                 {"a\x1b[2Jb", false},
                 {"\x01" "abc", false},         // at the start too
                 {"c\xC2\x85x", false},        // C1 control (next line)
                 {"\xC2\xA0x", true},          // no-break space is text
                 {std::string("a\0b", 3), false}};
    for (auto& c : cases) EXPECT_EQ(textProblem(c.text).empty(), c.ok) << c.text;
    // The text has 17 characters and passes with a limit of 0, so 0 stands for no limit. The last
    // argument lets the line break through, which the table above shows refused for a tab.
    EXPECT_TRUE(textProblem("line one\nline two", 0, true).empty());
    // Four letters take eight bytes, so a limit counted in bytes would refuse them. One more
    // letter, on the next line, is over the limit.
    EXPECT_TRUE(textProblem("ابجد", 4).empty()) << "the limit counts characters, not bytes";
    EXPECT_FALSE(textProblem("ابجده", 4).empty());
}

TEST(TypedNumbers, BoundsOfEachKind) {
    const double inf = std::numeric_limits<double>::infinity();
    // The kinds differ mainly around zero: a quantity must be above it, an amount may be zero, and
    // a stock quantity may be negative. Each also has an upper bound: 1e9 is fine as an amount but
    // too much as a quantity.
    struct Case {
        NumberKind kind;
        double value;
        bool ok;
    } cases[] = {{NumberKind::Quantity, 1, true},       {NumberKind::Quantity, 0.25, true},
                 {NumberKind::Quantity, 1e6, true},     {NumberKind::Quantity, 0, false},
                 {NumberKind::Quantity, -5, false},     {NumberKind::Quantity, 1e9, false},
                 {NumberKind::Quantity, inf, false},    {NumberKind::Quantity, std::nan(""), false},
                 {NumberKind::Amount, 0, true},         {NumberKind::Amount, 1e9, true},
                 {NumberKind::Amount, -1, false},       {NumberKind::Amount, 1e20, false},
                 {NumberKind::BoxSize, 12, true},       {NumberKind::BoxSize, 0, false},
                 {NumberKind::BoxSize, 1e308, false},   {NumberKind::StockQuantity, -3, true},
                 {NumberKind::StockQuantity, 1e12, false}};
    for (auto& c : cases) EXPECT_EQ(numberProblem(c.kind, c.value).empty(), c.ok) << c.value;
}

TEST(Dates, CalendarDatesAndTimesOfDay) {
    EXPECT_TRUE(isDate("2024-02-29"));
    // The form is strict as well as the calendar: 2023 has no 29 February, a month needs two
    // digits, and nothing may follow the day.
    for (const char* bad : {"2023-02-29", "abc", "2024-1-01", "2024-13-01", "2024-02-29x", "", "0000-01-01"})
        EXPECT_FALSE(isDate(bad)) << bad;
    EXPECT_TRUE(isTime("23:59:59"));
    for (const char* bad : {"24:00:00", "12:60:00", "noon", "12:00", "1:00:00"}) EXPECT_FALSE(isTime(bad)) << bad;
    // 2024 is a leap year, so the first day added gives 29 February and the second 1 March.
    EXPECT_EQ(addDays("2024-02-28", 2), "2024-03-01");
}
