/*
 * Drives the sales screen through key presses, mouse clicks and scripted dialog answers, then
 * checks both what the controls show and what the database, the settings file or a local mail
 * server received. The SalesScreen fixture builds a fresh database, session and set of screens for
 * each test, and makeScreens can build the screens again so that changed settings are read. The
 * screen, its invoice lists and the tests work on the same invoice header and line datasets,
 * reached here through screens->sales(), so a move made in one place is expected in the others.
 * Answers have to be scripted before the action that asks for them. Modal windows block their
 * caller, so the code that inspects and closes them is queued on a zero timer beforehand.
 */
#include "data/data_module.h"
#include "reports/ui/report_preview.h"
#include "sales/invoice_mail.h"
#include "sales/receipt_report.h"
#include "sales/sales.h"
#include "sales/sales_returns.h"
#include "sales/ui/sales_screens.h"
#include "sales/ui/tf_list_day.h"
#include "sales/ui/tf_looksys.h"
#include "sales/ui/tform1.h"
#include "shell/auth.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "smtp_test_server.h"
#include "support/test_support.h"
#include "screen_test_support.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

using namespace zumraqa;
using data::Value;
using shell::Answer;

using namespace screen_test;

namespace {

// The sales screen over a fresh database, logged in as the administrator, dialogs scripted.
class SalesScreen : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the data module comes from db,
    // settingsPath from configDir, and the screens are given references to dm, ui and settings, so
    // each has to stay declared after what it uses.
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction ui;
    test::TempDir configDir;
    std::string settingsPath = configDir.file("zumraqa.conf");
    shell::Settings settings;
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<sales::ui::SalesScreens> screens;
    // Points into the object owned by screens, so it is stale after screens.reset() until
    // makeScreens sets it again. Widget pointers fetched through it go stale at the same moment.
    sales::ui::TF_LOOKSYS* screen = nullptr;

    // The session needs the loaded user, and the items are added before the screens exist. The
    // dialog handlers are registered before the screen is shown, so later actions find their
    // answers: the voucher type is accepted, payment method 1 is chosen and the item search picks
    // the notebook.
    void SetUp() override {
        auto user = shell::loadUser(dm->connection(), 1);
        ASSERT_TRUE(user);
        session = std::make_unique<shell::Session>(dm->connection(), *user);
        addItems(*dm);
        makeScreens();
        ui.onModal("F_Type_of_voucher", [] { return Answer::Ok; });
        ui.onModal("F_type_pay", [this] {
            // The dialog's choice is passed on as the current row of Type_Pay, so the handler has
            // to move that dataset as well as return Ok.
            dm->Type_Pay->locate("id", Value(1));
            return Answer::Ok;
        });
        finderChoosesNotebook(ui, *dm);
        ASSERT_TRUE(showActive(screen));
    }
    // The screens as the program makes them at start-up, over the settings file's contents.
    void makeScreens() {
        // The settings object is overwritten in place, because the screens keep its address. The
        // file is read here, so a change saved to it later reaches the screens through another
        // call of this method.
        settings = shell::Settings::load(settingsPath);
        screens = std::make_unique<sales::ui::SalesScreens>(*dm, ui, [this] { return session.get(); }, nullptr,
                                                            &settings, settingsPath);
        screen = &screens->looksys();
    }
    // List windows opened by a test are top-level widgets of their own and follow the shared
    // invoice data, so they are deleted before the screens go. The loop runs over the list that
    // topLevelWidgets returned, which the deletions do not change.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<sales::ui::TF__ListDay*>(w)) delete w;
        screens.reset();
    }

    // Reads the first value of a query over the data module's own connection, so a test compares
    // the stored row and not what a dataset or control still holds.
    data::Value stored(const std::string& sql) { return data::queryScalar(dm->connection(), sql); }
};

} // namespace

