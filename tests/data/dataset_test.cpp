/*
 * Covers the behaviour that table and query datasets share: states, paging, master-detail links,
 * lookup and calculated fields, filters, observers, and reads by position. Each test builds its
 * datasets directly on a connection, without the data module, and compares what the cursor shows
 * with what plain SQL finds in the table. A dataset is opened, moved, put into edit or insert, and
 * then posted or cancelled; moving away from a pending row posts it. The last test covers the
 * hooks around a post and what is left when one of them fails.
 */
#include <gtest/gtest.h>

#include "data/errors.h"
#include "data/query_dataset.h"
#include "data/table_dataset.h"
#include "support/test_support.h"

using namespace zumraqa;
using data::DatasetState;
using data::Value;

namespace {

// Member order matters: c is created from db, and because members are destroyed in reverse, the
// connection closes before its database goes away.
struct Fixture : ::testing::Test {
    test::TestDatabase db;
    std::unique_ptr<data::Connection> c = db.connect();
};

using DatasetTest = Fixture;

// Rewinds first, so the caller's position does not matter, but it leaves the cursor at the end.
std::vector<std::int64_t> walkForward(data::Dataset& ds, const char* field) {
    std::vector<std::int64_t> out;
    for (ds.first(); !ds.eof(); ds.next()) out.push_back(ds.integer(field));
    return out;
}

// The first row is collected too, so this relies on bof() turning true when prior() finds nothing
// before that row, not on arriving at it.
std::vector<std::int64_t> walkBackward(data::Dataset& ds, const char* field) {
    std::vector<std::int64_t> out;
    for (ds.last(); !ds.bof(); ds.prior()) out.push_back(ds.integer(field));
    return out;
}

} // namespace

TEST_F(DatasetTest, StatesAndTheirTransitions) {
    data::TableDataset ds(*c, "accounts", "STUDENT");
    EXPECT_EQ(ds.state(), DatasetState::Inactive);
    // A closed dataset has no row to edit and refuses, unlike an open but empty one, which goes
    // into insert further down.
    EXPECT_THROW(ds.edit(), data::DatasetError);
    ds.open();
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_THROW(ds.setValue("name_st", Value("x")), data::DatasetError) << "browse state is read-only";

    ds.edit(); // on an empty dataset: begins an insert
    EXPECT_EQ(ds.state(), DatasetState::Insert);
    ds.setValue("name_st", Value("first"));
    ds.setValue("type_class", Value(8));
    ds.post();
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    EXPECT_GT(ds.integer("no_st"), 0) << "the auto number is read back";
    EXPECT_EQ(ds.recordCount(), 1);

    ds.edit();
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    ds.setValue("name_st", Value("changed"));
    // The changed text is visible through the dataset at once, but it lives in the row being
    // edited. Cancel brings back "first", and the SQL check shows that the table was never
    // written.
    EXPECT_EQ(ds.text("name_st"), "changed");
    ds.cancel();
    EXPECT_EQ(ds.text("name_st"), "first");
    EXPECT_EQ(data::queryScalar(*c, "SELECT name_st FROM STUDENT").toString(), "first");

    ds.edit();
    ds.setValue("name_st", Value("saved"));
    ds.post();
    EXPECT_EQ(data::queryScalar(*c, "SELECT name_st FROM STUDENT").toString(), "saved");

    ds.append();
    ds.setValue("name_st", Value("never"));
    ds.cancel();
    EXPECT_EQ(ds.text("name_st"), "saved") << "cancelling an insert returns to the row before";
    // The abandoned row must not be counted either.
    EXPECT_EQ(ds.recordCount(), 1);

    ds.remove();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_EQ(data::queryScalar(*c, "SELECT count(*) FROM STUDENT").toInt(), 0);
}

TEST_F(DatasetTest, MovingAwayFromAnEditPostsIt) {
    test::addAccount(*c, "a", 8);
    test::addAccount(*c, "b", 8);
    data::TableDataset ds(*c, "accounts", "STUDENT");
    ds.open();
    ds.edit();
    ds.setValue("name_st", Value("a2"));
    // The move posts the pending edit before it leaves the row, with no call to post() here. The
    // SQL check shows that "a2" reached the table.
    ds.next();
    EXPECT_EQ(ds.text("name_st"), "b");
    EXPECT_EQ(data::queryScalar(*c, "SELECT name_st FROM STUDENT WHERE no_st = 1").toString(), "a2");
}

