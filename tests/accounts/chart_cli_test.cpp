// The command line's chart of accounts, journal entries and trial balance, run through the real
// program on a real database.
#include "accounts/chart.h"
#include "accounts/journal.h"
#include "shell/database_setup.h"
#include "support/cli_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zumraqa;
using nlohmann::json;
using test::has;
using test::str;

namespace {

constexpr const char* kClerk = "clerk"; // no rights, not an administrator
constexpr const char* kClerkPassword = "clerk-pw";

// A chart of three levels:
//   1 الاصول            2 الخصوم
//     1/1 المتداولة        2/1 الموردون
//       1/1/1 النقدية
//       1/1/2 المخزون
//     1/5 الثابتة
struct Books : test::CliShop {
    // The clerk gets an empty list of rights, so whatever the clerk manages to do in these tests
    // needs no right at all.
    Books() {
        auto c = db.connect();
        shell::addUser(*c, kClerk, kClerkPassword, {});
    }
    // Adds an account through the program and returns the path it was given. An empty parent makes
    // a top account; extra options such as --code go after the name.
    std::string add(const std::string& parent, const std::string& name,
                    const std::vector<std::string>& more = {}) const {
        std::vector<std::string> args = {"chart", "add", "--parent", parent, name};
        args.insert(args.end(), more.begin(), more.end());
        return ok(args)["path"].get<std::string>();
    }
    // The order matters twice: a parent must exist before its children, and an account without
    // --code takes the next code among its siblings. Swapping the last two accounts under 1/1
    // would swap their paths.
    void chart() const {
        EXPECT_EQ(add("", "الاصول"), "1");
        EXPECT_EQ(add("", "الخصوم"), "2");
        EXPECT_EQ(add("1", "المتداولة"), "1/1");
        EXPECT_EQ(add("1", "الثابتة", {"--code", "5"}), "1/5");
        EXPECT_EQ(add("1/1", "النقدية"), "1/1/1");
        EXPECT_EQ(add("1/1", "المخزون"), "1/1/2");
        EXPECT_EQ(add("2", "الموردون"), "2/1");
    }
    test::RunResult clerk(const std::vector<std::string>& args) const {
        return as(kClerk, kClerkPassword, args);
    }
};

// Keeps the order of the rows, so comparing the result checks the sorting as well as which
// accounts are there.
std::vector<std::string> paths(const json& rows) {
    std::vector<std::string> out;
    for (const json& r : rows)
        out.push_back(r["path"].get<std::string>());
    return out;
}

} // namespace

TEST(ChartCli, TheTreeAddedListedRenamedAndDeleted) {
    Books books;
    books.chart();
    const json tree = books.ok({"chart", "list"});
    // A parent comes before its children and siblings follow their codes, so the whole branch of
    // 1/1 is listed before 1/5.
    EXPECT_EQ(paths(tree),
              (std::vector<std::string>{"1", "1/1", "1/1/1", "1/1/2", "1/5", "2", "2/1"}));
    // The level is the number of parts in the path and code_id is its last part: 1/1/2 has level 3
    // and code 2.
    const struct {
        const char* path;
        int level;
        int code;
        const char* name;
    } want[] = {{"1", 1, 1, "الاصول"},      {"1/1", 2, 1, "المتداولة"}, {"1/1/1", 3, 1, "النقدية"},
                {"1/1/2", 3, 2, "المخزون"}, {"1/5", 2, 5, "الثابتة"},   {"2", 1, 2, "الخصوم"},
                {"2/1", 2, 1, "الموردون"}};
    ASSERT_EQ(tree.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(tree[i]["level"], want[i].level) << i;
        EXPECT_EQ(tree[i]["code_id"], want[i].code) << i;
        EXPECT_EQ(tree[i]["name"], want[i].name) << i;
    }
    // The readable table indents each name by its level.
    const auto table = books.clerk({"chart", "list"});
    EXPECT_EQ(table.status, 0) << table.err;
    // Four blanks must stand before a name at level three.
    EXPECT_TRUE(has(table.out, "    النقدية")) << table.out;

    // Any user keeps the chart.
    const auto renamed = books.clerk({"chart", "rename", "1/5", "الاصول الثابتة"});
    EXPECT_EQ(renamed.status, 0) << renamed.err;
    EXPECT_EQ(renamed.out, "1/5\n");
    // Index 4 is 1/5 in the listing order checked above; the rename leaves its place and path as
    // they were.
    EXPECT_EQ(books.ok({"chart", "list"})[4]["name"], "الاصول الثابتة");

    // Status 1 is a refusal by the chart's own rules, status 2 a command line that is wrong or
    // unconfirmed. Code 0 is a number and so reaches the chart, which refuses it; the code a is
    // stopped earlier.
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message;
    } refused[] = {
        {"with accounts under it",
         {"chart", "delete", "1/1", "--yes"},
         1,
         accounts::kChartHasChildren},
        {"unanswered", {"chart", "delete", "1/5"}, 2, "--yes"},
        {"no such account", {"chart", "delete", "1/9", "--yes"}, 1, accounts::kChartNoSuchAccount},
        {"no such parent",
         {"chart", "add", "--parent", "3", "x"},
         1,
         accounts::kChartNoSuchAccount},
        {"a code taken",
         {"chart", "add", "--parent", "1", "x", "--code", "5"},
         1,
         accounts::kChartCodeTaken},
        {"a code below one", {"chart", "add", "x", "--code", "0"}, 1, accounts::kChartBadCode},
        {"a blank name", {"chart", "rename", "2/1", "   "}, 1, accounts::kChartNameRequired},
        {"a code that is no number", {"chart", "add", "x", "--code", "a"}, 2, "--code"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const auto r = books.cli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
    }
    // None of the refused commands may leave a trace: no account named x was added and nothing was
    // deleted.
    EXPECT_EQ(paths(books.ok({"chart", "list"})),
              (std::vector<std::string>{"1", "1/1", "1/1/1", "1/1/2", "1/5", "2", "2/1"}));

    // The account that could not go without --yes goes with it, as it has no children and no
    // journal lines. The remaining accounts keep their codes.
    EXPECT_EQ(books.ok({"chart", "delete", "1/5", "--yes"})["deleted"], "1/5");
    EXPECT_EQ(paths(books.ok({"chart", "list"})),
              (std::vector<std::string>{"1", "1/1", "1/1/1", "1/1/2", "2", "2/1"}));
}