TEST_F(SalesScreen, AKeyboardOnlySaleFromF1ToSave) {
    child<QWidget>(*screen, "Panel3")->setVisible(true); // the cashier keeps the day panel open
    child<QTabWidget>(*screen, "RzPageControl1")->setCurrentIndex(1);
    ui.answerText("2"); // the quantity dialog of the first line

    // Keys are sent to the widget that has the focus, as a real keyboard would do, and to the
    // screen itself when none has it. Sending F1 straight to a fixed control would not show that
    // it works from where the cashier is.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen, Qt::Key_F1);
    auto* search = child<QLineEdit>(*screen, "SearchBox1");
    ASSERT_EQ(QApplication::focusWidget(), search)
        << "after F1 the scanner types into the barcode box";
    ASSERT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 1);

    auto* qty = child<QSpinBox>(*screen, "NumberBox1");
    // The box is set to 3 before the scan, so this line costs 3 x 1.5 = 4.5. The next scan uses
    // the 1 it has returned to.
    qty->setValue(3);
    QTest::keyClicks(search, QStringLiteral("111"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(qty->value(), 1) << "the quantity goes back to 1 after a scan";
    EXPECT_TRUE(search->hasSelectedText()) << "the next scan replaces the code";
    // The same code 111 in Arabic-Indic digits. QTest::keyClicks turns each character into
    // Latin-1, which has no such digits, so the typeText helper is used here.
    typeText(search, QString::fromUtf8("١١١"));
    QTest::keyClick(search, Qt::Key_Return);
    QTest::keyClicks(search, QStringLiteral("999"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(ui.saw(sales::kUnknownCode));
    EXPECT_EQ(QApplication::focusWidget(), search);

    // The label counts lines, not units: the quantities 2, 3 and 1 would add up to 6.
    EXPECT_EQ(child<QLabel>(*screen, "lblQty")->text(), QStringLiteral("3"));
    EXPECT_EQ(child<QLineEdit>(*screen, "DBEdit1")->text().remove(u',').toDouble(), 8 + 4.5 + 1.5);

    // Tab along to Save and press it.
    auto* save = child<QPushButton>(*screen, "B_Save");
    // The limit of 80 steps turns a Save button that Tab cannot reach into a failed assertion
    // instead of an endless loop.
    for (int i = 0; i < 80 && QApplication::focusWidget() != save; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), save);
    QTest::keyClick(save, Qt::Key_Space);
    EXPECT_NEAR(stored("SELECT Tot FROM Looksys").toDouble(), 14, 1e-3);
    grab(*screen, "F_LOOKSYS");
}

// Makes two invoices and posts the second. The first stays unposted, so that moving back to it at
// the end shows that the lock belongs to the current invoice and not to the screen as a whole.
TEST_F(SalesScreen, PostedMeansLockedOnTheScreen) {
    auto& s = screens->sales();
    ui.answerText("1");
    ASSERT_TRUE(s.create());
    const auto first = s.header().integer("id");
    ui.answerText("1");
    ASSERT_TRUE(s.create());
    auto* lines = child<ui::DBGrid>(*screen, "RzDBGrid2");
    auto* edit = child<QPushButton>(*screen, "B_edit");
    EXPECT_FALSE(lines->isReadOnly());
    // Answers the question that posting asks. It has to be queued before the click, which runs the
    // whole posting before it returns.
    ui.answer(Answer::Ok);
    child<QPushButton>(*screen, "B_Lock")->click();
    EXPECT_TRUE(lines->isReadOnly());
    EXPECT_TRUE(child<ui::DBGrid>(*screen, "RzDBGrid1")->isReadOnly());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(child<QWidget>(*screen, "TabSheet_Items")->isEnabled());
    child<QAction>(*screen, "N15")->trigger();
    child<QAction>(*screen, "N12")->trigger();
    grab(*screen, "F_LOOKSYS_posted");

    // Every control that could write to the posted invoice follows the lock.
    child<QPushButton>(*screen, "Button1")->click();
    sales::ui::TF__ListDay* list = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<sales::ui::TF__ListDay*>(w); l && l->isVisible()) list = l;
    ASSERT_NE(list, nullptr);
    // Gives the item flags of the status column, found by field name so that a changed column
    // order does not matter. It looks at the current row, or at row 0 when the grid has no valid
    // current index.
    const auto okFlags = [](ui::DBGrid* g) {
        const int col = g->datasetModel()->columnOf(QStringLiteral("ok"));
        return g->model()->flags(g->model()->index(g->currentIndex().isValid() ? g->currentIndex().row() : 0, col));
    };
    // Returns the names of the controls that still accept changes, so a failed comparison prints
    // them together. Buttons and actions count as open when enabled, edits and grids when not
    // read-only.
    const auto locked = [&] {
        std::vector<std::string> open;
        for (const char* name : {"B_edit", "B_Save", "B_Insert_Item", "B_CustList", "B_Delete_ITem_Voucher",
                                 "B_Type_Pay", "RzDBLookupComboBox1"})
            if (child<QWidget>(*screen, name)->isEnabled()) open.push_back(name);
        for (const char* name : {"edit1", "N20", "N21_Delete", "N_Notes_Item"})
            if (child<QAction>(*screen, name)->isEnabled()) open.push_back(name);
        for (const char* name : {"Custmoername", "MobileNumber", "dateTran", "JvDotNetDBEdit8"})
            if (!child<ui::DBEdit>(*screen, name)->isReadOnly()) open.push_back(name);
        for (const char* name : {"SMDBGrid1", "RzDBGrid1", "RzDBGrid2"})
            if (!child<ui::DBGrid>(*screen, name)->isReadOnly()) open.push_back(name);
        if (!list->grid()->isReadOnly()) open.push_back("F__ListDay grid");
        return open;
    };
    EXPECT_EQ(locked(), std::vector<std::string>{});
    EXPECT_TRUE(child<QAction>(*screen, "N6")->isEnabled()) << "the payment-method popup item";
    // Deleting is not part of the lock: its button stays enabled on a posted invoice.
    EXPECT_TRUE(child<QPushButton>(*screen, "B_Delete")->isEnabled());
    // F2 and typing into the customer's box change nothing.
    QTest::keyClick(screen, Qt::Key_F2);
    QTest::keyClicks(child<QLineEdit>(*screen, "Custmoername"), QStringLiteral("x"));
    // An edit begun by F2 or by the typed character would have taken the header out of Browse,
    // even if nothing had been stored yet.
    EXPECT_EQ(s.header().state(), data::DatasetState::Browse);
    EXPECT_EQ(stored("SELECT ok FROM Looksys WHERE id = " + std::to_string(s.header().integer("id"))).toInt(), 1);

    // Moving the shared header to the unposted invoice has to lift the lock without reopening the
    // screen or the list window.
    s.header().locate("id", Value(static_cast<long long>(first)));
    EXPECT_FALSE(lines->isReadOnly());
    EXPECT_TRUE(edit->isEnabled());
    for (const char* name : {"B_edit", "B_Save", "B_CustList", "edit1"})
        EXPECT_TRUE(name[0] == 'e' ? child<QAction>(*screen, name)->isEnabled()
                                   : child<QPushButton>(*screen, name)->isEnabled())
            << name;
    EXPECT_FALSE(list->grid()->isReadOnly());
    // The status is never ticked in a grid: posting has its button and its question.
    for (ui::DBGrid* g : {child<ui::DBGrid>(*screen, "SMDBGrid1"), list->grid()})
        EXPECT_FALSE(okFlags(g) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)) << g->objectName().toStdString();
}

