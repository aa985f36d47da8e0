// The printed A5 invoice: its QR code, its balances and its layout, read back from real PDFs.
#include "sales/invoice_print.h"
#include "sales/invoice_reports.h"
#include "sales/sales.h"

#include "reports/fonts.h"
#include "shell/interaction.h"
#include "support/test_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zumraqa;
using data::Value;

namespace {

// ZUMRAQA_PRINT_OUT is a macro fixed at build time. Files written here are not removed by these
// tests, so a failed page can be opened afterwards. Creating a directory that already exists is no
// error, so any test may call this first.
std::string outDir() {
    const std::string dir = ZUMRAQA_PRINT_OUT;
    std::filesystem::create_directories(dir);
    return dir;
}

// The -layout option keeps the columns of a printed row on one text line, which the row pattern
// further down relies on; "-" sends the text to standard output. A failed run is reported without
// ending the test, and the output so far is still returned.
std::string pdfText(const std::string& pdf) {
    const auto r = test::runProgram("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// The QR symbol of the printed page, as a phone would read it.
std::string decodedQr(const std::string& pdf) {
    // The path must end in a four-character extension: "qr_cash.pdf" becomes "qr_cash-300dpi".
    // With -singlefile pdftoppm adds ".png" and no page number, so the name read below is known in
    // advance.
    const std::string prefix = pdf.substr(0, pdf.size() - 4) + "-300dpi";
    const auto shot = test::runProgram("/usr/bin/pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, prefix});
    EXPECT_EQ(shot.status, 0) << shot.err;
    // With --raw zbarimg prints the bare content without the symbol type in front. It exits with a
    // non-zero status when it finds no symbol, so an unreadable code already fails at the status
    // check.
    const auto r = test::runProgram("/usr/bin/zbarimg", {"--raw", "-q", prefix + ".png"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The decoder ends its output with a line break that is not part of the symbol; it is cut so
    // that callers can compare the exact text.
    std::string text = r.out;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// A plain substring search: "100" is also found inside "100.00" or "1100". Amounts expected to be
// absent must therefore not occur within any other figure on the page.
bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Gtest builds a new fixture for each test, so each starts with its own database. Members are
// created in declaration order and destroyed in reverse: dm needs db, and s refers to dm, ui and
// today, so those have to stand before it.
class InvoicePrintTest : public ::testing::Test {
protected:
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction ui;
    // The clock lambda reads this member at each call, so a test that assigns a new date moves the
    // clock without rebuilding s. The 30-day window in the balance test also rests on this date.
    std::string today = "2026-12-13";
    std::unique_ptr<sales::Sales> s;
    sales::InvoicePrint print;
    std::vector<std::string> refreshed;

    void SetUp() override {
        s = std::make_unique<sales::Sales>(*dm, ui, [] { return std::int64_t{1}; },
                                           sales::Clock{[this] { return today; },
                                                        [] { return std::string("10:11:12"); }});
        // Records the name passed at each statement refresh, so a test can check both which
        // account was refreshed and how often.
        s->setStatementRefresh([this](const std::string& name) { refreshed.push_back(name); });
        s->showing();
        print.showing();
    }

    data::Connection& c() { return dm->connection(); }

    std::int64_t customer(const std::string& name) { return test::addAccount(c(), name, 8); }

    // An invoice on account (or cash without customer when account is 0) with lines named
    // "item-1".. of the given amounts.
    std::int64_t invoice(std::int64_t account, const std::string& name, const std::string& date,
                         const std::vector<double>& amounts, int pay = 4) {
        // The stored total is the sum of the lines, so header and lines agree: {40, 30} gives a
        // total of 70. A test that wants them to differ must change the header itself.
        double tot = 0;
        for (double a : amounts) tot += a;
        // For account 0 the pay argument is ignored and 1 is passed instead.
        const std::int64_t id = test::addSale(c(), account, date, account ? pay : 1, tot);
        // A missing account or name is stored as null, not as 0 or an empty text.
        test::exec(c(), "UPDATE Looksys SET StNo = :a, NameSt = :n WHERE id = :id",
                   {{"a", account ? Value(static_cast<long long>(account)) : Value()},
                    {"n", name.empty() ? Value() : Value(name)},
                    {"id", Value(static_cast<long long>(id))}});
        int n = 0;
        // Quantity is 1, so the amount serves as both price and amount. The counter rises before
        // use, which makes the first line "item-1"; the line-number test compares these suffixes
        // with the printed numbers.
        for (double a : amounts)
            test::exec(c(), "INSERT INTO d_z (id_m, id_item, items, Qty, Price, Amount, ID_uNIT) "
                            "VALUES (:m, 1, :name, 1, :a, :a, 1)",
                       {{"m", Value(static_cast<long long>(id))},
                        {"name", Value("item-" + std::to_string(++n))},
                        {"a", Value(a)}});
        return id;
    }

    // Rows are inserted by direct SQL, so the header is refreshed before the invoice is looked up
    // in it. The ASSERT needs a void function and ends this one, not the test that called it.
    void show(std::int64_t id) {
        s->header().refresh();
        ASSERT_TRUE(s->header().locate("id", Value(static_cast<long long>(id))));
    }

    // The print button up to the preview, the page written as a PDF.
    std::string printed(std::int64_t id, const std::string& name) {
        // The order matters: the header must stand on the invoice before prepare() reads from the
        // sales screen, and the PDF is written from what prepare() left in print. The same print
        // object serves all calls within a test. A repeated name overwrites the earlier file.
        show(id);
        print.prepare(*s);
        const std::string pdf = outDir() + "/" + name + ".pdf";
        sales::writeInvoicePdf(*dm, print, QString::fromStdString(pdf));
        return pdf;
    }
};

TEST(InvoiceQrText, PiecesAsPrinted) {
    struct Case {
        std::string name, id, date;
        Value tot;
        std::string expected;
    };
    // The expected texts fix the exact spacing, including none between the name and "Invoice.No:".
    // They also show that blanks around name and number are trimmed, that 150.0 prints as 150, and
    // that a null total leaves nothing after "Total" while the label stays.
    const std::vector<Case> cases{
        {"Ali", "15", "12/12/2026", Value(150.0), "namecustomer:AliInvoice.No: 15 Date :12/12/2026 Total150"},
        {"ABC", "15", "01/02/2025", Value(150), "namecustomer:ABCInvoice.No: 15 Date :01/02/2025 Total150"},
        {"  Ali ", " 7 ", "12/12/2026", Value(1234567.25),
         "namecustomer:AliInvoice.No: 7 Date :12/12/2026 Total1234567.25"},
        {"", "8", "12/12/2026", Value(0.1), "namecustomer:Invoice.No: 8 Date :12/12/2026 Total0.1"},
        {"Ali", "9", "12/12/2026", Value(), "namecustomer:AliInvoice.No: 9 Date :12/12/2026 Total"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(sales::invoiceQrText(k.name, k.id, k.date, k.tot), k.expected) << k.expected;
    EXPECT_EQ(sales::shortDate("2026-12-12"), "12/12/2026");
}

TEST_F(InvoicePrintTest, TheQrOfThePrintedPageReadsBackAsTheInvoiceText) {
    const auto ali = customer("Ali");
    const auto withName = invoice(ali, "Ali", "2026-12-12", {100, 50});
    // The cash sale has neither account nor name, so its QR text goes straight from
    // "namecustomer:" to "Invoice.No:".
    const auto cash = invoice(0, "", "2026-12-12", {12.5});
    EXPECT_EQ(decodedQr(printed(withName, "qr_customer")),
              "namecustomer:AliInvoice.No: " + std::to_string(withName) + " Date :12/12/2026 Total150");
    EXPECT_EQ(decodedQr(printed(cash, "qr_cash")),
              "namecustomer:Invoice.No: " + std::to_string(cash) + " Date :12/12/2026 Total12.5");
    // The screen's picture is the same symbol, one pixel per module with a quiet zone of 4.
    show(withName);
    const auto qr = sales::currentInvoiceQr(s->header());
    // A PNG file opens with an eight-byte signature, so anything of that size or less holds no
    // picture.
    ASSERT_GT(qr.png.size(), 8u);
    const QImage image = QImage::fromData(qr.png.data(), static_cast<int>(qr.png.size()), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), image.height());
    // A QR symbol of version v is 17 + 4v modules wide. Taking off the quiet zone (4 on both
    // sides, 8 in all) and 17 must leave a multiple of 4: version 5 gives 37 + 8 = 45 pixels, and
    // 45 - 25 = 20.
    EXPECT_EQ((image.width() - 8 - 17) % 4, 0) << "version size plus quiet zone: " << image.width();
    // Pixels (0,0) to (3,3) run diagonally through the corner of the quiet zone; (4,4) is the
    // outer corner of the top left finder pattern, which is dark.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(qGray(image.pixel(i, i)), 255) << "quiet zone is white";
    EXPECT_EQ(qGray(image.pixel(4, 4)), 0) << "finder pattern starts after 4 modules";
}

TEST_F(InvoicePrintTest, HeaderYearComesFromTheInvoiceDateAndLinesNumberFromOneEachInvoice) {
    const auto a = customer("Salem");
    // The fixture's clock stands in 2026, so a year of 2024 on the page can come from the invoice
    // date alone. The date 2024-05-03 printed as 03/05/2024 also proves the day comes before the
    // month.
    const auto old = invoice(a, "Salem", "2024-05-03", {10, 20, 30});
    const auto second = invoice(a, "Salem", "2026-12-01", {5, 6});
    const std::string first = pdfText(printed(old, "year_and_lines_1"));
    EXPECT_TRUE(has(first, "Invoice :" + std::to_string(old) + "- 2024")) << first;
    EXPECT_TRUE(has(first, "03/05/2024")) << first;
    const std::string next = pdfText(printed(second, "year_and_lines_2"));
    EXPECT_TRUE(has(next, "Invoice :" + std::to_string(second) + "- 2026")) << next;
    // Captures the printed line number and the number in the item's name, with nothing but blanks
    // between them. MultilineOption lets ^ match at the start of each text line rather than once
    // at the start of the page.
    const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+item-(\\d+)"), QRegularExpression::MultilineOption);
    for (const std::string* text : {&first, &next}) {
        // Without this count a page on which no row matched would pass, since the loop body would
        // never run. Both invoices go through the same print object, so numbering that ran on
        // would show as 4 against "item-1" on the second page.
        int rows = 0;
        for (auto it = row.globalMatch(QString::fromStdString(*text)); it.hasNext();) {
            const auto m = it.next();
            EXPECT_EQ(m.captured(1), m.captured(2)) << *text;
            ++rows;
        }
        EXPECT_EQ(rows, text == &first ? 3 : 2) << *text;
    }
}

TEST_F(InvoicePrintTest, BalancesAreTheInvoicesOwnAccountAndAZeroBalanceBlanksItsLine) {
    // "Ali Hassan" comes first among the names "Ali" matches; his figures must never print
    // on Ali's invoice.
    const auto hassan = customer("Ali Hassan");
    const auto ali = customer("Ali");
    const auto quiet = customer("Nouri");
    invoice(hassan, "Ali Hassan", "2026-12-05", {500});
    invoice(ali, "Ali", "2026-12-01", {100});
    // Ali owes 100 from the invoice of 1 December; this one adds 40 + 30 = 70, which makes 170.
    // Hassan's 500 would show up as 500, as 570 with this invoice added, or as 600 with Ali's 100.
    const auto alis = invoice(ali, "Ali", "2026-12-12", {40, 30});
    const auto nouris = invoice(quiet, "Nouri", "2026-10-01", {70}); // no movement in 30 days
    const auto cash = invoice(0, "", "2026-12-12", {9});

    struct Case {
        std::int64_t invoice;
        std::vector<std::string> shown, hidden;
    };
    // One showing of the screen, printed in this order: a figure of one print never stays
    // on the next.
    const std::vector<Case> cases{
        {alis, {"outstanding invoice balance", "Gross Total", "100", "170"}, {"500", "570", "600"}},
        {nouris, {}, {"outstanding", "Gross Total", "100", "170", "500"}},
        {cash, {}, {"outstanding", "Gross Total", "100", "170"}},
    };
    // Numbers the output files, so the three pages do not overwrite one another, and names the
    // failing case in the messages.
    int n = 0;
    for (const auto& k : cases) {
        const std::string text = pdfText(printed(k.invoice, "balances_" + std::to_string(++n)));
        for (const auto& w : k.shown) EXPECT_TRUE(has(text, w)) << n << ": " << w << "\n" << text;
        for (const auto& w : k.hidden) EXPECT_FALSE(has(text, w)) << n << ": " << w << "\n" << text;
    }
    // These checks look at what the cash invoice, printed last, left in print: both balances are
    // null and both captions empty, although Ali's figures passed through the same object earlier.
    ASSERT_TRUE(print.hasRow());
    EXPECT_TRUE(print.row().Balance.isNull());
    EXPECT_TRUE(print.row().outBal.empty());
    EXPECT_TRUE(print.row().Balance_now.isNull());
    EXPECT_TRUE(print.row().outBal_now.empty());

    // The statement stands on the invoice's own account, for the screen that shows it.
    refreshed.clear();
    show(alis);
    print.prepare(*s);
    // The balance is the one before this invoice, and Date_last is the date of the earlier
    // invoice, not of the one being printed.
    EXPECT_EQ(print.row().Balance.toDouble(), 100);
    EXPECT_EQ(print.row().Balance_now.toDouble(), 170);
    EXPECT_EQ(print.row().Date_last.toString(), "2026-12-01");
    EXPECT_EQ(dm->ABSQuery_find->integer("no_st"), ali);
    // Comparing the whole list also proves that one prepare() causes exactly one refresh.
    EXPECT_EQ(refreshed, std::vector<std::string>{"Ali"});
    EXPECT_EQ(print.statement().account(), ali);
}

TEST_F(InvoicePrintTest, PrintingSavesTheHeaderButWritesNothingOnAPostedInvoice) {
    const auto a = customer("Ali");
    const auto open = invoice(a, "Ali", "2026-12-13", {40, 30});
    const auto closed = invoice(a, "Ali", "2026-12-12", {25});
    test::exec(c(), "UPDATE Looksys SET ok = 1 WHERE id = :id", {{"id", Value(static_cast<long long>(closed))}});
    // A pending edit of the header is stored, with the lines' sum as its total.
    show(open);
    // Leaves the header in edit mode with a total of 1 that contradicts its lines. Nothing is
    // posted here, so what the queries below find was stored by prepare().
    s->header().edit();
    s->header().setValue("notes", Value("by phone"));
    s->header().setValue("Tot", Value(1.0));
    print.prepare(*s);
    EXPECT_EQ(data::queryScalar(c(), "SELECT notes FROM Looksys WHERE id = :id",
                                {{"id", Value(static_cast<long long>(open))}})
                  .toString(),
              "by phone");
    // The lines' sum, 40 + 30 = 70, has replaced the 1 typed into the header. The value is read by
    // SQL rather than from the header, so a total changed merely on screen would not pass.
    EXPECT_EQ(data::queryScalar(c(), "SELECT Tot FROM Looksys WHERE id = :id",
                                {{"id", Value(static_cast<long long>(open))}})
                  .toDouble(),
              70);
    // A posted invoice prints as it is: no refusal, no write.
    ui.clear();
    const std::string text = pdfText(printed(closed, "posted"));
    // Gtest evaluates the streamed message only on failure, that is when the list holds an entry,
    // so front() is not called on an empty list.
    EXPECT_TRUE(ui.shown().empty()) << ui.shown().front().text;
    EXPECT_TRUE(has(text, "25.00")) << text;
}

TEST_F(InvoicePrintTest, TheCarServiceInvoicePrintsTheCarTheReadingsAndTheAmountInWords) {
    const auto a = customer("Ali");
    test::exec(c(), "INSERT INTO car (ModelCar) VALUES ('Corolla 2019')");
    const auto id = invoice(a, "Ali", "2026-12-12", {120, 30.5});
    // The two readings come from notes and NuberCounter, and both figures are looked for on the
    // page. idCar = 1 has to name the car inserted above, whose model is expected too.
    test::exec(c(), "UPDATE Looksys SET idCar = 1, codebody = '0912345678', notes = '45000', "
                    "NuberCounter = '50000', Check_Oil = 1 WHERE id = :id",
               {{"id", Value(static_cast<long long>(id))}});
    show(id);
    print.prepare(*s);
    const std::string pdf = outDir() + "/car_service.pdf";
    sales::writeCarServicePdf(*dm, print, QString::fromStdString(pdf));
    const std::string text = pdfText(pdf);
    // Arabic text taken from a PDF may hold presentation forms, the joined shapes of letters,
    // instead of the base letters. NFKC folds them back, for example U+FEFB into U+0644 U+0627.
    // The expected words go through the same folding, so both sides compare alike.
    const QString normalized = QString::fromStdString(text).normalized(QString::NormalizationForm_KC);
    for (const char* w : {"Voucher", "فاتورة مبيعات", "النقال", "طريقة الدفع", "رقم الفاتورة", "اسم الزبون",
                          "التاريخ", "Amount", "المجموع", "الكمية", "السعر", "الوحدة", "البيان", "الاجمالي",
                          "موديل السيارة", "القراءة الحالية", "القراءة القادمة", "فلتر الزيت", "ادارة المبيعات",
                          "150.50", "120.000", "Corolla 2019", "0912345678", "45000", "50000", "1 of 1",
                          "12/12/2026"})
        EXPECT_TRUE(normalized.contains(QString::fromUtf8(w).normalized(QString::NormalizationForm_KC)))
            << w << "\n" << text;
    // The amount in words is the sum's own text.
    s->sum().refresh();
    // An empty text would be found in any page, so the ASSERT below must come before the search.
    // Just the first word is compared, which keeps the check independent of where the sentence
    // wraps.
    const std::string words = s->sum().text("display_DL");
    ASSERT_FALSE(words.empty());
    const QString firstWord = QString::fromStdString(words).section(QLatin1Char(' '), 0, 0);
    EXPECT_TRUE(normalized.contains(firstWord.normalized(QString::NormalizationForm_KC))) << words << "\n" << text;
    // The page shows the sum as 150.50, while the QR text carries it without the trailing zero.
    EXPECT_EQ(decodedQr(pdf), "namecustomer:AliInvoice.No: " + std::to_string(id) + " Date :12/12/2026 Total150.5");
}

TEST(InvoicePrintCli, SalePrintAndQr) {
    test::TestDatabase db;
    test::TempDir dir;
    const std::string keyFile = dir.file("key");
    // The temporary stream is closed at the end of this statement, so the key is on disk before
    // the program reads it.
    std::ofstream(keyFile) << test::kKey << "\n";
    std::int64_t id = 0;
    {
        // The connection lives in its own block and is closed before the command line program
        // opens the same database. The line's 3 × 50 = 150 matches the header's total.
        auto c = db.connect();
        const auto ali = test::addAccount(*c, "Ali", 8);
        id = test::addSale(*c, ali, "2026-12-12", 4, 150);
        test::exec(*c, "UPDATE Looksys SET NameSt = 'Ali' WHERE id = :id", {{"id", Value(static_cast<long long>(id))}});
        test::exec(*c, "INSERT INTO d_z (id_m, id_item, items, Qty, Price, Amount, ID_uNIT) "
                       "VALUES (:m, 1, 'pen', 3, 50, 150, 1)",
                   {{"m", Value(static_cast<long long>(id))}});
    }
    // The common options go before the command and its arguments. The password travels in the
    // environment, not among the arguments.
    const auto cli = [&](std::vector<std::string> args) {
        std::vector<std::string> all{"--database", db.path(), "--key-file", keyFile, "--user", test::kAdmin};
        all.insert(all.end(), args.begin(), args.end());
        return test::runProgram(ZUMRAQA_CLI, all, {std::string("ZUMRAQA_PASSWORD=") + test::kAdminPassword});
    };
    const std::string expected = "namecustomer:AliInvoice.No: " + std::to_string(id) + " Date :12/12/2026 Total150";
    const std::string png = dir.file("qr.png");
    auto r = cli({"sale", "qr", std::to_string(id), "--png", png});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected + "\n");
    // One pixel per module: enlarged as a printer would before the decoder reads it.
    const QImage symbol(QString::fromStdString(png));
    ASSERT_FALSE(symbol.isNull());
    const std::string large = dir.file("qr-large.png");
    // QImage scales without smoothing by default, so each module becomes a sharp 8 × 8 block with
    // no grey edges.
    ASSERT_TRUE(symbol.scaled(symbol.size() * 8).save(QString::fromStdString(large)));
    const auto decoded = test::runProgram("/usr/bin/zbarimg", {"--raw", "-q", large});
    // Here the decoder's output is compared as it comes, including its closing line break.
    EXPECT_EQ(decoded.out, expected + "\n");

    const std::string pdf = outDir() + "/cli_invoice.pdf";
    r = cli({"--json", "sale", "print", std::to_string(id), "--pdf", pdf});
    ASSERT_EQ(r.status, 0) << r.err;
    // With --json the answer is an object whose "pdf" entry repeats the path given, so callers can
    // pick up the file from it.
    EXPECT_EQ(nlohmann::json::parse(r.out)["pdf"], pdf);
    const std::string text = pdfText(pdf);
    EXPECT_TRUE(has(text, "Invoice :" + std::to_string(id) + "- 2026")) << text;
    EXPECT_TRUE(has(text, "150.00")) << text;
    EXPECT_EQ(decodedQr(pdf), expected);
    // Printing without an output file ends with status 2.
    EXPECT_EQ(cli({"sale", "print", std::to_string(id)}).status, 2) << "needs --pdf or --png";
}

} // namespace
