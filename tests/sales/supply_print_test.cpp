// The printed supply list (A4 landscape) and the blank till page, read back from real PDFs.
#include "common/amount_words.h"
#include "reports/report_output.h"
#include "sales/supply.h"
#include "sales/supply_reports.h"
#include "shell/interaction.h"
#include "support/test_support.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>
#include <optional>

using namespace zumraqa;
using data::Value;

namespace {

// Waits up to a minute. A non-zero exit is recorded as a failure with the tool's error text, but
// the output is returned all the same and the test goes on.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(u' ').toStdString()
                               << QString::fromUtf8(p.readAllStandardError()).toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Text compared without Arabic vowel marks and with single blanks (pdftotext -layout pads
// with blanks and may set a mark apart from its letter).
QString plain(QString s) {
    // Normalising comes before this is applied: it turns the joined letter shapes found in PDFs
    // back into plain letters and may split a mark into a blank and the mark, which the next two
    // steps clear away.
    static const QRegularExpression marks(QStringLiteral(u"[\\x{064B}-\\x{0652}]"));
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return s.normalized(QString::NormalizationForm_KC)
        .remove(marks)
        .replace(blanks, QStringLiteral(" "));
}
// Expected text goes through the same clean-up as the text from the PDF, or the two would not
// compare.
QString nfkc(const char* s) {
    return plain(QString::fromUtf8(s));
}

QString pdfText(const QString& pdf) {
    // Invisible direction marks, which pdftotext puts around runs of right-to-left text; they
    // would break both the searches and the patterns.
    static const QRegularExpression controls(
        QStringLiteral(u"[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return plain(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
            .remove(controls));
}

struct PdfPages {
    int pages = 0;
    QSizeF mm;
};
// When a line is not found in the output, pages stays 0 and the size invalid, so the caller's
// checks fail.
PdfPages pdfInfo(const QString& pdf) {
    PdfPages out;
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    if (auto m = pages.match(info); m.hasMatch()) out.pages = m.captured(1).toInt();
    if (auto m = size.match(info); m.hasMatch())
        out.mm = {m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72};
    return out;
}

QString printOut(const QString& name) {
    // Makes the folder when it is not there yet. The files are left in it after the run, so they
    // can be opened and looked at.
    QDir().mkpath(QStringLiteral(ZUMRAQA_PRINT_OUT));
    return QStringLiteral(ZUMRAQA_PRINT_OUT "/") + name;
}

// The texts are not owned: whatever they point to must live until supply() has stored them.
struct SupplyLine {
    const char* barcode;
    const char* name;
    double qty, price;
};

// Writes invoices straight into the tables and prints them through the data module. The supply
// rules are not attached unless a test does so itself, which makes the report work out the local
// values.
class SupplyPrint : public ::testing::Test {
protected:
    static constexpr const char* kCompany = "شركة الزمرقة للتجارة";
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();

    void SetUp() override {
        test::exec(c(), "UPDATE infoCompany SET CompanyName = :n", {{"n", Value(kCompany)}});
        // The units are replaced by two known ones, because the printed unit name is compared and
        // the lines below use unit 1.
        test::exec(c(), "DELETE FROM Unit_Item");
        test::exec(c(), "INSERT INTO Unit_Item (id, unit) VALUES (1, 'حبة'), (2, 'كرتونة')");
        // The row was changed by SQL behind the dataset, so it has to be read again.
        dm->infoCompany->refresh();
    }

    data::Connection& c() { return dm->connection(); }

    // A supply invoice as the supply screen stores it, shown as the current one.
    std::int64_t supply(const char* supplier, const char* currency, std::optional<double> rate,
                        const char* noDoc, const std::vector<SupplyLine>& lines) {
        // Stays null when no currency is given; a missing rate is stored as null in the same way.
        Value currencyId;
        if (currency) {
            test::exec(c(), "INSERT INTO Type_Currency (Type_Currency) VALUES (:n)",
                       {{"n", Value(currency)}});
            currencyId = Value(static_cast<long long>(c().lastInsertId()));
        }
        test::exec(c(),
                   "INSERT INTO Looksys1 (idDisplay, dateTran, TimeTran, NameSt, user_id, no_doc, "
                   "Type_Currency, "
                   "Rate, ok) VALUES (1, '2026-12-13', '09:30:00', :s, 1, :d, :c, :r, 0)",
                   {{"s", Value(supplier)},
                    {"d", Value(noDoc)},
                    {"c", currencyId},
                    {"r", rate ? Value(*rate) : Value()}});
        // Read before the lines go in, since each further insert changes the last id.
        const std::int64_t id = c().lastInsertId();
        for (const auto& l : lines) {
            const std::int64_t item = test::addItem(c(), l.barcode, l.name, l.price);
            // Amount is in the invoice currency. No local value is stored; it has to come from the
            // rate when the list is printed.
            test::exec(c(),
                       "INSERT INTO d_z1 (id_m, id_item, items, Qty, Price, Amount, ID_uNIT) "
                       "VALUES (:m, :i, :n, :q, :p, :a, 1)",
                       {{"m", Value(static_cast<long long>(id))},
                        {"i", Value(static_cast<long long>(item))},
                        {"n", Value(l.name)},
                        {"q", Value(l.qty)},
                        {"p", Value(l.price)},
                        {"a", Value(l.qty * l.price)}});
        }
        // The new rows came in by SQL, so both datasets are read again. The header must then stand
        // on the new invoice, because the report prints the current row.
        dm->List_items->refresh();
        dm->ABSTable_Looksys1->refresh();
        EXPECT_TRUE(dm->ABSTable_Looksys1->locate("id", Value(static_cast<long long>(id))));
        return id;
    }

    QString printed(const QString& name) {
        const QString pdf = printOut(name + QStringLiteral(".pdf"));
        sales::writeSupplyPdf(*dm, pdf);
        return pdf;
    }
};

// The caption "Total الاجمالي": pdftotext may give its two words in either order.
const QString kTotalCaption = QStringLiteral("(Total ") + nfkc("الاجمالي") + QStringLiteral("|") +
                              nfkc("الاجمالي") + QStringLiteral(" Total)");

// Goes through the whole list even after a miss, so one run shows everything that is absent.
void expectAll(const QString& text, const QStringList& expected) {
    for (const QString& e : expected)
        EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
}

TEST_F(SupplyPrint, ListsTheInvoiceInItsCurrencyAndInDinarsOnALandscapePage) {
    // Two lines with different figures, 10 x 2.00 and 4 x 1.20, at a rate of 3.5, so that a mix-up
    // of columns or rows would show.
    const auto id = supply(
        "مؤسسة النور للاستيراد", "دولار امريكي", 3.5, "INV-7781",
        {{"6001234567890", "زيت زيتون ممتاز", 10, 2.00}, {"6009876543210", "Rice 5kg", 4, 1.20}});
    const QString pdf = printed(QStringLiteral("supply_rate"));
    const PdfPages info = pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.mm.width(), 297, 0.5);
    EXPECT_NEAR(info.mm.height(), 210, 0.5);

    const QString text = pdfText(pdf);
    expectAll(text, {nfkc("قائمة توريد"),
                     nfkc(kCompany),
                     nfkc("نوع العملة"),
                     nfkc("دولار امريكي"),
                     nfkc("سعر الصرف"),
                     QStringLiteral("3.5"),
                     nfkc("رقم المستند"),
                     QStringLiteral("INV-7781"),
                     nfkc("طريقة الدفع"),
                     nfkc("رقم الفاتورة"),
                     QString::number(id),
                     nfkc("المورد"),
                     nfkc("مؤسسة النور للاستيراد"),
                     nfkc("التاريخ"),
                     QStringLiteral("13/12/2026"),
                     QStringLiteral("09:30:00"),
                     nfkc("القيمة بالليبي"),
                     nfkc("القيمة بالاجنبي"),
                     nfkc("الكمية"),
                     nfkc("سعر بالليبي"),
                     nfkc("سعر الاجنبي"),
                     nfkc("الوحدة"),
                     nfkc("البيان"),
                     nfkc("الباركود"),
                     nfkc("ادارة المبيعات"),
                     QString::fromUtf8(test::kAdmin),
                     QStringLiteral("........................................."),
                     QStringLiteral("1 of 1")});
    // Each line: local total, foreign total, quantity, local price, foreign price, unit, name,
    // barcode and number, in the columns' order from left to right.
    const QRegularExpression first(
        QStringLiteral("70\\.00\\s+20\\.00\\s+10\\s+7\\.00\\s+2\\.00\\s+") + nfkc("حبة") +
        QStringLiteral("\\s+") + nfkc("زيت زيتون ممتاز") +
        QStringLiteral("\\s+6001234567890\\s+1\\b"));
    // 1.20 x 3.5 = 4.20 local price, 4 x 1.20 = 4.80 foreign total, and 4.80 x 3.5 = 16.80 local
    // total.
    const QRegularExpression second(
        QStringLiteral("16\\.80\\s+4\\.80\\s+4\\s+4\\.20\\s+1\\.20\\s+") + nfkc("حبة") +
        QStringLiteral("\\s+Rice 5kg\\s+6009876543210\\s+2\\b"));
    EXPECT_TRUE(first.match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(second.match(text).hasMatch()) << text.toStdString();
    // The totals: dinars as summed, the invoice currency with two decimals, then the caption.
    const QRegularExpression totals(QStringLiteral("86\\.8\\s+24\\.80\\s+") + kTotalCaption);
    // 70 + 16.8 = 86.8 in dinars and 20 + 4.8 = 24.80 in the invoice currency.
    EXPECT_TRUE(totals.match(text).hasMatch()) << text.toStdString();
    // The amount in words is looked up word by word, so the order in which pdftotext gives
    // right-to-left words does not matter.
    const std::string words = common::A1(24.8);
    ASSERT_FALSE(words.empty());
    for (const QString& word : QString::fromStdString(words).split(u' ', Qt::SkipEmptyParts))
        EXPECT_TRUE(text.contains(plain(word))) << word.toStdString();

    // A look at the page: written for the eye, at screen resolution.
    const QString png = printOut(QStringLiteral("supply_rate"));
    // With -singlefile the picture is named exactly as given plus ".png", without a page number,
    // which the check below relies on.
    const auto shot = run(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                           QStringLiteral("-singlefile"), pdf, png});
    EXPECT_TRUE(QFileInfo::exists(png + QStringLiteral(".png")));
}

TEST_F(SupplyPrint, WithoutARateTheLocalColumnsAndTheirTotalStayEmpty) {
    struct Case {
        const char* name;
        std::optional<double> rate;
    };
    // A null rate and a rate of zero must print alike. Each round stores a further invoice and
    // makes it the current one.
    for (const Case& k : {Case{"no_rate", std::nullopt}, Case{"zero_rate", 0.0}}) {
        supply("Local Trader", nullptr, k.rate, "", {{"6000000000017", "Sugar 1kg", 10, 2.00}});
        const QString text =
            pdfText(printed(QStringLiteral("supply_") + QString::fromUtf8(k.name)));
        // The line starts with its foreign total: no local price, no local total.
        const QRegularExpression line(QStringLiteral("^\\s*20\\.00\\s+10\\s+2\\.00\\s+") +
                                          nfkc("حبة") + QStringLiteral("\\s+Sugar 1kg"),
                                      QRegularExpression::MultilineOption);
        // Anchored to the start of a line, so a local value printed before the foreign total, even
        // 0.00, would make it fail.
        EXPECT_TRUE(line.match(text).hasMatch()) << k.name << "\n" << text.toStdString();
        const QRegularExpression total(QStringLiteral("^\\s*20\\.00\\s+") + kTotalCaption,
                                       QRegularExpression::MultilineOption);
        EXPECT_TRUE(total.match(text).hasMatch()) << k.name << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("0.00 20.00"))) << k.name;
    }
}

