/*
 * Checks the rules of a chart of accounts four levels deep, working on its classes directly
 * against a test database. Accounts are added, renamed, recoded and removed either by path or
 * through the dataset of their level, and both ways must give the same refusals and warnings. Each
 * level shows the accounts under the current row of the level above, so the tests place the upper
 * levels before they touch a lower one. Scripted dialogs collect the warnings, which are cleared
 * before a step whose message matters. The last tests cover the journal's view of account names
 * and the picker that walks the tree.
 */
#include "accounts/chart.h"
#include "accounts/journal.h"
#include "shell/interaction.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace zumraqa;
using accounts::ChartKey;
using data::DatasetState;
using data::Value;

namespace {

// std::int64_t is plain long on some platforms, so the cast names the exact type handed to Value.
Value integer(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

// Indexed by level; the empty first entry lets level 1 use index 1.
const char* const kNameFields[5] = {"", "AccName1", "AccName2", "AccName3", "AccName4"};

// A fresh database with its data module, the chart's rules and scripted dialogs.
class ChartTest : public ::testing::Test {
protected:
    // The order of these members matters. The data module is made from the database, and the chart
    // works on the module and the dialogs, so it stands last and is destroyed first.
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction ui;
    std::int64_t user = 0;
    std::unique_ptr<accounts::Chart> chart;

    // The chart asks for the user through a callback that reads the member at the time of the
    // call, so a later change of user would be seen.
    void SetUp() override {
        user = data::queryScalar(c(), "SELECT id FROM users WHERE UserName = :n",
                                 {{"n", Value(test::kAdmin)}})
                   .toInt();
        chart = std::make_unique<accounts::Chart>(*dm, ui, [this] { return user; });
    }

    data::Connection& c() { return dm->connection(); }

    // Adds an account that the test expects to be accepted. A refusal is reported with the last
    // warning, and an empty key of level 0 comes back so the test can go on. Without a code the
    // account gets the next one among its siblings.
    ChartKey add(const std::string& parent, const std::string& name,
                 std::optional<std::int64_t> code = {}) {
        auto k = chart->add(parent, name, code);
        EXPECT_TRUE(k) << parent << " " << name << ": "
                       << (ui.texts("warn").empty() ? "" : ui.texts("warn").back());
        return k.value_or(ChartKey{});
    }
    std::int64_t count(const std::string& table) {
        return data::queryScalar(c(), "SELECT count(*) FROM " + table).toInt();
    }
    // Gives an empty text when nothing was warned. Older warnings stay until ui.clear(), so clear
    // first when the message of one particular step is wanted.
    std::string lastWarning() const {
        const auto w = ui.texts("warn");
        return w.empty() ? std::string() : w.back();
    }
};

// Inserting through each level's dataset, as the editor's grids and navigators do.
TEST_F(ChartTest, RowsInsertedAtEachLevelTakeTheirParentsKeysKindUserAndNextCode) {
    auto& top = chart->level(1);
    // Below nothing, or below an account not stored yet, there is no parent to insert under.
    for (int pass = 0; pass < 2; ++pass) {
        ui.clear();
        EXPECT_THROW(chart->level(2).append(), data::AbortOperation);
        EXPECT_EQ(lastWarning(), accounts::kChartNoParent);
        // The first pass ran on an empty chart. This row is begun but not posted, so the second
        // pass meets a parent that has no stored key yet, and must be refused in the same way.
        if (pass == 0) top.append();
    }
    // The refused insert at level 2 has neither posted nor cancelled the row being typed above it.
    EXPECT_EQ(top.state(), DatasetState::Insert);
    top.setValue("AccName1", Value("الأصول"));
    // The kind is typed only here; the levels below are later expected to carry the same 5.
    top.setValue("TypeAcc", Value(5));
    top.post();
    // Taken after the post, when the row is stored, and used below to find the way back to this
    // account.
    const std::int64_t assets = top.integer("id1");
    EXPECT_EQ(top.integer("code_id"), 1);
    EXPECT_EQ(top.integer("id_user"), user);
    top.append();
    top.setValue("AccName1", Value("  الخصوم  "));
    top.post();
    EXPECT_EQ(top.integer("code_id"), 2);
    EXPECT_EQ(top.text("AccName1"), "الخصوم") << "blanks around a name are dropped";
    EXPECT_TRUE(top.isNull("TypeAcc")) << "the top level has no parent to take a kind from";

    // Each level under the current account of the level above; a code typed (7) moves the
    // next one on.
    ASSERT_TRUE(top.locate("id1", integer(assets)));
    for (int n = 2; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // Read before the append, because the new row must hang under the account that is current
        // one level up.
        const ChartKey parent = chart->current(n - 1);
        ASSERT_EQ(parent.level, n - 1);
        auto& d = chart->level(n);
        d.append();
        d.setValue(kNameFields[n], Value("حساب " + std::to_string(n)));
        d.setValue("code_id", Value(7));
        d.post();
        d.append();
        // The next code is one above the highest, 7 + 1 = 8, and not the number of rows plus one,
        // which would be 2.
        EXPECT_EQ(d.integer("code_id"), 8);
        d.setValue(kNameFields[n], Value("حساب آخر " + std::to_string(n)));
        d.post();
        const ChartKey mine = chart->current(n);
        EXPECT_EQ(mine.level, n);
        // Builds the parent's key out of the child's by lowering the level and putting zero in
        // place of the child's own id. At level 3 that is level 2 with id1, id2 and 0.
        EXPECT_EQ(accounts::ChartKey({n - 1, mine.id1, n > 2 ? mine.id2 : 0, n > 3 ? mine.id3 : 0}),
                  parent)
            << "the parent's keys";
        EXPECT_EQ(d.integer("TypeAcc"), 5) << "the kind comes down from the top account";
        EXPECT_EQ(d.integer("id_user"), user);
        // Only the two rows under this parent are shown. The second, with code 8, stays current
        // and becomes the parent in the next round.
        EXPECT_EQ(d.recordCount(), 2);
    }
    // Another top account shows none of them below it.
    top.last();
    // The last top account has nothing under it, so level 2 empties by itself, and current()
    // answers with level 0 for no account.
    EXPECT_TRUE(chart->level(2).isEmpty());
    EXPECT_EQ(chart->current(2).level, 0);
}

TEST_F(ChartTest, NamesAndCodesAreRefusedWithTheirMessage) {
    // Leaves one account on each level, 1, 1/3, 1/3/1 and 1/3/1/1, for the cases to build on.
    add("", "الأصول");
    add("1", "النقدية", 3);
    add("1/3", "الصندوق");
    add("1/3/1", "صندوق الفرع");
    // An empty code asks for the next free one. The message needs to be only a part of the
    // warning, so a length limit can be checked by its number alone.
    struct Case {
        const char* what;
        std::string parent, name;
        std::optional<std::int64_t> code;
        std::string message; // empty: stored
    };
    const std::string longName(46, 'x');
    // The cases share one database and run in order, so accepted accounts stay: the 45-character
    // name takes code 4 under account 1, which is needed further down. Code 3 is refused next to
    // 1/3 but accepted under 1/3/1, because codes must differ only among siblings. The bytes C3 28
    // are not UTF-8, as C3 must be followed by a continuation byte.
    const Case cases[] = {
        {"blank name", "1", "   ", {}, accounts::kChartNameRequired},
        {"46 characters at level 2", "1", longName, {}, "45"},
        {"45 characters at level 2", "1", std::string(45, 'y'), {}, ""},
        {"56 characters at level 4", "1/3/1", std::string(56, 'z'), {}, "55"},
        {"55 characters at level 4", "1/3/1", std::string(55, 'z'), {}, ""},
        {"not UTF-8", "1", "\xC3\x28", {}, "UTF-8"},
        {"code 0", "1", "صفر", 0, accounts::kChartBadCode},
        {"negative code", "1", "سالب", -4, accounts::kChartBadCode},
        {"code of a sibling", "1", "مكرر", 3, accounts::kChartCodeTaken},
        {"code of an account elsewhere", "1/3/1", "مقبول", 3, ""},
        {"no such parent", "9", "يتيم", {}, accounts::kChartNoSuchAccount},
        {"below the fourth level", "1/3/1/1", "عميق", {}, accounts::kChartTooDeep},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        ui.clear();
        // Adds up all four tables, so a refused account that left a row at any level would be
        // noticed.
        const std::int64_t before = count("Acc1") + count("Acc2") + count("Acc3") + count("Acc4");
        const auto k = chart->add(cs.parent, cs.name, cs.code);
        const std::int64_t after = count("Acc1") + count("Acc2") + count("Acc3") + count("Acc4");
        if (cs.message.empty()) {
            EXPECT_TRUE(k) << lastWarning();
            EXPECT_EQ(after, before + 1);
        } else {
            EXPECT_FALSE(k);
            EXPECT_NE(lastWarning().find(cs.message), std::string::npos) << lastWarning();
            EXPECT_EQ(after, before);
        }
    }

    // Through the grid: the refusal is warned and the row stays being typed until mended.
    auto& d = chart->level(2);
    // Makes account 1 current, so that the row appended at level 2 belongs under it and meets the
    // sibling with code 3.
    ASSERT_TRUE(chart->locate(*accounts::findChartPath(c(), "1")));
    d.append();
    d.setValue("AccName2", Value("المدينون"));
    d.setValue("code_id", Value(3));
    ui.clear();
    EXPECT_THROW(d.post(), data::AbortOperation);
    EXPECT_EQ(lastWarning(), accounts::kChartCodeTaken);
    EXPECT_EQ(d.state(), DatasetState::Insert);
    // The same row is mended and posted again, with no new append. Clearing the code asks for a
    // fresh one; 3 and 4 are already taken.
    d.setValue("code_id", Value());
    d.post();
    EXPECT_EQ(d.state(), DatasetState::Browse);
    EXPECT_GT(d.integer("code_id"), 3) << "a code left empty is the next one";

    // Renaming and recoding by path take the same refusals.
    EXPECT_FALSE(chart->rename("1/3", " "));
    EXPECT_EQ(lastWarning(), accounts::kChartNameRequired);
    EXPECT_FALSE(chart->setCode("1/3", 4)) << "the 45 characters' code";
    EXPECT_EQ(lastWarning(), accounts::kChartCodeTaken);
    EXPECT_FALSE(chart->setCode("1/3", 0));
    EXPECT_EQ(lastWarning(), accounts::kChartBadCode);
    // A new code changes the path itself: from here on the account is 1/30, and the rename has to
    // use that.
    EXPECT_TRUE(chart->setCode("1/3", 30));
    EXPECT_TRUE(chart->rename("1/30", " الخزينة "));
    EXPECT_EQ(accounts::chartPathName(c(), *accounts::findChartPath(c(), "1/30")),
              "الأصول / الخزينة");
}

TEST_F(ChartTest, PathsNameAccountsAndTheTreeIsInCodeOrder) {
    // The codes are given out of order, 5 before 2, so that sorting by code cannot be mistaken for
    // the order of adding.
    const ChartKey assets = add("", "الأصول", 1);
    const ChartKey cash = add("1", "النقدية", 5);
    const ChartKey banks = add("1", "البنوك", 2);
    const ChartKey box = add("1/5", "الصندوق");
    const ChartKey branch = add("1/5/1", "صندوق الفرع");
    const ChartKey debts = add("", "الخصوم");
    EXPECT_EQ(debts.level, 1);
    EXPECT_EQ(branch.level, 4);
    // A key holds the ids of all the accounts above it, so the branch shares id1, id2 and id3 with
    // its ancestors.
    EXPECT_EQ(branch.id1, assets.id1);
    EXPECT_EQ(branch.id2, cash.id2);
    EXPECT_EQ(branch.id3, box.id3);

    // Blanks around the parts and Arabic digits are accepted: the fourth path is 1/5/1. No account
    // is found for an empty path, an empty part, a letter, zero, a negative number, a fifth level
    // or a code that nobody has.
    const std::pair<const char*, std::optional<ChartKey>> paths[] = {
        {"1", assets},        {" 1 / 5 ", cash},           {"1/2", banks},
        {"١/٥/١", box},       {"1/5/1/1", branch},         {"2", debts},
        {"", std::nullopt},   {"1//5", std::nullopt},      {"1/x", std::nullopt},
        {"3", std::nullopt},  {"1/5/1/1/1", std::nullopt}, {"0", std::nullopt},
        {"1/", std::nullopt}, {"-1", std::nullopt},
    };
    for (const auto& [path, key] : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(accounts::findChartPath(c(), path), key);
    }

    std::vector<std::string> order;
    for (const auto& a : accounts::chartTree(c()))
        order.push_back(a.path + " " + a.name);
    // Each account is followed by its whole branch before the next sibling. 1/2 comes ahead of 1/5
    // though it was added later.
    const std::vector<std::string> expected = {
        "1 الأصول",      "1/2 البنوك",          "1/5 النقدية",
        "1/5/1 الصندوق", "1/5/1/1 صندوق الفرع", "2 الخصوم"};
    EXPECT_EQ(order, expected);

    const auto a = accounts::chartAccount(c(), branch);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->path, "1/5/1/1");
    EXPECT_EQ(a->name, "صندوق الفرع");
    EXPECT_EQ(a->userId, user);
    EXPECT_EQ(accounts::chartPathName(c(), branch), "الأصول / النقدية / الصندوق / صندوق الفرع");
    EXPECT_EQ(accounts::chartPathName(c(), ChartKey{}), "");
    // The empty key stands for the root, so its children are the two top accounts. Only direct
    // children count: the box and the branch further down do not add to the 2 of the first
    // account.
    EXPECT_EQ(accounts::chartChildCount(c(), ChartKey{}), 2);
    EXPECT_EQ(accounts::chartChildCount(c(), assets), 2);
    // Both ids exist, but the level-two account lies under the other top account. A lookup by its
    // own id alone would wrongly find it.
    EXPECT_FALSE(accounts::chartAccount(c(), ChartKey{2, debts.id1, cash.id2}))
        << "a chain that is not the chart's";

    // The editor goes to the account the path names.
    ASSERT_TRUE(chart->locate(branch));
    // Going to an account of level 4 must also place the three levels above it, or the lower
    // datasets would show another branch.
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(chart->current(n).level, n);
    EXPECT_EQ(chart->current(4), branch);
}

TEST_F(ChartTest, DeleteIsRefusedForAccountsWithChildrenOrJournalLines) {
    // Makes 1, 1/1, 1/1/1, 1/1/1/1, then 1/1/2 and 1/2, so there are accounts with children, a
    // leaf used by the journal and leaves that are free.
    add("", "الأصول");
    add("1", "النقدية");
    add("1/1", "الصندوق");
    add("1/1/1", "صندوق الفرع");
    add("1/1", "البنك");
    add("1", "فارغ");
    const ChartKey bank = *accounts::findChartPath(c(), "1/1/2");
    // The first entry of a new database, which is why the line below can name its master as 1.
    test::exec(c(), "INSERT INTO TranMaster (DateTran) VALUES ('2026-01-01')");
    test::exec(c(),
               "INSERT INTO TranDetails (id_Master, Accid1, Accid2, Accid3, Value1) VALUES (1, :a, "
               ":b, :c, 5)",
               {{"a", integer(bank.id1)}, {"b", integer(bank.id2)}, {"c", integer(bank.id3)}});

    // The order is part of the test. 1/1/1 is refused while it has a child, then the child goes,
    // and the same path is removed on the second try. A null message means that the delete must
    // succeed.
    const std::pair<const char*, const char*> cases[] = {
        {"1", accounts::kChartHasChildren},
        {"1/1", accounts::kChartHasChildren},
        {"1/1/1", accounts::kChartHasChildren},
        {"1/1/2", accounts::kChartUsedByJournal},
        {"1/1/1/1", nullptr},
        {"1/1/1", nullptr},
        {"1/2", nullptr},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        ui.clear();
        const bool removed = chart->remove(path);
        EXPECT_EQ(removed, message == nullptr) << lastWarning();
        // An account that was refused must still be found, and a removed one must be gone.
        EXPECT_EQ(accounts::findChartPath(c(), path).has_value(), message != nullptr);
        if (message) {
            EXPECT_EQ(lastWarning(), message);
        }
    }
    // The navigator's delete goes through the same rule.
    ASSERT_TRUE(chart->locate(bank));
    EXPECT_THROW(chart->level(3).remove(), data::AbortOperation);
    EXPECT_EQ(accounts::chartJournalUses(c(), bank), 1);
    // A line counts for every account in its chain, so the one line on the bank is also a use of
    // the top account.
    EXPECT_EQ(accounts::chartJournalUses(c(), *accounts::findChartPath(c(), "1")), 1);
    // The box was removed earlier and the bank refused, which leaves one row at level 3.
    EXPECT_EQ(count("Acc3"), 1);
}

TEST_F(ChartTest, JournalLinesShowANewOrRenamedAccountAtOnce) {
    // The journal and the chart are given the same data module, so a change made through one can
    // reach the lists held by the other.
    accounts::Journal journal(
        *dm, ui, [this] { return user; }, [] { return true; }, [] { return "2026-03-01"; });
    add("", "الأصول");
    const auto entry = journal.create("2026-03-01", "");
    ASSERT_TRUE(entry);
    auto& lines = journal.lines();
    // Each level is added after the lists were read, then named on a line.
    const ChartKey keys[4] = {*accounts::findChartPath(c(), "1"), add("1", "النقدية"),
                              add("1/1", "الصندوق"), add("1/1/1", "صندوق الفرع")};
    const char* lookups[4] = {"Lookup_Acc1", "Lookup_Acc2_List", "Lookup_Acc3", "Lookup_Acc4"};
    // The line is given only the level-four key, yet it must show the name at all four levels,
    // three of which were added after the entry was made.
    ASSERT_TRUE(journal.addLine(*entry, keys[3], 10.0, std::nullopt));
    EXPECT_EQ(lines.text(lookups[0]), "الأصول");
    EXPECT_EQ(lines.text(lookups[1]), "النقدية");
    EXPECT_EQ(lines.text(lookups[2]), "الصندوق");
    EXPECT_EQ(lines.text(lookups[3]), "صندوق الفرع");
    // The line itself is not touched or reopened between the renames and the checks, so the new
    // names must come through the lookups.
    ASSERT_TRUE(chart->rename("1/1/1/1", "صندوق المعرض"));
    ASSERT_TRUE(chart->rename("1", "الموجودات"));
    EXPECT_EQ(lines.text(lookups[3]), "صندوق المعرض");
    EXPECT_EQ(lines.text(lookups[0]), "الموجودات");
}

// --- the account picker ---

class ChartPickerTest : public ChartTest {};

TEST_F(ChartPickerTest, WalksDownAndUpAndChoosesAtEveryLevel) {
    // Made while the chart is empty, so the first look must cope with no rows; choose() then
    // refuses and the result stays an empty key.
    accounts::ChartPicker picker(c());
    picker.showing();
    EXPECT_FALSE(picker.choose()) << "an empty chart has nothing to choose";
    EXPECT_EQ(picker.result(), ChartKey{});

    // Code 2 is added before code 1, so that the first row shown proves the sorting.
    const ChartKey second = add("", "الخصوم", 2);
    const ChartKey first = add("", "الأصول", 1);
    const ChartKey cash = add("1", "النقدية");
    add("1", "البنوك");
    const ChartKey box = add("1/1", "الصندوق");
    const ChartKey branch = add("1/1/1", "صندوق الفرع");

    // Shown again so that the accounts added since are read; this also sets the picker back to the
    // top level.
    picker.showing();
    EXPECT_EQ(picker.depth(), 1);
    EXPECT_EQ(picker.current(), first) << "rows in code order";
    EXPECT_TRUE(picker.currentHasChildren());
    const ChartKey steps[4] = {first, cash, box, branch};
    // Choosing does not move the picker, so each round chooses at one level and then goes down. At
    // level 2 the result has id1 and id2, with zero for the deeper ids. The last round stays at
    // level 4, as there is nothing below it.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(picker.depth(), n);
        EXPECT_EQ(picker.current(), steps[n - 1]);
        ASSERT_TRUE(picker.choose());
        EXPECT_EQ(picker.result(), steps[n - 1]);
        EXPECT_EQ(picker.id1(), first.id1);
        EXPECT_EQ(picker.id2(), n >= 2 ? cash.id2 : 0);
        EXPECT_EQ(picker.id3(), n >= 3 ? box.id3 : 0);
        EXPECT_EQ(picker.id4(), n >= 4 ? branch.id4 : 0);
        EXPECT_EQ(picker.descend(), n < 4);
    }
    // The path gives the names of the whole chain down to the current row, not its codes.
    EXPECT_EQ(picker.currentPath(), "الأصول / النقدية / الصندوق / صندوق الفرع");
    EXPECT_FALSE(picker.currentHasChildren());
    for (int n = 3; n >= 1; --n) {
        // The picker must remember the row opened at each level; going back to the first row would
        // lose the user's place.
        ASSERT_TRUE(picker.ascend());
        EXPECT_EQ(picker.depth(), n);
        EXPECT_EQ(picker.current(), steps[n - 1]) << "back on the row that was opened";
    }
    // At the top there is nowhere to go, so the call answers false.
    EXPECT_FALSE(picker.ascend());

    // Enter on a row without children moves nothing.
    picker.query(1).next();
    EXPECT_EQ(picker.current(), second);
    EXPECT_FALSE(picker.currentHasChildren());
    EXPECT_FALSE(picker.descend());
    EXPECT_EQ(picker.depth(), 1);
    ASSERT_TRUE(picker.choose());
    // The new choice replaces the earlier one, which had reached level 4.
    EXPECT_EQ(picker.result(), second);

    // The result keeps until the picker is shown again.
    picker.showing();
    // Showing the picker clears the old choice, so closing it without choosing cannot return the
    // account picked last time.
    EXPECT_EQ(picker.result(), ChartKey{});
    EXPECT_EQ(picker.id1() + picker.id2() + picker.id3() + picker.id4(), 0);
    EXPECT_EQ(picker.depth(), 1);
}

} // namespace
