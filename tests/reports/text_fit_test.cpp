// Texts in fixed boxes set smaller until they fit, as a template asks, read back from the PDF.
#include "report_test_support.h"
#include "reports/layout.h"
#include "reports/report_output.h"
#include "reports/text_block.h"

#include <gtest/gtest.h>

namespace zumraqa::reports {
namespace {

using namespace test;

// Sets one text per case in a fixed box, then checks the font size the layout chose, whether the
// text is whole within the box when measured again, and, for single lines that fit, that the PDF
// holds it. onlyText returns the first text item of the first page, passing over items of other
// kinds, and throws if there is none; the reference points into the document, which must outlive
// it.
const PageItem& onlyText(const Document& doc) {
    for (const PageItem& item : doc.pages.at(0).items)
        if (item.kind == PageItem::Kind::Text) return item;
    throw std::runtime_error("no text on the page");
}

// Each case starts at 14 points unless it sets its own size, and shrinkToFit lets the layout go
// lower. The floor is 7, or minFontSize where given; a text that reaches it stays there even
// though it overflows, so 11 goes with fits false. A size of 6, already under the floor, is kept.
TEST(TextFit, ALongTextIsSetSmallerUntilItFitsNeverBelowItsFloor) {
    const QString longLine = QStringLiteral("Zumraqa General Trading and Supplies Company");
    const QString note = QStringLiteral(
        "Settlement of the March invoices for foodstuffs and drinks, less the discount agreed "
        "with the management, paid in cash at the main branch");
    struct Case {
        const char* name;
        QString text;
        double w, h;
        bool wrap;
        const char* properties; // beyond the box's own
        double size;            // expected points; 0: smaller than 14 and above the floor
        bool fits;              // whole within its box
    } cases[] = {
        {"a short text keeps its size", QStringLiteral("Cash"), 40, 12, false,
         R"("shrinkToFit": true)", 14, true},
        {"a short wrapped text keeps its size", QStringLiteral("Paid in cash"), 40, 12, true,
         R"("shrinkToFit": true)", 14, true},
        {"a line too wide for its box", longLine, 70, 12, false, R"("shrinkToFit": true)", 0, true},
        {"a wrapped note too tall for its box", note, 80, 12, true, R"("shrinkToFit": true)", 0,
         true},
        {"lines of its own too tall for the box", QStringLiteral("one\ntwo\nthree"), 40, 12, false,
         R"("shrinkToFit": true)", 0, true},
        {"an Arabic account name wrapped",
         QStringLiteral("شركة النسيم للمواد الغذائية والمشروبات والتوريدات"), 47.5, 12, true,
         R"("shrinkToFit": true)", 0, true},
        {"never below 7 points", longLine + u' ' + longLine + u' ' + longLine, 40, 12, false,
         R"("shrinkToFit": true)", 7, false},
        {"never below a floor of its own", longLine, 40, 12, false,
         R"("shrinkToFit": true, "minFontSize": 11)", 11, false},
        {"without the property a long text keeps its size", longLine, 40, 12, false, "", 14, false},
        {"a text already below the floor is not enlarged", longLine + u' ' + longLine, 20, 12,
         false, R"("shrinkToFit": true, "font": {"size": 6})", 6, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The comma comes only with properties to follow, since JSON allows none before the
        // closing brace.
        const QString extra =
            *c.properties ? QStringLiteral(", ") + QString::fromUtf8(c.properties) : QString();
        const ReportTemplate t = inlineTemplate(
            QStringLiteral(R"({"page": {"paper": "A5", "orientation": "landscape"},
                "font": {"family": "Calibri", "size": 14, "bold": true},
                "styles": {"data": {"valign": "center"}},
                "bands": [{"type": "page", "objects": [
                  {"type": "text", "x": 20, "y": 20, "w": %1, "h": %2, "frame": "all",
                   "style": "data", "wrap": %3%4, "text": "[d.\"t\"]"}]}]})")
                .arg(c.w)
                .arg(c.h)
                .arg(c.wrap ? QStringLiteral("true") : QStringLiteral("false"), extra));
        // The text is bound from the data, not pasted into the JSON, so its newlines need no
        // escaping.
        ReportDataset d(QStringLiteral("d"), {QStringLiteral("t")});
        d.appendRow({c.text});
        ReportData data;
        data.add(std::move(d));
        const Document doc = layoutReport(t, data);
        const PageItem& item = onlyText(doc);
        ASSERT_EQ(item.text, c.text);

        if (c.size > 0) {
            EXPECT_DOUBLE_EQ(item.font.size, c.size);
        } else {
            EXPECT_LT(item.font.size, 14);
            // Strictly above: these cases must fit before the floor is reached, at a size that
            // hangs on the font's metrics.
            EXPECT_GT(item.font.size, 7);
        }
        // Whole within the box: every line above its foot, no line wider than the box.
        const TextBlock b =
            layoutText(item.text, item.font, item.align, item.wrap, item.direction, c.w);
        // Box sizes are in mm and laid-out sizes in points; a 12 mm box is about 34 points high.
        // Widths are checked below too, because an unwrapped line can run past the box without
        // growing taller.
        bool whole = b.height / kPointsPerMm <= c.h;
        for (int i = 0; i < b.layout->lineCount(); ++i)
            whole = whole && b.layout->lineAt(i).naturalTextWidth() / kPointsPerMm <= c.w;
        // Equality also makes the cases marked false overflow, so shrinking past the floor to make
        // them fit fails here as well.
        EXPECT_EQ(whole, c.fits);
        // The PDF holds a line set smaller whole, at the size laid out.
        const QString pdf = artefactDir() + QStringLiteral("/text_fit_%1.pdf").arg(++n);
        writePdf(doc, pdf);
        // Wrapped text and text with newlines are left out, as their line breaks can split the
        // string searched for.
        if (c.fits && !c.wrap && !c.text.contains(u'\n')) {
            EXPECT_TRUE(pdfText(pdf).contains(nfkc(c.text))) << pdfText(pdf).toStdString();
        }
    }
}

} // namespace
} // namespace zumraqa::reports