// Keyset paging must give exactly the engine's order, empty order values included,
// whatever the page size, in both directions.
TEST_F(DatasetTest, NavigationFollowsTheOrderAcrossPagesWithEmptyValues) {
    // Twelve rows, four of them with no master and several sharing one, so neither an empty value
    // nor a tie may upset a page boundary. SQLite sorts nulls first: with ids counted from 1 the
    // order is 2, 5, 9, 12, then 3, 7, then 6, 10, then 1, 4, 8, and last 11.
    const std::vector<Value> masters = {Value(3), Value(), Value(1), Value(3), Value(), Value(2), Value(1),
                                        Value(3), Value(), Value(2), Value(5), Value()};
    for (auto& m : masters) test::exec(*c, "INSERT INTO Looksys2 (ID_Master, Tot) VALUES (:m, 1)", {{"m", m}});
    std::vector<std::int64_t> expected;
    // The id breaks ties between equal masters. The dataset below is given ID_Master alone as its
    // order, so it has to break ties by key in the same way or the walks would differ.
    auto st = c->prepare("SELECT id FROM Looksys2 ORDER BY ID_Master, id");
    while (st->step()) expected.push_back(st->column(0).toInt());
    const std::vector<std::int64_t> reversed(expected.rbegin(), expected.rend());

    // Size 2 ends a page exactly after the four empty values, 3 breaks inside them, 5 breaks
    // between the two rows of master 1, and 64 takes everything in one page.
    for (int page : {2, 3, 5, 64}) {
        SCOPED_TRACE("page size " + std::to_string(page));
        data::TableDataset ds(*c, "returns", "Looksys2");
        ds.setOrder({"ID_Master"});
        ds.setPageSize(page);
        ds.open();
        EXPECT_EQ(walkForward(ds, "id"), expected);
        EXPECT_EQ(walkBackward(ds, "id"), reversed);
        EXPECT_EQ(ds.recordCount(), static_cast<std::int64_t>(expected.size()));
        // From the middle, both ways.
        ASSERT_TRUE(ds.locate("id", Value(expected[6])));
        // One step back and two forward from index 6 gives 5 and then 7. The turn in direction is
        // the point: the row left behind must be neither skipped nor shown twice.
        ds.prior();
        EXPECT_EQ(ds.integer("id"), expected[5]);
        ds.next();
        ds.next();
        EXPECT_EQ(ds.integer("id"), expected[7]);
    }
}

TEST_F(DatasetTest, EofAndBofAtTheEnds) {
    for (int i = 0; i < 3; ++i) test::addAccount(*c, "a" + std::to_string(i), 8);
    data::TableDataset ds(*c, "accounts", "STUDENT");
    ds.open();
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    ds.last();
    // last() reports the end at once, without a further next() that fails. A loop which starts
    // from last() and tests eof() would therefore not run.
    EXPECT_TRUE(ds.eof());
    const auto lastId = ds.integer("no_st");
    ds.next();
    EXPECT_EQ(ds.integer("no_st"), lastId) << "the cursor stays on the last row";
}

TEST_F(DatasetTest, MasterDetailFollowsTheMasterAndStampsItsKey) {
    const auto a = test::addAccount(*c, "cust", 8);
    const auto inv1 = test::addSale(*c, a, "2026-01-01", 1, 10);
    const auto inv2 = test::addSale(*c, a, "2026-01-02", 1, 20);
    const auto item = test::addItem(*c, "111", "tea", 2.5);
    test::addSaleLine(*c, inv1, item, 1, 2.5);
    test::addSaleLine(*c, inv1, item, 2, 2.5);
    test::addSaleLine(*c, inv2, item, 4, 2.5);

    data::TableDataset headers(*c, "h", "Looksys");
    headers.setOrder({"id"});
    data::DataSource src("src", &headers);
    data::TableDataset lines(*c, "l", "d_z");
    lines.setOrder({"id_m"});
    // Pairs the master's id with the lines' id_m. The same pair serves both to restrict the rows
    // and to fill the key of a new line.
    lines.setMasterSource(&src, {"id"}, {"id_m"});

    lines.open(); // master closed: no restriction
    EXPECT_EQ(lines.recordCount(), 3);

    headers.open();
    // Nothing was called on the lines: opening the master alone cuts the 3 rows to the 2 of the
    // first invoice.
    EXPECT_EQ(lines.recordCount(), 2);
    headers.next();
    EXPECT_EQ(headers.integer("id"), inv2);
    EXPECT_EQ(lines.recordCount(), 1);
    EXPECT_DOUBLE_EQ(lines.amount("Qty"), 4);

    lines.append();
    // The key is there straight after append(), before the post, so code that fills in a new line
    // can already read it.
    EXPECT_EQ(lines.integer("id_m"), inv2) << "a detail row takes the master's key";
    lines.setValue("Qty", Value(7.0));
    lines.post();
    EXPECT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(data::queryScalar(*c, "SELECT count(*) FROM d_z WHERE id_m = :m", {{"m", inv2}}).toInt(), 2);

    headers.close();
    // Closing the master lifts the restriction again: the three seeded lines plus the one just
    // posted.
    EXPECT_EQ(lines.recordCount(), 4);
}

