#include <QValidator>

#include "ui/conversions.h"
#include "ui_test_support.h"

using namespace zumraqa;
using data::FieldType;
using data::Value;

// Numbers are shown through the field's display format and read back from what the user
// typed, Arabic-Indic digits included; the stored value is never rounded for editing.
TEST(Conversions, NumbersShownAndRead) {
    struct Shown {
        FieldType type;
        const char* format;
        Value value;
        const char* text;
    };
    for (const auto& c : std::vector<Shown>{
             {FieldType::Amount, "#,##0.00", Value(1234567.891), "1,234,567.89"},
             {FieldType::Amount, "#,##0.00", Value(-1234.5), "-1,234.50"},
             {FieldType::Amount, "0.###", Value(2.5), "2.5"},
             {FieldType::Amount, "0.###", Value(3.0), "3"},
             {FieldType::Float, "", Value(0.1 + 0.2), "0.3"},
             {FieldType::Integer, "#,##0", Value(1500), "1,500"},
             {FieldType::Text, "#,##0", Value("نص"), "نص"},
             {FieldType::Amount, "#,##0.00", Value(), ""},
         }) {
        data::FieldDef f;
        f.type = c.type;
        f.displayFormat = c.format;
        EXPECT_EQ(ui::displayText(f, c.value).toStdString(), c.text) << c.format;
    }
    EXPECT_EQ(ui::editText(Value(1234567.891)).toStdString(), "1234567.891");

    struct Typed {
        FieldType type;
        const char* text;
        Value value;
    };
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
         }) {
        data::FieldDef f;
        f.type = c.type;
        const Value v = ui::valueFromText(f, QString::fromUtf8(c.text));
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(v.isNull(), c.value.isNull()) << c.text;
    }

    data::FieldDef amount;
    amount.type = FieldType::Amount;
    std::unique_ptr<QValidator> validator(ui::numberValidator(amount, nullptr));
    for (auto [text, ok] : {std::pair{"12.50", true}, std::pair{"١٢٫٥", true}, std::pair{"12a", false}}) {
        QString s = QString::fromUtf8(text);
        int pos = 0;
        EXPECT_EQ(validator->validate(s, pos) == QValidator::Acceptable, ok) << text;
    }
}
