// Roll paper (a till's receipt): one page as long as what it holds; bands printed on a condition.
#include "report_test_support.h"
#include "reports/layout.h"
#include "reports/report_output.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace zumraqa::reports {
namespace {

using namespace test;

// Lays out one JSON template, a roll 80 mm wide whose height is "auto", with varying data, and
// measures the page against the sum of its band heights. The length test also writes a PDF and
// reads its page count, size and text back. Bad templates must fail with TemplateError as they are
// read, but a condition on a missing field only at layout, where the data is at hand. The tests
// repeat the band heights as plain numbers, so change both together.
const char* const kRoll = R"({
  "name": "roll", "page": {"paper": "Custom", "width": 80, "height": "auto", "margins": 3},
  "bands": [
    {"type": "reportTitle", "height": 10, "objects": [
      {"type": "text", "x": 0, "y": 0, "w": 74, "h": 10, "text": "TITLE"}],
     "child": {"type": "child", "height": 4, "objects": [
      {"type": "text", "x": 0, "y": 0, "w": 74, "h": 4, "text": "SUBTITLE"}]}},
    {"type": "pageHeader", "height": 7, "printIf": "head.\"who\"", "objects": [
      {"type": "text", "x": 0, "y": 0, "w": 74, "h": 7, "text": "WHO [head.\"who\"]"}]},
    {"type": "masterData", "dataset": "rows", "height": 6, "objects": [
      {"type": "text", "x": 0, "y": 0, "w": 74, "h": 6, "text": "ROW [LINE]"}]},
    {"type": "reportSummary", "height": 12, "objects": [
      {"type": "text", "x": 0, "y": 0, "w": 74, "h": 6, "text": "END [COUNT(MasterData1)]"}]},
    {"type": "pageFooter", "height": 5, "objects": [
      {"type": "text", "x": 0, "y": 0, "w": 74, "h": 5, "text": "PAGE [PAGE#]/[TOTALPAGES#]"}]}
  ]})";

// The rows dataset is added even when it has no rows, so a count of 0 tests an empty dataset, not
// an absent one. head holds exactly one row, whose who is the value the page header's printIf
// looks at.
ReportData rollData(int rows, const QVariant& who) {
    ReportData data;
    ReportDataset r(QStringLiteral("rows"), {QStringLiteral("n")});
    for (int i = 0; i < rows; ++i)
        r.appendRow({QVariant(i)});
    data.add(std::move(r));
    ReportDataset head(QStringLiteral("head"), {QStringLiteral("who")});
    head.appendRow({who});
    data.add(std::move(head));
    return data;
}

