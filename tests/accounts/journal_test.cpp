/*
 * Runs the chart of accounts, the journal and the trial balance against a fresh database and
 * checks the outcome mostly in the stored rows, not just in what the calls return. An entry goes
 * through a fixed path: it is created, given lines, saved, which marks it balanced if nothing is
 * wrong with it, and then posted, which locks it. Lines arrive either through the grid datasets or
 * through calls that name the entry, and both ways have to keep the same rules. The trial balance
 * tests reuse the journal's fixture and compare its rows with sums worked out separately.
 */
#include "accounts/chart.h"
#include "accounts/journal.h"
#include "accounts/trial_balance.h"
#include "common/dates.h"
#include "shell/interaction.h"
#include "support/test_support.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zumraqa;
using accounts::ChartKey;
using data::DatasetState;
using data::Value;
using shell::Answer;

namespace {

// Amounts are read back and added up as doubles, so they are compared to within a thousandth and
// not for equality.
constexpr double kTol = 1e-3;
// The journal asks a function for today's date and gets this one, so the date of a new entry can
// be checked on whatever day the tests run.
const std::string kToday = "2026-12-13";

Value integer(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

// A fresh database with a small chart, the chart's and the journal's rules and scripted dialogs.
class JournalTest : public ::testing::Test {
protected:
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction ui;
    std::int64_t user = 0;
    // The journal reads this through a function when it needs it, so a test can take the right
    // away and give it back without building a new journal.
    bool admin = true;
    std::unique_ptr<accounts::Chart> chart;
    std::unique_ptr<accounts::Journal> journal;
    // Keys from three places in the chart: assets at the top with cash below it, and income at the
    // top with nothing below it at first.
    ChartKey assets, cash, income;

    void SetUp() override {
        // The number is looked up by name, so the tests do not rely on the order in which the
        // users were stored.
        user = data::queryScalar(c(), "SELECT id FROM users WHERE UserName = :n",
                                 {{"n", Value(test::kAdmin)}})
                   .toInt();
        chart = std::make_unique<accounts::Chart>(*dm, ui, [this] { return user; });
        journal = std::make_unique<accounts::Journal>(
            *dm, ui, [this] { return user; }, [this] { return admin; }, [] { return kToday; });
        assets = *chart->add("", "الأصول");
        // The parent is given by its path, so this relies on the account added just before having
        // received code 1. The paths are then 1 for assets, 1/1 for cash and 2 for income, and the
        // trial balance tests count on them.
        cash = *chart->add("1", "النقدية");
        income = *chart->add("", "الإيرادات");
    }
    void TearDown() override {
        // The journal and the chart are let go in the reverse of the order they were made in,
        // while the data module and the dialogs they were given still exist.
        journal.reset();
        chart.reset();
    }

    data::Connection& c() { return dm->connection(); }
    data::TableDataset& h() { return journal->entries(); }
    data::TableDataset& l() { return journal->lines(); }

    // Gives an empty text when nothing was warned, so a missing warning shows up as a failed
    // comparison and not as a read past the end of an empty list.
    std::string lastWarning() const {
        const auto w = ui.texts("warn");
        return w.empty() ? std::string() : w.back();
    }
    // Reads the table itself and not the dataset, so it tells what was stored even when the grid
    // shows something else. The field name is pasted into the SQL and has to be a column name
    // written in a test; the number is bound.
    Value stored(const std::string& field, std::int64_t entry) {
        return data::queryScalar(c(), "SELECT " + field + " FROM TranMaster WHERE id = :id",
                                 {{"id", integer(entry)}});
    }
    std::int64_t lineCount(std::int64_t entry) {
        return data::queryScalar(c(), "SELECT count(*) FROM TranDetails WHERE id_Master = :id",
                                 {{"id", integer(entry)}})
            .toInt();
    }

    // An entry with lines through the journal's command-line path.
    std::int64_t entry(const std::string& date,
                       const std::vector<std::pair<ChartKey, double>>& lines) {
        const auto id = journal->create(date, "قيد");
        EXPECT_TRUE(id) << lastWarning();
        for (const auto& [account, amount] : lines) {
            // The sign picks the side: {cash, 50} becomes a debit of 50 and {income, -50} a credit
            // of 50. The other side is passed as missing, not as zero.
            const bool ok = amount > 0 ? journal->addLine(*id, account, amount, std::nullopt)
                                       : journal->addLine(*id, account, std::nullopt, -amount);
            EXPECT_TRUE(ok) << lastWarning();
        }
        return id.value_or(0);
    }
    // Goes one step further than entry(), which leaves the entry unsaved and so not marked
    // balanced. Tests that need an entry outside the trial balance use entry() alone.
    std::int64_t savedEntry(const std::string& date,
                            const std::vector<std::pair<ChartKey, double>>& lines) {
        const std::int64_t id = entry(date, lines);
        EXPECT_TRUE(journal->save(id)) << lastWarning();
        return id;
    }
};

// A line as typed in the grid. A side without a value leaves its field untouched, which differs
// from a typed 0, and account tells whether the cash account is filled in.
struct TypedLine {
    bool account;
    std::optional<double> debit, credit;
};

TEST_F(JournalTest, SaveNamesWhatIsWrongAndMarksOnlyAWholeEntryBalanced) {
    struct Case {
        const char* what;
        std::vector<TypedLine> lines;
        std::vector<std::string> problems;
    };
    // The cases keep one fault apart from another where they can: the line with both sides adds up
    // to 100 on each side, so the totals raise no complaint of their own. The empty line gives
    // three problems but not the unbalanced one, as 0 equals 0. At the edge, 100.0004 against 100
    // passes while 100.001 against 100 does not.
    const Case cases[] = {
        {"unbalanced",
         {{true, 100, {}}, {true, {}, 90}},
         {std::string(accounts::kEntryUnbalanced) + "100.000 ≠ 90.000"}},
        {"one line",
         {{true, 50, {}}},
         {accounts::kEntryNeedsTwoLines,
          std::string(accounts::kEntryUnbalanced) + "50.000 ≠ 0.000"}},
        {"a line with both sides",
         {{true, 100, 40}, {true, {}, 60}},
         {accounts::kLineBothSides + std::string("1")}},
        {"a line without account",
         {{false, 100, {}}, {true, {}, 100}},
         {accounts::kLineWithoutAccount + std::string("1")}},
        {"a line with neither side",
         {{true, 100, {}}, {true, {}, 100}, {true, 0, {}}},
         {accounts::kLineNoSide + std::string("3")}},
        {"several at once",
         {{false, {}, {}}},
         {accounts::kEntryNeedsTwoLines, accounts::kLineWithoutAccount + std::string("1"),
          accounts::kLineNoSide + std::string("1")}},
        {"balanced to the thousandth", {{true, 0.1, {}}, {true, 0.2, {}}, {true, {}, 0.3}}, {}},
        {"under half a thousandth apart", {{true, 100.0004, {}}, {true, {}, 100}}, {}},
        {"a thousandth apart",
         {{true, 100.001, {}}, {true, {}, 100}},
         {std::string(accounts::kEntryUnbalanced) + "100.001 ≠ 100.000"}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        const auto id = journal->create("2026-05-01", cs.what);
        ASSERT_TRUE(id);
        // Typed in the grid, where a line is stored as it is left.
        for (const auto& typed : cs.lines) {
            // Nothing here posts the line: the next append stores the one before it, and the last
            // is still being typed when save is called.
            l().append();
            if (typed.account) {
                // Cash is an account of the second level, so two numbers name it and the deeper
                // ones stay null.
                l().setValue("Accid1", integer(cash.id1));
                l().setValue("Accid2", integer(cash.id2));
            }
            if (typed.debit) l().setValue("Value1", Value(*typed.debit));
            if (typed.credit) l().setValue("Value2", Value(*typed.credit));
        }
        // Cleared after the typing, so that what is looked at below comes from the save alone.
        ui.clear();
        const bool saved = journal->save();
        EXPECT_EQ(saved, cs.problems.empty());
        const auto e = accounts::readEntry(c(), *id);
        ASSERT_TRUE(e);
        // The problems are worked out again from the stored lines, which ties the wording of the
        // warning to what is in the database.
        EXPECT_EQ(accounts::entryProblems(e->lines), cs.problems);
        EXPECT_EQ(e->lines.size(), cs.lines.size()) << "the line being typed is stored by the save";
        EXPECT_EQ(e->balanced, saved);
        EXPECT_EQ(h().flag("Balanced"), saved);
        if (saved) {
            EXPECT_TRUE(ui.saw(accounts::kEntrySaved));
            EXPECT_TRUE(ui.texts("warn").empty());
        } else {
            std::string all;
            // A refused save gives its problems in one warning, a line for each and in the order
            // entryProblems lists them, not as several dialogs.
            for (const auto& p : cs.problems)
                all += (all.empty() ? "" : "\n") + p;
            EXPECT_EQ(lastWarning(), all);
        }
    }
}

TEST_F(JournalTest, LinesBelongToTheirEntryAndNeedAStoredOne) {
    ui.clear();
    EXPECT_THROW(l().append(), data::AbortOperation) << "no entry yet";
    EXPECT_EQ(lastWarning(), accounts::kNoEntry);

    // The first entry is left with one line and the second with two, so the count of lines shown
    // tells which entry the grid follows.
    const std::int64_t a = entry("2026-05-01", {{cash, 10}});
    const std::int64_t b = entry("2026-05-02", {{cash, 20}, {income, -20}});
    ASSERT_TRUE(journal->locate(a));
    EXPECT_EQ(l().recordCount(), 1);
    l().append();
    EXPECT_EQ(l().integer("id_Master"), a) << "a new line takes its entry's number";
    // Income is a top account, so its first number alone names it.
    l().setValue("Accid1", integer(income.id1));
    l().setValue("Value2", Value(10.0));
    l().post();
    EXPECT_EQ(l().recordCount(), 2);
    ASSERT_TRUE(journal->locate(b));
    EXPECT_EQ(l().recordCount(), 2);
    l().first();
    EXPECT_EQ(l().integer("id_Master"), b);
    // Counted in the table, since the grid shows the lines of the second entry by now.
    EXPECT_EQ(lineCount(a), 2);

    // An entry being typed has no number yet: its lines wait until it is stored.
    h().append();
    ui.clear();
    EXPECT_THROW(l().append(), data::AbortOperation);
    EXPECT_EQ(lastWarning(), accounts::kNoEntry);
    // The entry begun by append is still open here. It has to be stored and not lost, which is why
    // four entries are listed below: the two from the start, this one and the new one.
    ASSERT_TRUE(journal->newEntry()) << "what was typed is stored, and a new entry begun";
    const std::int64_t fresh = h().integer("id");
    EXPECT_EQ(h().state(), DatasetState::Browse);
    EXPECT_EQ(stored("DateTran", fresh).toString(), kToday);
    EXPECT_EQ(stored("user_id", fresh).toInt(), user);
    EXPECT_FALSE(stored("Balanced", fresh).toBool());
    const auto listed = accounts::listEntries(c());
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].id, a);
    // The entry had a debit of 10 and got its credit of 10 through the grid, and the listing has
    // to add up both.
    EXPECT_NEAR(listed[0].debits, 10, kTol);
    EXPECT_NEAR(listed[0].credits, 10, kTol);
    // The same day at both ends still finds the entry of that day, so both ends of the period are
    // included.
    EXPECT_EQ(
        accounts::listEntries(c(), std::string("2026-05-02"), std::string("2026-05-02")).size(),
        1u);
    EXPECT_TRUE(l().isEmpty());
}

TEST_F(JournalTest, AnyChangeOfASavedEntrysLinesClearsBalanced) {
    struct Case {
        const char* what;
        // Gets the number of the entry shown and of a second saved one, which only the case that
        // moves a line needs.
        std::function<void(std::int64_t entry, std::int64_t other)> change;
        bool staysBalanced;
    };
    const Case cases[] = {
        {"amount changed",
         [&](std::int64_t, std::int64_t) {
             l().first();
             l().edit();
             // The first line is the debit of 50, so the entry would now stand at 60 against 50.
             l().setValue("Value1", Value(60.0));
             l().post();
         },
         false},
        {"account changed",
         [&](std::int64_t, std::int64_t) {
             l().first();
             l().edit();
             // Without its second number the line falls on assets instead of cash. The totals
             // still agree at 50, yet the mark has to go, because it vouches for the lines as they
             // were saved and not just for their sums.
             l().setValue("Accid2", Value());
             l().post();
         },
         false},
        {"line added",
         [&](std::int64_t e, std::int64_t) { ASSERT_TRUE(journal->addLine(e, cash, 1.0, {})); },
         false},
        {"line deleted",
         [&](std::int64_t, std::int64_t) {
             l().last();
             l().remove();
         },
         false},
        {"line moved to another entry",
         [&](std::int64_t, std::int64_t other) {
             l().first();
             l().edit();
             // The move changes the lines of two entries at once: the one it leaves and the one it
             // joins, so both lose the mark.
             l().setValue("id_Master", integer(other));
             l().post();
             EXPECT_FALSE(stored("Balanced", other).toBool());
         },
         false},
        {"line stored unchanged",
         [&](std::int64_t, std::int64_t) {
             l().first();
             l().edit();
             // Editing and posting with nothing changed has to leave the mark alone; otherwise
             // just passing through a line would force another save.
             l().post();
         },
         true},
        {"notes of the entry changed",
         [&](std::int64_t, std::int64_t) {
             h().edit();
             h().setValue("notes", Value("بيان آخر"));
             h().post();
         },
         true},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        // Two new entries are made for each case, so a mark cleared by one case does not reach the
        // next.
        const std::int64_t other = savedEntry("2026-05-01", {{cash, 5}, {income, -5}});
        const std::int64_t e = savedEntry("2026-05-01", {{cash, 50}, {income, -50}});
        ASSERT_TRUE(stored("Balanced", e).toBool());
        ASSERT_TRUE(journal->locate(e));
        EXPECT_TRUE(h().flag("Balanced"));
        cs.change(e, other);
        // The mark is checked in the table and again in the dataset, as the change is made in the
        // lines and the entry on display has to catch up without moving to another one.
        EXPECT_EQ(stored("Balanced", e).toBool(), cs.staysBalanced);
        EXPECT_EQ(h().integer("id"), e);
        EXPECT_EQ(h().flag("Balanced"), cs.staysBalanced) << "the entry shown follows";
        if (!cs.staysBalanced) {
            ui.clear();
            // A cleared mark also closes the way to posting until the entry is saved again.
            EXPECT_FALSE(journal->post());
            EXPECT_EQ(lastWarning(), accounts::kPostUnsavedEntry);
        }
    }
    // A line left being typed is stored as its entry is left, and still clears it.
    const std::int64_t first = savedEntry("2026-05-03", {{cash, 70}, {income, -70}});
    const std::int64_t second = savedEntry("2026-05-03", {{cash, 9}, {income, -9}});
    ASSERT_TRUE(journal->locate(first));
    l().first();
    l().edit();
    l().setValue("Value1", Value(71.0));
    // Moving on stores the open line under the entry being left: the first becomes 71 against 70
    // and loses its mark, while the second, now on display, keeps its own.
    h().next();
    EXPECT_EQ(h().integer("id"), second);
    EXPECT_TRUE(h().flag("Balanced"));
    EXPECT_EQ(l().state(), DatasetState::Browse);
    EXPECT_EQ(l().integer("id_Master"), second);
    EXPECT_FALSE(stored("Balanced", first).toBool());
    EXPECT_NEAR(accounts::readEntry(c(), first)->debits, 71, kTol);

    // Whatever else stores the entry cannot mark it balanced.
    const std::int64_t e = entry("2026-05-01", {{cash, 50}, {income, -40}});
    // The entry stands at 50 against 40. Setting the field by hand and storing it must not stick,
    // since the trial balance takes the mark as its word for which entries count.
    ASSERT_TRUE(journal->locate(e));
    h().edit();
    h().setValue("Balanced", Value(true));
    h().post();
    EXPECT_FALSE(stored("Balanced", e).toBool());
}

TEST_F(JournalTest, PostingIsForAdministratorsAndSavedEntriesOnly) {
    const std::int64_t e = entry("2026-05-01", {{cash, 50}, {income, -50}});
    ASSERT_TRUE(journal->locate(e));
    admin = false;
    // The entry is not saved yet either, but the right to post is checked first, so the warning
    // speaks of that. Both forms of post have to refuse.
    EXPECT_FALSE(journal->post());
    EXPECT_EQ(lastWarning(), accounts::kPostEntryAdminOnly);
    EXPECT_FALSE(journal->post(e));
    EXPECT_EQ(lastWarning(), accounts::kPostEntryAdminOnly);
    admin = true;
    EXPECT_FALSE(journal->post());
    EXPECT_EQ(lastWarning(), accounts::kPostUnsavedEntry);
    ASSERT_TRUE(journal->save());
    // Refusing the question leaves the entry unposted, and the same call goes through once the
    // answer is Yes.
    ui.answer(Answer::No);
    EXPECT_FALSE(journal->post());
    EXPECT_TRUE(ui.saw(accounts::kPostEntryQuestion));
    EXPECT_FALSE(stored("ok", e).toBool());
    ui.answer(Answer::Yes);
    EXPECT_TRUE(journal->post());
    EXPECT_TRUE(stored("ok", e).toBool());
    EXPECT_TRUE(journal->currentPosted());
    // Posting a second time is refused as well, with the warning for an entry that is already
    // posted.
    EXPECT_FALSE(journal->post(e));
    EXPECT_EQ(lastWarning(), accounts::kEntryPosted);
}

TEST_F(JournalTest, APostedEntryAndItsLinesAreLocked) {
    const std::int64_t e = savedEntry("2026-05-01", {{cash, 50}, {income, -50}});
    ASSERT_TRUE(journal->post(e));
    const auto before = accounts::readEntry(c(), e);
    // The picker is set to accept and to return a real account, so if the lock let the call
    // through it would succeed, and the refusal can only come from the lock.
    ui.onModal("F_Select_Accounts", [] { return Answer::Ok; });
    journal->setAccountChoice([this] { return income; });
    struct Case {
        const char* what;
        std::function<bool()> attempt; // false when refused
    };
    // Turns an action that aborts by throwing into one that returns false, so grid actions and
    // journal calls fit the same table. The action is copied into the result, since a reference to
    // the argument would be dead by the time it runs. Other exceptions pass through and fail the
    // test.
    const auto throws = [](const std::function<void()>& f) {
        return [f] {
            try {
                f();
            } catch (const data::AbortOperation&) {
                return false;
            }
            return true;
        };
    };
    const Case cases[] = {
        {"edit a line", throws([&] {
             l().first();
             l().edit();
         })},
        {"delete a line", throws([&] {
             l().first();
             l().remove();
         })},
        {"add a line in the grid", throws([&] { l().append(); })},
        {"add a line by command", [&] { return journal->addLine(e, cash, 1.0, {}); }},
        {"choose an account for a line", [&] { return journal->chooseAccount(); }},
        {"edit the entry", throws([&] { h().edit(); })},
        {"delete the entry in the grid", throws([&] { h().remove(); })},
        {"delete the entry", [&] { return journal->deleteEntry(); }},
        {"save it again", [&] { return journal->save(); }},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        ASSERT_TRUE(journal->locate(e));
        ui.clear();
        EXPECT_FALSE(cs.attempt());
        EXPECT_EQ(lastWarning(), accounts::kEntryPosted);
        // The refusal has to come before a question is asked, so nobody confirms something that is
        // then turned down.
        EXPECT_TRUE(ui.texts("confirm").empty());
        // A refused action may not leave a half-begun line or an entry open for editing behind it.
        EXPECT_NE(l().state(), DatasetState::Insert);
        EXPECT_NE(h().state(), DatasetState::Edit);
        const auto now = accounts::readEntry(c(), e);
        ASSERT_TRUE(now);
        EXPECT_EQ(now->lines.size(), before->lines.size());
        EXPECT_NEAR(now->debits, before->debits, kTol);
        EXPECT_TRUE(now->posted);
        EXPECT_TRUE(now->balanced);
    }
}

TEST_F(JournalTest, DeletingAnEntryTakesItsLinesAfterTheQuestion) {
    // A second entry is kept beside the one deleted, to show that the deletion takes the lines of
    // one entry and not more.
    const std::int64_t keep = savedEntry("2026-05-01", {{cash, 5}, {income, -5}});
    const std::int64_t e = savedEntry("2026-05-02", {{cash, 50}, {income, -50}});
    ASSERT_TRUE(journal->locate(e));
    ui.answer(Answer::No);
    EXPECT_FALSE(journal->deleteEntry());
    EXPECT_EQ(lineCount(e), 2);
    ui.answer(Answer::Yes);
    EXPECT_TRUE(journal->deleteEntry());
    EXPECT_TRUE(ui.saw(accounts::kDeleteEntryQuestion));
    EXPECT_FALSE(accounts::readEntry(c(), e));
    EXPECT_EQ(lineCount(e), 0);
    EXPECT_EQ(lineCount(keep), 2);
}

TEST_F(JournalTest, TheAccountChosenInThePickerGoesOnTheLine) {
    accounts::ChartPicker picker(c());
    // The journal asks for the account through this function, so it gets what the picker holds at
    // that time and not what it held when the function was set.
    journal->setAccountChoice([&] { return picker.result(); });
    bool cancel = false;
    // Stands in for the dialog on screen. It sees cancel by reference, so one handler serves both
    // the refused and the accepted choice.
    ui.onModal("F_Select_Accounts", [&] {
        picker.showing();
        if (cancel) return Answer::Cancel;
        // The picker starts at the top of the chart, where assets come first; going down one step
        // reaches cash, which is then chosen.
        EXPECT_TRUE(picker.descend());
        EXPECT_TRUE(picker.choose());
        return Answer::Ok;
    });
    ui.clear();
    EXPECT_FALSE(journal->chooseAccount()) << "no entry to put a line in";
    const auto e = journal->create("2026-05-01", "");
    ASSERT_TRUE(e);
    cancel = true;
    EXPECT_FALSE(journal->chooseAccount());
    // A cancelled choice must not leave an empty line begun, because leaving it would store it.
    EXPECT_NE(l().state(), DatasetState::Insert);
    cancel = false;
    ASSERT_TRUE(journal->chooseAccount());
    EXPECT_EQ(l().state(), DatasetState::Insert) << "a new line when there was none";
    EXPECT_EQ(l().integer("Accid1"), cash.id1);
    EXPECT_EQ(l().integer("Accid2"), cash.id2);
    // The numbers below the chosen level stay null and are not filled in, which is how a line says
    // that it lies on cash itself.
    EXPECT_TRUE(l().isNull("Accid3"));
    EXPECT_TRUE(l().isNull("Accid4"));
    EXPECT_EQ(l().text("Lookup_Acc2_List"), "النقدية");
    l().setValue("Value1", Value(5.0));
    l().post();
    const auto stored = accounts::readEntry(c(), *e);
    ASSERT_EQ(stored->lines.size(), 1u);
    EXPECT_EQ(stored->lines[0].account, cash);
    EXPECT_EQ(stored->lines[0].accountName, "الأصول / النقدية");
}

TEST_F(JournalTest, CommandLineLinesTakeOneSideAboveZeroOnAnAccountOfTheChart) {
    const auto e = journal->create("2026-05-01", "");
    ASSERT_TRUE(e);
    struct Case {
        const char* what;
        std::int64_t entry;
        ChartKey account;
        std::optional<double> debit, credit;
        std::string message;
    };
    const Case cases[] = {
        {"both sides", *e, cash, 5, 5, accounts::kLineBothSides + std::string("1")},
        {"no side", *e, cash, {}, {}, accounts::kLineNoSide + std::string("1")},
        {"zero", *e, cash, 0, {}, accounts::kBadLineAmount},
        {"negative", *e, cash, {}, -3, accounts::kBadLineAmount},
        {"not a number", *e, cash, std::nan(""), {}, accounts::kBadLineAmount},
        {"no such account",
         *e,
         ChartKey{2, income.id1, cash.id2},
         5,
         {},
         accounts::kChartNoSuchAccount},
        {"no such entry", *e + 10, cash, 5, {}, accounts::kNoEntry},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        ui.clear();
        EXPECT_FALSE(journal->addLine(cs.entry, cs.account, cs.debit, cs.credit));
        EXPECT_EQ(lastWarning(), cs.message);
        // Nothing may be stored by a refused call, and the line number expected by the cases
        // relies on that too.
        EXPECT_EQ(lineCount(*e), 0);
    }
    // The date is well formed but names a day that does not exist, so checking its shape would not
    // be enough.
    EXPECT_FALSE(journal->create("2026-02-30", ""));
    EXPECT_EQ(lastWarning(), accounts::kBadEntryDate);
    // One character more than the 100 the warning has to name.
    EXPECT_FALSE(journal->create("2026-05-01", std::string(101, 'x')));
    EXPECT_NE(lastWarning().find("100"), std::string::npos);
}

// --- the trial balance ---

class TrialBalanceTest : public JournalTest {
protected:
    // The plain sums of the lines a row stands for: those on its account and below it, or, for
    // an account above the level asked, those on it alone.
    std::pair<double, double> plainSums(const ChartKey& k, int level, const std::string& from,
                                        const std::string& to) {
        // Written apart from the code under test, so an error there is not repeated here. Only
        // entries marked balanced count, the dates compare as text because they are stored year
        // first, and coalesce turns the empty sum of no lines into 0.
        std::string sql =
            "SELECT coalesce(sum(d.Value1), 0), coalesce(sum(d.Value2), 0) FROM TranDetails d "
            "JOIN TranMaster m ON m.id = d.id_Master WHERE m.Balanced = 1 AND m.DateTran >= :f "
            "AND m.DateTran <= :t";
        const std::int64_t ids[4] = {k.id1, k.id2, k.id3, k.id4};
        std::vector<std::pair<std::string, Value>> params = {{"f", Value(from)}, {"t", Value(to)}};
        // A key of level 2 fixes the first two numbers and leaves the rest open, which takes in
        // the accounts below it. An empty key of level 0 fixes none, so it sums the lines of the
        // whole period.
        for (int i = 1; i <= k.level; ++i) {
            sql += " AND d.Accid" + std::to_string(i) + " = :a" + std::to_string(i);
            params.emplace_back("a" + std::to_string(i), integer(ids[i - 1]));
        }
        // For cash, at level 2, asked at level 3, this keeps the lines without a third number.
        // Those on accounts below it have rows of their own and would otherwise be counted twice.
        if (k.level < level)
            sql += " AND coalesce(d.Accid" + std::to_string(k.level + 1) + ", 0) = 0";
        auto st = c().prepare(sql);
        for (const auto& [n, v] : params)
            st->bind(n, v);
        // Sums without grouping give one row even when no line matches, so the step has to
        // succeed.
        EXPECT_TRUE(st->step());
        return {st->column(0).toDouble(), st->column(1).toDouble()};
    }
};

TEST_F(TrialBalanceTest, TotalsBalanceAndEveryRowIsThePlainSumOfItsLines) {
    // A chart of three levels, three accounts under each.
    for (int a = 1; a <= 3; ++a) {
        const std::string top = std::to_string(a + 2); // codes 3..5 beside the fixture's 1 and 2
        ASSERT_TRUE(chart->add("", "حساب " + top, a + 2));
        for (int b = 1; b <= 3; ++b) {
            ASSERT_TRUE(chart->add(top, "فرعي " + std::to_string(b)));
            for (int d = 1; d <= 3; ++d)
                ASSERT_TRUE(chart->add(top + "/" + std::to_string(b), "تحليلي"));
        }
    }
    // Taken after the additions, so it holds the fixture's 3 accounts and the 39 new ones.
    // Accounts with others below them are used too, which is what tests the lines lying on an
    // upper account.
    const auto tree = accounts::chartTree(c());
    std::vector<ChartKey> accountsUsed;
    for (const auto& a : tree)
        accountsUsed.push_back(a.key);

    // The seed is fixed, so a failure can be repeated with the same library.
    std::mt19937 rng(20261215);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int i = 0; i < 200; ++i) {
        // The offset runs from 0 to 364, which covers the year from its first day to its last.
        const std::string date = common::addDays("2026-01-01", pick(365));
        // One side carries the whole amount, the other splits it in cents.
        const int parts = 1 + pick(3);
        std::vector<long> cents(static_cast<std::size_t>(parts));
        long total = 0;
        // Each share is set and added to the total in one step, in whole cents so the two sides
        // agree exactly: shares of 1234 and 500 make 1734, or 17.34 against 12.34 and 5.00. A
        // share is at least one cent, because a line of zero would be refused.
        for (auto& ct : cents)
            total += ct = 1 + pick(1000000);
        // Decides which side carries the whole amount and which one is split.
        const double sign = pick(2) ? 1 : -1;
        std::vector<std::pair<ChartKey, double>> lines;
        lines.emplace_back(
            accountsUsed[static_cast<std::size_t>(pick(static_cast<int>(accountsUsed.size())))],
            sign * static_cast<double>(total) / 100);
        for (long ct : cents)
            lines.emplace_back(
                accountsUsed[static_cast<std::size_t>(pick(static_cast<int>(accountsUsed.size())))],
                -sign * static_cast<double>(ct) / 100);
        const std::int64_t e = entry(date, lines);
        // Every tenth entry stays unsaved, and is left out.
        if (i % 10 != 0) {
            ASSERT_TRUE(journal->save(e)) << lastWarning();
        }
    }