// The three invoices get quantities 1, 2 and 3, so the quantity alone tells which invoice's lines
// are loaded. Each click on the button opens a further window, and all three follow the same
// header.
TEST_F(SalesScreen, InvoiceListWindowsFollowTheSharedInvoice) {
    auto& s = screens->sales();
    for (int i = 0; i < 3; ++i) {
        ui.answerText(std::to_string(i + 1));
        ASSERT_TRUE(s.create());
    }
    auto* open = child<QPushButton>(*screen, "Button1");
    for (int i = 0; i < 3; ++i)
        open->click();
    std::vector<sales::ui::TF__ListDay*> lists;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<sales::ui::TF__ListDay*>(w); l && l->isVisible())
            lists.push_back(l);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_FALSE(screen->isHidden()) << "the lists do not block the sales screen";

    // Choosing the first row in one list makes it the sales screen's invoice, in every list.
    auto* grid = lists[0]->grid();
    // Changing the grid's current index is what moves the shared header. The checks below then
    // look at the header, its lines, the sales screen's number field and another list in turn.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    const auto firstId = stored("SELECT min(id) FROM Looksys").toInt();
    EXPECT_EQ(s.header().integer("id"), firstId);
    // Quantity 1 belongs to the first invoice, so the line dataset has followed the header and
    // does not still hold the third invoice's line.
    EXPECT_NEAR(s.lines().amount("Qty"), 1, 1e-9);
    EXPECT_EQ(child<QLineEdit>(*screen, "no_voucher")->text().toLongLong(), firstId);
    EXPECT_EQ(lists[2]->grid()->currentIndex().row(), 0);
    grab(*lists[0], "F__ListDay");
}

// The sales screen as the program shows it (application-modal): the list windows it opens
// still take the mouse, move its invoice and follow it.
TEST_F(SalesScreen, InvoiceListWindowsWorkBesideTheModalSalesScreen) {
    auto& s = screens->sales();
    for (int i = 0; i < 2; ++i) {
        ui.answerText(std::to_string(i + 1));
        ASSERT_TRUE(s.create());
    }
    const auto firstId = stored("SELECT min(id) FROM Looksys").toInt();
    const auto lastId = stored("SELECT max(id) FROM Looksys").toInt();
    // The fixture has already shown the screen without modality. It is hidden so that
    // screens->show below opens it again in the way the program does.
    screen->hide();
    // What a window hears when the modal screen blocks it.
    struct BlockWatch : QObject {
        bool blocked = false;
        // Follows the block and unblock events of list windows and keeps the latest state.
        // Returning false lets each event go on to its window, so watching does not change the
        // behaviour under test.
        bool eventFilter(QObject* o, QEvent* e) override {
            if (qobject_cast<sales::ui::TF__ListDay*>(o) && e->type() == QEvent::WindowBlocked) blocked = true;
            if (qobject_cast<sales::ui::TF__ListDay*>(o) && e->type() == QEvent::WindowUnblocked) blocked = false;
            return false;
        }
    } blockWatch;
    // Installed on the application because the list window does not exist yet; the filter then
    // sees the events of windows created later. It is a local object, so it has to be removed
    // before the test ends.
    qApp->installEventFilter(&blockWatch);
    bool ran = false;
    // Queued before screens->show, which does not return until the screen closes. The timer fires
    // inside that modal loop, and this is where the whole check takes place.
    QTimer::singleShot(0, screen, [&] {
        ran = true;
        EXPECT_EQ(QApplication::activeModalWidget(), screen);
        child<QPushButton>(*screen, "Button1")->click();
        sales::ui::TF__ListDay* list = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* l = qobject_cast<sales::ui::TF__ListDay*>(w); l && l->isVisible()) list = l;
        // A missing list is recorded as a failure without leaving the lambda, so that the reject
        // below is still reached.
        if (list) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(list));
            EXPECT_FALSE(blockWatch.blocked) << "the modal sales screen must not block its lists";
            ASSERT_NE(list->windowHandle(), nullptr);
            EXPECT_EQ(list->windowHandle()->transientParent(), screen->windowHandle())
                << "the list stays in front of the sales screen";
            auto* grid = list->grid();
            const QRect cell = grid->visualRect(grid->model()->index(0, 0));
            // Item views take mouse events on their viewport, and visualRect gives viewport
            // coordinates, so the click goes there and not to the grid itself.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            EXPECT_EQ(s.header().integer("id"), firstId) << "a click in the list moves the sales screen";
            EXPECT_EQ(child<QLineEdit>(*screen, "no_voucher")->text().toLongLong(), firstId);
            // The opposite direction: the header moves and the list has to follow. With two
            // invoices the last one is row 1.
            s.header().last();
            EXPECT_EQ(grid->currentIndex().row(), 1) << "the list follows the sales screen";
            EXPECT_EQ(s.header().integer("id"), lastId);
        } else {
            ADD_FAILURE() << "no list window";
        }
        // Ends the modal loop. Without it screens->show would not return and the test would hang.
        screen->reject();
    });
    screens->show("F_LOOKSYS");
    qApp->removeEventFilter(&blockWatch);
    // Fails the test if the screen closed without the timer having run, since none of the
    // expectations inside the lambda would have been checked.
    EXPECT_TRUE(ran);
}

// Compares an invoice that has one line with one that has none. Cancelling the item search leaves
// the second as a bare header, and for this one the view is expected to show no rows and not even
// its number.
TEST_F(SalesScreen, TheInvoiceViewShowsOneInvoice) {
    auto& s = screens->sales();
    ui.answerText("3");
    ASSERT_TRUE(s.create());
    const auto withLines = s.header().integer("id");
    ui.onModal("F_QUERY_FIND_ITEM", [] { return Answer::Cancel; });
    ASSERT_TRUE(s.create());
    const auto empty = s.header().integer("id");

    auto& view = screens->form1();
    view.showInvoice(withLines);
    view.show();
    EXPECT_EQ(child<QLineEdit>(view, "DBEdit_id")->text().toLongLong(), withLines);
    EXPECT_EQ(child<ui::DBGrid>(view, "DBGrid1")->model()->rowCount(), 1);
    grab(view, "Form1");
    view.showInvoice(empty);
    EXPECT_TRUE(child<QLineEdit>(view, "DBEdit_id")->text().isEmpty());
    EXPECT_EQ(child<ui::DBGrid>(view, "DBGrid1")->model()->rowCount(), 0);
    view.hide();
}

