// Display formats and expressions as a text object prints them.
#include "report_test_support.h"
#include "reports/display_format.h"
#include "reports/layout.h"

#include <QDate>
#include <gtest/gtest.h>

namespace zumraqa::reports {
namespace {

using namespace test;

TEST(DisplayFormat, ValuesPrintAsTheirFormatSays) {
    // The defaults stand for Arabic: month names are Arabic, while digits, grouping commas and
    // decimal points stay Western.
    FormatSettings arabic;
    FormatSettings english;
    english.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    // Besides plain rounding the cases fix some edges: -0.001 rounds to 0.00 without a minus sign,
    // null and empty values print nothing even under a number format, text under a number format
    // passes unchanged, and a date without a format prints as day/month/year.
    struct Case {
        QVariant value;
        const char* format; // "" for none
        const FormatSettings* settings;
        QString expected;
    } cases[] = {
        {1234567.891, "%2.2n", &arabic, QStringLiteral("1,234,567.89")},
        {1500.5, "%2.0n", &arabic, QStringLiteral("1,501")},
        {-2500.25, "%2.3n", &arabic, QStringLiteral("-2,500.250")},
        {999.999, "%2.2n", &arabic, QStringLiteral("1,000.00")},
        {-0.001, "%2.2n", &arabic, QStringLiteral("0.00")},
        {0.0, "%2.2n", &arabic, QStringLiteral("0.00")},
        {qlonglong{42}, "%2.2n", &arabic, QStringLiteral("42.00")},
        {12.5, "0.00", &arabic, QStringLiteral("12.50")},
        {150.0, "", &arabic, QStringLiteral("150")},
        {12.125, "", &arabic, QStringLiteral("12.125")},
        {QVariant(), "%2.2n", &arabic, QString()},
        {QString(), "%2.2n", &arabic, QString()},
        {QDate(2026, 3, 15), "mmmm, yyyy", &english, QStringLiteral("March, 2026")},
        {QDate(2026, 3, 15), "mmmm, yyyy", &arabic, QStringLiteral("مارس, 2026")},
        {QDate(2026, 12, 5), "", &arabic, QStringLiteral("05/12/2026")},
        {QStringLiteral("نص"), "%2.2n", &arabic, QStringLiteral("نص")},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.value.toString().toStdString());
        QString f = QString::fromUtf8(c.format);
        // An empty format means the default one. Otherwise the number format is tried first, and
        // the string is taken as a date format if numberFormat gives no value: "%2.2n" and "0.00"
        // are numbers, "mmmm, yyyy" is a date.
        DisplayFormat format =
            f.isEmpty() ? DisplayFormat{} : numberFormat(f).value_or(dateTimeFormat(f));
        EXPECT_EQ(formatValue(c.value, format, *c.settings), c.expected);
    }
}

// One-row report whose page header prints each expression: what the text objects show.
TEST(Expressions, EvaluateAgainstTheData) {
    struct Case {
        const char* text;
        const char* format;
        QString expected;
    } cases[] = {
        {"Invoice :[frxlook.\"id\"]- [YearOf(<frxlook.\"dateTran\">)]", "",
         QStringLiteral("Invoice :15- 2026")},
        {"[frxlook.\"Tot\"]", "%2.2n", QString()},
        {"[frxd_z.\"Price\"]", "%2.2n", QStringLiteral("1,234.50")},
        {"[frxd_z.\"price\"]", "", QStringLiteral("1234.5")},
        {"[SUM(<frxd_z.\"Amount\">,MasterData1)-SUM(<frxd_z.\"Price\">,MasterData1)]", "%2.2n",
         QStringLiteral("1,235.50")},
        {"[COUNT(MasterData1)] x [frxlook.\"NameSt\"]", "", QStringLiteral("2 x علي")},
        {"[DATE] [TIME]", "", QStringLiteral("01/02/2027 09:05:07")},
        {"[PAGE#] of [TOTALPAGES#]", "", QStringLiteral("1 of 1")},
    };
    QString objects;
    for (auto& c : cases) {
        if (!objects.isEmpty()) objects += u',';
        // The expressions contain double quotes, which would end the JSON string early unless
        // escaped.
        QString text = QString::fromUtf8(c.text).replace(u'"', QStringLiteral("\\\""));
        // Both values go in with one arg call. Chained calls would find the "%2" inside a format
        // such as "%2.2n" and replace it as if it were a placeholder.
        objects +=
            QStringLiteral(
                R"({"type": "text", "x": 0, "y": 0, "w": 100, "h": 5, "format": "%1", "text": "%2"})")
                .arg(QString::fromUtf8(c.format), text);
    }
    // The masterData band prints nothing itself but walks the frxd_z rows, giving SUM and COUNT
    // something to work on. The texts sit in the summary, after both rows, so COUNT prints 2.
    ReportTemplate t = inlineTemplate(QStringLiteral(R"({"bands": [
        {"type": "masterData", "dataset": "frxd_z", "height": 5},
        {"type": "reportSummary", "height": 5, "objects": [%1]}]})")
                                          .arg(objects));
    ReportData data;
    data.add(invoiceHeader(15, QStringLiteral("2026-12-12"), QStringLiteral("علي")));
    data.add(invoiceLines(2));
    LayoutOptions options;
    // A fixed clock makes the [DATE] and [TIME] text the same on every run.
    options.now = QDateTime(QDate(2027, 2, 1), QTime(9, 5, 7));
    Document doc = layoutReport(t, data, options);
    ASSERT_EQ(doc.pages.size(), 1u);
    QStringList texts;
    for (auto& item : doc.pages[0].items)
        if (item.kind == PageItem::Kind::Text) texts << item.text;
    // An expression with an empty result must still yield its text item. Without equal counts, the
    // indexes below would pair texts with the wrong cases or run past the end.
    ASSERT_EQ(texts.size(), static_cast<qsizetype>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(texts[static_cast<qsizetype>(i)], cases[i].expected) << cases[i].text;
}

} // namespace
} // namespace zumraqa::reports