// Two invoices with the same goods and different rates: 3 x 2.00 = 6.00 is 24.00 at 4 but 30.00 at
// 5. Any 30.00 on the page would therefore come from the first invoice.
TEST_F(SupplyPrint, TheLocalValuesFollowTheRateOfTheInvoiceShown) {
    supply("Trader A", "Euro", 5.0, "A-1", {{"6000000000024", "Tea", 3, 2.00}});
    const auto second = supply("Trader B", "Euro", 4.0, "B-1", {{"6000000000031", "Tea", 3, 2.00}});
    ASSERT_TRUE(dm->ABSTable_Looksys1->locate("id", Value(static_cast<long long>(second))));
    const QString text = pdfText(printed(QStringLiteral("supply_second")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("24\\.00\\s+6\\.00\\s+3\\s+8\\.00\\s+2\\.00"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("30.00"))) << "the other invoice's rate";
    EXPECT_FALSE(text.contains(QStringLiteral("Trader A")));
}

TEST_F(SupplyPrint, ALongInvoiceRunsOverPagesWithThePageCountAtTheFoot) {
    std::vector<SupplyLine> lines;
    // Filled completely before the loop below takes c_str() pointers from them; a later push_back
    // could move the strings and leave the pointers dangling.
    std::vector<std::string> codes, names;
    for (int i = 1; i <= 30; ++i) {
        codes.push_back("60100000" + std::to_string(10000 + i));
        names.push_back("Item no " + std::to_string(i));
    }
    // Large amounts: the total in words is long and must stay on its line.
    for (std::size_t i = 0; i < codes.size(); ++i)
        lines.push_back({codes[i].c_str(), names[i].c_str(), 1, 41152.25});
    supply("Big Supplier", "Dollar", 2.0, "L-30", lines);
    const QString pdf = printed(QStringLiteral("supply_long"));
    EXPECT_EQ(pdfInfo(pdf).pages, 2);
    const QString text = pdfText(pdf);
    // The blank after "Item no 1" keeps "Item no 10" and its like from answering for it.
    expectAll(text, {QStringLiteral("1 of 2"), QStringLiteral("2 of 2"),
                     QStringLiteral("Item no 1 "), QStringLiteral("Item no 30")});
    // 30 x 41152.25 = 1,234,567.50, and twice that is 2469135. The dinar total is printed plain,
    // the other with grouping and two decimals.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("2469135 1,234,567\\.50 ") + kTotalCaption)
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    const std::string words = common::A1(1234567.5);
    ASSERT_FALSE(words.empty());
    for (const QString& word : QString::fromStdString(words).split(u' ', Qt::SkipEmptyParts))
        EXPECT_TRUE(text.contains(plain(word))) << word.toStdString();
    // Pictures the second page alone, where the list ends.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-f"),
         QStringLiteral("2"), QStringLiteral("-singlefile"), pdf,
         printOut(QStringLiteral("supply_long_2"))});
    // Numbered from 1 to 30 across the pages, each once.
    const QRegularExpression row(QStringLiteral("Item no (\\d+)\\s+\\d+\\s+(\\d+)\\s*$"),
                                 QRegularExpression::MultilineOption);
    int rows = 0;
    // The number in the item's name must equal the line number at the end of its row, so a count
    // that started again on page two would be caught.
    for (auto it = row.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        EXPECT_EQ(m.captured(1), m.captured(2));
        ++rows;
    }
    // Catches a row lost at the page break or printed on both pages.
    EXPECT_EQ(rows, 30) << text.toStdString();
}

