// The sales movement report's print and worksheet, read back from a real PDF and a real
// spreadsheet file; and the command line writing both.
#include "reports/report_output.h"
#include "sales/sales_movement.h"
#include "sales/sales_movement_report.h"
#include "shell/interaction.h"
#include "support/cli_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

using namespace zumraqa;
using data::Value;

namespace {

// SetUp stores this name in infoCompany, so finding it in a print shows that the title is taken
// from the database. It is compared through plain(), like the other Arabic texts read back from a
// PDF.
constexpr const char* kCompany = "شركة الزمرقة للتجارة";

// The folder comes from the build's ZUMRAQA_PRINT_OUT and is made on demand; mkpath also succeeds
// when it already exists. Nothing here removes the files, so the prints can be looked at after the
// run.
QString printOut(const QString& name) {
    QDir().mkpath(QStringLiteral(ZUMRAQA_PRINT_OUT));
    return QStringLiteral(ZUMRAQA_PRINT_OUT "/") + name;
}

// Text compared in its plain letters, without Arabic vowel marks and with single blanks
// (pdftotext -layout pads with blanks, may give Arabic letters in their presentation forms and
// may set a mark apart from its letter).
QString plain(QString s) {
    // These are the Arabic vowel marks from fathatan to sukun. The payment method "نقداً" carries
    // one, so without this its match would depend on where pdftotext puts the mark.
    static const QRegularExpression marks(QStringLiteral(u"[\\x{064B}-\\x{0652}]"));
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    // Invisible direction marks, embeddings and isolates, which pdftotext can write around
    // right-to-left runs. Left in, they would break a contains() between texts that look the same.
    static const QRegularExpression controls(
        QStringLiteral(u"[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    // The order matters. Normalizing comes first because it turns presentation forms into the
    // plain letters and marks that the next steps look for. Blanks come last because a mark
    // standing alone between two blanks leaves both behind when it is removed, and they must then
    // shrink to one.
    return s.normalized(QString::NormalizationForm_KC)
        .remove(controls)
        .remove(marks)
        .replace(blanks, QStringLiteral(" "));
}
QString plain(const char* s) {
    return plain(QString::fromUtf8(s));
}

QString pdfText(const QString& pdf) {
    // With -layout the cells of a table row stay on one text line, which the row patterns below
    // rely on; "-" sends the text to standard output instead of a file.
    const auto r = test::runProgram("/usr/bin/pdftotext", {"-layout", pdf.toStdString(), "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    return plain(QString::fromStdString(r.out));
}

// A value that pdfinfo's output does not give stays 0, so the page count and size expectations
// fail instead of passing on stale data.
struct PdfPages {
    int pages = 0;
    double widthMm = 0, heightMm = 0;
};
PdfPages pdfInfo(const QString& pdf) {
    PdfPages out;
    const auto r = test::runProgram("/usr/bin/pdfinfo", {pdf.toStdString()});
    const QString info = QString::fromStdString(r.out);
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    if (auto m = pages.match(info); m.hasMatch()) out.pages = m.captured(1).toInt();
    if (auto m = size.match(info); m.hasMatch()) {
        // pdfinfo gives points, 72 to the inch, and an inch is 25.4 mm: a width of 612 points
        // becomes 612 * 25.4 / 72 = 215.9 mm.
        out.widthMm = m.captured(1).toDouble() * 25.4 / 72;
        out.heightMm = m.captured(2).toDouble() * 25.4 / 72;
    }
    return out;
}

int occurrences(const QString& text, const QString& what) {
    return static_cast<int>(text.count(what));
}

// A worksheet's cells and shared texts, unzipped.
struct Sheet {
    std::string cells, strings;
};
Sheet readSheet(const std::string& xlsx) {
    // The -p switch writes the archive member to standard output, so nothing is unpacked to disk.
    // The tests look for texts in the shared strings and for numbers as <v> values in the sheet
    // itself.
    const auto sheet = test::runProgram("/usr/bin/unzip", {"-p", xlsx, "xl/worksheets/sheet1.xml"});
    const auto strings = test::runProgram("/usr/bin/unzip", {"-p", xlsx, "xl/sharedStrings.xml"});
    EXPECT_EQ(sheet.status, 0) << sheet.err;
    return {sheet.out, strings.out};
}

class SalesMovementPrint : public ::testing::Test {
protected:
    // The members are built in this order and destroyed in reverse, so the data module made from
    // the database is gone before the database is.
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction ui;
    std::int64_t customer = 0;

    void SetUp() override {
        test::exec(c(), "UPDATE infoCompany SET CompanyName = :n", {{"n", Value(kCompany)}});
        // The layout is handed the data module, not the name, so infoCompany is read again after
        // the UPDATE.
        dm->infoCompany->refresh();
        customer = test::addAccount(c(), "مؤسسة النور", 8);
    }
    data::Connection& c() { return dm->connection(); }

    // The payment method goes into idDisplay, and a missing account is stored as null. The
    // returned row id is the invoice number that the print and the worksheet show.
    std::int64_t invoice(const char* date, int pay, double tot, const char* name,
                         std::optional<std::int64_t> account = {}) {
        test::exec(c(),
                   "INSERT INTO Looksys (id_master, idDisplay, dateTran, TimeTran, StNo, NameSt, "
                   "user_id, Tot) VALUES (1, :p, :d, '10:00:00', :a, :n, 1, :t)",
                   {{"p", Value(pay)},
                    {"d", Value(date)},
                    {"a", account ? Value(static_cast<long long>(*account)) : Value()},
                    {"n", Value(name)},
                    {"t", Value(tot)}});
        return c().lastInsertId();
    }

    // Prints what the last apply() produced, since both the filter and the rows are read from the
    // model as applied. The page image beside the PDF is there to be looked at; -singlefile makes
    // pdftoppm write just the first page, without a page number in the file name.
    QString print(sales::SalesMovement& m, const QString& name) {
        const QString pdf = printOut(name + QStringLiteral(".pdf"));
        reports::writePdf(sales::layoutSalesMovement(*dm, m.applied(), m.rows()), pdf);
        const auto shot = test::runProgram(
            "/usr/bin/pdftoppm",
            {"-r", "60", "-png", "-singlefile", pdf.toStdString(), printOut(name).toStdString()});
        EXPECT_EQ(shot.status, 0) << shot.err;
        return pdf;
    }
};

TEST_F(SalesMovementPrint, ListsTheRowsWithTheirTotalThePeriodAndTheMethod) {
    // The day before the period starts. Its name must be missing from the print, and its 7 from
    // the sum.
    invoice("2026-05-09", 1, 7, "خارج الفترة");
    const auto cash = invoice("2026-05-10", 1, 1200.25, "زبون نقدي");
    const auto cheque = invoice("2026-05-11", 2, 250, "Trader B");
    const auto onAccount = invoice("2026-05-12", 4, 40.5, "مؤسسة النور", customer);
    const auto cash2 = invoice("2026-05-12", 1, 10.5, "Walk-in");

    sales::SalesMovement m(*dm, ui);
    ASSERT_TRUE(m.apply("2026-05-10", "2026-05-12"));
    const QString pdf = print(m, QStringLiteral("sales_movement_all"));
    const PdfPages info = pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    // Letter paper, upright: 8.5 by 11 inches, which is 215.9 by 279.4 mm. The half millimetre of
    // tolerance takes up rounding in the points.
    EXPECT_NEAR(info.widthMm, 215.9, 0.5);
    EXPECT_NEAR(info.heightMm, 279.4, 0.5);

    const QString text = pdfText(pdf);
    for (const QString& s :
         {plain(kCompany), plain("تقرير عن حركة المبيعات خلال فترة"), plain("من تاريخ"),
          QStringLiteral("10/05/2026"), plain("الي تاريخ"), QStringLiteral("12/05/2026"),
          plain("رقم الفاتورة"), plain("التاريخ"), plain("الحساب"), plain("المبلغ"),
          plain("الاجمالي"), QStringLiteral("1 of 1")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    // Each row from left to right: amount, method, account, date and number.
    struct Row {
        std::int64_t id;
        const char* amount;
        const char* method;
        const char* name;
        const char* date;
    };
    for (const Row& r : {Row{cash, "1200.25", "نقداً", "زبون نقدي", "10/05/2026"},
                         Row{cheque, "250", "صكوك", "Trader B", "11/05/2026"},
                         Row{onAccount, "40.5", "حساب زبون", "مؤسسة النور", "12/05/2026"},
                         Row{cash2, "10.5", "نقداً", "Walk-in", "12/05/2026"}}) {
        // The pattern covers the whole line, from its start or a line break to the next one, so an
        // extra or misplaced cell fails it. The amount is escaped because its dot would otherwise
        // match any character, and the texts go through plain() because the page text did.
        const QRegularExpression line(
            QStringLiteral("(^|\\n) *") + QRegularExpression::escape(QString::fromUtf8(r.amount)) +
            QStringLiteral(" ") + plain(r.method) + QStringLiteral(" ") + plain(r.name) +
            QStringLiteral(" ") + QString::fromUtf8(r.date) + QStringLiteral(" ") +
            QString::number(r.id) + QStringLiteral(" *\\n"));
        EXPECT_TRUE(line.match(text).hasMatch()) << r.id << "\n" << text.toStdString();
    }
    EXPECT_FALSE(text.contains(plain("خارج الفترة")));
    // The sum of the rows, then its caption; every method: no method line under the title.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("1501.25 ") + plain("الاجمالي")).match(text).hasMatch())
        << text.toStdString();
    EXPECT_EQ(occurrences(text, plain("طريقة الدفع")), 1) << "the column's title only";

    // With the method filter: its rows, their sum, and the method named under the period.
    m.setMethodFilter(true);
    // Ticking the filter and choosing a method change nothing in the result until apply() runs
    // again, so the print has to follow the second apply().
    m.chooseMethod(1);
    ASSERT_TRUE(m.apply("2026-05-10", "2026-05-12"));
    const QString byMethod = pdfText(print(m, QStringLiteral("sales_movement_cash")));
    // Once as the column's title and once on the line that names the method, which the print of
    // every method does not have.
    EXPECT_EQ(occurrences(byMethod, plain("طريقة الدفع")), 2) << byMethod.toStdString();
    EXPECT_TRUE(byMethod.contains(plain("نقداً")));
    EXPECT_FALSE(byMethod.contains(QStringLiteral("Trader B")));
    EXPECT_FALSE(byMethod.contains(plain("حساب زبون")));
    // The two cash invoices: 1200.25 + 10.5 = 1210.75.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("1210.75 ") + plain("الاجمالي"))
                    .match(byMethod)
                    .hasMatch())
        << byMethod.toStdString();
}

TEST_F(SalesMovementPrint, ALongListRunsOverPagesAndAnEmptyOneSumsToZero) {
    // Forty rows are more than one page holds, and at 1 each their sum equals their number, so the
    // 40 beside the caption also shows that no row was lost at the page break.
    for (int i = 0; i < 40; ++i)
        invoice("2026-05-10", 1, 1, "زبون نقدي");
    sales::SalesMovement m(*dm, ui);
    ASSERT_TRUE(m.apply("2026-05-10", "2026-05-10"));
    const QString pdf = print(m, QStringLiteral("sales_movement_long"));
    ASSERT_EQ(pdfInfo(pdf).pages, 2);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("1 of 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("2 of 2")));
    EXPECT_EQ(occurrences(text, plain("رقم الفاتورة")), 2) << "the column header on each page";
    EXPECT_EQ(occurrences(text, plain(kCompany)), 1) << "the title on the first page only";
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("40 ") + plain("الاجمالي")).match(text).hasMatch())
        << text.toStdString();

    // No rows: the sum prints 0.
    ASSERT_TRUE(m.apply("2026-06-01", "2026-06-30"));
    // The empty case is checked on the laid out document, without a PDF in between. Its texts are
    // the strings as laid out, so they are compared without plain().
    const reports::Document empty = sales::layoutSalesMovement(*dm, m.applied(), m.rows());
    ASSERT_EQ(empty.pages.size(), 1u);
    const QStringList texts = empty.texts(0);
    const auto caption = texts.indexOf(QStringLiteral("الاجمالي"));
    ASSERT_GE(caption, 0) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("0"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("01/06/2026")));
}

TEST_F(SalesMovementPrint, TheWorksheetHasTheGridsColumnsAndRows) {
    // The name holds characters that have a meaning in XML. They must come back escaped below, or
    // the file would not be well formed.
    const auto cash = invoice("2026-05-10", 1, 1200.25, "زبون <نقدي> & شركاه");
    invoice("2026-05-11", 4, 40.5, "مؤسسة النور", customer);
    sales::SalesMovement m(*dm, ui);
    ASSERT_TRUE(m.apply("2026-05-10", "2026-05-12"));
    test::TempDir dir;
    const std::string path = dir.file("sales.xlsx");
    long long last = 0;
    // The callback gets the rows done so far and keeps the latest count, so after two rows it must
    // stand at 2.
    sales::writeSalesMovementXlsx(path, m.rows(), [&](long long done, long long) { last = done; });
    EXPECT_EQ(last, 2);
    const Sheet sheet = readSheet(path);
    // The eight column titles, then cell contents. Finding the date and the time among the shared
    // strings shows that they are written as text, in the stored form and not the print's
    // day-first one.
    for (const char* s : {"رقم الفاتورة", "التاريخ", "الوقت", "رقم الحساب", "الحساب", "طريقة الدفع",
                          "البيان", "المجموع", "زبون &lt;نقدي&gt; &amp; شركاه", "نقداً", "حساب زبون",
                          "مؤسسة النور", "2026-05-10", "10:00:00"})
        EXPECT_NE(sheet.strings.find(s), std::string::npos) << s;
    // Amounts, the invoice number and the account number are written as numbers, with a dot for
    // decimals and no thousands separator.
    for (const std::string& v :
         {std::string("<v>1200.25</v>"), std::string("<v>40.5</v>"),
          "<v>" + std::to_string(cash) + "</v>", "<v>" + std::to_string(customer) + "</v>"})
        EXPECT_NE(sheet.cells.find(v), std::string::npos) << v;
    EXPECT_NE(sheet.cells.find("rightToLeft=\"1\""), std::string::npos);
    // The writer does not create missing folders; a path it cannot write to ends in an exception
    // that the caller has to handle.
    EXPECT_THROW(sales::writeSalesMovementXlsx(dir.file("no/such/dir/x.xlsx"), m.rows()),
                 std::runtime_error);
}

// The command line's --pdf and --xlsx write the same print and worksheet.
TEST(SalesReportCliPrint, WritesThePrintAndTheWorksheetOfTheList) {
    test::CliShop shop;
    {
        // The connection lives in its own block, so it is out of scope before the command line
        // opens the same database.
        auto c = shop.db.connect();
        test::exec(*c, "INSERT INTO Looksys (id_master, idDisplay, dateTran, NameSt, user_id, Tot) "
                       "VALUES (1, 2, '2026-05-10', 'Trader B', 1, 250), "
                       "(1, 1, '2026-05-11', 'Walk-in', 1, 12.75)");
    }
    const std::string pdf = shop.dir.file("cheque.pdf");
    // Method 2 is the cheque, so Trader B's invoice is listed and the cash sale of Walk-in is
    // filtered out although its date lies in the period.
    const auto printed = shop.cli(
        {"sales-report", "--from", "2026-05-10", "--to", "2026-05-11", "--pay", "2", "--pdf", pdf});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const QString text = pdfText(QString::fromStdString(pdf));
    EXPECT_TRUE(text.contains(QStringLiteral("Trader B"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Walk-in")));
    EXPECT_TRUE(text.contains(plain("صكوك")));
    // The one row listed is of 10 May, so this date can come only from the period's end in the
    // heading.
    EXPECT_TRUE(text.contains(QStringLiteral("11/05/2026")));

    const std::string xlsx = shop.dir.file("all.xlsx");
    // Without --pay both invoices are written, and the count in the output covers them both.
    const auto written =
        shop.cli({"sales-report", "--from", "2026-05-10", "--to", "2026-05-11", "--xlsx", xlsx});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_TRUE(test::has(written.out, "2 invoices")) << written.out;
    const Sheet sheet = readSheet(xlsx);
    EXPECT_NE(sheet.strings.find("Walk-in"), std::string::npos);
    EXPECT_NE(sheet.cells.find("<v>12.75</v>"), std::string::npos);
}

} // namespace
