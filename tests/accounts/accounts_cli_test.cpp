/*
 * Runs the built command-line program as a child process against a temporary database and checks
 * its exit status, its JSON output and the text of the PDFs it writes. Each test makes its own
 * Cli, seeds rows through commands or straight by SQL, and then works through run() or json().
 * Printed reports are read back with pdftotext, which has to be installed under /usr/bin.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/test_support.h"

using namespace zumraqa;

namespace {

struct Cli {
    test::TestDatabase db;
    test::TempDir dir;
    // dir is declared above keyFile because members are initialised in that order and the path is
    // made from it. The constructor then writes the key before a command can run.
    std::string keyFile = dir.file("key");
    Cli() { std::ofstream(keyFile) << test::kKey << "\n"; }
    test::RunResult run(std::vector<std::string> args, const char* user = test::kAdmin) {
        std::vector<std::string> all = {"--database", db.path(), "--key-file", keyFile, "--user", user};
        // The common options go first and the caller's words after them, so a subcommand such as
        // account add follows --user. The password travels in the environment, not in the argument
        // list.
        all.insert(all.end(), args.begin(), args.end());
        return test::runProgram(ZUMRAQA_CLI, all, {std::string("ZUMRAQA_PASSWORD=") + test::kAdminPassword});
    }
    nlohmann::json json(std::vector<std::string> args) {
        args.insert(args.begin(), "--json");
        auto r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Parsing is tried only after exit status 0. Otherwise the failure is recorded with the
        // program's error text and a null JSON value comes back, so the test carries on.
        return r.status == 0 ? nlohmann::json::parse(r.out) : nlohmann::json();
    }
};

std::string pdfText(const std::string& pdf) {
    auto r = test::runProgram("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Right-to-left runs come back with bidi controls around them.
    std::string out;
    for (std::size_t i = 0; i < r.out.size(); ++i) {
        if (r.out.compare(i, 3, "\xE2\x80\xAB") == 0 || r.out.compare(i, 3, "\xE2\x80\xAC") == 0 ||
            r.out.compare(i, 3, "\xE2\x80\xAA") == 0) {
            // Each of these marks is three bytes in UTF-8: two are skipped here and the loop's own
            // ++i takes the third. Left in, they could split a text that a test searches for.
            i += 2;
            continue;
        }
        out += r.out[i];
    }
    return out;
}

} // namespace

TEST(AccountsCli, AddShowListAndRefusals) {
    Cli cli;
    auto added = cli.json({"account", "add", "  علي الزبون ", "--type", "8", "--mobile", "0912", "--opening-balance",
                           "25.5"});
    EXPECT_EQ(added["name_st"], "علي الزبون");
    EXPECT_EQ(added["Lookup_Type_Account"], "الزبائن");
    EXPECT_FALSE(added["DATECREATE"].is_null());
    const auto no = added["no_st"].get<long long>();
    auto sub = cli.json({"account", "add", "فرع", "--type", "7", "--parent", std::to_string(no)});
    EXPECT_EQ(sub["Lookup_Account"], "علي الزبون");

    auto shown = cli.json({"account", "show", std::to_string(no)});
    EXPECT_DOUBLE_EQ(shown["bal"].get<double>(), 25.5);
    EXPECT_EQ(cli.json({"account", "list", "--name", "عل"}).size(), 1u);
    EXPECT_EQ(cli.json({"account", "list", "--type", "7"}).size(), 1u);

    // Status 1 answers a well-formed request that the data refuses, such as the unknown type 999.
    // Status 2 answers an argument that cannot be read, such as eight here or month 13 below.
    EXPECT_EQ(cli.run({"account", "add", "x", "--type", "999"}).status, 1);
    EXPECT_EQ(cli.run({"account", "add", "x", "--type", "eight"}).status, 2);
    EXPECT_EQ(cli.run({"account", "show", "999"}).status, 1);
    auto r = cli.run({"account", "delete", std::to_string(no), "--yes"});
    EXPECT_EQ(r.status, 1) << "the sub-account still names it";
    EXPECT_EQ(cli.run({"statement", std::to_string(no), "--from", "2026-13-01", "--to", "2026-12-31"}).status, 2);
}

TEST(AccountsCli, StatementAndBalancesAgreeAndPrint) {
    Cli cli;
    std::int64_t a = 0;
    {
        auto c = cli.db.connect();
        a = test::addAccount(*c, "زبون الكشف", 8, 100);
        test::addSale(*c, a, "2026-01-10", 4, 1234.5);
        test::exec(*c, "INSERT INTO in_money (no_st, value1, TranDate, Type_Pay) VALUES (:a, 200, '2026-01-11', 2)",
                   {{"a", a}});
        test::exec(*c, "INSERT INTO out_money (no_st, value1, TranDate, Type_Pay) VALUES (:a, 50, '2026-01-12', 1)",
                   {{"a", a}});
    }
    auto st = cli.json({"statement", std::to_string(a), "--from", "2026-01-01", "--to", "2026-12-31"});
    ASSERT_EQ(st["rows"].size(), 3u);
    // Opening 100 + sale 1234.5 - receipt 200 + payment 50 = 1184.5. bal121 is the balance of the
    // row before the last, 100 + 1234.5 - 200 = 1134.5, and date121 is that row's date.
    EXPECT_DOUBLE_EQ(st["bal121_now"].get<double>(), 1184.5);
    EXPECT_DOUBLE_EQ(st["bal121"].get<double>(), 1134.5);
    EXPECT_EQ(st["date121"], "2026-01-11");
    EXPECT_EQ(st["rows"][2]["Notes"], "المدفوعات");

    auto bal = cli.json({"balances", "--type", "8"});
    ASSERT_EQ(bal.size(), 1u);
    EXPECT_DOUBLE_EQ(bal[0]["Balance"].get<double>(), 1184.5);
    EXPECT_EQ(cli.json({"balances"}).size(), 1u);
    EXPECT_EQ(cli.run({"balances", "--type", "7", "--pdf", cli.dir.file("none.pdf")}).status, 1)
        << "nothing to print";

    const std::string pdf = cli.dir.file("statement.pdf");
    auto r = cli.run({"statement", std::to_string(a), "--from", "2026-01-01", "--to", "2026-12-31", "--pdf", pdf});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = pdfText(pdf);
    // Amounts print with a thousands comma and three decimals, dates as day/month/year. The last
    // two dates are the bounds of the requested range, not of a document.
    for (const char* want : {"1,234.500", "1,184.5", "200.000", "10/01/2026", "01/01/2026", "31/12/2026"})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;

    const std::string list = cli.dir.file("balances.pdf");
    ASSERT_EQ(cli.run({"balances", "--pdf", list}).status, 0);
    EXPECT_NE(pdfText(list).find("1,184.500"), std::string::npos) << pdfText(list);

    const std::string accounts = cli.dir.file("accounts.pdf");
    ASSERT_EQ(cli.run({"account", "list", "--pdf", accounts, "--detailed"}).status, 0);
    EXPECT_NE(pdfText(accounts).find(std::to_string(a)), std::string::npos);
}

TEST(AccountsCli, RightsOfTheAccountCommands) {
    Cli cli;
    {
        auto c = cli.db.connect();
        // With no WHERE this sets the rights of every user, including the one the commands run as.
        // Balances and statement are then refused while the account list still works.
        test::exec(*c, "UPDATE users SET B_Account_Sheet = 0, B_Accounts = 1");
    }
    EXPECT_EQ(cli.run({"balances"}).status, 1);
    EXPECT_EQ(cli.run({"statement", "1", "--from", "2026-01-01", "--to", "2026-01-02"}).status, 1);
    EXPECT_EQ(cli.run({"account", "list"}).status, 0);
}