TEST_F(DatasetTest, LookupCalculatedAndSizedFields) {
    // Type 999 has no row in Diplomas, so the second account exercises a lookup that finds
    // nothing.
    test::exec(*c, "INSERT INTO STUDENT (name_st, type_class) VALUES ('known', 8), ('orphan', 999)");
    data::TableDataset types(*c, "types", "Diplomas");
    data::TableDataset ds(*c, "accounts", "STUDENT");
    // Takes type_class of the current row, finds the row of types with that id, and returns its
    // Diploma. The types dataset must outlive ds, which refers to it.
    ds.addLookupField("Lookup_Type_Account", data::FieldType::Text, 45, {"type_class"}, types, {"id"}, "Diploma");
    int calls = 0;
    ds.addCalculatedField("Shout", data::FieldType::Text, 50);
    // The handler may set a calculated field, while the same call from outside throws, as checked
    // further down.
    ds.onCalcFields = [&](data::Dataset& d) {
        ++calls;
        d.setValue("Shout", Value(d.text("name_st") + "!"));
    };
    ds.open();
    EXPECT_TRUE(types.active()) << "opening a dataset opens its lookup sources";
    EXPECT_EQ(ds.text("Lookup_Type_Account"), "الزبائن");
    EXPECT_EQ(ds.text("Shout"), "known!");
    ds.next();
    EXPECT_TRUE(ds.isNull("Lookup_Type_Account")) << "no matching row gives an empty value";
    EXPECT_EQ(ds.text("Shout"), "orphan!");
    // Calculated values belong to the handler, so a direct write is refused whatever the state.
    EXPECT_THROW(ds.setValue("Shout", Value("x")), data::DatasetError);

    // Text is cut to the field's size in characters, Arabic included.
    ds.edit();
    const std::string longName = "حسابحسابحسابحسابحسابحسابحسابحسابحسابحساب"; // 40 letters
    ds.setValue("name_st", Value(longName));
    ds.post();
    // The name has just been changed, so the row is found by its type, which is unique to it.
    const std::string stored = data::queryScalar(*c, "SELECT name_st FROM STUDENT WHERE type_class = 999").toString();
    // Each of these letters takes two bytes in UTF-8, so the 35 characters that fit are 70 bytes.
    // Cutting at 35 bytes would keep 17 letters and half of the next.
    EXPECT_EQ(stored, longName.substr(0, 35 * 2));
    // The calculated field is worked out again after the post, from the shortened text and not
    // from the one typed.
    EXPECT_EQ(ds.text("Shout"), stored + "!");
    // A lower bound only, since the handler may run more often than the rows are shown.
    EXPECT_GE(calls, 3);
}