// Leaves a line unposted and closes the screen: both the line and the header total 2 x 1.5 = 3
// must be in the database afterwards. The second half checks that the price cell is editable for
// an administrator alone.
TEST_F(SalesScreen, ClosingSavesWhatIsPendingAndThePriceIsForAdministrators) {
    auto& s = screens->sales();
    ui.onModal("F_QUERY_FIND_ITEM", [] { return Answer::Cancel; });
    ASSERT_TRUE(s.create());
    // There is deliberately no post() after these values; Close has to write the pending line.
    s.lines().append();
    s.lines().setValue("id_item", Value(1));
    s.lines().setValue("Qty", Value(2.0));
    s.lines().setValue("Price", Value(1.5));
    child<QPushButton>(*screen, "B_Close")->click();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 1);
    EXPECT_NEAR(stored("SELECT Tot FROM Looksys").toDouble(), 3, 1e-3);

    auto* lines = child<ui::DBGrid>(*screen, "RzDBGrid2");
    auto flags = [&] {
        return lines->model()->flags(lines->model()->index(0, sales::kPriceColumn));
    };
    screen->show();
    EXPECT_TRUE(flags() & Qt::ItemIsEditable);
    // The right is withdrawn in the database while the session object stays the same. Hiding and
    // showing the screen is what makes it take up the change, so the flags are read after that.
    test::exec(dm->connection(), "UPDATE users SET ADMIN = 0 WHERE id = 1");
    screen->hide();
    screen->show();
    EXPECT_FALSE(flags() & Qt::ItemIsEditable);
}

// The item costs 4, so typing 5 gives a total of 20. Typing 50 would give 200, which the trigger
// refuses, and the stored line then has to stay at 5: line and total are written together or not
// at all.
TEST_F(SalesScreen, EnterInALineCellPostsTheLineWithItsTotal) {
    std::vector<QString> errors;
    ui::setErrorHandler([&](QWidget*, const QString& m) { errors.push_back(m); });
    auto& s = screens->sales();
    ui.answerText("1");
    ASSERT_TRUE(s.create());
    auto* grid = child<ui::DBGrid>(*screen, "RzDBGrid2");
    // Types into the quantity cell, column 4 of row 0. The first character goes to the grid and
    // opens the editor, the rest and Enter go to the editor. For "50" that is 5 to the grid, then
    // 0 to the editor.
    auto typeQty = [&](const char* text) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 4));
        QTest::keyClick(grid, text[0]);
        QApplication::processEvents(); // the editor is watched once the grid has set it up
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid) << "typing opened the cell's editor";
        QTest::keyClicks(editor, QString::fromLatin1(text + 1));
        QTest::keyClick(editor, Qt::Key_Return);
    };
    typeQty("5");
    EXPECT_NEAR(stored("SELECT Qty FROM d_z").toDouble(), 5, 1e-9);
    EXPECT_NEAR(stored("SELECT Tot FROM Looksys").toDouble(), 20, 1e-3);

    // Makes the header update fail while the line's own update is still accepted, which is the
    // case where a line could be left without its matching total.
    test::exec(dm->connection(),
               "CREATE TRIGGER no_big BEFORE UPDATE OF Tot ON Looksys WHEN NEW.Tot > 100 "
               "BEGIN SELECT RAISE(ABORT, 'too big'); END");
    typeQty("50");
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_NEAR(stored("SELECT Qty FROM d_z").toDouble(), 5, 1e-9)
        << "the line went back with its total";
    EXPECT_NEAR(stored("SELECT Tot FROM Looksys").toDouble(), 20, 1e-3);
    // The handler is global and refers to the local errors vector, so it is taken out before the
    // vector goes.
    ui::setErrorHandler(nullptr);
}

// A line being typed when the navigator moves the invoice is posted with its total, or,
// when that fails, stays being typed on its invoice.
TEST_F(SalesScreen, ALineLeftThroughTheNavigatorIsPostedWithItsTotal) {
    // Both invoices start with quantity 1 at price 4. The second is edited to 50 without Enter and
    // then left through the navigator's first-record button, once with the trigger refusing the
    // total of 200 and once without it.
    std::vector<QString> errors;
    ui::setErrorHandler([&](QWidget*, const QString& m) { errors.push_back(m); });
    auto& s = screens->sales();
    ui.answerText("1");
    ASSERT_TRUE(s.create());
    const auto first = s.header().integer("id");
    ui.answerText("1");
    ASSERT_TRUE(s.create());
    const auto second = s.header().integer("id");
    const auto lineOf = [&](const char* field, std::int64_t id) {
        return stored(std::string("SELECT ") + field + " FROM d_z WHERE id_m = " + std::to_string(id)).toDouble();
    };
    const auto totOf = [&](std::int64_t id) {
        return stored("SELECT Tot FROM Looksys WHERE id = " + std::to_string(id)).toDouble();
    };
    auto* grid = child<ui::DBGrid>(*screen, "RzDBGrid2");
    auto* nav = child<QWidget>(*screen, "DBNavigator1");
    auto* firstButton = nav->findChild<QAbstractButton*>(QStringLiteral("nbFirst"));
    ASSERT_NE(firstButton, nullptr);
    test::exec(dm->connection(),
               "CREATE TRIGGER no_big BEFORE UPDATE OF Tot ON Looksys WHEN NEW.Tot > 100 "
               "BEGIN SELECT RAISE(ABORT, 'too big'); END");
    // The refused pass comes first because the trigger already exists and is dropped for the
    // second pass. Both passes have to start on the second invoice with its quantity still 1.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "posted");
        if (!refused) test::exec(dm->connection(), "DROP TRIGGER no_big");
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 4));
        QTest::keyClick(grid, '5');
        QApplication::processEvents();
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid);
        QTest::keyClicks(editor, QStringLiteral("0")); // 50, no Enter
        firstButton->click();
        if (refused) {
            EXPECT_EQ(errors.size(), 1u);
            EXPECT_EQ(s.header().integer("id"), second) << "the invoice stays with its line";
            EXPECT_NE(s.lines().state(), data::DatasetState::Browse) << "the line is still being typed";
            // Nothing of the failed attempt may be stored: quantity 1 and total 1 x 4 = 4 are
            // still the old values.
            EXPECT_NEAR(lineOf("Qty", second), 1, 1e-9);
            EXPECT_NEAR(totOf(second), 4, 1e-3);
            // Drops the typed line and then any edit of the header, so the next pass starts from
            // the stored values.
            s.lines().cancel();
            s.header().cancel();
        } else {
            EXPECT_EQ(s.header().integer("id"), first);
            EXPECT_NEAR(lineOf("Qty", second), 50, 1e-9);
            EXPECT_NEAR(totOf(second), 200, 1e-3) << "the line and its total together";
        }
    }
    // A refused post must not leave a transaction scope open on the connection, as later writes
    // would then be made inside it.
    EXPECT_EQ(dm->connection().scopeDepth(), 0);
    ui::setErrorHandler(nullptr);
}

