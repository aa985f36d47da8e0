// The proof templates rendered to PDF and PNG and read back as a user would read them.
#include "report_test_support.h"
#include "reports/layout.h"
#include "reports/report_output.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace zumraqa::reports {
namespace {

using namespace test;

// Puts together the four datasets the A5 invoice is rendered from. logoRow turns a balance of zero
// into a null amount with an empty caption, so the defaults give an invoice without any balance
// text.
ReportData invoiceData(int lines, double balance = 0, double balanceNow = 0) {
    ReportData data;
    data.add(companyRow());
    data.add(
        invoiceHeader(15, QStringLiteral("2026-12-12"), QStringLiteral("مصحة الشفاء Al Shifa")));
    data.add(invoiceLines(lines));
    data.add(logoRow(balance, balanceNow));
    return data;
}

// Renders to a PDF in a temporary folder and keeps PNG pages among the artefacts.
QString render(const ReportTemplate& t, const ReportData& data, const QString& artefact,
               Document* out = nullptr) {
    // The report is laid out once and both writers take that same Document, so the PDF and the PNG
    // pages show the same layout.
    Document doc = layoutReport(t, data);
    QString pdf = artefactDir() + u'/' + artefact + QStringLiteral(".pdf");
    writePdf(doc, pdf);
    writePngs(doc, artefactDir() + u'/' + artefact, 110);
    if (out) *out = std::move(doc);
    return pdf;
}

int count(const QString& text, const QString& what) {
    return static_cast<int>(text.count(what));
}

TEST(InvoicePdf, PrintsTheCompanyTheCustomerAndFormattedAmounts) {
    QString pdf = render(shippedTemplate(QStringLiteral("sales/invoice_a5")),
                         invoiceData(3, 1500, -250.75), QStringLiteral("invoice_a5"));
    EXPECT_EQ(pdfPages(pdf), 1);
    QString text = pdfText(pdf);
    // Three lines give prices 1234.5, 1235.5 and 1236.5 with quantities 1, 2 and 3, so the amounts
    // are 1234.5, 2471 and 3709.5. The expected 3,710 is the last amount rounded to whole units,
    // while 1,236.50 is a unit price with two decimals. Arabic words go through nfkc because
    // pdfText normalises what it reads, and both sides must be in the same form to match.
    for (const QString& expected :
         {nfkc(QStringLiteral("شركة الزمرقة للتجارة")), nfkc(QStringLiteral("طرابلس")),
          QStringLiteral("+218 21 444 5566"), nfkc(QStringLiteral("الشفاء")),
          QStringLiteral("Al Shifa"), QStringLiteral("Invoice :15- 2026"), QStringLiteral("Date:"),
          QStringLiteral("12/12/2026"), QStringLiteral("Unit Price"), QStringLiteral("Total Price"),
          QStringLiteral("1,234.50"), QStringLiteral("1,236.50"), QStringLiteral("2,471"),
          QStringLiteral("3,710"), nfkc(QStringLiteral("شاش طبي")), QStringLiteral("Gloves L"),
          QStringLiteral("urgent"),
          // 1234.5 + 2471 + 3709.5
          QStringLiteral("7,415.00"), QStringLiteral("outstanding invoice balance"),
          QStringLiteral("1500"), QStringLiteral("Gross Total"), QStringLiteral("-250.75")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    }
}

TEST(InvoicePdf, AnInvoiceWithoutLinesPrintsAZeroTotalAndNoBalances) {
    QString text = pdfText(render(shippedTemplate(QStringLiteral("sales/invoice_a5")),
                                  invoiceData(0), QStringLiteral("invoice_a5_empty")));
    EXPECT_TRUE(text.contains(QStringLiteral("0.00")));
    EXPECT_FALSE(text.contains(QStringLiteral("Gross Total")));
    EXPECT_FALSE(text.contains(QStringLiteral("outstanding")));
}

TEST(InvoicePdf, AHundredLinesSpreadOverPagesWithHeaderAndFooterOnEach) {
    Document doc;
    QString pdf = render(shippedTemplate(QStringLiteral("sales/invoice_a5")), invoiceData(100),
                         QStringLiteral("invoice_a5_100_lines"), &doc);
    // The page count is read from the finished PDF and then compared with the layout's own, so a
    // page lost or added while writing would show.
    const int pages = pdfPages(pdf);
    ASSERT_GE(pages, 4);
    EXPECT_EQ(pages, static_cast<int>(doc.pages.size()));
    int linesSeen = 0;
    // Matches a number at the start of a text line that is followed by more text, as the line
    // number of an invoice row is. A date such as 12/12/2026 does not match, because a slash
    // follows its first digits.
    QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+\\S"),
                           QRegularExpression::MultilineOption);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        QString text = pdfText(pdf, page);
        EXPECT_EQ(count(text, QStringLiteral("Invoice :15- 2026")), 1);
        EXPECT_EQ(count(text, QStringLiteral("Unit Price")), 1);
        // The page number at the foot of the page is the last text on it.
        EXPECT_EQ(text.trimmed().split(QRegularExpression(QStringLiteral("\\s+"))).last(),
                  QString::number(page));
        for (auto it = row.globalMatch(text); it.hasNext();) {
            int line = it.next().captured(1).toInt();
            // Only the direct successor moves the count on, so other numbers that happen to start
            // a line are passed over. A row that is missing or out of order holds it back: without
            // row 42 it would stay at 41 and the check for 100 would fail.
            if (line == linesSeen + 1) linesSeen = line;
        }
        // The summary's total comes once, after the last line.
        EXPECT_EQ(text.contains(QRegularExpression(QStringLiteral("Total\\s+\\d[\\d,]*\\.\\d\\d"))),
                  page == pages);
    }
    EXPECT_EQ(linesSeen, 100);
}