TEST_F(DatasetTest, RecordFilterOnAndOff) {
    for (int t : {8, 7, 8, 9, 8}) test::addAccount(*c, "acc" + std::to_string(t), t);
    data::TableDataset ds(*c, "accounts", "STUDENT");
    // Smaller than the number of rows, so the filter has to go on looking past the end of a page.
    ds.setPageSize(2);
    int wanted = 8;
    // Holds wanted by reference, so a later change of the variable alters the test without a new
    // handler.
    ds.onFilterRecord = [&](data::Dataset& d) { return d.integer("type_class") == wanted; };
    ds.open();
    EXPECT_EQ(ds.recordCount(), 5) << "the filter applies only while switched on";
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(walkForward(ds, "type_class"), (std::vector<std::int64_t>{8, 8, 8}));
    // An account of type 7 exists, but locate() must not land on a row the filter hides.
    EXPECT_FALSE(ds.locate("type_class", Value(7)));
    wanted = 7;
    // The dataset cannot know that wanted changed. Switching the filter off and on makes it judge
    // the rows afresh, and the single account of type 7 remains.
    ds.setFiltered(false);
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), 1);
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 5);
}

TEST_F(DatasetTest, OpeningAnOpenDatasetKeepsItsPositionAndRefreshSeesNewRows) {
    for (int i = 0; i < 5; ++i) test::addAccount(*c, "a" + std::to_string(i), 8);
    data::TableDataset ds(*c, "accounts", "STUDENT");
    ds.open();
    ds.next();
    ds.next();
    const auto here = ds.integer("no_st");
    // Opening again must not rewind: the cursor stays on the third row.
    ds.open();
    EXPECT_EQ(ds.integer("no_st"), here);
    test::addAccount(*c, "late", 8);
    // The new account was written past the dataset, so it is counted once the rows are read again,
    // while the cursor keeps its row.
    ds.refresh();
    EXPECT_EQ(ds.integer("no_st"), here);
    EXPECT_EQ(ds.recordCount(), 6);
}

TEST_F(DatasetTest, QueryWithParametersIsReadOnlyAndChecksDeclaredFields) {
    test::addAccount(*c, "Ahmad", 8, 5);
    test::addAccount(*c, "Ali", 7);
    test::addAccount(*c, "Basim", 8);
    data::QueryDataset q(*c, "find", "select *\nfrom STUDENT\nwhere name_st like :s121");
    q.setParam("s121", Value("A%"));
    q.declareFields({"no_st", "name_st", "bal"});
    q.open();
    // 'A%' matches Ahmad and Ali but not Basim.
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.text("name_st"), "Ahmad");
    EXPECT_DOUBLE_EQ(q.amount("bal"), 5);
    EXPECT_THROW(q.edit(), data::DatasetError);
    EXPECT_THROW(q.value("type_class"), data::DatasetError) << "only declared fields are exposed";
    q.close();
    // The parameter is changed while the query is closed, and the next open uses it: 'B%' leaves
    // one row.
    q.setParam("s121", Value("B%"));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);

    // Opened again with typed columns the fields are kept, unless fields were added meanwhile.
    data::QueryDataset typed(*c, "typed", "select no_st, name_st from STUDENT where name_st like :s");
    typed.setFieldType("no_st", data::FieldType::Integer);
    typed.setFieldType("name_st", data::FieldType::Text, 35);
    typed.setParam("s", Value("A%"));
    typed.open();
    typed.close();
    // Added between two opens, so reusing the earlier field list unchanged would leave this field
    // out.
    typed.addCalculatedField("twice", data::FieldType::Integer);
    typed.onCalcFields = [](data::Dataset& d) { d.setValue("twice", Value(d.value("no_st").toInt() * 2)); };
    typed.setParam("s", Value("B%"));
    typed.open();
    EXPECT_EQ(typed.text("name_st"), "Basim");
    EXPECT_EQ(typed.value("twice").toInt(), 2 * typed.value("no_st").toInt());
    typed.close();
    // The query selects no bal column, so the new declaration has to stop the next open even
    // though the same query opened before.
    typed.declareFields({"no_st", "name_st", "bal"});
    EXPECT_THROW(typed.open(), data::DatasetError) << "a declaration made while closed is checked";

    // A declared field the result lacks stops the open.
    c->execute("CREATE TABLE NOBAL (no_st INTEGER, name_st TEXT)");
    data::QueryDataset broken(*c, "find2", "select * from NOBAL");
    broken.declareFields({"no_st", "name_st", "bal"});
    EXPECT_THROW(broken.open(), data::DatasetError);
    // A failed open leaves the dataset closed, not half open.
    EXPECT_FALSE(broken.active());
}

