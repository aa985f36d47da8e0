/*
 * Runs the command-line program as a child process against a fresh database file and checks its
 * exit status, error text and output. Each call is a separate process, so state passes from one
 * call to the next only through the files in the fixture's temporary directory. Where a test needs
 * rows, a count or a trigger, it opens the same database directly with the default key. The
 * expected statuses form a contract: 0 for success, 1 for a refusal, 2 for a command line that
 * cannot be understood, 3 for a system failure.
 */
#include "data/sqlcipher_connection.h"
#include "shell/settings.h"
#include "support/test_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zumraqa {
namespace {

// The default environment holds boss's password, so a call as another user must pass its own.
test::RunResult cli(const std::vector<std::string>& args,
                    const std::vector<std::string>& env = {"ZUMRAQA_PASSWORD=boss-pw"}) {
    return test::runProgram(ZUMRAQA_CLI, args, env);
}

struct StockCli : ::testing::Test {
    // Members are initialised in this order: db needs dir, and boss copies db.
    test::TempDir dir;
    std::string db = dir.file("shop.db");
    std::vector<std::string> boss = {"--database", db, "--user", "boss"};

    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // administrator.
        ASSERT_EQ(cli({"--database", db, "init", "--admin", "boss"}).status, 0);
    }
    // Takes who by value, so appending the verb leaves boss unchanged for the next call.
    std::vector<std::string> as(std::vector<std::string> who, std::vector<std::string> args) {
        who.insert(who.end(), args.begin(), args.end());
        return who;
    }
    // The table name is joined into the SQL because a parameter can bind only a value, not an
    // identifier.
    void addLine(const char* table, std::int64_t item, double qty, int unit) {
        auto c = data::SqlCipherConnection::open(db, shell::Settings::kDefaultDatabaseKey);
        test::exec(*c,
                   std::string("INSERT INTO ") + table +
                       " (id_m, id_item, Qty, ID_uNIT) VALUES (1, :i, :q, :u)",
                   {{"i", data::Value(static_cast<long long>(item))},
                    {"q", data::Value(qty)},
                    {"u", data::Value(unit)}});
    }
};