TEST(ItemListPdf, ListsEveryItemWithArabicNamesIntact) {
    ReportData data;
    // Sixty rows end at i = 59: id 62100059, price 12.5 + 59 = 71.5 and rate 10.25 + 59 = 69.25.
    // The checks below look for both ends of the id range, so a list cut short would fail.
    data.add(items(60));
    QString pdf = render(shippedTemplate(QStringLiteral("stock/item_list")), data,
                         QStringLiteral("item_list"));
    ASSERT_EQ(pdfPages(pdf), 2);
    QString all = pdfText(pdf);
    EXPECT_EQ(count(all, nfkc(QStringLiteral("دليل الاصناف"))), 1); // the title prints once
    EXPECT_EQ(count(all, nfkc(QStringLiteral("سعر الصندوق"))), 2); // the column header on each page
    for (const QString& expected :
         {nfkc(QStringLiteral("زيت محرك")), QStringLiteral("5W-30"),
          nfkc(QStringLiteral("فلتر زيت")), QStringLiteral("Brake pads"),
          nfkc(QStringLiteral("شمعات احتراق")), QStringLiteral("NGK"), QStringLiteral("62100000"),
          QStringLiteral("62100059"), QStringLiteral("71.5"), QStringLiteral("69.25")})
        EXPECT_TRUE(all.contains(expected)) << expected.toStdString();
}

