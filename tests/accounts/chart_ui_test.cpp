// The chart of accounts, its picker and the journal entries, shown offscreen over a real
// database file.
#include "../sales/screen_test_support.h"
#include "accounts/chart.h"
#include "accounts/journal.h"
#include "accounts/trial_balance.h"
#include "accounts/trial_balance_report.h"
#include "accounts/ui/accounts_screens.h"
#include "accounts/ui/report_runner.h"
#include "accounts/ui/tf_select_accounts.h"
#include "accounts/ui/tf_tran_accounting.h"
#include "accounts/ui/tf_tree_accounts.h"
#include "data/data_module.h"
#include "shell/auth.h"
#include "shell/session.h"
#include "support/test_support.h"
#include "ui/conversions.h"
#include "ui/db_grid.h"
#include "ui/db_navigator.h"
#include "ui/guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace zumraqa;
using namespace screen_test;
using accounts::ChartKey;
using data::Value;
using shell::Answer;

namespace {

// Types into whichever widget has the focus as each key comes (a grid's first key opens its
// cell editor, which takes the rest).
void typeKeys(const QString& text) {
    // Each character becomes a press and release. The focus is looked up again every time, so once
    // the first key has opened an editor the rest go there. The key code is the upper-case code
    // point, which equals Qt's own code for Latin letters and digits, and the text argument
    // carries the real character, which is how Arabic letters get through.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(),
                            Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}
// Return goes to the focused widget, usually the open cell editor. Pending events are then run, so
// queued work is finished before the caller checks anything.
void pressEnter() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Reads the displayed text through the model, so the row need not be current or scrolled into
// view. An index out of range gives an empty string.
QString cell(QAbstractItemView* v, int row, int column) {
    return v->model()->index(row, column).data().toString();
}

// Fixture that gives each test its own database, data module, scripted user interaction and
// screens over a small known chart. Member order matters: members are destroyed in reverse, so the
// database outlives the data module, which outlives the session and the screens built on it.
class ChartScreens : public ::testing::Test {
protected:
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    // Stands in for the person at the screen: tests queue answers with answer() and read what was
    // asked or warned with texts().
    shell::ScriptedInteraction ui;
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<accounts::ui::AccountsScreens> screens;
    // Filled by the error handler set in SetUp. TearDown fails the test if anything was collected,
    // so an error no test expected cannot pass unnoticed.
    std::vector<QString> errors;
    // Title and data of each report sent to preview, kept here in place of opening a preview
    // window.
    std::vector<std::pair<QString, reports::ReportData>> previews;

    void SetUp() override {
        // Both handlers are set outside the fixture and capture this, so TearDown has to replace
        // them before the fixture goes away.
        ui::setErrorHandler([this](QWidget*, const QString& m) { errors.push_back(m); });
        accounts::ui::setPreviewHandler([this](QWidget*, const QString& t, reports::ReportData d) {
            previews.emplace_back(t, std::move(d));
        });
        // User 1 has to exist in the test database. The insert test relies on this number when it
        // checks id_user on the new account.
        auto user = shell::loadUser(dm->connection(), 1);
        ASSERT_TRUE(user);
        session = std::make_unique<shell::Session>(dm->connection(), *user);
        // The session is handed over as a function, so the screens get the pointer current at the
        // time of the call, not one taken at construction.
        screens = std::make_unique<accounts::ui::AccountsScreens>(*dm, ui,
                                                                  [this] { return session.get(); });
        // 1 assets: 1/1 cash (1/1/1 box, 1/1/2 bank), 1/2 debtors; 2 liabilities: 2/1
        // creditors (2/1/1 supplier).
        auto& chart = screens->chart();
        // The order is part of the data. A parent must be added before its children, and the
        // numbers in a path follow the order of adding: the fifth item is the second child of 1
        // and so becomes 1/2. Reordering the list would change the paths the tests use.
        for (const auto& [parent, name] :
             std::vector<std::pair<const char*, const char*>>{{"", "الأصول"},
                                                              {"1", "النقدية"},
                                                              {"1/1", "الصندوق"},
                                                              {"1/1", "البنك"},
                                                              {"1", "المدينون"},
                                                              {"", "الخصوم"},
                                                              {"2", "الدائنون"},
                                                              {"2/1", "مورد الورق"}})
            ASSERT_TRUE(chart.add(parent, name)) << name;
        // Adding accounts may leave the cursor elsewhere, so the top level is put back on account
        // 1, and whatever the setup recorded is dropped from the script.
        dm->ACC1->first();
        ui.clear();
    }
    void TearDown() override {
        // The screens go first, while the handlers are still in place, so an error raised during
        // their destruction is still collected and checked below.
        screens.reset();
        accounts::ui::setPreviewHandler({});
        ui::setErrorHandler(nullptr);
        // errors.front() is evaluated only when the check fails, that is, when there is an element
        // to read.
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    }