// Bad input is refused with a message and stores nothing, whichever verb brings it.
TEST_F(StockCli, BadNamesNumbersAndSearchesAreRefused) {
    // Opens a new connection for each count, so it sees what the child processes have stored.
    const auto items = [&] {
        auto c = data::SqlCipherConnection::open(db, shell::Settings::kDefaultDatabaseKey);
        return data::queryScalar(*c, "SELECT count(*) FROM ITEMS").toInt();
    };
    // Numeric cases expect a range message, text cases the name of the offending column. The last
    // literal is split because "\x013" would be read as a single hex escape.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--name", "x", "--price", "-5"}, "out of range"},
        {{"--name", "x", "--price", "1e20"}, "out of range"},
        {{"--name", "x", "--box-price", "1e308"}, "out of range"},
        {{"--name", "x", "--cost", "-0.5"}, "out of range"},
        {{"--name", "x", "--cap", "0"}, "out of range"},
        {{"--name", "x", "--cap", "1e20"}, "out of range"},
        {{"--name", "x", "--opening", "1e308"}, "out of range"},
        {{"--name", "bad\xff\xfe"}, "ITEM"},
        {{"--name", "tab\there"}, "ITEM"},
        {{"--name", "x", "--code", "12\x01" "3"}, "ID_ITEM"},
    };
    for (const auto& k : cases) {
        // Names the failing case, such as "x --price -5"; the size check protects the rows that
        // have only two arguments.
        SCOPED_TRACE(k.args[1] + (k.args.size() > 2 ? " " + k.args[2] + " " + k.args[3] : ""));
        std::vector<std::string> args = {"item", "add"};
        args.insert(args.end(), k.args.begin(), k.args.end());
        const auto r = cli(as(boss, args));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(k.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(items(), 0);

    // A search far longer than any name: a clear refusal, not the engine's.
    const auto r = cli(as(boss, {"item", "list", "--search", std::string(100000, 'x')}));
    EXPECT_EQ(r.status, 1) << r.err;
    // SQLite by default rejects a LIKE pattern above 50,000 bytes with a message naming LIKE, so
    // its absence shows the program refused the text itself.
    EXPECT_EQ(r.err.find("LIKE"), std::string::npos) << r.err;
    EXPECT_EQ(cli(as(boss, {"item", "list", "--search", std::string(100, 'x')})).status, 0);

    // A failure of the database during an import is a system failure, not a refusal.
    const std::string csv = dir.file("items.csv");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // child reads it.
    std::ofstream(csv) << "ITEM,ID_ITEM\nرز,7001\n";
    {
        auto c = data::SqlCipherConnection::open(db, shell::Settings::kDefaultDatabaseKey);
        // The trigger stays in the database and blocks every later insert into ITEMS, so this step
        // must come last in the test.
        c->execute("CREATE TRIGGER full BEFORE INSERT ON ITEMS BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END");
    }
    const auto full = cli(as(boss, {"item", "import", csv}));
    EXPECT_EQ(full.status, 3) << full.err;
    EXPECT_NE(full.err.find("disk is full"), std::string::npos) << full.err;
    EXPECT_EQ(items(), 0);
}

TEST_F(StockCli, ItemsAreAddedImportedShownAndListedWithTheirStock) {
    auto r = cli(as(boss, {"--json", "item", "add", "--name", "شاي", "--code", "6251", "--price",
                           "5", "--cap", "12", "--unit-one", "1", "--unit-box", "2", "--opening",
                           "10", "--cost", "2.5"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto tea = nlohmann::json::parse(r.out)["ID"].get<std::int64_t>();
    r = cli(as(boss, {"item", "add", "--name", "مكرر", "--code", "6251"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("عفواً الباركود موجود مسبقاً"), std::string::npos);
    // Text that is no number gives 2, while a number out of range, such as -5, gives 1.
    EXPECT_EQ(cli(as(boss, {"item", "add", "--name", "x", "--price", "abc"})).status, 2);

    const std::string csv = dir.file("items.csv");
    std::ofstream(csv) << "ITEM,ID_ITEM,PRICE_ONE\nرز,7001,9\nسكر,6251,3\nملح,7002,كثير\n";
    r = cli(as(boss, {"item", "import", csv}));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(csv + ":3: the code 6251"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(csv + ":4: PRICE_ONE is not a number"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("1 items stored, 2 rows rejected"), std::string::npos) << r.out;

    // The opening 10 less 12 pieces plus 3 returned leaves the balance of 1 expected below.
    addLine("d_z", tea, 1, 2);  // a box: 12 pieces
    addLine("d_z2", tea, 3, 1); // customers bring back 3
    {
        auto c = data::SqlCipherConnection::open(db, shell::Settings::kDefaultDatabaseKey);
        test::exec(*c, "INSERT INTO barcode (id_item, barcode) VALUES (:i, '99001')",
                   {{"i", data::Value(static_cast<long long>(tea))}});
    }
    r = cli(as(boss, {"--json", "item", "show", "99001"}));
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["ITEM"], "شاي");
    EXPECT_NEAR(j["Balance"].get<double>(), 1, 1e-3);
    EXPECT_NEAR(j["Lookup_Qty"].get<double>(), 12, 1e-3);
    EXPECT_EQ(j["barcodes"], "99001");
    EXPECT_EQ(cli(as(boss, {"item", "show", "0000"})).status, 1);

    // The rejected third line's name also contains this letter, so a single result confirms that
    // it was not stored.
    r = cli(as(boss, {"--json", "item", "list", "--search", "ر"}));
    ASSERT_EQ(r.status, 0) << r.err;
    j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0]["ID_ITEM"], "7001");

    r = cli(as(boss, {"--json", "stock"}));
    ASSERT_EQ(r.status, 0) << r.err;
    j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_NEAR(j[0]["Balance"].get<double>(), 1, 1e-3);
    // Balance 1 times cost 2.5.
    EXPECT_NEAR(j[0]["Amount_of_Value"].get<double>(), 2.5, 1e-3);
    EXPECT_TRUE(j[1]["Lookup_Qty"].is_null());

    const std::string xlsx = dir.file("stock.xlsx");
    r = cli(as(boss, {"stock", "--xlsx", xlsx}));
    ASSERT_EQ(r.status, 0) << r.err;
    // An xlsx file is a zip archive: texts are looked for in the shared strings, numbers in the
    // sheet itself.
    const auto sheet = test::runProgram("/usr/bin/unzip", {"-p", xlsx, "xl/worksheets/sheet1.xml"});
    const auto strings = test::runProgram("/usr/bin/unzip", {"-p", xlsx, "xl/sharedStrings.xml"});
    for (const char* s : {"قيمة المخزون", "الرصيد الحالي", "شاي", "6251"})
        EXPECT_NE(strings.out.find(s), std::string::npos) << s;
    EXPECT_NE(sheet.out.find("<v>2.5</v>"), std::string::npos);

    for (bool value : {false, true}) {
        const std::string pdf = dir.file(value ? "value.pdf" : "quantities.pdf");
        std::vector<std::string> args = as(boss, {"stock", "--pdf", pdf});
        if (value) args.push_back("--value");
        r = cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // Arabic comes back as shaped glyphs; the screen tests read it normalised.
        const auto text = test::runProgram("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        ASSERT_EQ(text.status, 0);
        EXPECT_NE(text.out.find(value ? "2.50" : "12"), std::string::npos) << text.out;
    }
}

TEST_F(StockCli, TheCatalogueIsForAdministratorsAndTheStockForTheReportsRight) {
    // The first password logs boss in, the second becomes the clerk's.
    ASSERT_EQ(
        cli({"--database", db, "--user", "boss", "user", "add", "clerk", "--rights", "B_Sales"},
            {"ZUMRAQA_PASSWORD=boss-pw", "ZUMRAQA_NEW_PASSWORD=clerk-pw"})
            .status,
        0);
    const std::vector<std::string> clerk = {"--database", db, "--user", "clerk"};
    const std::vector<std::string> env = {"ZUMRAQA_PASSWORD=clerk-pw"};
    EXPECT_EQ(cli(as(clerk, {"item", "list"}), env).status, 1);
    EXPECT_EQ(cli(as(clerk, {"item", "add", "--name", "x"}), env).status, 1);
    EXPECT_EQ(cli(as(clerk, {"stock"}), env).status, 1);
    EXPECT_EQ(cli(as(boss, {"item", "frobnicate"})).status, 2);
    // With --pdf the same option succeeds in the test above; without it the command line is
    // rejected.
    EXPECT_EQ(cli(as(boss, {"stock", "--value"})).status, 2);
}

} // namespace
} // namespace zumraqa
