#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalSpy>

#include "ui/db_edit.h"
#include "ui_test_support.h"

using namespace zumraqa;
using data::DatasetState;

namespace {

using GridTest = test::UiTest;

const std::vector<std::string> kNames = {"أحمد", "بشير", "جمال", "خالد", "سالم", "عادل", "فتحي", "كمال"};

std::string storedName(data::Connection& c, std::int64_t id) {
    return data::queryScalar(c, "SELECT name_st FROM STUDENT WHERE no_st = " + std::to_string(id)).toString();
}

} // namespace

// Whoever moves - a click, a key, the code - the grid's selection, the dataset's cursor and
// a box bound to the same data source show the same row.
TEST_F(GridTest, SelectionCursorAndBoundBoxStayInStep) {
    addAccounts(kNames);
    auto& ds = *dm->ABSTable_Accounts;
    QWidget form;
    auto* grid = new ui::DBGrid(dm->DS_Accounts, &form);
    grid->setColumns({{u"no_st"_s, u"رقم الحساب"_s}, {u"name_st"_s, u"الحساب"_s}});
    grid->setRowSelect(true);
    auto* name = new ui::DBEdit(dm->DS_Accounts, u"name_st"_s, &form);
    auto* row = new QHBoxLayout(&form);
    row->addWidget(grid);
    row->addWidget(name);
    form.resize(700, 500); // every row in sight: a page down goes to the last
    test::showActive(form);
    grid->setFocus();

    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString().toStdString(), "الحساب");
    EXPECT_EQ(grid->model()->rowCount(), static_cast<int>(kNames.size()));

    test::clickCell(*grid, 2, 0);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(name->text().toStdString(), kNames[2]);

    ds.next();
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(3, {}));
    EXPECT_EQ(name->text().toStdString(), kNames[3]);

    struct Step {
        Qt::Key key;
        int row;
    };
    const int last = static_cast<int>(kNames.size()) - 1;
    for (auto [key, expected] : {Step{Qt::Key_Down, 4}, Step{Qt::Key_Home, 0}, Step{Qt::Key_End, last},
                                 Step{Qt::Key_Up, last - 1}, Step{Qt::Key_PageUp, 0}, Step{Qt::Key_PageDown, last}}) {
        QTest::keyClick(grid, key);
        EXPECT_EQ(ds.recNo(), expected) << "key " << key;
        EXPECT_EQ(grid->currentIndex().row(), expected) << "key " << key;
        EXPECT_EQ(name->text().toStdString(), kNames[static_cast<std::size_t>(expected)]) << "key " << key;
    }
}

// Typing in a cell starts the edit, Enter posts it and the grid shows what was stored;
// Escape cancels; a row being inserted shows at the end until it is posted.
TEST_F(GridTest, EditsInPlacePostOnEnterAndCancelOnEscape) {
    addAccounts({"أحمد", "بشير", "جمال"});
    auto& ds = *dm->ABSTable_Accounts;
    ui::DBGrid grid(dm->DS_Accounts);
    grid.setColumns({{u"no_st"_s}, {u"name_st"_s}});
    test::showActive(grid);
    grid.setFocus();
    test::clickCell(grid, 1, 1);
    const auto id = ds.integer("no_st");

    test::typeText(u"س"_s);
    EXPECT_EQ(ds.state(), DatasetState::Edit) << "the first key starts the edit";
    test::typeText(u"ليم"_s);
    test::pressEnter();
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    EXPECT_EQ(storedName(dm->connection(), id), "سليم");
    EXPECT_EQ(test::cellText(grid, 1, 1), "سليم");
    EXPECT_EQ(grid.currentIndex().row(), 1);

    test::typeText(u"xyz"_s);
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    EXPECT_EQ(test::cellText(grid, 1, 1), "سليم");

    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(ds.state(), DatasetState::Insert);
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.currentIndex().row(), 3) << "the new row is shown after the last";
    test::typeText(u"دليلة"_s);
    test::pressEnter();
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    EXPECT_EQ(ds.text("name_st"), "دليلة");
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(test::cellText(grid, grid.currentIndex().row(), 1), "دليلة");
    EXPECT_TRUE(errors.empty());
}

// With auto-edit off, typing into a browsing grid starts nothing; once the row is put into
// edit state, typing goes in.
TEST_F(GridTest, AutoEditOffTypingStartsNoEdit) {
    addAccounts({"أحمد"});
    auto& child = *dm->Child;
    child.open();
    child.append();
    child.setValue("Name_Child", data::Value("مريم"));
    child.post();
    ASSERT_FALSE(dm->Ds_Child->autoEdit());
    ui::DBGrid grid(dm->Ds_Child);
    grid.setColumns({{u"Name_Child"_s}});
    test::showActive(grid);
    grid.setFocus();
    test::clickCell(grid, 0, 0);

    test::typeText(u"x"_s);
    EXPECT_EQ(child.state(), DatasetState::Browse);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(&grid)) << "no editor opened";

    child.edit();
    test::typeText(u"ي"_s);
    test::pressEnter();
    EXPECT_EQ(child.state(), DatasetState::Browse);
    EXPECT_EQ(child.text("Name_Child"), "ي");
}

TEST_F(GridTest, EllipsisButtonByClickAndByCtrlEnter) {
    addAccounts({"أحمد", "بشير"});
    ui::DBGrid grid(dm->DS_Accounts);
    grid.setColumns({{u"name_st"_s}, {u"Lookup_Account"_s, u"الحساب الرئيسي له"_s}});
    grid.setEllipsis(u"Lookup_Account"_s);
    test::showActive(grid);
    QSignalSpy spy(&grid, &ui::DBGrid::ellipsisClicked);

    test::clickCell(grid, 1, 1); // the button shows on the current row only
    ASSERT_EQ(spy.count(), 0);
    const QRect cell = grid.visualRect(grid.model()->index(1, 1));
    // Right to left, the button is at the cell's left end.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 4, cell.center().y()));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), u"Lookup_Account"_s);

    QTest::keyClick(&grid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(dm->ABSTable_Accounts->state(), DatasetState::Browse);
}

// A table of 100,000 rows opens, and its end is reached, with the grid's row, the dataset's
// cursor and the painted cell agreeing.
TEST_F(GridTest, LargeTableOpensAndScrollsToTheEnd) {
    test::exec(dm->connection(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                 "INSERT INTO STUDENT (name_st, type_class) SELECT 'حساب ' || i, 8 FROM n");
    addAccounts({});
    auto& ds = *dm->ABSTable_Accounts;
    ui::DBGrid grid(dm->DS_Accounts);
    grid.setColumns({{u"no_st"_s}, {u"name_st"_s}, {u"Lookup_Type_Account"_s}});
    grid.resize(600, 400);
    test::showActive(grid);
    EXPECT_EQ(grid.model()->rowCount(), 100000);

    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(grid.currentIndex().row(), 99999);
    EXPECT_EQ(ds.text("name_st"), "حساب 100000");
    EXPECT_EQ(test::cellText(grid, 99999, 1), "حساب 100000");
    EXPECT_EQ(test::cellText(grid, 99999, 2), "الزبائن") << "lookups read for the rows shown";
    EXPECT_EQ(grid.rowAt(grid.viewport()->height() - 2) >= 99990, true) << "scrolled to the end";

    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(ds.text("name_st"), "حساب 99999");
    grid.scrollToTop();
    test::clickCell(grid, 5, 1);
    EXPECT_EQ(ds.recNo(), 5);
    EXPECT_EQ(ds.text("name_st"), "حساب 6");
}