    // Turns a path such as 1/1/2 into the ids stored for it. An unknown path marks the test as
    // failed but returns an empty key, so the caller goes on without reading an empty optional.
    ChartKey key(const char* path) {
        const auto k = accounts::findChartPath(dm->connection(), path);
        EXPECT_TRUE(k) << path;
        return k.value_or(ChartKey{});
    }
    // Queries the tables directly over the data module's connection, so a check sees what was
    // written and not what a dataset or grid happens to hold.
    Value stored(const std::string& sql, std::vector<std::pair<std::string, Value>> p = {}) {
        return data::queryScalar(dm->connection(), sql, p);
    }
    // Saves a grab of the window as the smallest screen shows it.
    static void grabAt1366(QWidget& w, const char* name) {
        // A maximized window, as the chart editor is at first, must return to the normal state
        // before the fixed size can apply. Events are then processed so the layout settles before
        // the picture is taken.
        w.setWindowState(Qt::WindowNoState);
        w.resize(1366, 768);
        QApplication::processEvents();
        grab(w, name);
    }
};

// ----- names and captions -----

TEST_F(ChartScreens, ControlsCarryTheirNamesCaptionsAndColumns) {
    auto& tree = screens->treeAccounts();
    auto& picker = screens->selectAccounts();
    auto& journal = screens->tranAccounting();
    EXPECT_EQ(tree.objectName(), u8("F_TreeAccounts"));
    EXPECT_EQ(tree.windowTitle(), u8("دليل الحسابات"));
    // Window states are combined flags, hence the mask and not an equality test.
    EXPECT_TRUE(tree.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(picker.objectName(), u8("F_Select_Accounts"));
    EXPECT_EQ(picker.windowTitle(), u8("دليل الحسابات"));
    EXPECT_EQ(journal.objectName(), u8("F_TranAccounting"));
    EXPECT_EQ(journal.windowTitle(), u8("القيود اليومية(المحاسبية)"));
    for (QWidget* w : {static_cast<QWidget*>(&tree), static_cast<QWidget*>(&picker),
                       static_cast<QWidget*>(&journal)})
        EXPECT_EQ(w->layoutDirection(), Qt::RightToLeft);

    // The grids show their columns once their datasets are open.
    ASSERT_TRUE(showActive(&picker));
    ASSERT_TRUE(showActive(&journal));
    ASSERT_TRUE(showActive(&tree));
    // Grid names repeat between screens, so each expectation carries its screen as well. Titles
    // must match exactly, trailing spaces included.
    struct Grid {
        QWidget* screen;
        const char* name;
        QStringList titles;
    };
    const Grid grids[] = {
        {&tree, "RzDBGrid1", list({"الرمز", "الحساب "})},
        {&tree, "RzDBGrid2", list({"الرمز", "الحساب الرئيسي"})},
        {&tree, "RzDBGrid5", list({"الرمز", "الحساب الفرعي"})},
        {&tree, "RzDBGrid4", list({"الرمز", "الحساب التحليلي"})},
        {&picker, "RzDBGrid1", list({"الرمز", "الحساب "})},
        {&picker, "RzDBGrid2", list({"الرمز", "الحساب الرئيسي"})},
        {&picker, "RzDBGrid3", list({"الرمز", "الحساب الفرعي"})},
        {&picker, "RzDBGrid4", list({"الرمز", "الحساب التحليلي"})},
        {&journal, "RzDBGrid1", list({"رقم القبد", "التاريخ", "البيانا", "الحالة"})},
        {&journal, "RzDBGrid2",
         list({"المدين", "الدائن", "الحساب ", "الحساب الرئيسي", "الحساب الفرعي",
               "الحساب التحليلي"})},
    };
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.name);
        auto* grid = child<ui::DBGrid>(*g.screen, g.name);
        // Stops here on a missing grid, because the next check would read through a null pointer.
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(titles(grid), g.titles);
    }
    // The level-3 grid of the chart is one: the picker's RzDBGrid3 is its own.
    EXPECT_EQ(tree.findChild<QWidget*>(u8("RzDBGrid3")), nullptr);

