/*
 * Checks the module that holds the program's datasets against a scratch database: what is open
 * after start-up, how detail tables follow their masters, what lookups return, and how older table
 * layouts are brought up to date. Rows are usually seeded through a connection in an inner scope
 * and the module is built afterwards, so its datasets find the rows when they open. Results are
 * read through the datasets, or by direct SQL where the stored row itself matters. Cursor moves
 * carry over from step to step, so the order of statements inside a test counts.
 */
#include <gtest/gtest.h>

#include "data/schema.h"
#include "shell/database_setup.h"

#include <algorithm>
#include <functional>
#include "support/test_support.h"

using namespace zumraqa;
using data::Value;

TEST(DataModule, StartUpOpensItsDatasetsAndLeavesTablesOnTheirFirstRow) {
    test::TestDatabase db;
    {
        auto c = db.connect();
        // With a second user present, the check on UserName below can fail if start-up leaves the
        // table on a later row; with a single user it would pass wherever the cursor went.
        shell::addUser(*c, "second", "pw", {"B_Sales"});
    }
    auto dm = db.dataModule();
    for (const char* name : {"ABSTable1_Looksys", "ABSTable_users", "ABSTable_Accounts", "iTEMS", "Main_Account_SubAccount",
                             "Lab", "TranMaster", "ABSTable_Type_Account", "List_Accounts", "sum_looksys",
                             "sum_out_money", "Type_Of_Vouvher", "cAR", "ABSTable_Unit_Item", "Q_Acc3_List",
                             "Acc4", "TranDetails"}) {
        // Stops the test on an unknown name, because the next line dereferences the result.
        ASSERT_NE(dm->dataset(name), nullptr) << name;
        EXPECT_TRUE(dm->dataset(name)->active()) << name;
    }
    // Closed is not the same as absent: these names must still be found in the module, since the
    // loop dereferences each dataset to ask whether it is active.
    for (const char* name : {"ABSTable_Master_Day121", "Employee", "ABSQuery_find", "ABSTable_salary"})
        EXPECT_FALSE(dm->dataset(name)->active()) << name << " is not opened at start-up";
    EXPECT_EQ(dm->ABSTable_users->text("UserName"), test::kAdmin) << "users stand on the first user";
    EXPECT_EQ(dm->Type_Pay->integer("id"), 1);
    // A source with autoEdit off refuses to start an edit on behalf of a control, so these two
    // need an explicit edit or append. Ds_Looksys is the contrasting case.
    EXPECT_FALSE(dm->Ds_Child->autoEdit());
    EXPECT_FALSE(dm->Ds_out_money->autoEdit());
    EXPECT_TRUE(dm->Ds_Looksys->autoEdit());
}

TEST(DataModule, ReturnsAreUnrestrictedBecauseTheirDayMasterIsNeverOpened) {
    test::TestDatabase db;
    {
        auto c = db.connect();
        test::exec(*c, "INSERT INTO Master_Day (DateTran) VALUES ('2026-01-01')");
        // One row belongs to day 1, one has no day and one names day 7, which does not exist. If
        // the link to the day table restricted the rows, the count below could not reach 3.
        test::exec(*c, "INSERT INTO Looksys2 (ID_Master, Tot) VALUES (1, 5), (NULL, 6), (7, 8)");
    }
    auto dm = db.dataModule();
    EXPECT_EQ(dm->ABSTable_Looksys2->recordCount(), 3);
}