// "Page size: 226.772 x 538.583 pts" in mm.
QSizeF pdfPageSizeMm(const QString& pdf) {
    // Needs pdfinfo on the PATH. If it does not start or prints no such line, the match fails and
    // the invalid size -1 x -1 comes back, so the caller's comparison fails too.
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    static const QRegularExpression size(
        QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    auto m = size.match(QString::fromUtf8(p.readAllStandardOutput()));
    if (!m.hasMatch()) return {};
    return {m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72};
}

// No rows still gives a page of 44 mm with title, header, summary and footer; 3 rows give 62 mm
// and 400 give 2444 mm, still on one page.
TEST(RollPaper, OnePageAsLongAsItsBandsAtAnyLength) {
    const ReportTemplate t = inlineTemplate(QString::fromUtf8(kRoll));
    EXPECT_TRUE(t.page.roll);
    for (int rows : {0, 3, 60, 400}) {
        SCOPED_TRACE(rows);
        const Document doc = layoutReport(t, rollData(rows, QStringLiteral("Ali")));
        // Stops here on any other count, since the checks below read pages[0].
        ASSERT_EQ(doc.pages.size(), 1u);
        // Margins, title and its child, header, rows, summary and footer, nothing more.
        const double height = 3 + 10 + 4 + 7 + 6.0 * rows + 12 + 5 + 3;
        EXPECT_NEAR(doc.pages[0].size.height(), height, 1e-6);
        EXPECT_DOUBLE_EQ(doc.pages[0].size.width(), 80);

        const QString pdf = tempDir() + QStringLiteral("/roll.pdf");
        writePdf(doc, pdf);
        EXPECT_EQ(pdfPages(pdf), 1);
        // PDF page sizes are whole points.
        const QSizeF mm = pdfPageSizeMm(pdf);
        // One point, about 0.35 mm, is allowed here, where the layout itself is held to 1e-6.
        EXPECT_NEAR(mm.width(), 80, 25.4 / 72);
        EXPECT_NEAR(mm.height(), height, 25.4 / 72);
        const QString text = pdfText(pdf);
        if (rows > 0) EXPECT_TRUE(text.contains(QStringLiteral("ROW %1").arg(rows)));
        EXPECT_TRUE(text.contains(QStringLiteral("END %1").arg(rows)));
        // The title's child band follows it.
        EXPECT_LT(text.indexOf(QStringLiteral("TITLE")), text.indexOf(QStringLiteral("SUBTITLE")));
        // The footer follows the summary on the one page.
        EXPECT_TRUE(text.contains(QStringLiteral("PAGE 1/1")));
        EXPECT_LT(text.indexOf(QStringLiteral("END")), text.indexOf(QStringLiteral("PAGE 1/1")));
    }
}

// The condition is a bare field, so its value decides: "Ali", 4 and true print the band, while
// spaces alone, 0, null and false leave it out.
TEST(RollPaper, ABandWithAConditionPrintsOnlyWhenItsValueIsThere) {
    const ReportTemplate t = inlineTemplate(QString::fromUtf8(kRoll));
    struct Case {
        QVariant who;
        bool printed;
    } cases[] = {
        {QStringLiteral("Ali"), true},  {QVariant(4), true},        {QStringLiteral(""), false},
        {QStringLiteral("  "), false},  {QVariant(0), false},       {QVariant(), false},
        {QVariant(false), false},       {QVariant(true), true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.who.toString().toStdString());
        const Document doc = layoutReport(t, rollData(2, c.who));
        const bool shown = doc.texts(0).join(u'|').contains(QStringLiteral("WHO"));
        EXPECT_EQ(shown, c.printed);
        // A band left out takes no room: the page is 56 mm with the header and 49 without. The
        // first 12 is two rows of 6, the second the summary.
        EXPECT_NEAR(doc.pages[0].size.height(), 3 + 10 + 4 + (c.printed ? 7 : 0) + 12 + 12 + 5 + 3,
                    1e-6);
    }
}

// inlineTemplate itself must throw; nothing is laid out. Margins of 40 on both sides use up the
// whole width, 80 - 40 - 40 = 0, and the last printIf opens a quote it does not close.
TEST(RollPaper, MistakesAreNamed) {
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"page": {"paper": "Custom", "width": 80, "height": "auto", "orientation": "landscape"},
            "bands": []})",
         "printed portrait"},
        {R"({"page": {"paper": "Custom", "width": 80, "height": "auto", "margins": 40}, "bands": []})",
         "no printable area"},
        {R"({"bands": [{"type": "reportTitle", "height": 5, "printIf": "a.\"b"}]})", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            inlineTemplate(QString::fromUtf8(c.json));
            ADD_FAILURE() << "accepted";
        } catch (const TemplateError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << e.message().toStdString();
        }
    }
}

TEST(RollPaper, AConditionNamingAMissingFieldIsReportedAtItsBand) {
    const ReportTemplate t = inlineTemplate(QStringLiteral(
        "{\"bands\": [\n{\"type\": \"reportTitle\", \"height\": 5, \"printIf\": \"head.\\\"nobody\\\"\"}]}"));
    try {
        layoutReport(t, rollData(0, QStringLiteral("x")));
        ADD_FAILURE() << "laid out";
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.place().line, 2);
        EXPECT_TRUE(e.message().contains(QStringLiteral("nobody")));
    }
}

} // namespace
} // namespace zumraqa::reports