// Several master bands one after the other, each numbering its rows from 1, with counts,
// sums and "page of pages" on every page.
TEST(ListPdf, LineRestartsPerBandAndReportWhileSumsAndCountsAddUp) {
    // The two master bands carry no name here; the summary refers to them by position, MasterData1
    // for the first and MasterData2 for the second.
    ReportTemplate t = inlineTemplate(QStringLiteral(R"({
      "page": {"paper": "A5", "margins": 10, "frame": "all"},
      "font": {"family": "Calibri", "size": 10},
      "bands": [
        {"type": "reportTitle", "height": 10, "objects": [
          {"type": "text", "x": 0, "y": 0, "w": 128, "h": 8, "align": "center", "text": "تقرير جرد المخزون كميات "}]},
        {"type": "masterData", "dataset": "frxd_z", "height": 6, "objects": [
          {"type": "text", "x": 0, "y": 0, "w": 15, "h": 6, "text": "A[LINE]"},
          {"type": "text", "x": 20, "y": 0, "w": 60, "h": 6, "format": "%2.2n", "text": "[frxd_z.\"Amount\"]"}]},
        {"type": "masterData", "dataset": "frxDBitems", "height": 6, "objects": [
          {"type": "text", "x": 0, "y": 0, "w": 15, "h": 6, "text": "B[LINE]"}]},
        {"type": "reportSummary", "height": 12, "objects": [
          {"type": "text", "x": 0, "y": 0, "w": 60, "h": 6, "text": "عدد الاصناف [COUNT(MasterData2)]"},
          {"type": "text", "x": 60, "y": 0, "w": 68, "h": 6, "format": "%2.2n",
           "text": "[SUM(<frxd_z.\"Amount\">,MasterData1)]"}]},
        {"type": "pageFooter", "height": 6, "objects": [
          {"type": "text", "x": 0, "y": 0, "w": 128, "h": 6, "align": "right", "text": "[PAGE#] of [TOTALPAGES#]"}]}
      ]})"));
    ReportData data;
    data.add(invoiceLines(40));
    data.add(items(25));
    // Repeats the formula of invoiceLines, price times quantity, instead of reading the rows back.
    // For 40 rows it comes to 99072.5.
    double total = 0;
    for (int i = 0; i < 40; ++i)
        total += (1234.5 + i) * (1 + i % 3);
    // The same template and data are laid out twice, because a line counter or sum kept from the
    // first run would show in the second: the line numbers would go on past A40 or the sum would
    // come out doubled.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        QString pdf = render(t, data, QStringLiteral("list_two_bands"));
        const int pages = pdfPages(pdf);
        ASSERT_EQ(pages, 3);
        QString all = pdfText(pdf);
        for (int page = 1; page <= pages; ++page)
            EXPECT_TRUE(
                pdfText(pdf, page).contains(QStringLiteral("%1 of %2").arg(page).arg(pages)));
        // A1 followed by a space or a line end is the first row alone; a bare A1 would also be
        // found in A10 to A19.
        EXPECT_EQ(count(all, QStringLiteral("A1 ")) + count(all, QStringLiteral("A1\n")), 1);
        EXPECT_TRUE(all.contains(QStringLiteral("A40")));
        EXPECT_FALSE(all.contains(QStringLiteral("A41")));
        EXPECT_TRUE(all.contains(QStringLiteral("B1")));
        // Had the second band gone on with the numbering of the first, its rows would read B41 to
        // B65 and B25 would be absent.
        EXPECT_TRUE(all.contains(QStringLiteral("B25")));
        EXPECT_FALSE(all.contains(QStringLiteral("B26")));
        EXPECT_TRUE(all.contains(nfkc(QStringLiteral("عدد الاصناف 25")))) << all.toStdString();
        EXPECT_TRUE(all.contains(formatNumber(total, 2, true)))
            << formatNumber(total, 2, true).toStdString();
    }
}

TEST(ReportFonts, TemplateFamiliesPrintInTheirInstalledTwins) {
    // family is what the template asks for, embedded the font name expected in the PDF. The
    // substitutions are installed by the test environment before the tests run.
    struct Case {
        const char* family;
        const char* embedded;
    } cases[] = {
        {"Calibri", "Carlito"},
        {"Arial", "LiberationSans"},
        {"Courier New", "LiberationMono"},
        {"Cairo", "NotoSansArabic"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.family);
        ReportTemplate t =
            inlineTemplate(QStringLiteral(R"({"bands": [{"type": "reportTitle", "height": 10,
          "objects": [{"type": "text", "x": 0, "y": 0, "w": 150, "h": 10, "font": {"family": "%1"},
          "text": "Total 1,234.50"}]}]})")
                               .arg(QString::fromUtf8(c.family)));
        QString pdf = render(t, ReportData(), QStringLiteral("font"));
        QStringList fonts = pdfFonts(pdf);
        // This is a substring match, since the name of an embedded font can carry a subset prefix
        // and a style suffix.
        EXPECT_TRUE(fonts.filter(QString::fromUtf8(c.embedded)).size() == 1)
            << fonts.join(u' ').toStdString();
    }
}

#ifdef ZUMRAQA_CLI
struct CliResult {
    int status;
    QString out, err;
};