    // Finds an account's place in the chart from its four numbers, to check both the order of the
    // rows and their paths.
    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>, std::size_t>
        treeIndex;
    for (std::size_t i = 0; i < tree.size(); ++i)
        treeIndex[{tree[i].key.id1, tree[i].key.id2, tree[i].key.id3, tree[i].key.id4}] = i;
    // Shorter than the year the entries are spread over, so the dates have to leave some of them
    // out.
    const std::string from = "2026-03-01", to = "2026-09-30";
    const auto all = plainSums(ChartKey{}, 0, from, to);
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        const auto tb = accounts::trialBalance(c(), from, to, level);
        ASSERT_FALSE(tb.rows.empty());
        // Stricter than the usual tolerance, since the entries counted balance to the cent.
        EXPECT_NEAR(tb.debits, tb.credits, 1e-6);
        EXPECT_NEAR(tb.debits, all.first, kTol);
        std::size_t lastIndex = 0;
        for (const auto& r : tb.rows) {
            SCOPED_TRACE(r.path);
            const auto it =
                treeIndex.find({r.account.id1, r.account.id2, r.account.id3, r.account.id4});
            ASSERT_NE(it, treeIndex.end());
            // Equality has to pass, as the count starts at 0 and the first row may be the first
            // account of the chart.
            EXPECT_GE(it->second, lastIndex) << "in the chart's order";
            lastIndex = it->second;
            EXPECT_LE(r.account.level, level);
            EXPECT_EQ(r.path, tree[it->second].path);
            const auto [debit, credit] = plainSums(r.account, level, from, to);
            EXPECT_NEAR(r.debit, debit, kTol);
            EXPECT_NEAR(r.credit, credit, kTol);
            EXPECT_NEAR(r.balance(), debit - credit, kTol);
        }
    }
}