namespace {

// The QR symbol a label shows, read back by a real decoder (modules enlarged, not smoothed).
std::string decodeQr(const QLabel* label) {
    // Writes the label's picture to a temporary file and has the zbarimg program read it, so that
    // program has to be installed. An empty picture, a failed save or an unreadable symbol all
    // give an empty string, which the callers see as a mismatch.
    const QPixmap pm = label->pixmap();
    if (pm.isNull()) return {};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    // Each pixel becomes a block of 4 x 4. FastTransformation copies pixels without blending, so
    // the module edges stay sharp for the decoder.
    const QImage big =
        pm.toImage().scaled(pm.width() * 4, pm.height() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!big.save(file)) return {};
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    // The temporary directory is deleted when the function returns, so the decoder has to finish
    // reading before that. The wait ends after 30 seconds at the latest.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
}

// The report preview a click brings up: its name and first page (mm); it is closed at once.
struct PreviewSeen {
    QString name;
    // Stays an empty size when the preview has no pages.
    QSizeF page;
};
// The click does not return while a preview is open, so a zero timer started first looks at the
// active modal window from inside its loop, notes it and closes it. The result stays empty if no
// report preview came up. The timer is local, so it cannot fire after the captured variables are
// gone.
std::optional<PreviewSeen> previewOf(QAbstractButton* b) {
    std::optional<PreviewSeen> seen;
    QTimer watch;
    watch.setSingleShot(true);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* p = qobject_cast<reports::ReportPreview*>(QApplication::activeModalWidget())) {
            seen = PreviewSeen{p->objectName(), p->pageCount() ? p->document().pages.front().size : QSizeF()};
            grab(*p, p->objectName().toUtf8().constData());
            p->reject();
        }
    });
    watch.start(0);
    b->click();
    return seen;
}

} // namespace

TEST_F(SalesScreen, TheQrPictureFollowsTheShownInvoiceNumber) {
    auto& s = screens->sales();
    auto* qr = child<QLabel>(*screen, "Image3");
    const auto showsInvoice = [&](std::int64_t id) {
        const std::string text = decodeQr(qr);
        // The text after the number is part of the search, so that invoice 1 is not found in the
        // symbol of invoice 12.
        return text.find("Invoice.No: " + std::to_string(id) + " Date :") != std::string::npos;
    };
    ui.answerText("1");
    ASSERT_TRUE(s.create());
    const auto first = s.header().integer("id");
    EXPECT_TRUE(showsInvoice(first)) << "a new invoice receiving its number: " << decodeQr(qr);
    ui.answerText("2");
    ASSERT_TRUE(s.create());
    const auto second = s.header().integer("id");
    EXPECT_TRUE(showsInvoice(second)) << decodeQr(qr);
    // Crisp: only black and white, no grey from smoothing.
    const QImage img = qr->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            ASSERT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255)) << x << "," << y;
        }

    // Editing the customer keeps the picture until the number changes.
    const qint64 before = qr->pixmap().cacheKey();
    s.header().edit();
    s.header().setValue("NameSt", Value("زبون جديد"));
    s.header().post();
    EXPECT_EQ(qr->pixmap().cacheKey(), before);
    s.header().locate("id", Value(static_cast<long long>(first)));
    EXPECT_TRUE(showsInvoice(first));

    // Not while hidden; shown again, it is the shown invoice's.
    screen->hide();
    s.header().locate("id", Value(static_cast<long long>(second)));
    EXPECT_TRUE(showsInvoice(first)) << "not rebuilt while hidden";
    // Back on the first invoice before showing, so the second one's symbol afterwards can only
    // come from the move made by showing and the rebuild that follows it.
    s.header().locate("id", Value(static_cast<long long>(first)));
    screen->show(); // showing moves to the last invoice
    EXPECT_TRUE(showsInvoice(second)) << decodeQr(qr);
}

TEST_F(SalesScreen, PrintShowsTheA5OrTheReceiptAsChosenAndTheChoiceIsRemembered) {
    std::vector<QString> errors;
    ui::setErrorHandler([&](QWidget*, const QString& m) { errors.push_back(m); });
    ui.answerText("2");
    ASSERT_TRUE(screens->sales().create());
    // Hides the fixture's stored() inside this test. It loads the file anew on each call, so it
    // shows what has been saved and not what the screen holds in memory.
    const auto stored = [&] { return shell::Settings::load(settingsPath).get(sales::kPrintReceiptSetting); };

    auto* pos = child<QCheckBox>(*screen, "Chk_pos");
    EXPECT_FALSE(pos->isChecked());
    auto seen = previewOf(child<QPushButton>(*screen, "B_Print"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name, QStringLiteral("frxReport1"));
    // The page sizes are in millimetres: 148 x 210 is A5.
    EXPECT_NEAR(seen->page.width(), 148, 0.5);
    EXPECT_NEAR(seen->page.height(), 210, 0.5);

    // The receipt instead, shown in the preview while no till printer is set.
    pos->click();
    EXPECT_EQ(stored(), "1");
    seen = previewOf(child<QPushButton>(*screen, "B_Print"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name, QStringLiteral("RepPOS"));
    EXPECT_NEAR(seen->page.width(), 80, 0.5);

    // A new screen starts with the last choice; a printer the system lacks is refused by name.
    auto file = shell::Settings::load(settingsPath);
    file.set(sales::kReceiptPrinterSetting, "No Such Printer");
    file.save(settingsPath);
    // The old screens go first because makeScreens overwrites the settings object they point to,
    // and would otherwise build the new screens while the old ones still exist.
    screens.reset();
    makeScreens();
    screen->show();
    pos = child<QCheckBox>(*screen, "Chk_pos");
    EXPECT_TRUE(pos->isChecked());
    // With a printer set, the receipt goes to it and not to the preview. Here the printer cannot
    // be found, so an error has to be raised and no preview may open in its place.
    EXPECT_FALSE(previewOf(child<QPushButton>(*screen, "B_Print")));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("No Such Printer"))) << errors[0].toStdString();

    pos->click();
    EXPECT_EQ(stored(), "0");
    // The checkbox changes its own entry alone: the printer name written to the file earlier has
    // to survive the save.
    EXPECT_EQ(shell::Settings::load(settingsPath).get(sales::kReceiptPrinterSetting), "No Such Printer")
        << "the rest of the file stays";
    screens.reset();
    makeScreens();
    EXPECT_FALSE(child<QCheckBox>(*screen, "Chk_pos")->isChecked());
    ui::setErrorHandler(nullptr);
}