    const std::vector<std::pair<const char*, const char*>> buttons = {{"StyledButton1", "اضافة"},
                                                                      {"B_Save", "حفظ Save"},
                                                                      {"B_Post", "ترحيل Post"},
                                                                      {"B_Delete", "حذف Delete"},
                                                                      {"btn1", "اغلاق Close"}};
    // The lookup goes through the common button base class, so the check holds for push buttons
    // and tool buttons alike.
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(child<QAbstractButton>(journal, name)->text(), u8(caption)) << name;
    EXPECT_EQ(child<QAbstractButton>(tree, "B_apply")->text(), u8("تطبيق Apply"));
    EXPECT_EQ(child<QAbstractButton>(tree, "B_Print")->text(), u8("طباعة Print "));
    EXPECT_EQ(child<QAbstractButton>(picker, "BitBtn1")->text(), u8("موافق OK"));
    // The tree's navigators offer what the chart's editing needs, and no refresh.
    for (const char* nav : {"DBNavigator1", "DBNavigator2", "DBNavigator3", "DBNavigator4"}) {
        auto* n = child<ui::DBNavigator>(tree, nav);
        // isVisibleTo asks whether the button would show if its navigator did, so the answer does
        // not depend on the navigator itself being on screen at the moment.
        EXPECT_FALSE(n->button(ui::DBNavigator::Refresh)->isVisibleTo(n)) << nav;
        EXPECT_TRUE(n->button(ui::DBNavigator::Insert)->isVisibleTo(n)) << nav;
    }

    grabAt1366(tree, "F_TreeAccounts");
    tree.hide();
    grab(picker, "F_Select_Accounts");
    picker.reject();
    grabAt1366(journal, "F_TranAccounting");
    journal.hide();
}

// The main window's two buttons reach the screens by name.
TEST_F(ChartScreens, ScreensAreShownByName) {
    for (const char* name : {"F_TreeAccounts", "F_TranAccounting", "F_Select_Accounts"}) {
        SCOPED_TRACE(name);
        // The timer has to be set before show(), which blocks while the dialog runs. It fires
        // inside the dialog's own event loop and rejects it; without it the call would wait for a
        // user for ever.
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        EXPECT_EQ(screens->show(name), Answer::Cancel);
    }
}

// ----- the chart editor -----