CliResult cli(const QStringList& args) {
    QProcess p;
    // The copied environment carries the offscreen setting that the test environment made for this
    // process, so it has to be taken out again for the child.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the command line must manage without a display
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZUMRAQA_CLI), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(ReportCommand, RendersAFixtureToPdfAndPng) {
    QString dir = tempDir();
    QString pdf = dir + QStringLiteral("/invoice.pdf");
    CliResult r =
        cli({QStringLiteral("report"), QStringLiteral("sales/invoice_a5"), QStringLiteral("--data"),
             QStringLiteral(ZUMRAQA_REPORT_FIXTURES "/invoice_a5.json"), QStringLiteral("--pdf"),
             pdf, QStringLiteral("--png"), dir + QStringLiteral("/invoice")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The argument of --png is a prefix: a page number, counted from 1, and the extension are
    // added to it.
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/invoice-1.png")));
    QString text = pdfText(pdf);
    for (const QString& expected :
         {QStringLiteral("Invoice :27- 2026"), nfkc(QStringLiteral("الزبون علي")),
          QStringLiteral("3,750.00"), nfkc(QStringLiteral("شركة الزمرقة"))})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();

    r = cli({QStringLiteral("report"), QStringLiteral("stock/item_list"), QStringLiteral("--data"),
             QStringLiteral(ZUMRAQA_REPORT_FIXTURES "/item_list.json"), QStringLiteral("--pdf"),
             pdf});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(nfkc(QStringLiteral("فلتر زيت"))));
}

// Status 2 stands for a request that cannot be taken up, here a missing option or an unknown
// template name. Status 3 stands for work that fails on the way, here a template that does not
// parse or an output folder that does not exist.
TEST(ReportCommand, RefusesWhatItCannotRender) {
    QString dir = tempDir();
    QString broken = dir + QStringLiteral("/broken.json");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This is well-formed JSON whose field expression lacks its closing bracket. The opening
    // bracket is the 61st character of the second line, hence the 2:61 in the expected message:
    // positions count from one and refer to the file, not to the text inside the JSON string.
    f.write("{\"bands\": [{\"type\": \"masterData\", \"dataset\": \"frxd_z\", \"height\": 6, "
            "\"objects\": [\n"
            "  {\"type\": \"text\", \"x\": 0, \"y\": 0, \"w\": 9, \"h\": 6, \"text\": "
            "\"[frxd_z.\\\"items\\\"\"}]}]}\n");
    f.close();
    struct Case {
        QStringList args;
        int status;
        const char* message;
    } cases[] = {
        {{QStringLiteral("report"), QStringLiteral("sales/invoice_a5"), QStringLiteral("--pdf"),
          dir + QStringLiteral("/a.pdf")},
         2,
         "--data"},
        {{QStringLiteral("report"), QStringLiteral("sales/nothing"), QStringLiteral("--data"),
          QStringLiteral(ZUMRAQA_REPORT_FIXTURES "/invoice_a5.json"), QStringLiteral("--pdf"),
          dir + QStringLiteral("/a.pdf")},
         2,
         "no template sales/nothing"},
        {{QStringLiteral("report"), broken, QStringLiteral("--data"),
          QStringLiteral(ZUMRAQA_REPORT_FIXTURES "/invoice_a5.json"), QStringLiteral("--pdf"),
          dir + QStringLiteral("/a.pdf")},
         3,
         "broken.json:2:61: '[' without its ']'"},
        {{QStringLiteral("report"), QStringLiteral("sales/invoice_a5"), QStringLiteral("--data"),
          QStringLiteral(ZUMRAQA_REPORT_FIXTURES "/invoice_a5.json"), QStringLiteral("--pdf"),
          dir + QStringLiteral("/no/such/folder/a.pdf")},
         3,
         "a.pdf"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        CliResult r = cli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    // The first three cases name this path, and a refused run must not leave even a partial file
    // there.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/a.pdf")));
}
#endif

// A long document tells how far its PDF is, page by page, and the PDF has every page.
TEST(InvoicePdf, WritingReportsEachPageDoneOfAll) {
    const Document doc =
        layoutReport(shippedTemplate(QStringLiteral("sales/invoice_a5")), invoiceData(100));
    const int total = static_cast<int>(doc.pages.size());
    ASSERT_GE(total, 4);
    std::vector<std::pair<int, int>> calls;
    const QString pdf = tempDir() + QStringLiteral("/progress.pdf");
    writePdf(doc, pdf, [&](int done, int all) { calls.emplace_back(done, all); });
    // The size must match before the loop indexes into the calls. For four pages they would be
    // (1,4), (2,4), (3,4) and (4,4).
    ASSERT_EQ(static_cast<int>(calls.size()), total);
    for (int i = 0; i < total; ++i)
        EXPECT_EQ(calls[static_cast<std::size_t>(i)], std::make_pair(i + 1, total));
    EXPECT_EQ(pdfPages(pdf), total);
}

} // namespace
} // namespace zumraqa::reports