// Without the setting the car controls are hidden. With it they appear after the screens are made
// again, and their report comes up on A4, 210 x 297 mm.
TEST_F(SalesScreen, TheCarServiceInvoiceIsOfferedWithTheCarServiceControls) {
    ui.answerText("1");
    ASSERT_TRUE(screens->sales().create());
    auto* car = child<QPushButton>(*screen, "B_Print_Car");
    EXPECT_TRUE(car->isHidden());
    EXPECT_TRUE(child<QWidget>(*screen, "type_car")->isHidden());
    // A car-service shop says so in its settings.
    auto file = shell::Settings::load(settingsPath);
    file.set(sales::ui::kCarServiceSetting, "1");
    file.save(settingsPath);
    screens.reset();
    makeScreens();
    // isVisible needs the whole chain of parents to be shown, so the screen is shown before the
    // controls are checked. isHidden, used above, looks at the control's own state.
    screen->show();
    car = child<QPushButton>(*screen, "B_Print_Car");
    for (const char* name : {"B_Print_Car", "type_car", "CounterCar", "cURRENTDB", "Label_Next", "Label_Current"})
        EXPECT_TRUE(child<QWidget>(*screen, name)->isVisible()) << name;
    grab(*screen, "F_LOOKSYS_car_service");
    const auto seen = previewOf(car);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name, QStringLiteral("frxReport3"));
    EXPECT_NEAR(seen->page.width(), 210, 0.5);
    EXPECT_NEAR(seen->page.height(), 297, 0.5);
    // Controls can also be switched on a screen that is already open, without touching the
    // settings file.
    screen->setCarService(false);
    EXPECT_TRUE(car->isHidden());
}