TEST_F(DatasetTest, FieldNamesWithBlanksAndSigns) {
    test::exec(*c, "INSERT INTO Employee (NameEmp) VALUES ('emp')");
    data::TableDataset emp(*c, "Employee", "Employee");
    data::DataSource src("Ds_Employee", &emp);
    data::TableDataset pay(*c, "Employee_Salary", "Employee_Salary");
    pay.setOrder({"id_m"});
    pay.setMasterSource(&src, {"id"}, {"id_m"});
    emp.open();
    pay.open();
    // The employee list is open on its row, which gives the new salary row its id_m.
    pay.append();
    // The dataset takes such names as they stand, without quotes. In SQL text they need double
    // quotes, as in the query below, which reads the stored values back independently.
    pay.setValue("$ Rate(1USD =)", Value(4.85));
    pay.setValue("Payments (L.D)", Value(1200.5));
    pay.setValue("WORKING DAYS", Value(22));
    pay.post();
    data::QueryDataset q(*c, "q", "select \"$ Rate(1USD =)\", \"Payments (L.D)\" from \"Employee_Salary\"");
    q.open();
    EXPECT_DOUBLE_EQ(q.amount("$ Rate(1USD =)"), 4.85);
    EXPECT_DOUBLE_EQ(pay.amount("Payments (L.D)"), 1200.5);
    EXPECT_EQ(pay.integer("WORKING DAYS"), 22);
}

TEST_F(DatasetTest, ObserversHearScrollsAndChanges) {
    struct Recorder : data::DatasetObserver {
        std::vector<data::DatasetEvent> events;
        void datasetChanged(data::Dataset&, data::DatasetEvent e) override { events.push_back(e); }
    } rec;
    // Two rows are needed, or next() would have nowhere to scroll to.
    test::addAccount(*c, "a", 8);
    test::addAccount(*c, "b", 8);
    data::TableDataset ds(*c, "accounts", "STUDENT");
    ds.addObserver(&rec);
    ds.open();
    ds.next();
    ds.edit();
    ds.setValue("name_st", Value("c"));
    ds.post();
    using E = data::DatasetEvent;
    // Looks for presence only; how many events arrive, and in what order, is left open.
    auto has = [&](E e) { return std::find(rec.events.begin(), rec.events.end(), e) != rec.events.end(); };
    EXPECT_TRUE(has(E::Opened));
    EXPECT_TRUE(has(E::Scrolled));
    EXPECT_TRUE(has(E::StateChanged));
    EXPECT_TRUE(has(E::FieldChanged));
    EXPECT_TRUE(has(E::DataChanged));
    ds.removeObserver(&rec);
}

TEST_F(DatasetTest, AutoEditSwitchOfTheDataSource) {
    test::addAccount(*c, "a", 8);
    data::TableDataset ds(*c, "accounts", "STUDENT");
    ds.open();
    // The third argument is the autoEdit switch. With it off, a control's request is answered with
    // false and the dataset stays in browse; with it on, the same request begins an edit.
    data::DataSource manual("Ds_Child", &ds, false);
    EXPECT_FALSE(manual.beginControlEdit());
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    data::DataSource automatic("DS_Accounts", &ds, true);
    EXPECT_TRUE(automatic.beginControlEdit());
    EXPECT_EQ(ds.state(), DatasetState::Edit);
}

