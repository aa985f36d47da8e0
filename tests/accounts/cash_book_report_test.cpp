// The cash book's print, rendered to PDF and read back.
// (The Qt application and the font substitutions come from the environment of this test
// program's account report tests.)
#include "accounts/account_reports.h"
#include "accounts/cash_book.h"
#include "accounts/cash_book_report.h"
#include "printed_text.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zumraqa;
using test::amounts;
using test::expectAmounts;
using test::lines;
using test::logoPng;
using test::printed;

namespace {

constexpr double kTol = 1e-3;
const char* const kMethod = "خزينة المحل الرئيسية";
const char* const kAddress = "طرابلس شارع الجمهورية";

struct Shop {
    test::TestDatabase db;
    test::TempDir dir;
    // Named before the data module reads them.
    bool named = name(db);
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    data::Connection& c = dm->connection();

    static bool name(const test::TestDatabase& db) {
        auto c = db.connect();
        test::exec(*c, "UPDATE Type_Pay SET Type_Pay = :n WHERE id = 1", {{"n", kMethod}});
        test::exec(*c, "UPDATE infoCompany SET Address = :a, Logo = :l",
                   {{"a", kAddress}, {"l", logoPng()}});
        return true;
    }
    std::int64_t header(const char* table, const std::string& date, int pay, double tot) {
        test::exec(c,
                   std::string("INSERT INTO ") + table +
                       " (idDisplay, dateTran, StNo, Tot) VALUES (:p, :d, 1, :t)",
                   {{"p", pay}, {"d", date}, {"t", tot}});
        return c.lastInsertId();
    }
    std::int64_t voucher(const char* table, const std::string& date, int pay, double v) {
        test::exec(c,
                   std::string("INSERT INTO ") + table +
                       " (no_st, value1, TranDate, Type_Pay) VALUES (1, :v, :d, :p)",
                   {{"v", v}, {"d", date}, {"p", pay}});
        return c.lastInsertId();
    }
};

} // namespace

// Cash sales 500, receipts 200, supply 300 and payments 100 before the 10th; a sale of 80 and a
// payment of 30 on the 10th, a sales return of 20 on the 11th.
TEST(PrintedCashBook, TheWorkedExampleRowByRowWithItsSums) {
    Shop s;
    s.header("Looksys", "2026-03-02", 1, 500);
    s.voucher("in_money", "2026-03-03", 1, 200);
    s.header("Looksys1", "2026-03-04", 1, 300);
    s.voucher("out_money", "2026-03-05", 1, 100);
    const auto sale = s.header("Looksys", "2026-03-10", 1, 80);
    s.voucher("out_money", "2026-03-10", 1, 30);
    s.header("Looksys2", "2026-03-11", 1, 20);
    s.header("Looksys", "2026-03-10", 2, 999); // another method
    accounts::CashBook book;
    book.run(s.c, 1, "2026-03-10", "2026-03-11");
    const auto doc = accounts::layoutCashBook(*s.dm, book);
    ASSERT_EQ(doc.pages.size(), 1u);
    // The company's logo stands beside the title.
    EXPECT_EQ(
        std::count_if(doc.pages[0].items.begin(), doc.pages[0].items.end(),
                      [](const auto& i) { return i.kind == reports::PageItem::Kind::Picture; }),
        1);
    const QString text = printed(doc, s.dir, "cash-book");

    for (const char* fixed :
         {"كشف الخزينة", "من تاريخ", "الي تاريخ", "التاريخ", "المدين", "الدائن", "الرصيد",
          "رقم المستند", "نوع العملية", "الاعتماد", kMethod, kAddress})
        EXPECT_FALSE(lines(text, fixed).isEmpty()) << fixed << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("999"))) << text.toStdString();
    EXPECT_FALSE(lines(text, "1 of 1").isEmpty()) << text.toStdString();

    // Left to right: balance, then the row's money in or out.
    const auto opening = lines(text, "09/03/2026");
    ASSERT_EQ(opening.size(), 1) << text.toStdString();
    EXPECT_FALSE(lines(opening[0], accounts::kNoteOpeningBalance).isEmpty())
        << opening[0].toStdString();
    expectAmounts(opening[0], {300, 300});
    const auto saleRow = lines(text, accounts::kNoteSale);
    ASSERT_EQ(saleRow.size(), 1) << text.toStdString();
    EXPECT_TRUE(saleRow[0].contains(QString::number(sale))) << saleRow[0].toStdString();
    expectAmounts(saleRow[0], {380, 80});
    const auto paymentRow = lines(text, accounts::kNotePayment);
    ASSERT_EQ(paymentRow.size(), 1) << text.toStdString();
    expectAmounts(paymentRow[0], {350, 30});
    const auto returnRow = lines(text, "11/03/2026");
    ASSERT_GE(returnRow.size(), 1) << text.toStdString();
    expectAmounts(returnRow.back(), {330, 20});

    // The previous balance box, and the sums: money out 50, money in 380 (the opening row
    // included), and out minus in.
    bool box = false;
    for (const QString& l : lines(text, accounts::kNoteOpeningBalance))
        if (amounts(l).size() == 1) {
            box = true;
            EXPECT_NEAR(amounts(l)[0], 300, kTol) << l.toStdString();
        }
    EXPECT_TRUE(box) << text.toStdString();
    const auto sums = lines(text, "مجموع حركة المدين والدائن");
    ASSERT_EQ(sums.size(), 1) << text.toStdString();
    expectAmounts(sums[0], {50, 380});
    EXPECT_TRUE(sums[0].contains(QRegularExpression(QStringLiteral("(^|\\s)-330(\\s|$)"))))
        << sums[0].toStdString();
}