// Each level of the chart shows the children of the current row above it, down to the
// fourth, and journal lines those of the current entry, with the name of every level.
TEST(DataModule, ChartLevelsAndJournalLinesFollowTheRowAboveThem) {
    test::TestDatabase db;
    {
        auto c = db.connect();
        test::exec(*c, "INSERT INTO Acc1 (AccName1) VALUES ('a1')");
        test::exec(*c, "INSERT INTO Acc2 (id1, AccName2) VALUES (1, 'a2')");
        test::exec(*c, "INSERT INTO Acc3 (id1, id2, AccName3) VALUES (1, 1, 'a3'), (1, 1, 'b3')");
        // 'x' hangs under a3 (id3 = 1), 'y' and 'w' under b3 (id3 = 2). 'z' has parents that do
        // not exist, so it would show up in the counts only if the restriction were lost.
        test::exec(*c, "INSERT INTO Acc4 (id1, id2, id3, AccName4) VALUES (1,1,1,'x'), (1,1,2,'y'), (1,1,2,'w'), "
                       "(9,9,9,'z')");
        test::exec(*c, "INSERT INTO TranMaster (DateTran) VALUES ('2026-12-01'), ('2026-12-02')");
        test::exec(*c, "INSERT INTO TranDetails (id_Master, Accid1, Accid2, Accid3, Accid4, Value1) VALUES "
                       "(1, 1, 1, 2, 2, 5), (2, 1, 1, 1, 1, 7), (2, 1, 1, 1, NULL, 8)");
    }
    auto dm = db.dataModule();
    // All levels stand on their first rows after start-up, so the path is a1, a2, a3 and 'x' is
    // its single child.
    EXPECT_EQ(dm->Acc4->recordCount(), 1);
    EXPECT_EQ(dm->Acc4->text("AccName4"), "x");
    dm->ACC3->next();
    EXPECT_EQ(dm->ACC3->text("AccName3"), "b3");
    EXPECT_EQ(dm->Acc4->recordCount(), 2) << "the fourth level follows the third";
    // Only the name is set here. The keys 1 and 2 checked after the post can come from nowhere but
    // the current rows above, with b3 being row 2 of its level.
    dm->Acc4->append();
    dm->Acc4->setValue("AccName4", data::Value("new"));
    dm->Acc4->post();
    EXPECT_EQ(dm->Acc4->integer("id3"), 2) << "a new row takes its master's keys";
    EXPECT_EQ(dm->Acc4->integer("id1"), 1);

    // The lookups that follow are those of entry 1, so the test stops if the journal opened
    // anywhere else.
    ASSERT_EQ(dm->TranMaster->integer("id"), 1);
    ASSERT_EQ(dm->TranDetails->recordCount(), 1);
    // The line stores Accid3 = 2 and Accid4 = 2, which are the second rows inserted in their
    // tables, b3 and 'y'. Taking the first row of either level by mistake would give a3 or 'x'.
    EXPECT_EQ(dm->TranDetails->text("Lookup_Acc3"), "b3");
    EXPECT_EQ(dm->TranDetails->text("Lookup_Acc4"), "y");
    dm->TranMaster->next();
    EXPECT_EQ(dm->TranDetails->recordCount(), 2);
    dm->TranDetails->append();
    dm->TranDetails->setValue("Value2", data::Value(15.0));
    dm->TranDetails->post();
    EXPECT_EQ(dm->TranDetails->integer("id_Master"), 2) << "a new line takes its entry's number";
}

