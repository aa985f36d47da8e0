/*
 * Checks the conversions between a field's stored value and its text on screen, one table of cases
 * per direction. Values go out through `displayText` and `editText`, typed text comes back through
 * `valueFromText`, and `inputValidator` judges text while it is still being typed. Each case in
 * the first three tables builds its own `FieldDef`, so no setting carries over to the next. The
 * date field made for the refusals is used again for the date validator.
 */
#include <QValidator>

#include <stdexcept>

#include "ui/conversions.h"
#include "ui_test_support.h"

using namespace zumraqa;
using data::FieldType;
using data::Value;

// Numbers are shown through the field's display format, amounts without one with the
// thousands separator and three decimals, dates as the short date; what the user typed is
// read back, Arabic-Indic digits included, and the stored value is never rounded for editing.
TEST(Conversions, NumbersAndDatesShownAndRead) {
    // One value and the text expected for it; the display table and the editing table below both
    // use it.
    struct Shown {
        FieldType type;
        // Empty means the field has no display format, so the defaults of its type apply.
        const char* format;
        Value value;
        const char* text;
    };
    // A format replaces the type's default entirely: the amount 1500.5 is "1,500.500" without one
    // but "1500.50" under "0.00", with no separator. Floats and integers without a format get no
    // separator, and text ignores a numeric format. A stored date that is no calendar day, such as
    // 2026-02-30, is shown as it stands, and null shows as empty.
    for (const auto& c : std::vector<Shown>{
             {FieldType::Amount, "#,##0.00", Value(1234567.891), "1,234,567.89"},
             {FieldType::Amount, "#,##0.00", Value(-1234.5), "-1,234.50"},
             {FieldType::Amount, "0.###", Value(2.5), "2.5"},
             {FieldType::Amount, "0.###", Value(3.0), "3"},
             {FieldType::Float, "", Value(0.1 + 0.2), "0.3"},
             {FieldType::Integer, "#,##0", Value(1500), "1,500"},
             {FieldType::Text, "#,##0", Value("نص"), "نص"},
             {FieldType::Amount, "#,##0.00", Value(), ""},
             {FieldType::Amount, "", Value(1500.0), "1,500.000"},
             {FieldType::Amount, "", Value(1500.5), "1,500.500"},
             {FieldType::Amount, "", Value(1500), "1,500.000"},
             {FieldType::Amount, "", Value(-1234567.891), "-1,234,567.891"},
             {FieldType::Amount, "", Value(0.0), "0.000"},
             {FieldType::Amount, "", Value(), ""},
             {FieldType::Amount, "0.00", Value(1500.5), "1500.50"},
             {FieldType::Float, "", Value(1500.5), "1500.5"},
             {FieldType::Integer, "", Value(1500), "1500"},
             {FieldType::Date, "", Value("2026-12-12"), "12/12/2026"},
             {FieldType::Date, "", Value("2026-02-01"), "01/02/2026"},
             {FieldType::Date, "", Value("2026-02-30"), "2026-02-30"},
             {FieldType::Date, "", Value("قريباً"), "قريباً"},
             {FieldType::Date, "", Value(), ""},
             {FieldType::Text, "", Value("2026-12-12"), "2026-12-12"},
         }) {
        data::FieldDef f;
        f.type = c.type;
        f.displayFormat = c.format;
        EXPECT_EQ(ui::displayText(f, c.value).toStdString(), c.text) << c.format;
    }
    EXPECT_EQ(ui::amountText(-1234.5).toStdString(), "-1,234.500") << "a screen's own amount";
    // The same amount that displays as "1,234,567.89" is edited as "1234567.891", so the third
    // decimal is still there when the text is read back. Separators and padding zeros go too,
    // while dates keep their displayed form.
    for (const auto& c : std::vector<Shown>{
             {FieldType::Amount, "#,##0.00", Value(1234567.891), "1234567.891"},
             {FieldType::Amount, "", Value(1500.0), "1500"},
             {FieldType::Date, "", Value("2026-12-12"), "12/12/2026"},
             {FieldType::Date, "", Value(), ""},
             {FieldType::Text, "", Value("2026-12-12"), "2026-12-12"},
         }) {
        data::FieldDef f;
        f.type = c.type;
        f.displayFormat = c.format;
        EXPECT_EQ(ui::editText(f, c.value).toStdString(), c.text) << c.text;
    }

    struct Typed {
        FieldType type;
        const char* text;
        Value value;
    };
    // A comma is read by what follows it: "1,250.75" and "1,000,000" group thousands, while "1,25"
    // is 1.25. Slashed dates are day first, so "1/2/2026" is the first of February. Blanks around
    // a date are dropped, and empty input gives null, even for text.
    for (const auto& c : std::vector<Typed>{
             {FieldType::Amount, "12.5", Value(12.5)},
             {FieldType::Amount, "١٢٫٥", Value(12.5)},
             {FieldType::Integer, "۴۲", Value(42)},
             {FieldType::Amount, "1,250.75", Value(1250.75)},
             {FieldType::Amount, "1,000,000", Value(1000000.0)},
             {FieldType::Amount, "1,25", Value(1.25)},
             {FieldType::Float, "١,٥", Value(1.5)},
             {FieldType::Integer, "", Value()},
             {FieldType::Text, "سالم", Value("سالم")},
             {FieldType::Text, "", Value()},
             {FieldType::Amount, "1,500.5", Value(1500.5)},
             {FieldType::Date, "12/12/2026", Value("2026-12-12")},
             {FieldType::Date, "2026-12-12", Value("2026-12-12")},
             {FieldType::Date, "1/2/2026", Value("2026-02-01")},
             {FieldType::Date, " 29/2/2024 ", Value("2024-02-29")},
             {FieldType::Date, "١٢/١٢/٢٠٢٦", Value("2026-12-12")},
             {FieldType::Date, "", Value()},
             {FieldType::Date, "  ", Value()},
         }) {
        data::FieldDef f;
        f.type = c.type;
        const Value v = ui::valueFromText(f, QString::fromUtf8(c.text));
        EXPECT_EQ(v, c.value) << c.text;
        // Checked apart from equality, so that null and an empty text cannot pass for each other,
        // however `==` treats them.
        EXPECT_EQ(v.isNull(), c.value.isNull()) << c.text;
    }

    // A text that is no calendar date is refused, never stored as typed.
    data::FieldDef date;
    date.type = FieldType::Date;
    // Besides impossible days, these are near misses of the two accepted shapes: a two-digit year,
    // dashes with the day first, an unpadded year-first date, slashes with the year first, and a
    // stray extra character.
    for (const char* bad : {"31/02/2026", "13/13/2026", "12/12/26", "12-12-2026", "2026-2-1", "2026/12/12",
                            "123/1/2026", "1/2/2026x", "amanha", "امس"}) {
        try {
            ui::valueFromText(date, QString::fromUtf8(bad));
            // Reached only when nothing was thrown.
            ADD_FAILURE() << "taken: " << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), ui::kNotADate) << bad;
        }
    }

    // Typing: a number in an amount, the shape of a date so far in a date; plain text is free.
    data::FieldDef amount;
    amount.type = FieldType::Amount;
    data::FieldDef text;
    // The type is left at its default, which has to behave as plain text: no validator is made at
    // all.
    EXPECT_EQ(ui::inputValidator(text, nullptr), nullptr);
    // Made without a parent, so the test owns both validators; the table below only borrows their
    // pointers.
    std::unique_ptr<QValidator> forAmount(ui::inputValidator(amount, nullptr));
    std::unique_ptr<QValidator> forDate(ui::inputValidator(date, nullptr));
    using State = QValidator::State;
    struct Typing {
        QValidator* validator;
        const char* text;
        State state;
    };
    // Intermediate lets typing go on, Invalid blocks the key. "31/02/2026" has a full shape but no
    // such day, so it stays Intermediate here and is refused by `valueFromText` above. A dash may
    // follow only a four-digit year: "2026-1" can still become a date, "12-" cannot.
    for (const auto& c : std::vector<Typing>{
             {forAmount.get(), "12.50", State::Acceptable},
             {forAmount.get(), "١٢٫٥", State::Acceptable},
             {forAmount.get(), "12a", State::Invalid},
             {forDate.get(), "", State::Acceptable},
             {forDate.get(), "12/12/2026", State::Acceptable},
             {forDate.get(), "1/2/2026", State::Acceptable},
             {forDate.get(), "2026-12-12", State::Acceptable},
             {forDate.get(), "١٢/١٢/٢٠٢٦", State::Acceptable},
             {forDate.get(), "1", State::Intermediate},
             {forDate.get(), "12/", State::Intermediate},
             {forDate.get(), "12/1", State::Intermediate},
             {forDate.get(), "12/12/20", State::Intermediate},
             {forDate.get(), "2026", State::Intermediate},
             {forDate.get(), "2026-1", State::Intermediate},
             {forDate.get(), "2026-12-", State::Intermediate},
             {forDate.get(), "31/02/2026", State::Intermediate},
             {forDate.get(), "12a", State::Invalid},
             {forDate.get(), "123/", State::Invalid},
             {forDate.get(), "12//", State::Invalid},
             {forDate.get(), "12/12/20261", State::Invalid},
             {forDate.get(), "12-", State::Invalid},
         }) {
        // `validate` takes the text and the cursor position by non-const reference and may change
        // them, so each case gets its own variables.
        QString s = QString::fromUtf8(c.text);
        int pos = 0;
        EXPECT_EQ(c.validator->validate(s, pos), c.state) << c.text;
    }
}
