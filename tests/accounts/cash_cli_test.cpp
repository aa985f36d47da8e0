// The command line's cash book, run through the real program on a real database.
#include "accounts/cash_book.h"
#include "shell/database_setup.h"
#include "support/cli_support.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zumraqa;
using nlohmann::json;
using test::has;

namespace {

// A till whose figures can be worked out by hand. Method 1 takes in 500 and 200 and pays out 300
// and 100 before 10 March, which leaves 300. Inside the period it takes in 80, pays out 30 and
// gives back 20. The tests below depend on these amounts and dates, so changing a row here changes
// what they expect.
struct Till : test::CliShop {
    // Row ids of the three movements inside the period, kept so that the book's ID_No column can
    // be compared with them.
    std::int64_t sale = 0, payment = 0, ret = 0;

    Till() {
        auto c = db.connect();
        // The table name is joined into the SQL because a name cannot be bound as a parameter; the
        // values are bound. The payment method goes into idDisplay here, but into Type_Pay for the
        // vouchers below.
        auto header = [&](const char* table, const char* date, int pay, double tot) {
            test::exec(*c,
                       std::string("INSERT INTO ") + table +
                           " (idDisplay, dateTran, StNo, Tot) VALUES (:p, :d, 1, :t)",
                       {{"p", pay}, {"d", date}, {"t", tot}});
            // The id belongs to the latest insert on this connection, so it must be read before
            // the next insert.
            return c->lastInsertId();
        };
        auto voucher = [&](const char* table, const char* date, int pay, double v) {
            test::exec(*c,
                       std::string("INSERT INTO ") + table +
                           " (no_st, value1, TranDate, Type_Pay) VALUES (1, :v, :d, :p)",
                       {{"v", v}, {"d", date}, {"p", pay}});
            return c->lastInsertId();
        };
        // These four rows lie before the period and may show only as totals: 500 + 200 = 700 in,
        // 300 + 100 = 400 out.
        header("Looksys", "2026-03-02", 1, 500);
        voucher("in_money", "2026-03-03", 1, 200);
        header("Looksys1", "2026-03-04", 1, 300);
        voucher("out_money", "2026-03-05", 1, 100);
        sale = header("Looksys", "2026-03-10", 1, 80);
        payment = voucher("out_money", "2026-03-10", 1, 30);
        ret = header("Looksys2", "2026-03-11", 1, 20);
        header("Looksys", "2026-03-10", 2, 999); // another method
        // The viewer holds the one right the cash book asks for. The seller holds two others, so a
        // refusal shows that having some rights is not enough.
        shell::addUser(*c, "viewer", "viewer-pw", {"B_Account_Sheet"});
        shell::addUser(*c, "seller", "seller-pw", {"B_Sales", "B_in_money"});
    }
};

} // namespace

TEST(CashCli, TheBookOfAMethodAsJsonAndAsATable) {
    Till till;
    const json book = till.ok({"cash", "--pay", "1", "--from", "2026-03-10", "--to", "2026-03-11"});
    const json& p = book["period"];
    EXPECT_EQ(p["FromDate"], "2026-03-10");
    EXPECT_EQ(p["ToDate"], "2026-03-11");
    // v1 and v2 are the totals in and out before the from-date, and Balance_before is their
    // difference: 700 - 400 = 300.
    EXPECT_NEAR(p["v1"].get<double>(), 700, 0.001);
    EXPECT_NEAR(p["v2"].get<double>(), 400, 0.001);
    EXPECT_NEAR(p["Balance_before"].get<double>(), 300, 0.001);
    // Each balance is the one above it plus money in, less money out: 300 + 80 = 380, 380 - 30 =
    // 350, 350 - 20 = 330. The unused side of a row is null, not zero, and the opening row has no
    // ID_No because no single record stands behind it.
    const struct {
        const char* date;
        json in, out;
        double balance;
        json id;
        const char* note;
    } want[] = {{"2026-03-09", 300, nullptr, 300, nullptr, accounts::kNoteOpeningBalance},
                {"2026-03-10", 80, nullptr, 380, till.sale, accounts::kNoteSale},
                {"2026-03-10", nullptr, 30, 350, till.payment, accounts::kNotePayment},
                {"2026-03-11", nullptr, 20, 330, till.ret, accounts::kNoteSalesReturn}};
    // Stops the test when the count differs, because the loop indexes both lists by the same
    // number.
    ASSERT_EQ(book["rows"].size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const json& r = book["rows"][i];
        EXPECT_EQ(r["DateTran"], want[i].date) << i;
        EXPECT_EQ(r["Value1"], want[i].in) << i;
        EXPECT_EQ(r["Value2"], want[i].out) << i;
        EXPECT_NEAR(r["Balance"].get<double>(), want[i].balance, 0.001) << i;
        EXPECT_EQ(r["ID_No"], want[i].id) << i;
        EXPECT_EQ(r["Notes"], want[i].note) << i;
    }

    // The method's name or the other method's sale never shows; the viewer holds the right.
    const auto table =
        till.as("viewer", "viewer-pw",
                {"cash", "--pay", "2", "--from", "2026-03-10", "--to", "2026-03-10"});
    // Method 2 has no movement before 10 March, yet its opening row is still written. Its only
    // sale is the 999, and the payment of the same day belongs to method 1.
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_TRUE(has(table.out, "Balance_before")) << table.out;
    EXPECT_TRUE(has(table.out, accounts::kNoteOpeningBalance)) << table.out;
    EXPECT_TRUE(has(table.out, "999")) << table.out;
    EXPECT_FALSE(has(table.out, accounts::kNotePayment)) << table.out;

    // From after to: the opening row alone, worked out up to the from-date.
    const json late = till.ok({"cash", "--pay", "1", "--from", "2026-03-11", "--to", "2026-03-01"});
    // The sale and payment of 10 March count and the return of 11 March does not: 300 + 80 - 30 =
    // 350. The row is dated the day before the from-date, as in a normal period.
    ASSERT_EQ(late["rows"].size(), 1u);
    EXPECT_EQ(late["rows"][0]["DateTran"], "2026-03-10");
    EXPECT_NEAR(late["rows"][0]["Balance"].get<double>(), 350, 0.001);
}