// A file whose fourth level has the picker's layout (id, id_Acc1..3, Acc4, user_id) is moved
// to the layout of the levels above on opening, every row and key kept.
TEST(DataModule, AnEarlierFourthLevelIsMovedToTheLevelsLayoutOnOpen) {
    test::TestDatabase db;
    {
        auto c = db.connect();
        // The table the test database came with is replaced by the earlier layout, along with an
        // index on the old column names, so the move has to cope with both.
        c->execute("DROP TABLE Acc4");
        c->execute("CREATE TABLE Acc4 (id INTEGER PRIMARY KEY AUTOINCREMENT, id_Acc1 INTEGER, id_Acc2 INTEGER, "
                   "id_Acc3 INTEGER, Acc4 VARCHAR(55), TypeAcc INTEGER, user_id INTEGER)");
        c->execute("CREATE INDEX Acc4_ix1 ON Acc4 (id_Acc1, id_Acc2, id_Acc3)");
        // Keys 3 and 7 leave gaps on purpose: a copy that renumbered the rows would give 1 and 2.
        // The second row carries empty TypeAcc and user_id values through the move.
        test::exec(*c, "INSERT INTO Acc4 (id, id_Acc1, id_Acc2, id_Acc3, Acc4, TypeAcc, user_id) VALUES "
                       "(3, 1, 2, 3, 'مصروفات نقل', 4, 1), (7, 1, 2, 3, 'x', NULL, NULL)");
    }
    auto c = db.connect();
    data::addMissingIndexes(*c);
    // False means there was nothing left to move, so the layout had already been changed by the
    // time addMissingIndexes returned.
    EXPECT_FALSE(data::migrateLayouts(*c)) << "once only";
    std::vector<std::string> cols;
    for (auto& col : c->columns("Acc4")) cols.push_back(col.name);
    // The comparison is exact, so column order counts as well as names: the row's own key comes
    // first, then the parents from the third level up to the first. code_id has no counterpart in
    // the old table.
    EXPECT_EQ(cols, (std::vector<std::string>{"id4", "id3", "id2", "id1", "AccName4", "TypeAcc", "id_user", "code_id"}));
    auto rows = c->prepare("SELECT id4, id1, id2, id3, AccName4, TypeAcc, id_user FROM Acc4 ORDER BY id4");
    ASSERT_TRUE(rows->step());
    EXPECT_EQ(rows->column(0).toInt(), 3);
    EXPECT_EQ(rows->column(3).toInt(), 3);
    EXPECT_EQ(rows->column(4).toString(), "مصروفات نقل");
    EXPECT_EQ(rows->column(5).toInt(), 4);
    EXPECT_EQ(rows->column(6).toInt(), 1);
    ASSERT_TRUE(rows->step());
    EXPECT_EQ(rows->column(0).toInt(), 7);
    // No third row: the move must not leave duplicates behind.
    EXPECT_FALSE(rows->step());
    rows.reset();
    // New rows number on after the moved ones.
    test::exec(*c, "INSERT INTO Acc4 (id1, id2, id3, AccName4) VALUES (1, 2, 3, 'n')");
    // The highest key moved is 7, so the next is 8. Had the two rows been copied under fresh
    // numbers, this would be 3.
    EXPECT_EQ(c->lastInsertId(), 8);
}

TEST(DataModule, AMissingTableIsReportedAndTheRestStillOpens) {
    test::TestDatabase db;
    {
        auto c = db.connect();
        c->execute("DROP TABLE Child");
    }
    // Built by hand instead of through db.dataModule(), because the test needs the list of
    // failures that create() returns.
    data::DataModule dm(db.connect());
    const auto failures = dm.create();
    // Exactly one failure: datasets related to the missing table must not be reported as well. The
    // check is fatal because failures[0] is read next.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].dataset, "Child");
    EXPECT_NE(failures[0].message.find("Child"), std::string::npos);
    // The dataset object still exists after its failure and can be asked for its state; it is
    // merely closed.
    EXPECT_FALSE(dm.Child->active());
    EXPECT_TRUE(dm.Lab->active()) << "datasets after the failing one still open";
    EXPECT_TRUE(dm.TranMaster->active());
}

TEST(DataModule, LookupsAcrossTheModule) {
    test::TestDatabase db;
    std::int64_t customer, item;
    {
        auto c = db.connect();
        customer = test::addAccount(*c, "زبون", 8);
        item = test::addItem(*c, "6281", "شاي", 3);
        // The last argument, 9, is the amount that comes back as Looksys_sum below, while the
        // receipt of 4 comes back as in_moneySum. Different figures keep the two sums from being
        // mistaken for each other.
        const auto inv = test::addSale(*c, customer, "2026-12-01", 4, 9);
        test::addSaleLine(*c, inv, item, 3, 3);
        test::exec(*c, "INSERT INTO in_money (no_st, value1, TranDate, Type_Pay) VALUES (:a, 4, '2026-12-02', 1)",
                   {{"a", customer}});
    }
    auto dm = db.dataModule();
    // Sales line lookups.
    EXPECT_EQ(dm->ABSTable2_d_z->text("Lookup_item"), "شاي");
    EXPECT_EQ(dm->ABSTable2_d_z->text("Lookup_id_item"), "6281");
    EXPECT_EQ(dm->ABSTable2_d_z->text("Lookup_Unit"), "قطعة");
    // The line was stored without a lab, and an empty key gives an empty lookup value, not an
    // error.
    EXPECT_TRUE(dm->ABSTable2_d_z->isNull("Lookup_lab"));
    EXPECT_EQ(dm->ABSTable1_Looksys->text("Lookup_type_pay"), "حساب زبون");
    EXPECT_EQ(dm->ABSTable1_Looksys->text("Lookup_User"), test::kAdmin);
    EXPECT_EQ(dm->ABSTable1_Looksys->text("Lookup_Retail"), "قطاعي");
    // Movement and account sums reached through lookups.
    EXPECT_DOUBLE_EQ(dm->iTEMS->amount("Lookup_Qty"), 3);
    // No movement of this kind was seeded for the item, so the sum is null and not 0. Code that
    // reads such a field must allow for that.
    EXPECT_TRUE(dm->iTEMS->isNull("Lookup_Qty_Come"));
    // The sums and names that follow belong to the current account, so the cursor has to stand on
    // the customer first.
    ASSERT_TRUE(dm->Main_Account_SubAccount->locate("no_st", Value(customer)));
    EXPECT_DOUBLE_EQ(dm->Main_Account_SubAccount->amount("Looksys_sum"), 9);
    EXPECT_DOUBLE_EQ(dm->Main_Account_SubAccount->amount("in_moneySum"), 4);
    EXPECT_EQ(dm->Main_Account_SubAccount->text("Lookup_Account"), "زبون");
    EXPECT_EQ(dm->Main_Account_SubAccount->text("Diploma"), "الزبائن");
}

