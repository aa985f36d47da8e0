// The till receipt read back as a customer, a till and a QR reader would read it.
#include "sales/invoice_print.h"
#include "sales/receipt_report.h"
#include "sales/sales.h"

#include "common/amount_words.h"
#include "reports/fonts.h"
#include "reports/report_output.h"
#include "shell/database_setup.h"
#include "shell/interaction.h"
#include "support/test_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zumraqa;
using zumraqa::data::Value;

namespace {

// Runs an outside tool, waits up to a minute and returns what it wrote to standard output. A bad
// exit code is recorded with the tool's error text and the output is still returned: EXPECT is
// used because an ASSERT can't stand in a function that returns a value.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(u' ').toStdString()
                               << QString::fromUtf8(p.readAllStandardError()).toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Text compared without Arabic vowel marks and with single blanks: pdftotext sets a mark
// (the tanween of "نقداً") apart from its letter, and -layout pads with blanks.
QString plain(QString s) {
    // U+064B to U+0652 runs from the tanween marks to the sukun. The pattern is static so that it
    // is built once and not at each call.
    static const QRegularExpression marks(QStringLiteral(u"[\\x{064B}-\\x{0652}]"));
    // Matches blanks and tabs only, so line breaks survive and the text keeps its rows.
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    // The order matters. NFKC turns Arabic presentation forms into plain letters, and a mark
    // stored in such a form becomes a blank plus the mark (U+FE70 gives a blank and U+064B). Only
    // then can the marks be removed and the blanks left over be joined.
    return s.normalized(QString::NormalizationForm_KC).remove(marks).replace(blanks, QStringLiteral(" "));
}
// Expected texts go through the same steps as the PDF's text, otherwise a vowel mark in the source
// would never match.
QString nfkc(const char* s) { return plain(QString::fromUtf8(s)); }

// pdftotext's text, without the bidi marks it puts round right-to-left runs.
QString pdfText(const QString& pdf) {
    // Covers the direction marks, the embeddings and overrides, and the isolates. Left in, they
    // could stand inside a phrase and make contains() miss it.
    static const QRegularExpression controls(
        QStringLiteral(u"[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    // The last argument, a single dash, makes pdftotext write to standard output, where run()
    // picks it up. The control characters go before plain(), so blanks they separated are joined
    // too.
    return plain(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                             QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
                     .remove(controls));
}


// Holds no pages and an invalid size until pdfinfo's output is matched, so output that can't be
// read fails the checks on it.
struct PdfPages {
    int pages = 0;
    QSizeF mm;
};
PdfPages pdfInfo(const QString& pdf) {
    PdfPages out;
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    if (auto m = pages.match(info); m.hasMatch()) out.pages = m.captured(1).toInt();
    // PDF sizes are in points, 72 to the inch of 25.4 mm. Paper 80 mm wide is about 226.8 points;
    // rounded to 227 it reads back as 80.08 mm, well inside the 0.4 mm the tests allow.
    if (auto m = size.match(info); m.hasMatch())
        out.mm = {m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72};
    return out;
}

// Gives a path in the output folder, making the folder when needed. The macro has to be a string
// literal, because it is joined to the slash at compile time.
QString printOut(const QString& name) {
    QDir().mkpath(QStringLiteral(ZUMRAQA_PRINT_OUT));
    return QStringLiteral(ZUMRAQA_PRINT_OUT "/") + name;
}

// The name is only pointed to, so it has to outlive the line; the tests use string literals. The
// amount is not held here: addInvoice works it out as qty * price.
struct Line {
    const char* name;
    double qty, price;
};

// The amounts are 7, 4.25 and 6, together 17.25. Arabic and Latin names are mixed so that both
// directions of writing are printed.
const std::vector<Line> kThreeLines = {
    {"شاي أخضر", 2, 3.5}, {"Sugar 1kg", 1, 4.25}, {"حليب طازج", 3, 2}};

// Works in a fixed order: SetUp stores the company's details, addInvoice writes invoices straight
// to the tables, openOn opens the sales screen and moves it to one of them, and receiptPdf prints
// the invoice it stands on.
class Receipt : public ::testing::Test {
protected:
    static constexpr const char* kCompany = "شركة الزمرقة للتجارة";
    static constexpr const char* kTelephone = "091-2345678";
    // Members are destroyed in reverse order, so s goes before the ui and dm it was built on, and
    // dm before the database.
    test::TestDatabase db;
    test::TempDir dir;
    std::unique_ptr<data::DataModule> dm;
    shell::ScriptedInteraction ui;
    std::unique_ptr<sales::Sales> s;

    void SetUp() override {
        auto c = db.connect();
        // Stored before any data module is opened, because the receipt is expected to show both.
        test::exec(*c, "UPDATE infoCompany SET CompanyName = :n, Telephone = :t",
                   {{"n", Value(kCompany)}, {"t", Value(kTelephone)}});
    }

    // An invoice written as the sales screen stores it; the customer is an account when named.
    std::int64_t addInvoice(int pay, const std::string& customer, const std::vector<Line>& lines) {
        auto c = db.connect();
        // Without a name no account is made, and the 0 kept here is stored as NULL in StNo below.
        const std::int64_t account =
            customer.empty() ? 0 : test::addAccount(*c, customer, shell::codes::kTypeCustomers);
        // The stored total is summed from the lines, so the header and its lines agree as they
        // would after a real sale.
        double tot = 0;
        for (auto& l : lines)
            tot += l.qty * l.price;
        test::exec(*c,
                   "INSERT INTO Looksys (id_master, idDisplay, dateTran, TimeTran, StNo, NameSt, Tot, "
                   "user_id, ok) VALUES (1, :p, '2026-12-13', '10:11:12', :a, :n, :t, 1, 0)",
                   {{"p", Value(pay)},
                    {"a", account ? Value(static_cast<long long>(account)) : Value()},
                    {"n", Value(customer)},
                    {"t", Value(tot)}});
        // Read at once, because the inserts of items and lines that follow on this connection
        // would change it.
        const std::int64_t id = c->lastInsertId();
        int n = 0;
        for (auto& l : lines) {
            const std::int64_t item = test::addItem(*c, "9" + std::to_string(id * 1000 + ++n), l.name, l.price);
            test::exec(*c,
                       "INSERT INTO d_z (id_m, id_item, items, Qty, Price, Amount, ID_uNIT) "
                       "VALUES (:m, :i, :name, :q, :p, :a, 1)",
                       {{"m", Value(static_cast<long long>(id))},
                        {"i", Value(static_cast<long long>(item))},
                        {"name", Value(std::string(l.name))},
                        {"q", Value(l.qty)},
                        {"p", Value(l.price)},
                        {"a", Value(l.qty * l.price)}});
        }
        return id;
    }

    // The sales screen opened and standing on the invoice.
    void openOn(std::int64_t id) {
        // The screen is opened at the first call and kept, so a test can write invoices first.
        // Tests that loop also add invoices while it is open, and locate has to find those too.
        if (!dm) {
            dm = db.dataModule();
            s = std::make_unique<sales::Sales>(
                *dm, ui, [] { return std::int64_t{1}; },
                sales::Clock{[] { return std::string("2026-12-13"); }, [] { return std::string("10:11:12"); }});
            s->showing();
        }
        ASSERT_TRUE(s->header().locate("id", Value(static_cast<long long>(id))));
    }

    // writeReceiptPdf is given no id and prints the invoice on which the data module stands, so
    // openOn has to come first.
    QString receiptPdf(std::int64_t id, const QString& name) {
        openOn(id);
        const QString pdf = QString::fromStdString(dir.file(name.toStdString() + ".pdf"));
        sales::writeReceiptPdf(*dm, pdf);
        return pdf;
    }
};

TEST_F(Receipt, PrintsTheWholeSaleOnEightyMillimetrePaper) {
    const std::int64_t id = addInvoice(shell::codes::kPayCash, "", kThreeLines);
    const QString pdf = receiptPdf(id, QStringLiteral("cash"));
    const PdfPages info = pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.mm.width(), 80, 0.4);

    const QString text = pdfText(pdf);
    // The words for 17.25. They are checked for being empty because the word loop further down
    // would then have nothing to compare and would pass.
    const std::string words = common::A1(7 + 4.25 + 6);
    ASSERT_FALSE(words.empty());
    // Amounts are expected with two decimals, so 2 at 3.5 shows as 3.50 and 7.00, and the stored
    // date 2026-12-13 shows as 13/12/2026.
    for (const QString& expected :
         {nfkc(kCompany), QString::fromUtf8(kTelephone), nfkc("رقم الفاتورة"), QString::number(id),
          nfkc("التاريخ"), QStringLiteral("13/12/2026"), QStringLiteral("10:11"), nfkc("الكاشير"),
          QString::fromUtf8(test::kAdmin), nfkc("الصنف"), nfkc("الكمية"), nfkc("السعر"), nfkc("المبلغ"),
          nfkc("شاي أخضر"), QStringLiteral("Sugar 1kg"), nfkc("حليب طازج"), QStringLiteral("3.50"),
          QStringLiteral("7.00"), QStringLiteral("4.25"), QStringLiteral("6.00"), nfkc("الإجمالي"),
          QStringLiteral("17.25"), nfkc("طريقة الدفع"), nfkc("نقداً"), nfkc("شكراً لزيارتكم"),
          QStringLiteral("Thank you")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
    // The amount in words, word by word (the PDF may break its line anywhere between words).
    for (const QString& word : QString::fromStdString(words).split(u' ', Qt::SkipEmptyParts))
        EXPECT_TRUE(text.contains(plain(word))) << word.toStdString();
    EXPECT_FALSE(text.contains(nfkc("الزبون"))) << "a cash sale names no customer";

    // Arabic is drawn in the Arabic face, embedded: the printer needs no code page for it.
    EXPECT_TRUE(run(QStringLiteral("pdffonts"), {pdf}).contains(QStringLiteral("NotoSansArabic")));

    // Kept to be looked at.
    openOn(id);
    reports::writePngs(sales::layoutReceipt(*dm), printOut(QStringLiteral("receipt")), 203);
    sales::writeReceiptPdf(*dm, printOut(QStringLiteral("receipt.pdf")));
}

TEST_F(Receipt, TheCustomerIsNamedOnlyOnAccount) {
    struct Case {
        int pay;
        bool named;
    } cases[] = {{shell::codes::kPayCash, false},
                 {shell::codes::kPayCheque, false},
                 {shell::codes::kPayOnAccount, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.pay);
        // All three invoices carry a customer's name and account, so only the payment method can
        // decide whether the name is printed.
        const std::int64_t id = addInvoice(c.pay, "مصحة الشفاء", kThreeLines);
        const QString text = pdfText(receiptPdf(id, QStringLiteral("pay%1").arg(c.pay)));
        // The heading and the name are checked apart, since a receipt could drop one and still
        // print the other.
        EXPECT_EQ(text.contains(nfkc("الزبون")), c.named) << text.toStdString();
        EXPECT_EQ(text.contains(nfkc("الشفاء")), c.named) << text.toStdString();
        if (c.pay == shell::codes::kPayOnAccount) {
            EXPECT_TRUE(text.contains(nfkc("حساب زبون")));
            reports::writePngs(sales::layoutReceipt(*dm), printOut(QStringLiteral("receipt_on_account")), 203);
        }
    }
}

TEST_F(Receipt, GrowsWithItsLinesOnOnePage) {
    double first = 0;
    // The count of 1 has to come first, because its height is the base for the others.
    for (int count : {1, 5, 25, 80}) {
        SCOPED_TRACE(count);
        std::vector<Line> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back({"صنف", 1, 1});
        const PdfPages info = pdfInfo(receiptPdf(addInvoice(1, "", lines), QStringLiteral("n%1").arg(count)));
        EXPECT_EQ(info.pages, 1);
        EXPECT_NEAR(info.mm.width(), 80, 0.4);
        // Each one-line row adds its 5 mm, and nothing else changes.
        if (count == 1) first = info.mm.height();
        EXPECT_NEAR(info.mm.height() - first, 5.0 * (count - 1), 0.4); // whole points
    }
}

TEST_F(Receipt, ALongItemNameWrapsWithNothingCut) {
    const char* longName = "زيت محرك اصطناعي بالكامل عالي الأداء عبوة أربعة لترات للسيارات الحديثة";
    // Same quantity and price as the long one, so the name alone can make the two receipts differ
    // in height.
    const std::int64_t shortId = addInvoice(1, "", {{"زيت", 1, 30}});
    const std::int64_t longId = addInvoice(1, "", {{longName, 1, 30}});
    const PdfPages shortInfo = pdfInfo(receiptPdf(shortId, QStringLiteral("short")));
    const QString pdf = receiptPdf(longId, QStringLiteral("long"));
    const QString text = pdfText(pdf);
    // Checked word by word, because wrapping puts line breaks inside the name and the whole phrase
    // would not be found.
    for (const QString& word : QString::fromUtf8(longName).split(u' '))
        EXPECT_TRUE(text.contains(plain(word))) << word.toStdString();
    // Its row takes several lines: the paper is longer by them.
    EXPECT_GT(pdfInfo(pdf).mm.height(), shortInfo.mm.height() + 6);
    openOn(longId);
    reports::writePngs(sales::layoutReceipt(*dm), printOut(QStringLiteral("receipt_long_name")), 203);
}

TEST_F(Receipt, TheQrCodeScansBackAsTheInvoicesQrText) {
    const std::int64_t id = addInvoice(shell::codes::kPayOnAccount, "Ali", kThreeLines);
    const QString pdf = receiptPdf(id, QStringLiteral("qr"));
    const QString prefix = QString::fromStdString(dir.file("qr"));
    // With -singlefile pdftoppm adds no page number to the name, so the picture is the prefix plus
    // .png, the very name handed to zbarimg.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, prefix});
    // --raw leaves out the code type that zbarimg otherwise puts before the text, and trimmed()
    // drops the line break after it.
    const QString scanned = run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                                            prefix + QStringLiteral(".png")})
                                .trimmed();
    // Taken from the header that receiptPdf has just placed on this invoice, so both texts speak
    // of the same sale.
    const std::string expected = sales::currentInvoiceQr(s->header()).text;
    EXPECT_EQ(scanned.toStdString(), expected);
    // Equal texts alone would not show that the code names this invoice, so its number is looked
    // for as well.
    EXPECT_NE(expected.find("Invoice.No: " + std::to_string(id)), std::string::npos) << expected;
}

TEST_F(Receipt, APrinterThatIsNotThereIsRefusedByName) {
    const std::int64_t id = addInvoice(1, "", kThreeLines);
    openOn(id);
    // A printer that can't be found is expected to be named in the message. An empty or blank name
    // has nothing to show, so the message has to name the setting instead.
    struct Case {
        QString name;
        const char* says;
    } cases[] = {{QStringLiteral("Till-Printer-Nowhere"), "Till-Printer-Nowhere"},
                 {QString(), "printer.receipt"},
                 {QStringLiteral("  "), "printer.receipt"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Only a ReceiptPrinterError counts as the refusal. An exception of another type leaves
        // the test and is reported by the test library as a failure.
        try {
            sales::printReceipt(*dm, c.name);
            ADD_FAILURE() << "printed";
        } catch (const sales::ReceiptPrinterError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST_F(Receipt, WithoutAnInvoiceThereIsNoReceipt) {
    // Built by hand because openOn insists on finding an invoice, and here the tables hold none.
    dm = db.dataModule();
    s = std::make_unique<sales::Sales>(*dm, ui, [] { return std::int64_t{1}; });
    s->showing();
    try {
        sales::writeReceiptPdf(*dm, QString::fromStdString(dir.file("none.pdf")));
        ADD_FAILURE() << "written";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), sales::kNoInvoice);
    }
}

TEST_F(Receipt, APrinterGetsThePaperOfTheReceipt) {
    const std::int64_t id = addInvoice(1, "", kThreeLines);
    openOn(id);
    const reports::Document doc = sales::layoutReceipt(*dm);
    // An ASSERT, since pages[0] is read further down and must exist.
    ASSERT_EQ(doc.pages.size(), 1u);
    QPrinter printer(QPrinter::HighResolution);
    // Printing to a PDF file takes the same QPrinter path as a real device, yet needs no printer
    // and leaves a page that can be measured.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = QString::fromStdString(dir.file("printer.pdf"));
    printer.setOutputFileName(pdf);
    sales::paintReceipt(printer, doc);
    const PdfPages info = pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.mm.width(), 80, 0.4);
    // The height is compared with the page that was laid out, so the paper follows the length of
    // this receipt and is not a fixed size.
    EXPECT_NEAR(info.mm.height(), doc.pages[0].size.height(), 0.4);
    EXPECT_TRUE(pdfText(pdf).contains(nfkc("حليب طازج")));
}

TEST_F(Receipt, TheCommandLineWritesTheReceiptOrRefusesAPrinterItCannotUse) {
    const std::int64_t id = addInvoice(1, "", kThreeLines);
    const std::string keyFile = dir.file("key");
    // The stream is a temporary, closed at the end of the statement, so the key is on disk before
    // the program is started.
    std::ofstream(keyFile) << test::kKey << "\n";
    // Only the path is fixed here. The file doesn't exist for the first two runs, which therefore
    // find no printer set.
    const std::string settings = dir.file("zumraqa.conf");
    // Puts the options common to all runs before the given ones and points the program at the
    // test's own settings file.
    auto cli = [&](std::vector<std::string> args) {
        std::vector<std::string> all = {"--database", db.path(), "--key-file", keyFile, "--user", test::kAdmin};
        all.insert(all.end(), args.begin(), args.end());
        // This compiler's leak checker can crash reading the thread-local storage of a library
        // loaded at run time (it misreads glibc's mark for storage not yet allocated), and does on
        // these runs: they skip the leak check, which the other suites' runs of the command keep.
        return test::runProgram(ZUMRAQA_CLI, all,
                                {std::string("ZUMRAQA_PASSWORD=") + test::kAdminPassword,
                                 "ZUMRAQA_SETTINGS=" + settings, "LSAN_OPTIONS=detect_leaks=0"});
    };
    const std::string pdf = dir.file("cli.pdf");
    auto r = cli({"--json", "sale", "receipt", std::to_string(id), "--pdf", pdf});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["pdf"], pdf);
    const PdfPages info = pdfInfo(QString::fromStdString(pdf));
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.mm.width(), 80, 0.4);
    EXPECT_TRUE(pdfText(QString::fromStdString(pdf)).contains(nfkc("حليب طازج")));

    // Neither --pdf nor --printer is given and no setting exists, so the run ends with 2. Below, a
    // printer that is named but can't be used gives 1.
    r = cli({"sale", "receipt", std::to_string(id)});
    EXPECT_EQ(r.status, 2) << "no printer set";
    EXPECT_NE(r.err.find("printer.receipt"), std::string::npos) << r.err;

    std::ofstream(settings) << "printer.receipt = Till-Printer-Nowhere\n";
    r = cli({"sale", "receipt", std::to_string(id)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Till-Printer-Nowhere"), std::string::npos) << r.err;
    // The settings file still names the other printer, so finding this name in the error shows
    // that --printer goes before the setting.
    r = cli({"sale", "receipt", std::to_string(id), "--printer", "Other-Nowhere"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Other-Nowhere"), std::string::npos) << r.err;
}

} // namespace