TEST(CashCli, RefusesBadUsageUnknownMethodsAndUsersWithoutTheRight) {
    Till till;
    // Status 2 marks a command line that cannot be understood: a missing option, a method that is
    // no number, an impossible or short-written date, or an option this command does not take.
    // Method 99 is well formed but unknown, so it ends with 1. The Arabic digit one is read as 1
    // and succeeds.
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"cash", "--from", "2026-03-01", "--to", "2026-03-31"}, 2},
        {{"cash", "--pay", "cash", "--from", "2026-03-01", "--to", "2026-03-31"}, 2},
        {{"cash", "--pay", "1", "--to", "2026-03-31"}, 2},
        {{"cash", "--pay", "1", "--from", "2026-02-30", "--to", "2026-03-31"}, 2},
        {{"cash", "--pay", "1", "--from", "2026-03-01", "--to", "2026-13-01"}, 2},
        {{"cash", "--pay", "1", "--from", "0000-01-01", "--to", "2026-03-31"}, 2},
        {{"cash", "--pay", "1", "--from", "2026-3-1", "--to", "2026-03-31"}, 2},
        {{"cash", "--pay", "1", "--from", "2026-03-01", "--to", "2026-03-31", "--account", "1"}, 2},
        {{"cash", "--pay", "99", "--from", "2026-03-01", "--to", "2026-03-31"}, 1},
        {{"cash", "--pay", "١", "--from", "2026-03-01", "--to", "2026-03-31"}, 0},
    };
    for (const auto& c : cases) {
        const auto r = till.cli(c.args);
        // The third argument labels a failure; the shortest case has five, so the index holds.
        EXPECT_EQ(r.status, c.status) << c.args[2] << " " << r.err;
    }
    // Without the right there is no print either.
    const std::string pdf = till.dir.file("refused.pdf");
    const auto refused =
        till.as("seller", "seller-pw",
                {"cash", "--pay", "1", "--from", "2026-03-01", "--to", "2026-03-31", "--pdf", pdf});
    // The command was complete, so this is a refusal with status 1 and not a usage error. The
    // message names the missing right, nothing goes to the output, and no file is left behind.
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(has(refused.err, "B_Account_Sheet")) << refused.err;
    EXPECT_TRUE(refused.out.empty()) << refused.out;
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The print's text: the opening row dated the day before the period, with the balance before it
// as money in and as the running balance; the other method's sale left out. (pdftotext gives
// Arabic in presentation forms, so the Arabic texts are read back by the report tests.)
TEST(CashCli, PdfWritesThePrintOfTheBook) {
    Till till;
    const std::string pdf = till.dir.file("cash.pdf");
    const auto r =
        till.as("viewer", "viewer-pw",
                {"cash", "--pay", "1", "--from", "2026-03-10", "--to", "2026-03-11", "--pdf", pdf});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, pdf)) << r.out;
    // With -layout the columns of one printed row stay on one text line, which the search below
    // needs; the final dash sends the text to standard output.
    const auto text = test::runProgram("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    std::string opening;
    // Goes through the text line by line. A last line without a newline ends at the text's size,
    // and the next start then lies past it, which ends the loop.
    for (std::size_t at = 0, end; at < text.out.size(); at = end + 1) {
        end = text.out.find('\n', at);
        if (end == std::string::npos) end = text.out.size();
        const std::string line = text.out.substr(at, end - at);
        if (has(line, "09/03/2026")) opening = line;
    }
    ASSERT_FALSE(opening.empty()) << text.out;
    std::size_t amounts = 0;
    // Each search starts one character after the last hit, so both the money-in column and the
    // balance column of the opening row are counted.
    for (auto at = opening.find("300.000"); at != std::string::npos;
         at = opening.find("300.000", at + 1))
        ++amounts;
    EXPECT_EQ(amounts, 2u) << opening;
    EXPECT_TRUE(has(text.out, "1 of 1")) << text.out;
    EXPECT_FALSE(has(text.out, "999")) << text.out;
}