// Lookups over many rows (more keys than one read-ahead takes), a missing key and a
// repeated one among them, and a changed item seen once its list is read again.
TEST(DataModule, LookupsOverManyRows) {
    test::TestDatabase db;
    std::vector<std::int64_t> items;
    std::int64_t invoice;
    std::vector<std::string> wantNames, wantCodes;
    {
        auto c = db.connect();
        for (int i = 0; i < 40; ++i) items.push_back(test::addItem(*c, "code" + std::to_string(i), "item" + std::to_string(i), 1));
        const auto customer = test::addAccount(*c, "c", 8);
        invoice = test::addSale(*c, customer, "2026-12-01", 4, 0);
        // Lines are stored in the order 0 to 4, missing item, item 2 again, 5 to 39, which makes 5
        // + 1 + 1 + 35 = 42.
        for (int i = 0; i < 5; ++i) test::addSaleLine(*c, invoice, items[i], i + 1, 1);
        test::addSaleLine(*c, invoice, 9999, 1, 1); // an item that does not exist
        test::addSaleLine(*c, invoice, items[2], 10, 1);
        for (int i = 5; i < 40; ++i) test::addSaleLine(*c, invoice, items[i], 1, 1);
        for (int i = 0; i < 5; ++i) wantNames.push_back("item" + std::to_string(i));
        wantNames.insert(wantNames.end(), {"", "item2"});
        for (int i = 5; i < 40; ++i) wantNames.push_back("item" + std::to_string(i));
        // Drops the four letters of "item" and keeps the number, so "item12" becomes "code12". The
        // empty name needs its own branch, as substr(4) on an empty string throws.
        for (auto& n : wantNames) wantCodes.push_back(n.empty() ? "" : "code" + n.substr(4));
    }
    auto dm = db.dataModule();
    auto& lines = *dm->ABSTable2_d_z;
    ASSERT_EQ(lines.recordCount(), 42);
    // Rewinds before it reads, so it can be called repeatedly whatever the cursor's position, and
    // it leaves the dataset at its end.
    auto read = [&lines](const char* field) {
        std::vector<std::string> out;
        for (lines.first(); !lines.eof(); lines.next()) out.push_back(lines.text(field));
        return out;
    };
    EXPECT_EQ(read("Lookup_item"), wantNames);
    EXPECT_EQ(read("Lookup_id_item"), wantCodes);
    lines.last(); // from the end too, where the page was read backwards
    EXPECT_EQ(lines.text("Lookup_item"), "item39");
    // Written by SQL behind the datasets' backs. Refreshing the item list that feeds the lookup is
    // enough; the lines themselves are not read again by the test.
    test::exec(dm->connection(), "UPDATE ITEMS SET ITEM = 'renamed' WHERE ID = :id", {{"id", Value(items[20])}});
    dm->ABSQuery_List_item->refresh();
    // The two extra lines after item 4 shift the later items by two places, so items[20] is at
    // index 22.
    EXPECT_EQ(read("Lookup_item")[22], "renamed");
    // Movement sums reached through the catalogue, several items on one page.
    std::vector<double> sold;
    for (dm->iTEMS->first(); !dm->iTEMS->eof() && sold.size() < 6; dm->iTEMS->next())
        sold.push_back(dm->iTEMS->amount("Lookup_Qty"));
    // Quantities are summed per item: item 2 has 3 from its first line and 10 from the repeated
    // one, hence 13. Items 0 to 4 were sold in quantities 1 to 5, and item 5 once.
    EXPECT_EQ(sold, (std::vector<double>{1, 2, 13, 4, 5, 1}));
}