TEST_F(SalesScreen, EmailAsksForAMissingAddressAndShowsTheRefusal) {
    std::vector<QString> errors;
    ui::setErrorHandler([&](QWidget*, const QString& m) { errors.push_back(m); });
    ui.answerText("1");
    ASSERT_TRUE(screens->sales().create());
    auto* email = child<QPushButton>(*screen, "B_Email");

    // No recipient set: the address is asked for; no answer sends nothing.
    ui.clear();
    ui.answerText(std::nullopt);
    email->click();
    EXPECT_EQ(ui.texts("ask").size(), 1u);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(ui.texts("inform").empty());

    // Sent: said with the recipient; refused by the mail core: its message in the error box.
    test::SmtpTestServer server;
    struct Case {
        const char* name;
        const char* to;     // the settings' recipient
        const char* typed;  // the address typed when asked
        bool listening;     // the SMTP server answers
        bool sent;
    };
    // The second case has a listening server, so its failure comes from the address and not from
    // the connection. The third has a recipient in the settings, so nothing is asked and the null
    // typed value stands for that.
    const Case cases[] = {
        {"sent to the typed address", "", "buyer@example.com", true, true},
        {"a typed address that is not one", "", "not an address", true, false},
        {"no server listening", "shop@example.com", nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        ui.clear();
        auto file = shell::Settings::load(settingsPath);
        file.set("mail.to", c.to);
        file.set("mail.from", "sales@example.com");
        file.set("mail.smtp.server", "127.0.0.1");
        file.set("mail.smtp.port", c.listening ? std::to_string(server.port()) : "1");
        file.set("mail.smtp.tls", "none");
        file.save(settingsPath);
        // Mail settings are read when the screens are made, so each case builds them again after
        // saving the file. The button has to be looked up anew too, as the earlier pointer belongs
        // to the deleted screen.
        screens.reset();
        makeScreens();
        screen->show();
        // One server serves all the cases and keeps its messages, so each case compares with the
        // count taken before its own click.
        const std::size_t before = server.messages().size();
        if (c.typed) ui.answerText(c.typed);
        child<QPushButton>(*screen, "B_Email")->click();
        EXPECT_EQ(ui.texts("ask").size(), c.typed ? 1u : 0u);
        if (c.sent) {
            EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
            ASSERT_EQ(ui.texts("inform").size(), 1u);
            EXPECT_NE(ui.texts("inform")[0].find(c.typed), std::string::npos) << "names the recipient";
            ASSERT_EQ(server.messages().size(), before + 1);
            const auto m = server.messages().back();
            EXPECT_EQ(m.to, std::vector<std::string>{c.typed});
            EXPECT_NE(m.data.find("application/pdf"), std::string::npos) << "the A5 PDF attached";
        } else {
            // A failure has to give exactly one non-empty error, no success message and no new
            // message at the server.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_FALSE(errors[0].isEmpty());
            EXPECT_TRUE(ui.texts("inform").empty()) << "a failure is never told as sent";
            EXPECT_EQ(server.messages().size(), before);
        }
    }
    ui::setErrorHandler(nullptr);
}

// Goes through the panel's three ways of showing and hiding, its place on the screen, its captions
// and its use by keyboard. Object names are matched letter for letter, including their odd
// spelling.
TEST_F(SalesScreen, TheReturnsPanelShowsHidesAndReadsAsWritten) {
    auto* panel = child<QWidget>(*screen, "ReSales");
    EXPECT_TRUE(panel->isHidden()) << "hidden when the screen is made";
    auto* toggle = child<QPushButton>(*screen, "B_Returen_item");
    auto* menu = child<QAction>(*screen, "N18");
    auto* close = child<QPushButton>(*screen, "B_Close_ReSalesPanel");
    struct Step {
        std::function<void()> act;
        bool visible;
    };
    // The button toggles, while the menu item always shows: triggered twice it leaves the panel
    // open, where a toggle would have closed it. The last step leaves the panel open for the
    // checks below.
    const Step steps[] = {{[&] { toggle->click(); }, true},  {[&] { toggle->click(); }, false},
                          {[&] { menu->trigger(); }, true},  {[&] { menu->trigger(); }, true},
                          {[&] { close->click(); }, false}, {[&] { menu->trigger(); }, true}};
    int i = 0;
    for (const Step& st : steps) {
        st.act();
        EXPECT_EQ(panel->isVisible(), st.visible) << "step " << i++;
    }
    // Docked at the left of the line area, the strip's add on the right and close on the left.
    auto* lines = child<QWidget>(*screen, "RzDBGrid2");
    // Positions are mapped to the screen's own coordinates because the controls sit in different
    // parents, where their plain x values could not be compared.
    const auto left = [&](const char* name) { return child<QWidget>(*screen, name)->mapTo(screen, QPoint()).x(); };
    EXPECT_LT(left("ReSales") + panel->width(), left("RzDBGrid2") + lines->width());
    EXPECT_GT(left("B_INSERT_rETUREN_ITEM"), left("B_Close_ReSalesPanel"));

    // The texts exactly as the system's own.
    const std::pair<const char*, const char*> captions[] = {
        {"B_Returen_item", "مرداوات المبيعات"},
        {"B_INSERT_rETUREN_ITEM", "اضافة مردودات مبيعات"},
        {"B_Close_ReSalesPanel", "اغلاق"},
        {"B_Post_Return", "ترحيل المردودات Post"},
        {"B_Delete_Return", "حذف المردودات Delete"},
        {"B_Print", "طباعة Print"},
        {"Chk_pos", "Print P.O.S"},
        {"B_Email", "البريد الالكتروني e-mail"},
    };
    for (const auto& [name, text] : captions)
        EXPECT_EQ(child<QAbstractButton>(*screen, name)->text(), QString::fromUtf8(text)) << name;
    EXPECT_EQ(child<QCheckBox>(*screen, "Chk_pos")->toolTip(), QString::fromUtf8("طباعة فاتورة علي طابعة P.o.s"));
    EXPECT_EQ(menu->text(), QString::fromUtf8("&مردودات المبيعات"));
    auto* pages = child<QTabWidget>(*screen, "RzPageControl2");
    EXPECT_EQ(pages->tabText(0), QString::fromUtf8("قائمة مردودات المبيعات"));
    EXPECT_EQ(pages->tabText(1), QString::fromUtf8("تفاصيل فاتورة المردودات"));
    EXPECT_EQ(titles(child<ui::DBGrid>(*screen, "RzDBGrid3")),
              list({"id", "ID_Master", "idDisplay", "dateTran", "TimeTran", "NameSt", "notes", "ok", "user_id", "StNo"}));
    auto* returnLines = child<ui::DBGrid>(*screen, "RzDBGrid5");
    EXPECT_EQ(titles(returnLines), list({"(hidden)", "الباركود", "(hidden)", "ITEM الصنف", " الكمية  Qty",
                                         "Price  السعر ", "Amount  القيمة ", ""}));
    // No control shows its internal name.
    for (auto* b : screen->findChildren<QAbstractButton*>()) {
        // Hidden buttons and those without an object name are passed over; for the latter an empty
        // caption would equal the empty name.
        if (b->isVisible() && !b->objectName().isEmpty()) {
            EXPECT_NE(b->text(), b->objectName()) << b->objectName().toStdString();
        }
    }

    // The keyboard alone reaches the panel's buttons and closes it.
    std::vector<QString> reached;
    // Records the name of each control the Tab key reaches and stops at the panel's close button,
    // so the three other buttons have to come before it in the tab order. The limit of 120 steps
    // ends the loop if it is never reached.
    for (int n = 0; n < 120 && QApplication::focusWidget() != close; ++n) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen, Qt::Key_Tab);
        if (QApplication::focusWidget()) reached.push_back(QApplication::focusWidget()->objectName());
    }
    for (const char* name : {"B_INSERT_rETUREN_ITEM", "B_Post_Return", "B_Delete_Return", "B_Close_ReSalesPanel"})
        EXPECT_NE(std::find(reached.begin(), reached.end(), QString::fromLatin1(name)), reached.end()) << name;
    ASSERT_EQ(QApplication::focusWidget(), close);
    grab(*screen, "F_LOOKSYS_returns");
    const QSize was = screen->size();
    screen->resize(1366, 768);
    QApplication::processEvents();
    grab(*screen, "F_LOOKSYS_returns_1366x768");
    // The size is put back after the second picture, and the space key then presses the close
    // button that still has the focus.
    screen->resize(was);
    QTest::keyClick(close, Qt::Key_Space);
    EXPECT_TRUE(panel->isHidden());
}