// A long book runs over pages: every page is numbered of the whole, and the sums count every row.
TEST(PrintedCashBook, ALongBookOverPagesSumsEveryRow) {
    Shop s;
    const int days = 28;
    for (int d = 1; d <= days; ++d) {
        const std::string date = "2026-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d);
        s.header("Looksys", date, 1, 1000.125);
        s.voucher("out_money", date, 1, 250.5);
    }
    accounts::CashBook book;
    book.run(s.c, 1, "2026-02-01", "2026-02-28");
    ASSERT_EQ(book.rows().size(), 1u + 2 * days);
    const auto doc = accounts::layoutCashBook(*s.dm, book);
    ASSERT_GE(doc.pages.size(), 3u);
    const QString text = printed(doc, s.dir, "cash-book-long");
    const QString total = QString::number(doc.pages.size());
    for (std::size_t p = 1; p <= doc.pages.size(); ++p)
        EXPECT_EQ(lines(text, QString::number(p) + QStringLiteral(" of ") + total).size(), 1) << p;
    EXPECT_EQ(lines(text, "نوع العملية").size(), doc.pages.size());
    const auto sums = lines(text, "مجموع حركة المدين والدائن");
    ASSERT_EQ(sums.size(), 1) << text.toStdString();
    expectAmounts(sums[0], {250.5 * days, 1000.125 * days});
    EXPECT_NEAR(book.closingBalance(), (1000.125 - 250.5) * days, kTol);
    // The last row's balance is the closing balance, printed with thousands separators.
    EXPECT_TRUE(text.contains(QStringLiteral("20,989.500"))) << text.toStdString();
}

// The balance list printed from the cash book carries its own title; from the statement screen,
// the template's.
TEST(PrintedCashBook, TheBalanceListPrintedFromTheCashBookIsTitledAsTheTill) {
    Shop s;
    s.dm->Main_Account_SubAccount->open();
    for (const auto& [title, want] : {std::pair{accounts::kCashBalanceListTitle, "حركة الخزينة"},
                                      std::pair{QString(), "الارصدة"}}) {
        const auto doc = accounts::layoutAccountsReport(accounts::kBalanceListTemplate,
                                                        accounts::balanceListData(*s.dm, title));
        const std::string pdf = s.dir.file("balances.pdf");
        reports::writePdf(doc, QString::fromStdString(pdf));
        const auto info = test::runProgram("/usr/bin/pdfinfo", {pdf});
        ASSERT_EQ(info.status, 0) << info.err;
        const auto at = info.out.find("Title:");
        ASSERT_NE(at, std::string::npos) << info.out;
        const std::string line = info.out.substr(at, info.out.find('\n', at) - at);
        EXPECT_NE(line.find(want), std::string::npos) << line;
    }
}