TEST_F(TrialBalanceTest, AccountsAreTakenUpToTheLevelAskedAndNeverSpreadBelow) {
    const ChartKey box = *chart->add("1/1", "الصندوق");
    const ChartKey bank = *chart->add("1/1", "البنك");
    const ChartKey sales = *chart->add("2", "المبيعات");
    // The lines lie at three depths on purpose: box and bank on the third level, cash and sales on
    // the second and income at the top, so a level can find some accounts above it and others
    // below.
    savedEntry("2026-04-01", {{box, 100}, {sales, -100}});
    savedEntry("2026-04-02", {{bank, 50}, {income, -50}});
    savedEntry("2026-04-03", {{cash, 7}, {sales, -7}});
    struct Expected {
        std::string path, name;
        double debit, credit;
    };
    // At level 1 assets take 100 + 50 + 7 = 157. At level 2 cash holds the same 157, while income
    // keeps the 50 booked on it and sales take 100 + 7 = 107. At level 3 box and bank stand alone,
    // and cash is left with its own 7.
    const std::map<int, std::vector<Expected>> levels = {
        {1, {{"1", "الأصول", 157, 0}, {"2", "الإيرادات", 0, 157}}},
        {2,
         {{"1/1", "الأصول / النقدية", 157, 0},
          {"2", "الإيرادات", 0, 50},
          {"2/1", "الإيرادات / المبيعات", 0, 107}}},
        {3,
         {{"1/1", "الأصول / النقدية", 7, 0},
          {"1/1/1", "الأصول / النقدية / الصندوق", 100, 0},
          {"1/1/2", "الأصول / النقدية / البنك", 50, 0},
          {"2", "الإيرادات", 0, 50},
          {"2/1", "الإيرادات / المبيعات", 0, 107}}},
    };
    for (const auto& [level, rows] : levels) {
        SCOPED_TRACE(level);
        const auto tb = accounts::trialBalance(c(), "2026-04-01", "2026-04-30", level);
        ASSERT_EQ(tb.rows.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(tb.rows[i].path, rows[i].path);
            EXPECT_EQ(tb.rows[i].name, rows[i].name);
            EXPECT_NEAR(tb.rows[i].debit, rows[i].debit, kTol);
            EXPECT_NEAR(tb.rows[i].credit, rows[i].credit, kTol);
        }
        // The level moves amounts between rows but neither loses nor doubles them, so the totals
        // are 157 at each one.
        EXPECT_NEAR(tb.debits, 157, kTol);
        EXPECT_NEAR(tb.credits, 157, kTol);
    }
    const auto four = accounts::trialBalance(c(), "2026-04-01", "2026-04-30", 4);
    EXPECT_EQ(four.rows.size(), 5u) << "no account of the fourth level: each stays on its own";
}