// Views read rows by position without moving the cursor; positions agree with the order.
TEST_F(DatasetTest, PositionalReadsForViews) {
    // Every third account, starting with a0, is of type 8, which makes 100 of the 300; the rest
    // are of type 7.
    for (int i = 0; i < 300; ++i) test::addAccount(*c, "a" + std::to_string(i), i % 3 == 0 ? 8 : 7);
    data::TableDataset types(*c, "types", "Diplomas");
    data::TableDataset ds(*c, "accounts", "STUDENT");
    ds.addLookupField("Lookup_Type_Account", data::FieldType::Text, 45, {"type_class"}, types, {"id"}, "Diploma");
    ds.addCalculatedField("Label", data::FieldType::Text, 50);
    ds.onCalcFields = [](data::Dataset& d) { d.setValue("Label", Value("#" + d.text("name_st"))); };
    // Small pages put rows 200 and 250 far from those already read, so reading by position cannot
    // rely on the page in memory.
    ds.setPageSize(8);
    ds.open();
    ds.next();
    const auto current = ds.integer("no_st");
    const std::vector<int> cols = {ds.fieldIndex("name_st"), ds.fieldIndex("Lookup_Type_Account"), ds.fieldIndex("Label")};
    auto v = ds.valuesAt(200, cols);
    EXPECT_EQ(v[0].toString(), "a200");
    EXPECT_EQ(v[1].toString(), "الموردين");
    EXPECT_EQ(v[2].toString(), "#a200");
    // Positions run from 0 to 299. One past the end gives null values and does not throw.
    EXPECT_TRUE(ds.valuesAt(300, cols)[0].isNull());
    EXPECT_EQ(ds.integer("no_st"), current) << "reading by position leaves the cursor";
    // Working out the label of row 200 runs the same handler, which writes into the dataset. The
    // label of the current row must be its own again afterwards.
    EXPECT_EQ(ds.text("Label"), "#a1");

    ds.moveTo(250);
    EXPECT_EQ(ds.text("name_st"), "a250");
    // recNo() counts from 0, like moveTo() and valuesAt().
    EXPECT_EQ(ds.recNo(), 250);
    ds.next();
    EXPECT_EQ(ds.recNo(), 251);

    ds.onFilterRecord = [](data::Dataset& d) { return d.integer("type_class") == 8; };
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), 100);
    // Positions now count just the rows that pass the filter: a0, a3, a6 and so on, so position 10
    // is a30.
    EXPECT_EQ(ds.valuesAt(10, cols)[0].toString(), "a30");
    ds.moveTo(10);
    EXPECT_EQ(ds.recNo(), 10);
    EXPECT_EQ(ds.text("name_st"), "a30");
}

namespace zumraqa {
namespace {

// A rule wraps every post in its unit of work; when the post fails inside it (here an
// after-post rule), what was written is undone and the row is being typed again as it was.
TEST(DatasetAroundPost, AFailedPostInsideTheUnitOfWorkLeavesTheRowBeingTyped) {
    test::TestDatabase db;
    auto c = db.connect();
    data::TableDataset ds(*c, "accounts", "STUDENT");
    int wrapped = 0;
    // The hook must call post() itself, or nothing is stored. If that call throws, commit() is
    // skipped and the transaction is undone as tx leaves scope.
    ds.aroundPost = [&](data::Dataset&, const std::function<void()>& post) {
        ++wrapped;
        data::Transaction tx(*c);
        post();
        tx.commit();
    };
    bool fail = true;
    // Runs inside the post() that the hook above wraps, after the row is written but before the
    // commit, so throwing here tests that the written row is taken back.
    ds.afterPost = [&](data::Dataset&) {
        if (fail) throw std::runtime_error("after-post rule failed");
    };
    ds.open();
    const auto before = ds.recordCount();
    // Covers both ways to a post: the explicit call, and first(), which posts the pending row
    // before it moves. A failure in either must leave the same state.
    for (const bool leaveRow : {false, true}) {
        SCOPED_TRACE(leaveRow ? "leaving the row" : "post");
        ds.append();
        ds.setValue("name_st", data::Value("جديد"));
        EXPECT_THROW(leaveRow ? ds.first() : ds.post(), std::runtime_error);
        EXPECT_EQ(ds.state(), data::DatasetState::Insert);
        EXPECT_EQ(ds.text("name_st"), "جديد");
        // The insert had already been given a number when the rule failed. Keeping it would make
        // the row look stored.
        EXPECT_TRUE(ds.isNull("no_st")) << "no key of a row that is not stored";
        EXPECT_EQ(ds.recordCount(), before);
        EXPECT_EQ(data::queryScalar(*c, "SELECT count(*) FROM STUDENT WHERE name_st = 'جديد'").toInt(), 0);
        // No transaction may be left open by the failure, or later writes would silently become
        // part of it.
        EXPECT_EQ(c->scopeDepth(), 0);
        // Drops the row still being typed, so the next pass starts from browse.
        ds.cancel();
    }
    fail = false;
    ds.append();
    ds.setValue("name_st", data::Value("جديد"));
    ds.post();
    // Two failed attempts and this successful one: the hook wraps a post that comes from a cursor
    // move as well.
    EXPECT_EQ(wrapped, 3);
    EXPECT_EQ(ds.recordCount(), before + 1);
    EXPECT_EQ(ds.text("name_st"), "جديد");
}

} // namespace
} // namespace zumraqa