namespace zumraqa {
namespace {

// A line being typed survives its invoice saving its own row; moving to another invoice
// posts it to the invoice it was typed on first.
TEST(DataModule, PendingLineSurvivesItsInvoicePostingAndIsPostedWhenTheInvoiceMoves) {
    test::TestDatabase db;
    std::int64_t first, second;
    {
        auto c = db.connect();
        const auto customer = test::addAccount(*c, "c", 8);
        first = test::addSale(*c, customer, "2026-12-01", 1, 0);
        second = test::addSale(*c, customer, "2026-12-02", 1, 0);
    }
    auto dm = db.dataModule();
    auto& h = *dm->ABSTable1_Looksys;
    auto& lines = *dm->ABSTable2_d_z;
    ASSERT_TRUE(h.locate("id", data::Value(first)));
    lines.append();
    lines.setValue("Qty", data::Value(3));
    // Saving the header makes the master announce changes while its detail is in the middle of an
    // insert. The detail must not take this for a move to another invoice, or the typed quantity
    // would be lost.
    h.edit();
    h.setValue("notes", data::Value("saved while a line is typed"));
    h.post();
    ASSERT_EQ(lines.state(), data::DatasetState::Insert);
    EXPECT_EQ(lines.value("Qty").toDouble(), 3);
    lines.post();
    EXPECT_EQ(lines.recordCount(), 1);
    // The test never sets id_m, so the value shows that the line kept the key of the invoice it
    // was begun on.
    EXPECT_EQ(lines.value("id_m").toInt(), first);

    lines.append();
    lines.setValue("Qty", data::Value(5));
    ASSERT_TRUE(h.locate("id", data::Value(second)));
    EXPECT_EQ(lines.state(), data::DatasetState::Browse);
    // The second invoice has no lines of its own; a count of 1 here would mean the pending line
    // had followed the cursor to it.
    EXPECT_EQ(lines.recordCount(), 0);
    // Asks the table directly, because the lines dataset now shows the other invoice.
    EXPECT_EQ(data::queryScalar(dm->connection(), "SELECT count(*) FROM d_z WHERE id_m = :m AND Qty = 5",
                                {{"m", data::Value(first)}})
                  .toInt(),
              1);
}

} // namespace
} // namespace zumraqa

namespace zumraqa {
namespace {

// A dependant typed for one account is stored under it when the account list moves on,
// whichever way it moves; a row that cannot be stored keeps the account where it is.
TEST(DataModule, DependantBeingTypedIsPostedWhenItsAccountMoves) {
    test::TestDatabase db;
    std::int64_t first, second;
    {
        auto c = db.connect();
        first = test::addAccount(*c, "الأول", 8);
        second = test::addAccount(*c, "الثاني", 8);
    }
    auto dm = db.dataModule();
    auto& accounts = *dm->ABSTable_Accounts;
    auto& child = *dm->Child;
    if (!accounts.active()) accounts.open();
    if (!child.active()) child.open();
    // Counts in the table, independent of which account the datasets stand on.
    const auto count = [&](std::int64_t account) {
        return data::queryScalar(dm->connection(), "SELECT count(*) FROM Child WHERE id_M = :a",
                                 {{"a", data::Value(account)}})
            .toInt();
    };
    // The actions are stored here and run in the loop below. Refresh belongs among them although
    // it need not leave the account: re-reading the list also has to post the pending row first.
    const std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"locate", [&] { accounts.locate("no_st", data::Value(second)); }},
        {"next", [&] { accounts.next(); }},
        {"last", [&] { accounts.last(); }},
        {"refresh", [&] { accounts.refresh(); }},
    };
    int typed = 0;
    for (auto& [name, move] : moves) {
        SCOPED_TRACE(name);
        // The move of the previous pass may have left the list elsewhere, so each pass returns to
        // the first account before it starts a row.
        ASSERT_TRUE(accounts.locate("no_st", data::Value(first)));
        // No field is set, so even a row holding just its account's key must be posted.
        child.append();
        move();
        ++typed;
        EXPECT_EQ(child.state(), data::DatasetState::Browse);
        // Rows from earlier passes stay stored, so the count climbs from 1 to 4 with the passes.
        EXPECT_EQ(count(first), typed);
    }
    EXPECT_EQ(count(second), 0);