// Follows a return from an empty panel to a posted one. The invoice has one line, 3 at 4, and the
// returns live in tables of their own: Looksys2 for the headers and d_z2 for the lines.
TEST_F(SalesScreen, ReturnsAreAddedCopiedTypedAndLockedFromThePanel) {
    auto& s = screens->sales();
    ui.answerText("3"); // three of item 222 at 4
    ASSERT_TRUE(s.create());
    auto* lines = child<ui::DBGrid>(*screen, "RzDBGrid2");
    auto* returns = child<ui::DBGrid>(*screen, "RzDBGrid3");
    auto* returnLines = child<ui::DBGrid>(*screen, "RzDBGrid5");
    // Double-clicking an invoice line is what copies it into the current return. The double click
    // can also start editing the invoice line, so that edit is cancelled to leave the dataset in
    // Browse for the next step.
    const auto doubleClick = [&] {
        const QRect cell = lines->visualRect(lines->model()->index(0, 0));
        QTest::mouseDClick(lines->viewport(), Qt::LeftButton, {}, cell.center());
        if (s.lines().state() != data::DatasetState::Browse) s.lines().cancel();
    };
    const auto count = [&](const char* table) {
        return stored(std::string("SELECT count(*) FROM ") + table).toInt();
    };

    doubleClick();
    EXPECT_EQ(count("d_z2"), 0) << "the panel is hidden: nothing is returned";
    EXPECT_FALSE(ui.saw(sales::kNoReturnForInvoice));
    child<QPushButton>(*screen, "B_Returen_item")->click();
    doubleClick();
    EXPECT_TRUE(ui.saw(sales::kNoReturnForInvoice));
    EXPECT_EQ(count("d_z2"), 0);

    // A return made by the panel's button, its item search cancelled: the header alone.
    ui.onModal("F_QUERY_FIND_ITEM", [] { return Answer::Cancel; });
    child<QPushButton>(*screen, "B_INSERT_rETUREN_ITEM")->click();
    ASSERT_EQ(count("Looksys2"), 1);
    // rfind with position 0 tests whether the note starts with the prefix; a match further on does
    // not count.
    EXPECT_EQ(stored("SELECT notes FROM Looksys2").toString().rfind(sales::kReturnNotePrefix, 0), 0u);
    EXPECT_EQ(child<QTabWidget>(*screen, "RzPageControl2")->currentIndex(), 1) << "its lines come up";
    doubleClick();
    ASSERT_EQ(count("d_z2"), 1);
    // The whole line is copied at first: quantity 3 and amount 3 x 4 = 12.
    EXPECT_NEAR(stored("SELECT Qty FROM d_z2").toDouble(), 3, 1e-9);
    EXPECT_NEAR(stored("SELECT Amount FROM d_z2").toDouble(), 12, 1e-9);
    EXPECT_EQ(returnLines->model()->rowCount(), 1);

    // A partial return typed in its grid: Enter posts it through the returns' rules.
    const int qtyColumn = returnLines->datasetModel()->columnOf(QStringLiteral("Qty"));
    returnLines->setFocus();
    returnLines->setCurrentIndex(returnLines->model()->index(0, qtyColumn));
    QTest::keyClick(returnLines, '2');
    QApplication::processEvents();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, returnLines) << "typing opened the cell's editor";
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_NEAR(stored("SELECT Qty FROM d_z2").toDouble(), 2, 1e-9);
    EXPECT_NEAR(stored("SELECT Amount FROM d_z2").toDouble(), 8, 1e-9) << "Price x Qty";
    // The return's header total is brought up to date along with the line: 2 x 4 = 8.
    EXPECT_NEAR(stored("SELECT Tot FROM Looksys2").toDouble(), 8, 1e-9);

    // Another return by the panel's button, with the item search and the quantity asked.
    ui.onModal("F_QUERY_FIND_ITEM", [this] {
        auto& q = *dm->ABSQuery_FIND_ITEM_byname;
        q.close();
        q.open();
        q.locate("ID_ITEM", Value("222"));
        return Answer::Ok;
    });
    ui.answerText("1");
    child<QPushButton>(*screen, "B_INSERT_rETUREN_ITEM")->click();
    EXPECT_EQ(count("Looksys2"), 2);
    // The new return is the one with the highest id. Its quantity is the 1 given in the dialog and
    // is not mixed with the first return's 2.
    EXPECT_NEAR(stored("SELECT sum(Qty) FROM d_z2 WHERE id_m = (SELECT max(id) FROM Looksys2)").toDouble(), 1, 1e-9);

    // The switch turns both grids off and on.
    auto* onOff = child<QPushButton>(*screen, "asf");
    onOff->click();
    EXPECT_EQ(onOff->text(), u8("Off ايقاف التشغيل"));
    EXPECT_FALSE(returns->isEnabled());
    EXPECT_FALSE(returnLines->isEnabled());
    onOff->click();
    EXPECT_EQ(onOff->text(), u8("On تشغيل"));
    EXPECT_TRUE(returns->isEnabled());
    EXPECT_TRUE(returnLines->isEnabled());

    // Posted: locked, as an invoice is; deleting stays with its supervisor code.
    auto* post = child<QPushButton>(*screen, "B_Post_Return");
    EXPECT_FALSE(returns->isReadOnly());
    ui.answer(Answer::Ok);
    post->click();
    EXPECT_EQ(stored("SELECT ok FROM Looksys2 WHERE id = (SELECT max(id) FROM Looksys2)").toInt(), 1);
    EXPECT_TRUE(returns->isReadOnly());
    EXPECT_TRUE(returnLines->isReadOnly());
    EXPECT_FALSE(post->isEnabled());
    EXPECT_TRUE(child<QPushButton>(*screen, "B_Delete_Return")->isEnabled());
    // Forgets the earlier dialogs, so the refusal seen next must come from this double click.
    ui.clear();
    doubleClick();
    EXPECT_TRUE(ui.saw(sales::kReturnPosted));
    // Still one line in each of the two returns: the posted one took no copy.
    EXPECT_EQ(count("d_z2"), 2);
    // Another return is not posted: the lock follows the current one.
    returns->setCurrentIndex(returns->model()->index(0, 0));
    EXPECT_FALSE(returns->isReadOnly());
    EXPECT_TRUE(post->isEnabled());
    grab(*screen, "F_LOOKSYS_returns_posted");
}