TEST_F(ChartScreens, InsertsAtLevelTwoUnderTheCurrentTopAccount) {
    auto& tree = screens->treeAccounts();
    ASSERT_TRUE(showActive(&tree));
    auto* top = child<ui::DBGrid>(tree, "RzDBGrid1");
    auto* mains = child<ui::DBGrid>(tree, "RzDBGrid2");
    top->setFocus();
    // Row 1 is the second top account. Moving the grid's current row also moves the ACC1 dataset,
    // which the next check confirms before anything is inserted beneath it.
    top->setCurrentIndex(top->model()->index(1, 1)); // الخصوم
    ASSERT_EQ(dm->ACC1->text("AccName1"), "الخصوم");

    child<ui::DBNavigator>(tree, "DBNavigator2")->press(ui::DBNavigator::Insert);
    ASSERT_EQ(dm->ACC2->state(), data::DatasetState::Insert);
    mains->setFocus();
    // The row being inserted is the last one in the grid, and column 1 holds the name.
    mains->setCurrentIndex(mains->model()->index(mains->model()->rowCount() - 1, 1));
    typeKeys(u8("مصروفات مستحقة"));
    pressEnter();
    // Back in Browse state means that Enter posted the row and not just closed the editor.
    EXPECT_EQ(dm->ACC2->state(), data::DatasetState::Browse);
    EXPECT_TRUE(ui.texts("warn").empty());

    // Account 2 already has 2/1, so the new account must be found as 2/2, and its id1 must be that
    // of the parent.
    const ChartKey added = key("2/2");
    EXPECT_EQ(added.id1, key("2").id1);
    EXPECT_EQ(
        stored("SELECT AccName2 FROM Acc2 WHERE id2 = :k", {{"k", Value(added.id2)}}).toString(),
        "مصروفات مستحقة");
    EXPECT_EQ(stored("SELECT id_user FROM Acc2 WHERE id2 = :k", {{"k", Value(added.id2)}}).toInt(),
              1);
    EXPECT_EQ(mains->model()->rowCount(), 2);
    // Only the end of the label is compared, so text shown ahead of the path does not matter.
    EXPECT_TRUE(child<QLabel>(tree, "L_Path")->text().endsWith(u8("الخصوم / مصروفات مستحقة")))
        << child<QLabel>(tree, "L_Path")->text().toStdString();

    // Under the other top account the new one is not shown.
    top->setCurrentIndex(top->model()->index(0, 1));
    // Both top accounts now have two accounts under them, so the count alone could not show that
    // the list has changed. The names below do.
    EXPECT_EQ(mains->model()->rowCount(), 2);
    EXPECT_EQ(cell(mains, 0, 1), u8("النقدية"));
    EXPECT_EQ(cell(mains, 1, 1), u8("المدينون"));
}

TEST_F(ChartScreens, DeleteAsksFirstAndTheChartRefusesAccountsWithChildren) {
    auto& tree = screens->treeAccounts();
    ASSERT_TRUE(showActive(&tree));
    // One press of a navigator's delete button, the answer given to the question, and the outcome
    // expected.
    struct Case {
        const char* what;
        const char* navigator;
        int topRow;
        Answer answer;
        const char* warning; // none: no refusal
        bool gone;
    };
    // The cases share one database, so their order counts: the first two must leave the chart as
    // it was, and the last one really removes 1/2.
    const Case cases[] = {
        {"answered No", "DBNavigator2", 0, Answer::No, nullptr, false},
        {"an account with accounts under it", "DBNavigator1", 0, Answer::Yes,
         accounts::kChartHasChildren, false},
        {"an account without children", "DBNavigator2", 0, Answer::Yes, nullptr, true},
    };
    auto* top = child<ui::DBGrid>(tree, "RzDBGrid1");
    auto* mains = child<ui::DBGrid>(tree, "RzDBGrid2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the record for each case, so the counts of questions and warnings below belong to
        // this case alone.
        ui.clear();
        top->setCurrentIndex(top->model()->index(c.topRow, 1));
        // Level 2 on المدينون, which has nothing under it.
        mains->setCurrentIndex(mains->model()->index(1, 1));
        const bool top1 = std::string(c.navigator) == "DBNavigator1";
        // The key is taken before the deletion, because afterwards the path might no longer lead
        // to an account.
        const ChartKey target = top1 ? key("1") : key("1/2");
        // The answer is queued before the press, since the question is asked while the press is
        // being handled.
        ui.answer(c.answer);
        child<ui::DBNavigator>(tree, c.navigator)->press(ui::DBNavigator::Delete);
        // The question comes exactly once in every case, including the one where the chart then
        // refuses.
        ASSERT_EQ(ui.texts("confirm").size(), 1u);
        if (c.warning)
            EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{c.warning});
        else
            EXPECT_TRUE(ui.texts("warn").empty());
        EXPECT_EQ(accounts::chartAccount(dm->connection(), target).has_value(), !c.gone);
    }
}

// ----- the picker -----