TEST_F(TrialBalanceTest, CountsSavedEntriesOfThePeriodWithBothEndsIncluded) {
    // Amounts of one bit each, so the total tells which entries counted.
    const auto saved = [&](const std::string& date, double amount) {
        return savedEntry(date, {{cash, amount}, {income, -amount}});
    };
    saved("2026-02-01", 1);                             // first day
    const std::int64_t posted = saved("2026-02-28", 2); // last day, posted
    // Posting locks an entry but must not take it out of the balance.
    ASSERT_TRUE(journal->post(posted));
    saved("2026-01-31", 4);                               // the day before
    saved("2026-03-01", 8);                               // the day after
    entry("2026-02-10", {{cash, 16}, {income, -16}});     // never saved
    const std::int64_t changed = saved("2026-02-15", 32); // saved, then changed
    // The added line clears the mark the save had set, so the 32 drops out although it was saved
    // once.
    ASSERT_TRUE(journal->addLine(changed, cash, 1.0, {}));
    const auto tb = accounts::trialBalance(c(), "2026-02-01", "2026-02-28", 2);
    ASSERT_EQ(tb.rows.size(), 2u);
    EXPECT_EQ(tb.rows[0].account, cash);
    // 1 + 2 = 3, the entries of the first and last day. Had the day before slipped in, it would
    // read 7.
    EXPECT_NEAR(tb.rows[0].debit, 3, kTol);
    EXPECT_NEAR(tb.rows[1].credit, 3, kTol);
    EXPECT_NEAR(tb.debits, 3, kTol);
    EXPECT_NEAR(tb.credits, 3, kTol);
    // With a day cut off at both ends, only the entry never saved and the changed one remain in
    // the period, and neither counts. No rows come back then, not rows of zero.
    EXPECT_TRUE(accounts::trialBalance(c(), "2026-02-02", "2026-02-27", 1).rows.empty());
}

TEST_F(TrialBalanceTest, RefusesALevelOutsideTheChartOrADateThatIsNone) {
    // Levels 0 and 5 lie just outside the four a chart can have. An empty end date is refused and
    // does not mean an open period, and a date with the day first is refused as well.
    const struct {
        std::string from, to;
        int level;
        std::string message;
    } cases[] = {
        {"2026-01-01", "2026-12-31", 0, accounts::kBadTrialLevel},
        {"2026-01-01", "2026-12-31", 5, accounts::kBadTrialLevel},
        {"2026-02-30", "2026-12-31", 1, accounts::kBadEntryDate},
        {"2026-01-01", "", 1, accounts::kBadEntryDate},
        {"01/02/2026", "2026-12-31", 1, accounts::kBadEntryDate},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.from + " " + cs.to + " " + std::to_string(cs.level));
        try {
            // The result is dropped because the call is expected to throw; getting past it is the
            // failure.
            accounts::trialBalance(c(), cs.from, cs.to, cs.level);
            ADD_FAILURE() << "not refused";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), cs.message);
        }
    }
}

} // namespace
