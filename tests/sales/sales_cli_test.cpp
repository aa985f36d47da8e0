/*
 * Runs the command-line program as a separate process against a temporary database and checks its
 * exit status, its messages and the rows left behind. A test seeds items and accounts, creates an
 * invoice with `--json`, takes the id from the printed object and passes it to the later calls.
 * Only the database carries state between those calls, so their order matters. Status 1 stands for
 * a refused operation, and status 2 for a command line that is malformed or lacks something the
 * call needs.
 */
#include "sales/sales.h"
#include "support/test_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zumraqa;

namespace {
struct Shop {
    test::TestDatabase db;
    test::TempDir dir;
    // Must stay below `dir`: members are initialised in declaration order, and this one calls
    // dir.file().
    std::string keyFile = dir.file("key");
    // The unnamed stream closes at the end of the statement, so the key is on disk before cli()
    // first runs.
    Shop() { std::ofstream(keyFile) << test::kKey << "\n"; }
    // Puts the options every call needs ahead of the verb and its arguments, and hands the
    // password over in the environment rather than as an argument.
    test::RunResult cli(std::vector<std::string> args) {
        std::vector<std::string> all = {"--database", db.path(), "--key-file",
                                        keyFile,      "--user",  test::kAdmin};
        all.insert(all.end(), args.begin(), args.end());
        return test::runProgram(ZUMRAQA_CLI, all,
                                {std::string("ZUMRAQA_PASSWORD=") + test::kAdminPassword});
    }
};
} // namespace