TEST_F(SupplyPrint, WithTheSupplyRulesAttachedTheListPrintsWhatTheScreenShows) {
    shell::ScriptedInteraction ui;
    // Only has to exist: from here on the data module's lines carry the local values worked out by
    // the supply rules. It is made before the invoice, so the rows are read with the rules in
    // place.
    sales::Supply core(*dm, ui, [] { return std::int64_t{1}; });
    const auto id = supply("Trader C", "Euro", 3.5, "C-1", {{"6000000000048", "Tea", 10, 2.00}});
    // 10 x 2.00 x 3.5, read from the dataset as the screen would show it; the printed row must
    // agree.
    ASSERT_EQ(dm->ABSTable_D_z1->value("Tot_Local").toDouble(), 70.0);
    const QString text = pdfText(printed(QStringLiteral("supply_with_rules")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("70\\.00\\s+20\\.00\\s+10\\s+7\\.00\\s+2\\.00"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    // The dinar total is printed as summed, so it reads 70 here while the line above it has 70.00.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("70\\s+20\\.00\\s+") + kTotalCaption)
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(id)));
}

// With no current invoice the layout throws rather than giving an empty list.
TEST_F(SupplyPrint, NoInvoiceNoList) {
    dm->ABSTable_Looksys1->refresh();
    ASSERT_TRUE(dm->ABSTable_Looksys1->isEmpty());
    EXPECT_THROW(sales::layoutSupply(*dm), std::runtime_error);
}

TEST(SupplyBlankReceipt, IsOneEmptyEightyMillimetrePage) {
    const reports::Document doc = sales::layoutBlankReceipt();
    ASSERT_EQ(doc.pages.size(), 1u);
    // The layout is checked almost exactly; the written file further down gets a wider margin,
    // since its size goes through points and back.
    EXPECT_NEAR(doc.pages[0].size.width(), 80, 0.01);
    EXPECT_NEAR(doc.pages[0].size.height(), 215.9, 0.01);
    EXPECT_TRUE(doc.pages[0].items.empty());
    const QString pdf = printOut(QStringLiteral("supply_blank_receipt.pdf"));
    reports::writePdf(doc, pdf);
    const PdfPages info = pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.mm.width(), 80, 0.4);
    EXPECT_NEAR(info.mm.height(), 215.9, 0.4);
    // Trimmed because pdftotext ends a page with a form feed even when there is no text on it.
    EXPECT_TRUE(pdfText(pdf).trimmed().isEmpty());
}

} // namespace