    // A dependant that the engine refuses stays being typed, and the account stays.
    dm->connection().execute("CREATE TRIGGER no_child BEFORE INSERT ON Child BEGIN SELECT RAISE(ABORT, 'no'); END");
    ASSERT_TRUE(accounts.locate("no_st", data::Value(first)));
    child.append();
    // The refused insert surfaces as an exception from the master's own move, which must then be
    // abandoned. Moving on regardless would separate the row being typed from its account.
    EXPECT_ANY_THROW(accounts.next());
    EXPECT_EQ(child.state(), data::DatasetState::Insert);
    EXPECT_EQ(accounts.integer("no_st"), first);
}

} // namespace
} // namespace zumraqa

namespace zumraqa {
namespace {

// A file made before lines kept their box size gets the column when opened, and its lines
// open and read as before (an empty box size).
TEST(DataModule, LinesOfAnEarlierFileGetTheirBoxSizeColumnOnOpen) {
    test::TestDatabase db;
    {
        auto c = db.connect();
        for (const char* t : {"d_z", "d_z1", "d_z2", "d_z3"}) {
            const std::string table = t;
            // Only d_z has these additional columns; the other three tables share the plain
            // layout.
            const std::string extra = table == "d_z" ? ", CustID INTEGER, id_lab INTEGER, Date_Delivered DATE, "
                                                       "notes VARCHAR(50)"
                                                     : "";
            // Dropping a table also drops its indexes, so the name d_z_ix2 is free to be created
            // in its older form further down.
            c->execute("DROP TABLE " + table);
            c->execute("CREATE TABLE " + table +
                       " (id INTEGER PRIMARY KEY AUTOINCREMENT, id_m INTEGER, items VARCHAR(35), Qty REAL, "
                       "Price REAL, Amount REAL, id_item INTEGER, ID_uNIT INTEGER" + extra + ")");
        }
        // The movement sums' index as it was made then, without the box size.
        c->execute("CREATE INDEX d_z_ix2 ON d_z (id_item, ID_uNIT, Qty)");
        const auto invoice = test::addSale(*c, 0, "2026-12-01", 1, 0);
        test::exec(*c, "INSERT INTO d_z (id_m, id_item, Qty) VALUES (:m, 1, 2)", {{"m", data::Value(invoice)}});
    }
    auto c = db.connect();
    EXPECT_GT(data::addMissingIndexes(*c), 0) << "what opening a file runs";
    const auto names = [&](const char* table) {
        std::vector<std::string> out;
        for (auto& col : c->columns(table)) out.push_back(col.name);
        return out;
    };
    for (const char* t : {"d_z", "d_z1", "d_z2", "d_z3"}) {
        const auto cols = names(t);
        EXPECT_NE(std::find(cols.begin(), cols.end(), "CAP"), cols.end()) << t;
    }
    // Nothing left to add means the columns were in place once addMissingIndexes had run, so a
    // caller opening a file need not add them separately.
    EXPECT_TRUE(data::addMissingColumns(*c).empty()) << "once only";
    std::vector<std::string> indexed;
    auto info = c->prepare("PRAGMA index_info(d_z_ix2)");
    while (info->step()) indexed.push_back(info->column(2).toString());
    // An index of this name existed already, so looking for the name alone would not notice that
    // it was out of date. Comparing its columns proves that it was made again with CAP at the end.
    EXPECT_EQ(indexed, (std::vector<std::string>{"id_item", "ID_uNIT", "Qty", "CAP"}));
    EXPECT_TRUE(data::missingIndexes(*c).empty());
    auto dm = db.dataModule();
    ASSERT_EQ(dm->ABSTable2_d_z->recordCount(), 1);
    // The old line never had a box size, and it must read as null, not as 0.
    EXPECT_TRUE(dm->ABSTable2_d_z->isNull("CAP"));
}

} // namespace
} // namespace zumraqa
