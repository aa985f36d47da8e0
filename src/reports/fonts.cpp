/*
 * Turns the font names written in templates into fonts built from families expected on the
 * machine. fontFamilies() looks the name up in one fixed table, reportFont() builds a QFont from
 * the result, and installFontSubstitutions() hands the same table to Qt for fonts created
 * elsewhere.
 */
#include "fonts.h"

#include <map>

namespace zumraqa::reports {
namespace {

const QString kArabic = QStringLiteral("Noto Sans Arabic");

// Keys must be lower case, because fontFamilies() trims and lowers a name before the lookup.
const std::map<QString, QStringList>& twins() {
    static const std::map<QString, QStringList> map = {
        {QStringLiteral("calibri"), {QStringLiteral("Carlito")}},
        {QStringLiteral("arial"), {QStringLiteral("Liberation Sans")}},
        {QStringLiteral("tahoma"), {QStringLiteral("Liberation Sans")}},
        {QStringLiteral("courier new"), {QStringLiteral("Liberation Mono")}},
        {QStringLiteral("times new roman"), {QStringLiteral("Liberation Serif")}},
        // Cairo is an Arabic face with Latin letters of its own.
        {QStringLiteral("cairo"), {kArabic, QStringLiteral("Liberation Sans")}},
    };
    return map;
}

} // namespace

QStringList fontFamilies(const QString& templateFamily) {
    QStringList out;
    // " Calibri " gives Carlito, then the Arabic face; a family not in the table keeps its written
    // name and also gets the Arabic face behind it.
    auto it = twins().find(templateFamily.trimmed().toLower());
    if (it != twins().end())
        out = it->second;
    else
        out << templateFamily;
    if (!out.contains(kArabic)) out << kArabic;
    return out;
}

QFont reportFont(const FontSpec& spec) {
    QFont f;
    f.setFamilies(fontFamilies(spec.family));
    f.setPointSizeF(spec.size);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferQuality));
    return f;
}

void installFontSubstitutions() {
    for (auto& [name, families] : twins()) {
        QStringList subs = families;
        if (!subs.contains(kArabic)) subs << kArabic;
        for (const QString& original : {name, QString(name).replace(0, 1, name[0].toUpper())})
            QFont::insertSubstitutions(original, subs);
    }
}

} // namespace zumraqa::reports
