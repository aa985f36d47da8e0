#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <functional>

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

// Says why in a modal box, as the rules of a locked row do; the box takes the focus, and is
// closed after a few turns of its own event loop, as a user would.
void warnModally() {
    QMessageBox box(QMessageBox::Warning, u"تنبيه"_s, u"لا يمكن التعديل"_s, QMessageBox::Ok,
                    QApplication::activeWindow());
    QTimer closer;
    int turns = 0; // a few turns of its own loop go by before it is closed
    QObject::connect(&closer, &QTimer::timeout, &box, [&box, &turns] {
        if (QApplication::activeModalWidget() == &box && ++turns == 3) box.accept();
    });
    closer.start(0);
    box.exec();
}

bool editorOpen(const ui::DBGrid& grid) {
    const auto children = grid.viewport()->findChildren<QWidget*>();
    return std::any_of(children.begin(), children.end(), [](QWidget* w) { return w->isVisible(); });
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

// A row whose rules refuse an edit says why in a message box and stays as it was, however
// the edit was begun: no editor stays open, the key does not jump to another row, the
// refusal is told once, and the grid works on afterwards.
TEST_F(GridTest, AnEditRefusedWithAMessageLeavesTheRowAsItWas) {
    addAccounts({"أحمد", "بشير", "سالم"});
    auto& ds = *dm->ABSTable_Accounts;
    int refusals = 0, pulledAway = 0;
    bool refuse = true;
    ds.beforeEdit = [&](data::Dataset&) {
        if (!refuse) return;
        ++refusals;
        // Whatever widget the key is in must outlive the box: it goes on handling the key.
        const QPointer<QWidget> inKey = QApplication::focusWidget();
        warnModally();
        if (!inKey) ++pulledAway;
        throw data::AbortOperation();
    };
    ui::DBGrid grid(dm->DS_Accounts);
    grid.setColumns({{u"name_st"_s}, {u"Lookup_Type_Account"_s}});
    grid.resize(500, 300);
    test::showActive(grid);
    const std::string type = test::cellText(grid, 1, 1);
    struct Case {
        const char* how;
        int column;
        std::function<void()> edit;
    };
    const std::vector<Case> cases = {
        {"typing into the cell", 0, [] { test::typeText(u"س"_s); }},
        {"F2, then typing", 0,
         [&] {
             QTest::keyClick(&grid, Qt::Key_F2);
             test::typeText(u"س"_s);
         }},
        {"F2 on a list, then picking and Enter", 1,
         [&] {
             QTest::keyClick(&grid, Qt::Key_F2);
             auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
             ASSERT_NE(list, nullptr);
             list->setCurrentIndex(list->findText(u"الموردين"_s));
             test::pressEnter();
         }},
    };
    for (const auto& c : cases) {
        refusals = pulledAway = 0;
        test::showActive(grid); // back from the box
        test::clickCell(grid, 1, c.column);
        grid.setFocus();
        // Keys come from the running event loop, as in the program.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            c.edit();
            loop.quit();
        });
        loop.exec();
        QTest::qWait(0);
        EXPECT_EQ(refusals, 1) << c.how;
        EXPECT_EQ(pulledAway, 0) << c.how;
        EXPECT_EQ(ds.state(), DatasetState::Browse) << c.how;
        EXPECT_EQ(ds.recNo(), 1) << c.how;
        EXPECT_EQ(grid.currentIndex().row(), 1) << c.how;
        EXPECT_FALSE(editorOpen(grid)) << c.how;
        EXPECT_EQ(test::cellText(grid, 1, 0), "بشير") << c.how;
        EXPECT_EQ(test::cellText(grid, 1, 1), type) << c.how;
    }

    refuse = false;
    test::showActive(grid);
    test::clickCell(grid, 1, 0);
    grid.setFocus();
    test::typeText(u"س"_s);
    test::pressEnter();
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    EXPECT_EQ(storedName(dm->connection(), ds.integer("no_st")), "س");
    EXPECT_TRUE(errors.empty());
}

// A post refused with a message box keeps what was typed, in edit, for the user to mend.
TEST_F(GridTest, APostRefusedWithAMessageKeepsTheRowInEdit) {
    addAccounts({"أحمد", "بشير"});
    auto& ds = *dm->ABSTable_Accounts;
    int refusals = 0;
    ds.beforePost = [&](data::Dataset&) {
        ++refusals;
        warnModally();
        throw data::AbortOperation();
    };
    ui::DBGrid grid(dm->DS_Accounts);
    grid.setColumns({{u"name_st"_s}});
    test::showActive(grid);
    test::clickCell(grid, 1, 0);
    grid.setFocus();
    test::typeText(u"سالم"_s);
    test::pressEnter();
    QTest::qWait(0);
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    EXPECT_EQ(ds.text("name_st"), "سالم");
    EXPECT_EQ(storedName(dm->connection(), ds.integer("no_st")), "بشير");
    ds.cancel();
    EXPECT_EQ(test::cellText(grid, 1, 0), "بشير");
}

// A column sized to its contents shows the longest name in sight in full each time the rows
// are read, is never narrower than its title, and stops at the maximum.
TEST_F(GridTest, ColumnSizedToItsContents) {
    QWidget form;
    auto* grid = new ui::DBGrid(dm->DS_Accounts, &form);
    grid->setColumns({{u"no_st"_s, u"رقم الحساب"_s}, {u"name_st"_s, u"الحساب"_s}});
    grid->setFitToContents(u"name_st"_s);
    auto* row = new QHBoxLayout(&form);
    row->addWidget(grid);
    form.resize(900, 500);
    test::showActive(form);

    std::string tooLong;
    for (int i = 0; i < 30; ++i) tooLong += "مؤسسة ";
    struct Case {
        std::string name;
        bool widerThanTitle;
        bool atMaximum;
    };
    // Widest last: each load sizes the column to the widest name read so far.
    const std::vector<Case> cases = {
        {"أ", false, false},
        {"شركة الأمل للتجارة العامة والتوكيلات التجارية", true, false},
        {tooLong, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        addAccounts({c.name});
        const int width = grid->columnWidth(1);
        const int title = grid->horizontalHeader()->sectionSizeHint(1);
        EXPECT_GE(width, title);
        EXPECT_EQ(width > title, c.widerThanTitle);
        EXPECT_LE(width, ui::DBGrid::kMaxFitWidth);
        if (c.atMaximum) {
            EXPECT_EQ(width, ui::DBGrid::kMaxFitWidth);
            continue;
        }
        for (int r = 0; r < grid->model()->rowCount(); ++r) { // no name is cut short
            const QModelIndex cell = grid->model()->index(r, 1);
            EXPECT_GE(grid->visualRect(cell).width(), grid->sizeHintForIndex(cell).width()) << r;
        }
    }
    EXPECT_TRUE(errors.empty());
}
