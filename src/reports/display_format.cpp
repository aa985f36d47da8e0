/*
 * Turns QVariant values into printed text and parses the format strings that control it.
 * numberFormat and dateTimeFormat produce a DisplayFormat; formatValue then chooses by the value's
 * type first and applies the format only if its kind suits that type. Otherwise numbers print in
 * their shortest form, and dates and times use the patterns of FormatSettings. Numbers do not use
 * the locale; it supplies only day and month names.
 */
#include "display_format.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

namespace zumraqa::reports {
namespace {


// The shortest plain decimal text of a number: 150 -> "150", 12.5 -> "12.5".
QString plainNumber(const QVariant& v) {
    if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float)
        return QString::number(v.toLongLong());
    double d = v.toDouble();
    // The bound keeps the cast within the range of qlonglong and in the range where a double holds
    // whole numbers exactly.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qlonglong>(d));
    // Ten decimals guarantee a point, which stops the loop before it reaches zeros of the whole
    // part: "12.5000000000" becomes "12.5".
    QString s = QString::number(d, 'f', 10);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s;
}

// The width is a minimum, never a cut: 5 at width 2 gives "05", and 12 at width 1 stays "12".
QString pad(int n, int width) {
    return QStringLiteral("%1").arg(n, width, 10, QChar(u'0'));
}

// Walks the pattern in runs of one letter, ignoring case, where the run length picks the form.
// Here m is the month and n the minute: 5 March 2024 under "dd/mm/yyyy" gives "05/03/2024".
// Callers pass an invalid date or time for the part a value lacks, which silences its letters.
QString formatDateTime(const QDate& date, const QTime& time, const QString& pattern,
                       const QLocale& locale) {
    QString out;
    qsizetype i = 0;
    auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < pattern.size() && pattern[i + n].toLower() == c)
            ++n;
        return n;
    };
    while (i < pattern.size()) {
        QChar c = pattern[i].toLower();
        if (c == u'"' || c == u'\'') {
            // The closing mark must be the same character, so one kind of quote can enclose the
            // other. Without a closing mark the rest of the pattern is literal, and i moves past
            // the end to finish the loop.
            qsizetype end = pattern.indexOf(pattern[i], i + 1);
            if (end < 0) end = pattern.size();
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // Anything but a letter is handled one character at a time and copied as it stands.
        qsizetype n = c.isLetter() ? run(c) : 1;
        if (c == u'd' && date.isValid()) {
            out += n >= 4   ? locale.dayName(date.dayOfWeek())
                   : n == 3 ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                            : pad(date.day(), static_cast<int>(n));
        } else if (c == u'm' && date.isValid()) {
            out += n >= 4   ? locale.monthName(date.month())
                   : n == 3 ? locale.monthName(date.month(), QLocale::ShortFormat)
                            : pad(date.month(), static_cast<int>(n));
        } else if (c == u'y' && date.isValid()) {
            // One or two letters give the last two digits, 2024 as "24"; three or more give the
            // full year.
            out += n <= 2 ? pad(date.year() % 100, 2) : QString::number(date.year());
        } else if (c == u'h' && time.isValid()) {
            // The width is capped at two, so a longer run does not add more zeros.
            out += pad(time.hour(), static_cast<int>(qMin<qsizetype>(n, 2)));
        } else if (c == u'n' && time.isValid()) {
            out += pad(time.minute(), static_cast<int>(qMin<qsizetype>(n, 2)));
        } else if (c == u's' && time.isValid()) {
            out += pad(time.second(), static_cast<int>(qMin<qsizetype>(n, 2)));
        } else if (c.isLetter()) {
            // A date letter on a time value or the other way round prints nothing.
        } else {
            out += pattern.mid(i, n);
        }
        i += n;
    }
    return out;
}

} // namespace

// Bool is left out, so formatValue reaches its True and False texts instead of printing a number.
bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QString formatNumber(double value, int decimals, bool thousands) {
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    // The sign is decided after rounding: -0.004 with two decimals has only zeros left and prints
    // "0.00", not "-0.00".
    bool negative = value < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (thousands) {
        qsizetype point = digits.indexOf(u'.');
        if (point < 0) point = digits.size();
        // Inserting from right to left keeps the remaining positions valid: "1234567.50" gets
        // commas at 4 and then at 1, giving "1,234,567.50". Stopping at 0 avoids a leading comma
        // in "123".
        for (qsizetype at = point - 3; at > 0; at -= 3)
            digits.insert(at, u',');
    }
    return negative ? u'-' + digits : digits;
}

std::optional<DisplayFormat> numberFormat(const QString& text) {
    static const QRegularExpression printf(QStringLiteral("^%-?\\d*(?:\\.(\\d+))?([nfdmge])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression picture(QStringLiteral("^[#0,]*0?(?:\\.([0#]+))?$"));
    DisplayFormat f;
    f.kind = DisplayFormat::Kind::Number;
    if (auto m = printf.match(text); m.hasMatch()) {
        QChar type = m.captured(2).toLower()[0];
        // Without a precision, d means no decimals and the other letters mean two. In "%2.2n" only
        // the digits after the point count; the width before it is ignored.
        f.decimals = m.captured(1).isEmpty() ? (type == u'd' ? 0 : 2) : m.captured(1).toInt();
        f.thousands = type == u'n' || type == u'm';
        return f;
    }
    // The picture expression also matches an empty text and bare "#" signs, so a 0 is required as
    // well. Both 0 and # after the point count as fixed decimals: "0.0#" gives two.
    if (auto m = picture.match(text); m.hasMatch() && text.contains(u'0')) {
        f.decimals = static_cast<int>(m.captured(1).size());
        f.thousands = text.contains(u',');
        return f;
    }
    return std::nullopt;
}

DisplayFormat dateTimeFormat(const QString& pattern) {
    DisplayFormat f;
    f.kind = DisplayFormat::Kind::DateTime;
    f.pattern = pattern;
    return f;
}

QString formatValue(const QVariant& value, const DisplayFormat& format,
                    const FormatSettings& settings) {
    if (!value.isValid() || value.isNull()) return {};
    // Numbers are settled before dates, so a date pattern on a number is ignored and the number
    // prints plainly.
    if (isNumeric(value)) {
        if (format.kind == DisplayFormat::Kind::Number)
            return formatNumber(value.toDouble(), format.decimals, format.thousands);
        return plainNumber(value);
    }
    // A number format leaves this empty, which makes the date and time cases fall back to the
    // settings. The const reference keeps the temporary QString alive.
    const QString& dateTimePattern =
        format.kind == DisplayFormat::Kind::DateTime ? format.pattern : QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return formatDateTime(value.toDate(), {},
                              dateTimePattern.isEmpty() ? settings.dateFormat : dateTimePattern,
                              settings.locale);
    case QMetaType::QTime:
        return formatDateTime({}, value.toTime(),
                              dateTimePattern.isEmpty() ? settings.timeFormat : dateTimePattern,
                              settings.locale);
    case QMetaType::QDateTime: {
        QDateTime dt = value.toDateTime();
        // With the default settings this is "dd/mm/yyyy hh:nn:ss".
        QString pattern = dateTimePattern.isEmpty()
                              ? settings.dateFormat + u' ' + settings.timeFormat
                              : dateTimePattern;
        return formatDateTime(dt.date(), dt.time(), pattern, settings.locale);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Binary data prints nothing instead of being read as text.
    case QMetaType::QByteArray:
        return {};
    default:
        return value.toString();
    }
}

} // namespace zumraqa::reports