// Follows one entry from typing to posting, then adds an uneven entry and a second balanced one.
// The trial balance at the end depends on all three, so amounts changed in an early step must be
// changed in the later sums too.
TEST(ChartCli, AnEntryTypedSavedPostedAndCountedInTheTrialBalance) {
    Books books;
    books.chart();
    // A clerk types and saves an entry.
    auto r =
        books.clerk({"--json", "journal", "new", "--date", "2026-03-05", "--notes", "شراء بضاعة"});
    // Without a successful run there is no JSON to take the entry's id from, so the test stops
    // here.
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string entry = str(json::parse(r.out)["id"]);
    // The credit is typed with a decimal comma. It must be read as 150.5, or the entry would not
    // balance when it is saved.
    for (const auto& line : {std::vector<std::string>{"--account", "1/1/2", "--debit", "150.5"},
                             std::vector<std::string>{"--account", "2/1", "--credit", "150,5"}}) {
        std::vector<std::string> args = {"journal", "line", entry};
        args.insert(args.end(), line.begin(), line.end());
        r = books.clerk(args);
        EXPECT_EQ(r.status, 0) << r.err;
    }
    r = books.clerk({"--json", "journal", "save", entry});
    ASSERT_EQ(r.status, 0) << r.err;
    // Saving sets Balanced because the debits and credits are both 150.5; posting is a separate
    // step that sets ok.
    EXPECT_EQ(json::parse(r.out)["Balanced"], 1);

    // Posting is the administrator's, and asked for.
    r = books.clerk({"journal", "post", entry, "--yes"});
    // The clerk is refused even with --yes, so the confirmation does not stand in for the right.
    // The next attempt has the right but no confirmation, and ends as a usage error with 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, accounts::kPostEntryAdminOnly)) << r.err;
    r = books.cli({"journal", "post", entry});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "--yes")) << r.err;
    EXPECT_EQ(books.ok({"journal", "post", entry, "--yes"})["ok"], 1);

    const json shown = books.ok({"journal", "show", entry});
    EXPECT_EQ(shown["DateTran"], "2026-03-05");
    EXPECT_EQ(shown["notes"], "شراء بضاعة");
    EXPECT_EQ(shown["Balanced"], 1);
    EXPECT_EQ(shown["ok"], 1);
    EXPECT_NEAR(shown["debits"].get<double>(), 150.5, 1e-3);
    EXPECT_NEAR(shown["credits"].get<double>(), 150.5, 1e-3);
    // The count is checked first because the lines are then read by index, in the order they were
    // typed.
    ASSERT_EQ(shown["lines"].size(), 2u);
    EXPECT_EQ(shown["lines"][0]["path"], "1/1/2");
    EXPECT_TRUE(has(shown["lines"][0]["AccName"].get<std::string>(), "المخزون"));
    EXPECT_NEAR(shown["lines"][0]["Value1"].get<double>(), 150.5, 1e-3);
    // The side a line does not use is null, not zero.
    EXPECT_TRUE(shown["lines"][0]["Value2"].is_null());
    EXPECT_EQ(shown["lines"][1]["path"], "2/1");
    EXPECT_NEAR(shown["lines"][1]["Value2"].get<double>(), 150.5, 1e-3);

    // A posted entry takes no more lines; an account named by lines stays in the chart.
    r = books.cli({"journal", "line", entry, "--account", "1/1/1", "--debit", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, accounts::kEntryPosted)) << r.err;
    r = books.cli({"chart", "delete", "2/1", "--yes"});
    // Account 2/1 has no children, so only the journal line can be the reason for this refusal.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, accounts::kChartUsedByJournal)) << r.err;

    // An entry that does not balance is not saved: it stays unbalanced and out of the balance.
    const std::string uneven = str(books.ok({"journal", "new", "--date", "2026-03-06"})["id"]);
    // Debits of 100 against credits of 90: each line is accepted by itself, and the difference is
    // noticed only on saving.
    books.ok({"journal", "line", uneven, "--account", "1/1/1", "--debit", "100"});
    books.ok({"journal", "line", uneven, "--account", "2", "--credit", "90"});
    r = books.cli({"journal", "save", uneven});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, accounts::kEntryUnbalanced)) << r.err;
    EXPECT_EQ(books.ok({"journal", "show", uneven})["Balanced"], 0);
    const json listed = books.ok({"journal", "list", "--from", "2026-03-01", "--to", "2026-03-31"});
    // The list shows unbalanced entries as well, with the later date second. With --from
    // 2026-03-07 and no end date it is empty, as both entries are older.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1]["Balanced"], 0);
    EXPECT_TRUE(books.ok({"journal", "list", "--from", "2026-03-07"}).empty());

    // A saved entry on a level-one account and one on a level-two account.
    const std::string other = str(books.ok({"journal", "new", "--date", "2026-03-31"})["id"]);
    // This entry is dated on the last day of the period, so it also shows that the to-date is
    // included. It is saved but never posted, and the trial balance still counts it. Its credit
    // goes straight to account 2, which has an account under it.
    books.ok({"journal", "line", other, "--account", "1/1/1", "--debit", "40"});
    books.ok({"journal", "line", other, "--account", "2", "--credit", "40"});
    books.ok({"journal", "save", other});

    // At level 1 everything below is added into the top account: 150.5 + 40 = 190.5 on each side.
    // At level 3 each account shows its own amounts, so 2 keeps the 40 entered on it directly and
    // 2/1 stands apart with 150.5. Accounts without amounts of their own, such as 1/1 and 1/5, are
    // left out.
    const struct {
        const char* level;
        std::vector<std::string> paths;
        std::vector<double> debits, credits;
    } levels[] = {{"1", {"1", "2"}, {190.5, 0}, {0, 190.5}},
                  {"3", {"1/1/1", "1/1/2", "2", "2/1"}, {40, 150.5, 0, 0}, {0, 0, 40, 150.5}}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level);
        const json trial = books.ok(
            {"trial-balance", "--from", "2026-03-01", "--to", "2026-03-31", "--level", l.level});
        EXPECT_EQ(paths(trial["rows"]), l.paths);
        // A failed comparison of the paths does not stop the test, so the loop is bounded by both
        // lists.
        for (std::size_t i = 0; i < l.paths.size() && i < trial["rows"].size(); ++i) {
            EXPECT_NEAR(trial["rows"][i]["debit"].get<double>(), l.debits[i], 1e-3);
            EXPECT_NEAR(trial["rows"][i]["credit"].get<double>(), l.credits[i], 1e-3);
        }
        // The totals are the same at both levels. Had the uneven entry been counted, the debits
        // would come to 290.5.
        EXPECT_NEAR(trial["debits"].get<double>(), 190.5, 1e-3);
        EXPECT_NEAR(trial["credits"].get<double>(), 190.5, 1e-3);
    }

    const std::string pdf = books.dir.file("trial.pdf");
    r = books.clerk({"trial-balance", "--from", "2026-03-01", "--to", "2026-03-31", "--level", "3",
                     "--pdf", pdf});
    // The clerk, who has no rights, may print the trial balance, unlike the cash book.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, pdf)) << r.out;
    const std::string text = test::pdfText(pdf);
    // The print writes amounts with three decimals and dates as day, month and year, while the
    // command line takes year first.
    for (const char* want :
         {"1/1/1", "1/1/2", "2/1", "150.500", "190.500", "01/03/2026", "31/03/2026", "1 of 1"})
        EXPECT_TRUE(has(text, want)) << want << " in\n" << text;
    // 100.000 could only come from the entry that was never saved.
    EXPECT_FALSE(has(text, "100.000")) << text;

    // A line must name one side, so giving neither or both is a usage error, and so is level 5. An
    // unknown account, an amount that is no number and an unknown entry are found out later and
    // end with 1.
    const struct {
        std::vector<std::string> args;
        int status;
    } usage[] = {
        {{"trial-balance", "--from", "2026-03-01"}, 2},
        {{"trial-balance", "--from", "2026-03-01", "--to", "2026-02-30"}, 2},
        {{"trial-balance", "--from", "2026-03-01", "--to", "2026-03-31", "--level", "5"}, 2},
        {{"journal", "line", other, "--account", "1/1/1"}, 2},
        {{"journal", "line", other, "--account", "1/1/1", "--debit", "1", "--credit", "1"}, 2},
        {{"journal", "line", other, "--account", "7/7", "--debit", "1"}, 1},
        {{"journal", "line", other, "--account", "1/1/1", "--debit", "x"}, 1},
        {{"journal", "show", "999"}, 1},
        {{"journal", "new", "--date", "2026-13-01"}, 2},
    };
    for (const auto& u : usage) {
        const auto run = books.cli(u.args);
        EXPECT_EQ(run.status, u.status) << json(u.args).dump() << "\n" << run.err;
    }
}