TEST_F(ChartScreens, PickerWalksByKeysAndReturnsTheChosenAccount) {
    auto& picker = screens->selectAccounts();
    // One walk through the picker from a fresh showing to its closing, and the account it should
    // leave as the result.
    struct Case {
        const char* what;
        std::vector<Qt::Key> keys;
        const char* button; // pressed after the keys; none when the keys closed it
        const char* chosen; // the path chosen; empty: nothing
    };
    // Return goes down to the first child, Backspace back up to the parent, Down to the next row.
    // Return, Return, Down therefore runs 1/1, 1/1/1, 1/1/2, while Return, Return, Backspace, Down
    // runs 1/1, 1/1/1, 1/1, 1/2. On a row with nothing under it Enter chooses that row and closes
    // the picker.
    const Case cases[] = {
        {"OK on the top level", {}, "BitBtn1", "1"},
        {"down then OK", {Qt::Key_Down}, "BitBtn1", "2"},
        {"two levels down", {Qt::Key_Return, Qt::Key_Return, Qt::Key_Down}, "BitBtn1", "1/1/2"},
        {"down and up again",
         {Qt::Key_Return, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Down},
         "BitBtn1",
         "1/2"},
        {"Enter on a row without children",
         {Qt::Key_Return, Qt::Key_Down, Qt::Key_Enter},
         nullptr,
         "1/2"},
        {"Enter at the lowest level",
         {Qt::Key_Return, Qt::Key_Return, Qt::Key_Return},
         nullptr,
         "1/1/1"},
        {"Cancel", {Qt::Key_Return, Qt::Key_Return}, "BitBtn2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(showActive(&picker));
        // The same picker serves all the cases, so a choice left from the case before would show
        // up here.
        EXPECT_EQ(picker.result(), ChartKey{}) << "showing starts afresh";
        // Each level has its own grid, so the focus can move after a key and must be looked up for
        // the next one.
        for (Qt::Key k : c.keys)
            QTest::keyClick(QApplication::focusWidget(), k);
        if (c.button) child<QPushButton>(picker, c.button)->click();
        EXPECT_FALSE(picker.isVisible());
        const ChartKey expected = *c.chosen ? key(c.chosen) : ChartKey{};
        EXPECT_EQ(picker.result(), expected);
        EXPECT_EQ(picker.id1(), expected.id1);
        EXPECT_EQ(picker.id2(), expected.id2);
        EXPECT_EQ(picker.id3(), expected.id3);
        // The fixture's chart goes no deeper than three levels, so the fourth id is zero in every
        // case.
        EXPECT_EQ(picker.id4(), 0);
    }
}

TEST_F(ChartScreens, PickerShowsOneLevelAndThePathOfItsRow) {
    auto& picker = screens->selectAccounts();
    ASSERT_TRUE(showActive(&picker));
    // Names the grids visible at this moment, so one comparison proves both that the right level
    // is shown and that the other three are hidden.
    auto visible = [&picker] {
        QStringList v;
        for (const char* g : {"RzDBGrid1", "RzDBGrid2", "RzDBGrid3", "RzDBGrid4"})
            if (picker.findChild<QWidget*>(u8(g))->isVisible()) v << u8(g);
        return v;
    };
    auto* path = child<QLabel>(picker, "L_Path");
    EXPECT_EQ(visible(), list({"RzDBGrid1"}));
    EXPECT_EQ(path->text(), u8("الأصول"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(visible(), list({"RzDBGrid3"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(path->text(), u8("الأصول / النقدية / البنك"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(visible(), list({"RzDBGrid2"}));
    // Going up drops the last part of the path and stays on the parent just left, not on the first
    // row of its level.
    EXPECT_EQ(path->text(), u8("الأصول / النقدية"));
    picker.reject();
}

// ----- the journal entries -----

class JournalScreen : public ChartScreens {
protected:
    // The picker, when the journal opens it, walks these keys and presses OK.
    void pickerWalks(std::vector<Qt::Key> keys) {
        // Only registers the script; it runs later, when the journal opens the picker. The keys
        // are captured by value because this method has returned by then.
        ui.onModal("F_Select_Accounts", [this, keys] {
            auto& picker = screens->selectAccounts();
            // Keys go to the focused widget, so without an active picker they would land in some
            // other window. Cancelling is the way out.
            if (!showActive(&picker)) return Answer::Cancel;
            for (Qt::Key k : keys)
                QTest::keyClick(QApplication::focusWidget(), k);
            child<QPushButton>(picker, "BitBtn1")->click();
            // A level of zero means that nothing was chosen, and the journal is then told that the
            // picker was cancelled.
            return picker.result().level ? Answer::Ok : Answer::Cancel;
        });
    }
    // A new line through the lines grid: the account by the picker, then one side's amount.
    void typeLine(accounts::ui::TF_TranAccounting& w, std::vector<Qt::Key> walk, int side,
                  const char* amount) {
        auto* lines = child<ui::DBGrid>(w, "RzDBGrid2");
        lines->setFocus();
        QTest::keyClick(lines, Qt::Key_Insert);
        // Counted after the Insert key, so it is the index of the new line at the bottom. It stays
        // valid below, as the line is still the last one.
        const int row = lines->model()->rowCount() - 1;
        // Column 2 is the top-level account, the cell from which the picker is opened.
        lines->setCurrentIndex(lines->model()->index(row, 2));
        // Must come before the next key, which opens the picker and runs the script before
        // returning.
        pickerWalks(std::move(walk));
        QTest::keyClick(lines, Qt::Key_Return, Qt::ControlModifier); // the ellipsis
        // The picker took over as the active window, so the journal must be active again before
        // keys are typed. A failure here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(w.isActiveWindow() || showActive(&w));
        lines->setFocus();
        // The side is simply the grid column: 0 for the debit, 1 for the credit.
        lines->setCurrentIndex(lines->model()->index(row, side));
        typeKeys(u8(amount));
        pressEnter();
        // Enter must have posted the line; one left in editing would be missing from the totals
        // and the table.
        EXPECT_EQ(dm->TranDetails->state(), data::DatasetState::Browse);
    }
    QString shown(QWidget& w, const char* label) { return child<QLabel>(w, label)->text(); }
};

TEST_F(JournalScreen, EntryTypedWithThePickerIsSavedOnlyWhenItBalances) {
    auto& w = screens->tranAccounting();
    ASSERT_TRUE(showActive(&w));
    auto* entries = child<ui::DBGrid>(w, "RzDBGrid1");
    auto* lines = child<ui::DBGrid>(w, "RzDBGrid2");

    child<QPushButton>(w, "StyledButton1")->click();
    // The entry already has its id right after being added, before any line exists. The queries
    // below use it to find the entry and its lines.
    const std::int64_t first = dm->TranMaster->value("id").toInt();
    ASSERT_GT(first, 0);
    EXPECT_EQ(lines->model()->rowCount(), 0);

    // The bank (1/1/2) debited 100, the supplier (2/1/1) credited 60.
    typeLine(w, {Qt::Key_Return, Qt::Key_Return, Qt::Key_Down}, 0, "100");
    typeLine(w, {Qt::Key_Down, Qt::Key_Return, Qt::Key_Return}, 1, "60");
    ASSERT_EQ(lines->model()->rowCount(), 2);
    // One choice in the picker fills the account names of all the levels above it as well.
    EXPECT_EQ(cell(lines, 0, 2), u8("الأصول"));
    EXPECT_EQ(cell(lines, 0, 3), u8("النقدية"));
    EXPECT_EQ(cell(lines, 0, 4), u8("البنك"));
    EXPECT_EQ(cell(lines, 1, 4), u8("مورد الورق"));
    // Accid3 holds the third-level id, and the condition on Value1 picks the debit line out of the
    // two.
    EXPECT_EQ(stored("SELECT Accid3 FROM TranDetails WHERE id_Master = :m AND Value1 > 0",
                     {{"m", Value(first)}})
                  .toInt(),
              key("1/1/2").id3);
    // 100 debited less 60 credited leaves 40. The expected texts come from amountText, so the test
    // does not depend on how amounts are formatted.
    EXPECT_EQ(shown(w, "L_Debits"), ui::amountText(100));
    EXPECT_EQ(shown(w, "L_Credits"), ui::amountText(60));
    EXPECT_EQ(shown(w, "L_Difference"), ui::amountText(40));

    // Unbalanced: refused with the journal's message, nothing marked saved.
    ui.clear();
    child<QPushButton>(w, "B_Save")->click();
    ASSERT_EQ(ui.texts("warn").size(), 1u);
    // rfind with position 0 tests for a prefix, so the message may go on with details after the
    // fixed text.
    EXPECT_EQ(ui.texts("warn")[0].rfind(accounts::kEntryUnbalanced, 0), 0u) << ui.texts("warn")[0];
    EXPECT_FALSE(
        stored("SELECT Balanced FROM TranMaster WHERE id = :m", {{"m", Value(first)}}).toBool());
    EXPECT_EQ(w.stateShown(entries->currentIndex().row()), u8("غير محفوظ"));

    // The credit typed again as 100: saved, and shown as saved.
    lines->setFocus();
    // Row 1, column 1 is the supplier's credit. Typing replaces the 60 rather than adding to it,
    // so the difference becomes 100 - 100 = 0.
    lines->setCurrentIndex(lines->model()->index(1, 1));
    typeKeys(u8("100"));
    pressEnter();
    EXPECT_EQ(shown(w, "L_Difference"), ui::amountText(0));
    ui.clear();
    child<QPushButton>(w, "B_Save")->click();
    EXPECT_TRUE(ui.texts("warn").empty()) << ui.texts("warn")[0];
    EXPECT_TRUE(
        stored("SELECT Balanced FROM TranMaster WHERE id = :m", {{"m", Value(first)}}).toBool());
    EXPECT_EQ(w.stateShown(entries->currentIndex().row()), u8("محفوظ"));

    // Posted after the question: locked, and the screen says so.
    ui.clear();
    ui.answer(Answer::Yes);
    child<QPushButton>(w, "B_Post")->click();
    EXPECT_EQ(ui.texts("confirm"), std::vector<std::string>{accounts::kPostEntryQuestion});
    // The ok column marks the entry as posted, separately from Balanced, which marks it as saved.
    EXPECT_TRUE(stored("SELECT ok FROM TranMaster WHERE id = :m", {{"m", Value(first)}}).toBool());
    EXPECT_EQ(w.stateShown(entries->currentIndex().row()), u8("مرحل"));
    EXPECT_EQ(child<QPushButton>(w, "B_Post")->text(), u8("مرحل Posted"));
    EXPECT_FALSE(child<QPushButton>(w, "B_Post")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "B_Save")->isEnabled());
    EXPECT_TRUE(lines->isReadOnly());

    // A second entry shows none of the first one's lines, and the first keeps its own.
    child<QPushButton>(w, "StyledButton1")->click();
    const std::int64_t second = dm->TranMaster->value("id").toInt();
    EXPECT_NE(second, first);
    EXPECT_EQ(lines->model()->rowCount(), 0);
    EXPECT_EQ(shown(w, "L_Debits"), ui::amountText(0));
    // With no keys to walk, OK takes the row the picker starts on, account 1. The single debit of
    // 5 leaves this entry unbalanced, which the closing step at the end needs.
    typeLine(w, {}, 0, "5");
    EXPECT_EQ(lines->model()->rowCount(), 1);
    // Moving the master dataset is enough: the lines grid and the totals follow it back to the
    // first entry's two lines.
    ASSERT_TRUE(dm->TranMaster->locate("id", Value(first)));
    EXPECT_EQ(lines->model()->rowCount(), 2);
    EXPECT_EQ(shown(w, "L_Debits"), ui::amountText(100));
    // Counted in the table as well, to show that the line was stored under the second entry and
    // not merely displayed there.
    EXPECT_EQ(
        stored("SELECT COUNT(*) FROM TranDetails WHERE id_Master = :m", {{"m", Value(second)}})
            .toInt(),
        1);

    grabAt1366(w, "F_TranAccounting_entry");

    // Closing on the unbalanced second entry warns once and closes all the same.
    ASSERT_TRUE(dm->TranMaster->locate("id", Value(second)));
    ui.clear();
    child<QPushButton>(w, "btn1")->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(ui.texts("warn").size(), 1u);
}

// ----- the trial balance -----

TEST_F(ChartScreens, TrialBalancePanelShowsTheRowsAndTotalsOfThePeriod) {
    auto& journal = screens->journal();
    // A line uses one side only; the side left at zero is passed to the journal as no value, not
    // as an amount of 0.
    struct Line {
        const char* path;
        double debit, credit;
    };
    // Builds an entry through the journal itself, without the screen. The assertions inside leave
    // only this lambda, so a failure is recorded but the test goes on.
    auto entry = [&](const char* date, std::vector<Line> ls, bool save) {
        const auto id = journal.create(date, "قيد");
        ASSERT_TRUE(id);
        for (const Line& l : ls)
            ASSERT_TRUE(journal.addLine(
                *id, key(l.path), l.debit > 0 ? std::optional<double>(l.debit) : std::nullopt,
                l.credit > 0 ? std::optional<double>(l.credit) : std::nullopt));
        if (save) {
            ASSERT_TRUE(journal.save(*id));
        }
    };
    // This entry and the next fall on the first and last day of the period, so they also prove
    // that both bounds are included. Together they give 250.5 + 100 = 350.5 on each side.
    entry("2026-03-01", {{"1/1/1", 250.5, 0}, {"2/1/1", 0, 250.5}}, true);
    entry("2026-03-31", {{"1/1/2", 100, 0}, {"1/2", 0, 100}}, true);
    entry("2026-03-15", {{"1/1/1", 999, 0}, {"2/1/1", 0, 1}}, false); // not saved: left out
    entry("2026-04-01", {{"1/1/1", 7, 0}, {"2/1/1", 0, 7}}, true);    // after the period

    auto& tree = screens->treeAccounts();
    ASSERT_TRUE(showActive(&tree));
    child<QTabWidget>(tree, "Pg")->setCurrentIndex(1);
    child<QDateEdit>(tree, "CalendarPicker1")->setDate(QDate(2026, 3, 1));
    child<QDateEdit>(tree, "CalendarPicker2")->setDate(QDate(2026, 3, 31));
    auto* rows = child<QTableWidget>(tree, "Grid_Trial");
    struct Case {
        int level;
        std::vector<QStringList> rows; // path, debit, credit
    };
    auto a = [](double v) { return ui::amountText(v); };
    // At level 1 account 1 gathers 250.5 + 100 = 350.5 in debits and the 100 credited to 1/2, and
    // the two sides are not set off against each other. At level 3 the account 1/2 still has its
    // own row, because its amount was booked directly on level 2.
    const Case cases[] = {
        {1, {{u8("1"), a(350.5), a(100)}, {u8("2"), a(0), a(250.5)}}},
        {3,
         {{u8("1/1/1"), a(250.5), a(0)},
          {u8("1/1/2"), a(100), a(0)},
          {u8("1/2"), a(0), a(100)},
          {u8("2/1/1"), a(0), a(250.5)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        auto* level = child<QComboBox>(tree, "CB_Level");
        // The level is found by the data attached to the item, so the order and wording of the
        // choices may change.
        level->setCurrentIndex(level->findData(c.level));
        child<QPushButton>(tree, "B_apply")->click();
        // The count is asserted first, because the loop uses the same row numbers to index the
        // expected rows.
        ASSERT_EQ(rows->rowCount(), int(c.rows.size()));
        for (int r = 0; r < rows->rowCount(); ++r)
            EXPECT_EQ((QStringList{rows->item(r, 0)->text(), rows->item(r, 2)->text(),
                                   rows->item(r, 3)->text()}),
                      c.rows[std::size_t(r)])
                << r;
        // The totals are the same at every level, since the level changes only how the amounts are
        // grouped. The unsaved 999 or the 7 from April would show up here.
        EXPECT_EQ(child<QLabel>(tree, "L_TotalDebit")->text(), a(350.5));
        EXPECT_EQ(child<QLabel>(tree, "L_TotalCredit")->text(), a(350.5));
        EXPECT_EQ(child<QLabel>(tree, "L_TotalBalance")->text(), a(0));
    }
    grabAt1366(tree, "F_TreeAccounts_trial");

    // The handler set in SetUp receives the report, so printing only adds one item to previews and
    // opens no window.
    child<QPushButton>(tree, "B_Print")->click();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].first, accounts::kTrialBalanceTemplate);
    tree.hide();
}

} // namespace