TEST(SalesCli, ASaleFromNewToDelete) {
    Shop shop;
    {
        // The inner block ends this connection before the program opens the same database.
        auto c = shop.db.connect();
        test::exec(*c, "INSERT INTO ITEMS (ID_ITEM, ITEM, PRICE_ONE, PRICE_BOX, Rate, UNIT_ONE, "
                       "UNIT_BOX, CAP) "
                       "VALUES ('123', 'قلم', 2, 20, 1.5, 1, 2, 12)");
        test::addAccount(*c, "زبون", 8);
    }
    auto r = shop.cli({"--json", "sale", "new", "--pay", "4", "--customer", "1", "--type", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    const std::string id = std::to_string(j["id"].get<long long>());
    EXPECT_EQ(j["StNo"], 1);
    EXPECT_EQ(j["id_master"], 2);
    EXPECT_EQ(j["idDisplay"], 4);

    // On account without a customer stops with 2. The list further down expects one invoice, so
    // this call must not leave a header behind.
    EXPECT_EQ(shop.cli({"sale", "new", "--pay", "4"}).status, 2) << "on account needs a customer";

    // The code is typed in Arabic-Indic digits and the quantity with a decimal comma; they have to
    // match the stored code 123 and mean 2.5.
    r = shop.cli({"--json", "sale", "scan", id, "١٢٣", "--qty", "2,5"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = shop.cli({"--json", "sale", "add", id, "--item", "1", "--qty", "1", "--unit", "box"});
    ASSERT_EQ(r.status, 0) << r.err;
    j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["lines"].size(), 2u);
    EXPECT_NEAR(j["lines"][1]["Price"].get<double>(), 18, 1e-3) << "wholesale box: Rate x CAP";
    // The scanned line is 2.5 x PRICE_ONE 2 = 5 even on this type 2 invoice; the added box is Rate
    // 1.5 x CAP 12 = 18, not PRICE_BOX 20.
    EXPECT_NEAR(j["Tot"].get<double>(), 5 + 18, 1e-3);

    r = shop.cli({"sale", "scan", id, "000"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("عفواً الباكود غير مدرج"), std::string::npos) << r.err;

    const std::string line = std::to_string(j["lines"][0]["id"].get<long long>());
    EXPECT_EQ(shop.cli({"sale", "delete-line", id, line}).status, 2) << "the question needs --yes";
    // Removing the scanned line takes its 5 off the total of 23 and leaves the box line, which the
    // posted checks use later.
    r = shop.cli({"--json", "sale", "delete-line", id, line, "--yes"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(nlohmann::json::parse(r.out)["Tot"].get<double>(), 18, 1e-3);

    ASSERT_EQ(shop.cli({"sale", "post", id, "--yes"}).status, 0);
    r = shop.cli({"sale", "post", id, "--yes"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("عفواً الفاتورة مرحلية"), std::string::npos);
    // Every verb that could write to the posted invoice is refused and changes nothing.
    const std::string kept = std::to_string(j["lines"][1]["id"].get<long long>());
    // The whole printed invoice is kept as text, so a change to any field or line it shows fails
    // the comparison after the loop.
    const auto before = shop.cli({"--json", "sale", "show", id}).out;
    const std::vector<std::vector<std::string>> verbs = {
        {"sale", "scan", id, "123"},
        {"sale", "scan", id, "123", "--box"},
        {"sale", "add", id, "--item", "1", "--qty", "1"},
        {"sale", "delete-line", id, kept, "--yes"},
        {"sale", "post", id, "--yes"},
    };
    for (const auto& v : verbs) {
        SCOPED_TRACE(v[1]);
        r = shop.cli(v);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("عفواً الفاتورة مرحلية"), std::string::npos) << r.err;
        // The item exists, so the refusal must not be reported as an unknown item as well.
        EXPECT_EQ(r.err.find("no such item"), std::string::npos) << r.err;
    }
    EXPECT_EQ(shop.cli({"--json", "sale", "show", id}).out, before);

    // A range this wide keeps the check independent of the day the invoice was dated.
    r = shop.cli({"--json", "sale", "list", "--from", "2000-01-01", "--to", "2999-12-31"});
    ASSERT_EQ(r.status, 0) << r.err;
    j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0]["ok"], 1);

    // A wrong code is refused even with --yes and must leave the invoice for the next call. With
    // the right code a posted invoice can be deleted, after which showing it fails.
    EXPECT_EQ(shop.cli({"sale", "delete", id, "--code", "1234", "--yes"}).status, 1);
    EXPECT_EQ(shop.cli({"sale", "delete", id, "--code", "73916458", "--yes"}).status, 0);
    EXPECT_EQ(shop.cli({"sale", "show", id}).status, 1);
}

// What the screens refuse, the command line refuses too, with a message and nothing stored.
TEST(SalesCli, BadQuantitiesDatesAndAccountsAreRefused) {
    Shop shop;
    {
        auto c = shop.db.connect();
        test::exec(*c, "INSERT INTO ITEMS (ID_ITEM, ITEM, PRICE_ONE, PRICE_BOX, Rate, UNIT_ONE, "
                       "UNIT_BOX, CAP) VALUES ('123', 'قلم', 2, 20, 1.5, 1, 2, 12)");
        test::addAccount(*c, "زبون", 8);
        // Accounts are numbered in the order they are added, so this one, of type 9 rather than 8,
        // is the `--customer 2` refused below.
        test::addAccount(*c, "مورد", 9);
    }
    // A sale on account is charged to a customer only.
    auto r = shop.cli({"sale", "new", "--pay", "4", "--customer", "2"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(sales::kNotCustomer), std::string::npos) << r.err;
    r = shop.cli({"--json", "sale", "new", "--pay", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string id = std::to_string(nlohmann::json::parse(r.out)["id"].get<long long>());

    // Two values lie below the range and two above it. 1e308 is still a finite double, so it has
    // to be caught by the bound and not by number parsing.
    for (const char* q : {"-5", "0", "1e9", "1e308"}) {
        SCOPED_TRACE(q);
        r = shop.cli({"sale", "scan", id, "123", "--qty", q});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("out of range"), std::string::npos) << r.err;
        r = shop.cli({"sale", "add", id, "--item", "1", "--qty", q});
        EXPECT_EQ(r.status, 1) << r.err;
    }
    r = shop.cli({"sale", "add", id, "--item", "1", "--qty", ""});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(sales::kBadQuantity), std::string::npos) << r.err;

    r = shop.cli({"sale", "list", "--from", "abc", "--to", "2026-01-01"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--from takes a date YYYY-MM-DD"), std::string::npos) << r.err;

    auto c = shop.db.connect();
    EXPECT_EQ(data::queryScalar(*c, "SELECT count(*) FROM d_z").toInt(), 0);
    // The one header is the cash invoice; the refused sale on account stored none. Its Tot is
    // still null rather than 0, because no line was ever added to it.
    EXPECT_EQ(data::queryScalar(*c, "SELECT count(*) FROM Looksys").toInt(), 1);
    EXPECT_TRUE(data::queryScalar(*c, "SELECT Tot FROM Looksys").isNull());
}

// A line is refused when its amount, its pieces or the invoice total would pass their bounds,
// or when it is a box line of an item that cannot sell boxes; nothing is stored.
TEST(SalesCli, LinesOutOfBoundsOrWithoutABoxAreRefused) {
    Shop shop;
    // The cases below use `--item 1` and `--item 3`, which are positions in this list, so keep the
    // order. NOBOX has a box price but no box unit; NOPRICE has the unit but no box price.
    const std::vector<std::vector<std::string>> items = {
        {"--name", "big", "--code", "BIG1", "--price", "999999999"},
        {"--name", "box", "--code", "BOX1", "--price", "1", "--box-price", "24", "--unit-one", "1",
         "--unit-box", "2", "--cap", "24"},
        {"--name", "nobox", "--code", "NOBOX", "--price", "10", "--box-price", "20", "--unit-one",
         "1", "--cap", "2"},
        {"--name", "noprice", "--code", "NOPRICE", "--price", "10", "--unit-one", "1",
         "--unit-box", "2", "--cap", "12"},
    };
    for (auto args : items) {
        args.insert(args.begin(), {"item", "add"});
        const auto r = shop.cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    auto r = shop.cli({"--json", "sale", "new", "--pay", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string id = std::to_string(nlohmann::json::parse(r.out)["id"].get<long long>());
    // Each case should trip one bound. Two BIG1 make 1,999,999,998, too large an amount, although
    // the price alone is accepted. A million boxes of BOX1 cost only 24,000,000, but they hold
    // 24,000,000 pieces, so there the quantity is what is refused.
    const struct {
        std::vector<std::string> args;
        std::string refusal;
    } cases[] = {
        {{"scan", id, "BIG1", "--qty", "1000000"}, "the amount is out of range"},
        {{"add", id, "--item", "1", "--qty", "2"}, "the amount is out of range"},
        {{"scan", id, "BOX1", "--qty", "1000000", "--box"}, "the quantity is out of range"},
        {{"add", id, "--item", "3", "--qty", "3", "--unit", "box"}, sales::kNoBoxUnit},
        {{"scan", id, "NOPRICE", "--qty", "3", "--box"}, sales::kNoBoxPrice},
    };
    for (auto& k : cases) {
        auto args = k.args;
        args.insert(args.begin(), "sale");
        SCOPED_TRACE(args[1] + " " + args[3]);
        r = shop.cli(args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(k.refusal), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("no such item"), std::string::npos) << r.err;
    }
    // All the cases ran against the same invoice, so one look at the end covers them all.
    auto c = shop.db.connect();
    EXPECT_EQ(data::queryScalar(*c, "SELECT count(*) FROM d_z").toInt(), 0);
    EXPECT_TRUE(data::queryScalar(*c, "SELECT Tot FROM Looksys").isNull());
}
