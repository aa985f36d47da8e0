/*
 * Translates between stored field values and the text a user reads or types. displayText and
 * editText lead outward, valueFromText leads back, and inputValidator limits the typing in
 * between. asciiDigits serves both the date validator and the parser, so the two read the same
 * digits. Dates are stored as YYYY-MM-DD and shown day first; the field definition passed in picks
 * the conversion in each direction.
 */
#include "conversions.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>

#include <stdexcept>

#include "common/dates.h"

namespace zumraqa::ui {

using data::FieldType;

bool isNumeric(FieldType t) {
    switch (t) {
    case FieldType::AutoInc:
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Amount:
    case FieldType::Float: return true;
    default: return false;
    }
}

namespace {

bool isInteger(FieldType t) { return t == FieldType::AutoInc || t == FieldType::Integer || t == FieldType::SmallInt; }

// "#,##0.00" -> 2 decimals with grouping; "0.###" -> up to 3 decimals.
QString formatNumber(double d, const QString& format) {
    const int dot = format.indexOf(u'.');
    const QString decimals = dot < 0 ? QString() : format.mid(dot + 1);
    const int fixed = int(decimals.count(u'0'));
    const int optional = int(decimals.count(u'#'));
    QString out = QString::number(d, 'f', fixed + optional);
    // Only the optional places may be trimmed: under "0.###" the number 2 goes from "2.000" to
    // "2." and then "2", while under "0.0##" it stops at "2.0".
    if (optional > 0 && out.contains(u'.')) {
        int end = int(out.size());
        while (end > 0 && out.size() - end < optional && out[end - 1] == u'0') --end;
        out.truncate(end);
        if (out.endsWith(u'.')) out.chop(1);
    }
    if (format.left(dot < 0 ? format.size() : dot).contains(u',')) {
        const int sign = out.startsWith(u'-') ? 1 : 0;
        int point = int(out.indexOf(u'.'));
        if (point < 0) point = int(out.size());
        // Working from the right keeps the positions still to come valid: 1234567.89 has its point
        // at 7, so commas go in at 4 and then at 1. Stopping at the sign keeps -123 from becoming
        // "-,123".
        for (int i = point - 3; i > sign; i -= 3) out.insert(i, u',');
    }
    return out;
}

// Arabic-Indic and Persian digits and the Arabic decimal sign as ASCII.
QString asciiDigits(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669) c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9) c = QChar(u'0' + (u - 0x06F0));
        else if (u == 0x066B) c = u'.';
    }
    return text;
}

// What can still become a date while it is typed: d/m/yyyy or YYYY-MM-DD so far. An empty
// box is an empty date.
class DateValidator : public QValidator {
public:
    using QValidator::QValidator;

    // Text with the right shape that is no date yet stays Intermediate, so it can still be
    // completed or corrected; Invalid makes the box refuse the key. The input is not rewritten, so
    // Arabic digits stay as typed.
    State validate(QString& input, int&) const override {
        const QString ascii = asciiDigits(input.trimmed());
        if (ascii.isEmpty() || !common::storedDate(str(ascii)).empty()) return Acceptable;
        static const QRegularExpression partial(QStringLiteral(
            "^([0-9]{1,2}(/([0-9]{1,2}(/[0-9]{0,4})?)?)?|[0-9]{1,4}|[0-9]{4}-([0-9]{1,2}(-[0-9]{0,2})?)?)$"));
        return partial.match(ascii).hasMatch() ? Intermediate : Invalid;
    }
};

} // namespace

QString displayText(const data::FieldDef& field, const data::Value& v) {
    if (v.isNull() || v.isBlob()) return {};
    // A numeric field whose value is neither an integer nor a real skips both number formats and
    // is shown as stored.
    if (isNumeric(field.type) && (v.isInt() || v.isReal())) {
        if (!field.displayFormat.empty()) return formatNumber(v.toDouble(), qs(field.displayFormat));
        if (field.type == FieldType::Amount) return amountText(v.toDouble());
    }
    if (field.type == FieldType::Date) return qs(common::shortDate(v.toString()));
    return qs(v.toString());
}

QString amountText(double amount) { return formatNumber(amount, QStringLiteral("#,##0.000")); }

QString editText(const data::FieldDef& field, const data::Value& v) {
    if (v.isBlob()) return {};
    if (field.type == FieldType::Date) return qs(common::shortDate(v.toString()));
    return qs(v.toString());
}

data::Value valueFromText(const data::FieldDef& field, const QString& text) {
    if (text.isEmpty()) return {};
    if (field.type == FieldType::Date) {
        const QString typed = asciiDigits(text.trimmed());
        // Blanks alone are an empty date, just as DateValidator accepts them.
        if (typed.isEmpty()) return {};
        const std::string stored = common::storedDate(str(typed));
        if (stored.empty()) throw std::invalid_argument(kNotADate);
        return data::Value(stored);
    }
    // Other fields keep the text exactly as typed, surrounding blanks included; only dates and
    // numbers are trimmed.
    if (!isNumeric(field.type)) return data::Value(str(text));
    QString ascii = asciiDigits(text.trimmed());
    // Commas beside a decimal point, or more than one, group thousands ("1,250.75",
    // "1,000,000"); a single comma alone is the decimal comma ("1,5" is one and a half), as
    // the quantity prompt and the command line read it.
    if (!ascii.contains(u'.') && ascii.count(u',') == 1)
        ascii.replace(u',', u'.');
    else
        ascii.remove(u',');
    // Blanks alone, or several commas and nothing else, leave no digits and give an empty value
    // instead of 0.
    if (ascii.isEmpty()) return {};
    if (isInteger(field.type)) return data::Value(ascii.toLongLong());
    return data::Value(ascii.toDouble());
}

QValidator* inputValidator(const data::FieldDef& field, QObject* parent) {
    if (field.type == FieldType::Date) return new DateValidator(parent);
    if (!isNumeric(field.type)) return nullptr;
    static const QString digit = QStringLiteral("[0-9\u0660-\u0669\u06F0-\u06F9]");
    // Each part of the pattern may be absent, so an emptied box passes. Grouping commas are let
    // through for non-integer fields only.
    const QString pattern = isInteger(field.type)
                                ? QStringLiteral("-?%1*").arg(digit)
                                : QStringLiteral("-?[0-9\u0660-\u0669\u06F0-\u06F9,]*([.\u066B]%1*)?").arg(digit);
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

Qt::Alignment alignmentOf(const data::FieldDef& field) {
    switch (field.alignment) {
    case data::Alignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case data::Alignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case data::Alignment::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

Qt::Alignment screenAlignment(const data::FieldDef& field, Qt::LayoutDirection dir) {
    // visualAlignment swaps left and right for a right-to-left box, and AlignAbsolute stops Qt
    // from swapping them a second time when it draws.
    return QStyle::visualAlignment(dir, alignmentOf(field)) | Qt::AlignAbsolute;
}

int typicalChars(const data::FieldDef& field) {
    switch (field.type) {
    // A size of 2 gives 4, 12 stays 12 and 50 gives 20; a text field without a size also gets 20.
    case FieldType::Text: return field.size > 0 ? qBound(4, field.size, 20) : 20;
    case FieldType::Date: return 10;
    case FieldType::Time: return 8;
    case FieldType::Boolean: return 4;
    default: return 9;
    }
}

} // namespace zumraqa::ui
