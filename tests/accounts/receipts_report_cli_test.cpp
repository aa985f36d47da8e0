// The receipts of a period on the command line, run through the real program on a real database.
#include "shell/database_setup.h"
#include "support/cli_support.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

using namespace zumraqa;
using nlohmann::json;
using test::has;

namespace {

// Two accounts with receipts by three methods on 2026-05-10 and one on each day round it.
struct Till : test::CliShop {
    std::int64_t ali = 0, omar = 0;
    // Only the ids of the day itself are kept; the two receipts round it are there to be left out.
    std::int64_t cashAli = 0, chequeOmar = 0, ePayAli = 0;

    // Fills the database over its own connection, which closes when the constructor ends, before a
    // test runs the program.
    Till() {
        auto c = db.connect();
        ali = test::addAccount(*c, "علي المشتري", 8);
        omar = test::addAccount(*c, "عمر التاجر", 8);
        // Has the sales right but not the receipts' one, for the refusal tested at the end.
        shell::addUser(*c, "seller", "seller-pw", {"B_Sales"});
        receipt(*c, ali, "2026-05-09", 1, 7);
        cashAli = receipt(*c, ali, "2026-05-10", 1, 1200.25);
        chequeOmar = receipt(*c, omar, "2026-05-10", 2, 250);
        ePayAli = receipt(*c, ali, "2026-05-10", 3, 40.5);
        receipt(*c, omar, "2026-05-11", 2, 9);
    }
    // Inserts the row and takes the highest id as its own, which holds while nothing else writes
    // to the table. Every receipt is stored under user 1.
    static std::int64_t receipt(data::Connection& c, std::int64_t account, const char* date,
                                int method, double amount) {
        test::exec(c,
                   "INSERT INTO in_money (no_st, value1, notes, TranDate, Type_Pay, USer_id) "
                   "VALUES (:a, :v, 'دفعة', :d, :p, 1)",
                   {{"a", data::Value(account)},
                    {"v", data::Value(amount)},
                    {"d", data::Value(date)},
                    {"p", data::Value(method)}});
        return data::queryScalar(c, "SELECT max(id) FROM in_money").toInt();
    }
};

// A set, so the comparison ignores the order of the rows; the order is touched only by the check
// of the first row.
std::set<std::int64_t> ids(const json& report) {
    std::set<std::int64_t> out;
    for (const auto& r : report["rows"])
        out.insert(r["id"].get<std::int64_t>());
    return out;
}

} // namespace

TEST(ReceiptsReportCli, ListsTheDayByMethodAndAccountWithTheTotal) {
    Till till;
    const std::vector<std::string> day = {"receipts-report", "--from", "2026-05-10", "--to",
                                          "2026-05-10"};
    // Adds options to a copy, so the plain arguments for the day stay as they are for the next
    // case.
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> a = day;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::set<std::int64_t> expected;
        double total;
    };
    const Case cases[] = {
        {"every method", {}, {till.cashAli, till.chequeOmar, till.ePayAli}, 1200.25 + 250 + 40.5},
        {"one method", {"--pay", "2"}, {till.chequeOmar}, 250},
        {"one account",
         {"--account", std::to_string(till.ali)},
         {till.cashAli, till.ePayAli},
         1240.75},
        {"account and method",
         {"--account", std::to_string(till.ali), "--pay", "3"},
         {till.ePayAli},
         40.5},
        {"a method with none", {"--pay", "5"}, {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const json r = till.ok(with(k.options));
        EXPECT_EQ(ids(r), k.expected);
        // For ali's two receipts 1200.25 + 40.5 = 1240.75; a receipt of 7 or 9 slipping in from a
        // neighbouring day would show here as well as in the ids.
        EXPECT_NEAR(r["total"].get<double>(), k.total, 1e-3);
    }
    // The rows as the receipts list gives them.
    const json all = till.ok(day);
    // The first row is the cash receipt, the first stored of that day. The reference points into
    // all, which has to stay alive while it is used.
    const json& first = all["rows"][0];
    EXPECT_EQ(first["id"], till.cashAli);
    EXPECT_EQ(first["Lookup_Type_Pay"], "نقداً");
    EXPECT_EQ(first["Lookup_Customer"], "علي المشتري");
    EXPECT_EQ(first["TranDate"], "2026-05-10");
    EXPECT_EQ(first["Lookup_User"], test::kAdmin);
}

TEST(ReceiptsReportCli, PrintsTheListWithItsTotalAndRefusesWhatItCannotDo) {
    Till till;
    const std::string pdf = till.dir.file("day.pdf");
    const auto printed =
        till.cli({"receipts-report", "--from", "2026-05-10", "--to", "2026-05-10", "--pdf", pdf});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const std::string text = test::pdfText(pdf);
    EXPECT_TRUE(has(text, std::to_string(till.chequeOmar))) << text;
    // 1200.25 + 250 + 40.5 = 1490.75. The total is printed with a thousands separator and the
    // amount in a row without one, so the two checks look for different forms.
    EXPECT_TRUE(has(text, "1,490.75")) << "the total: " << text;
    EXPECT_TRUE(has(text, "1200.25")) << text;

    // An empty period prints nothing, and says so.
    const std::string none = till.dir.file("none.pdf");
    const auto empty =
        till.cli({"receipts-report", "--from", "2027-01-01", "--to", "2027-01-31", "--pdf", none});
    // Status 1 is for a request that is well formed but cannot be carried out, here and for the
    // seller below; the malformed ones in the table give 2.
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(has(empty.err, "nothing was printed")) << empty.err;
    // The refusal must not leave an empty file behind either.
    EXPECT_FALSE(std::filesystem::exists(none));

    struct Bad {
        std::vector<std::string> args;
        int status;
    };
    // In turn: no end date, a day February does not have, a method that begins with a number but
    // is not one, and two kinds of output asked for at once.
    const Bad bad[] = {
        {{"receipts-report", "--from", "2026-05-10"}, 2},
        {{"receipts-report", "--from", "2026-02-30", "--to", "2026-05-10"}, 2},
        {{"receipts-report", "--from", "2026-05-10", "--to", "2026-05-10", "--pay", "1 or 1=1"}, 2},
        {{"receipts-report", "--from", "2026-05-10", "--to", "2026-05-10", "--json", "--pdf", pdf},
         2},
    };
    for (const Bad& b : bad) {
        const auto r = till.cli(b.args);
        // The last argument tells the cases apart in the failure message, since the loop sets no
        // trace of its own.
        EXPECT_EQ(r.status, b.status) << b.args.back() << ": " << r.err;
    }
    const auto seller = till.as("seller", "seller-pw",
                                {"receipts-report", "--from", "2026-05-10", "--to", "2026-05-10"});
    EXPECT_EQ(seller.status, 1);
    // The login itself is valid; the message has to name the right that is lacking, the same one
    // the window asks for.
    EXPECT_TRUE(has(seller.err, "B_in_money")) << seller.err;
}
