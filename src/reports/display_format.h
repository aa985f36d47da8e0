#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

namespace zumraqa::reports {

// A display format of a text object: "%2.2n" (thousands separators, fixed decimals),
// "%2.0f" (fixed decimals), "0.00" / "#,##0.00" pictures, or a date/time pattern such as
// "mmmm, yyyy" or "dd/mm/yyyy" in the usual d/m/y/h/n/s letters.
struct DisplayFormat {
    enum class Kind { None, Number, DateTime };
    Kind kind = Kind::None;
    int decimals = 0;
    bool thousands = false;
    QString pattern; // DateTime
};

// How values without a format of their own are printed, and the month names.
struct FormatSettings {
    QString dateFormat = QStringLiteral("dd/mm/yyyy");
    QString timeFormat = QStringLiteral("hh:nn:ss");
    QLocale locale = QLocale(QLocale::Arabic, QLocale::Libya);
};

// Parses a number format ("%2.2n", "0.00"); nullopt when it is not one.
std::optional<DisplayFormat> numberFormat(const QString& text);
DisplayFormat dateTimeFormat(const QString& pattern);

// The printed text of a value: empty for an empty value; the format applies to numbers
// (Number) or to dates and times (DateTime), other values print plainly.
QString formatValue(const QVariant& value, const DisplayFormat& format,
                    const FormatSettings& settings);

// Whether a value is a number (integer or floating point).
bool isNumeric(const QVariant& value);

// Digits with thousands separators and fixed decimals: 1234.5 -> "1,234.50".
QString formatNumber(double value, int decimals, bool thousands);

} // namespace zumraqa::reports
