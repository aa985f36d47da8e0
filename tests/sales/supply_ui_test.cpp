/*
 * Runs the supply screen with simulated clicks and keys over a fresh database and compares the
 * widgets, the datasets behind them and the stored rows. SetUp logs in before building the
 * screens, which ask for the session through a callback, so a test can change the user's rights,
 * log in again and keep the same screen. Widgets are found by object name, which makes those names
 * part of what is checked. Dialog answers are queued in ui before the click that asks; modal
 * windows are handled by a timer set beforehand, since the call that opens them returns after they
 * close.
 */
#include "data/data_module.h"
#include "reports/ui/report_preview.h"
#include "sales/purchase_returns.h"
#include "sales/supply.h"
#include "sales/ui/sales_screens.h"
#include "sales/ui/tf_looksys1.h"
#include "shell/auth.h"
#include "shell/session.h"
#include "support/test_support.h"
#include "screen_test_support.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zumraqa;
using data::Value;
using shell::Answer;

using namespace screen_test;

namespace {

// The supply screen over a fresh database, logged in as the administrator, dialogs scripted.
class SupplyScreen : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the database, declared first, outlives the data
    // module, the session and the screens made from it.
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction ui;
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<sales::ui::SalesScreens> screens;
    // Belongs to screens and must not be used once TearDown has reset them.
    sales::ui::TF_LOOKSYS1* screen = nullptr;
    std::vector<QString> errors;

    void SetUp() override {
        // Set before the screen is built, so that errors raised while it is built and shown are
        // collected as well.
        ui::setErrorHandler([this](QWidget*, const QString& m) { errors.push_back(m); });
        addItems(*dm);
        test::exec(dm->connection(), "INSERT INTO Type_Currency (Type_Currency) VALUES ('دولار'), ('يورو')");
        login(1);
        // The callback reads session at the moment it is called, so the session a later login()
        // puts in its place is the one the screens get.
        screens = std::make_unique<sales::ui::SalesScreens>(*dm, ui, [this] { return session.get(); });
        screen = &screens->looksys1();
        finderChoosesNotebook(ui, *dm);
        ASSERT_TRUE(showActive(screen));
    }
    void TearDown() override {
        // The screens go first, while the error handler can still take their messages. The handler
        // captures this fixture, so it has to be removed before the fixture is destroyed.
        screens.reset();
        ui::setErrorHandler(nullptr);
    }
    // Reads the user from the database again, so rights changed by SQL count from the next login()
    // on.
    void login(std::int64_t userId) {
        auto user = shell::loadUser(dm->connection(), userId);
        ASSERT_TRUE(user);
        session = std::make_unique<shell::Session>(dm->connection(), *user);
    }

    sales::Supply& supply() { return screens->supply(); }
    data::Value stored(const std::string& sql) { return data::queryScalar(dm->connection(), sql); }
    // EXPECT is used because GoogleTest's ASSERT macros return without a value and so cannot stand
    // in a function that returns one.
    std::int64_t newInvoice() {
        EXPECT_TRUE(supply().create());
        return supply().header().integer("id");
    }
    // Types into a header box as the user would, the box taking the focus first.
    void typeInto(const char* box, const QString& text) {
        auto* e = child<QLineEdit>(*screen, box);
        e->setFocus();
        e->selectAll();
        typeText(e, text);
    }
};

} // namespace

TEST_F(SupplyScreen, ControlsCarryTheirNamesAndCaptions) {
    EXPECT_EQ(screen->windowTitle(), u8("التوريد"));
    EXPECT_EQ(screen->layoutDirection(), Qt::RightToLeft);
    const std::pair<const char*, const char*> buttons[] = {
        {"B_append", "اضافة Insert"},
        {"B_edit", "تعديل Edit"},
        {"B_Save", "حفظ Save"},
        {"B_cancel", "تراجع Cancel "},
        {"B_Delete", "حذف Delete "},
        {"B_Close", "اغلاق Close "},
        {"B_Print", "طباعة Print "},
        {"Chk_pos", "Print P.O.S"},
        {"B_Type_Pay", " طريقة الدفع   Type Pay"},
        {"B_Insert_Item", " اضافة صنف Add  item "},
        {"B_Lock", "غير مرحلة  Post "},
        {"B_CLOSE_TYPE_CURRENCY", "اغلاق"},
        {"asf", "On تشغيل"},
    };
    for (const auto& [name, text] : buttons)
        EXPECT_EQ(child<QAbstractButton>(*screen, name)->text(), u8(text)) << name;
    EXPECT_EQ(child<QCheckBox>(*screen, "Chk_pos")->toolTip(), u8("طباعة فاتورة علي طابعة P.o.s"));

    QStringList labels;
    for (auto* l : screen->findChildren<QLabel*>())
        labels << l->text();
    for (const char* text : {"ID رقم الفاتورة", "Type Pay طريقة الدفع", "Date التاريخ", "Account الحساب",
                             "Username المستخدم", "Total المجموع", "Rate سعر الصرف", "Type Currency  نوع العملة",
                             " رقم المستند INVOICE NUMBER "})
        EXPECT_TRUE(labels.contains(u8(text))) << text;

    // A box bound to the wrong field could still look right on an empty screen, so the binding
    // itself is compared.
    const std::pair<const char*, const char*> boxes[] = {
        {"JvDotNetDBEdit3", "id"},          {"JvDotNetDBEdit4", "NameSt"},   {"JvDotNetDBEdit5", "dateTran"},
        {"JvDotNetDBEdit6", "Lookup_type_pay"}, {"JvDotNetDBEdit7", "Lookup_User"}, {"JvDotNetDBEdit8", "Tot"},
        {"DBEdit1", "Rate"},                {"DBEdit2", "no_doc"},
    };
    for (const auto& [name, field] : boxes)
        EXPECT_EQ(child<ui::DBEdit>(*screen, name)->dataField(), QString::fromLatin1(field)) << name;
    for (const char* name : {"JvDotNetDBEdit7", "JvDotNetDBEdit8"})
        EXPECT_TRUE(child<ui::DBEdit>(*screen, name)->isReadOnly()) << name;

    auto* lines = child<ui::DBGrid>(*screen, "RzDBGrid2");
    // The order counts, because later tests address these columns by index from 0: 4 is the
    // foreign price, 6 the local price, 7 the quantity, 8 and 9 the foreign and local totals.
    EXPECT_EQ(titles(lines), list({"Barcode الباركود", "الاصناف  Item ", "رقم الصنف", "الوحدة Unit",
                                   "سعر شراء بالاجنبي  Foragen ", "سعر الصرف Rate", "سعر الشراء بالمحلي Local Price ",
                                   "الكمية Qty", "الاجمالي (بالاجنبي)", "الاجمالي بالمحلي", "(hidden)", "(hidden)"}));
    auto* invoices = child<ui::DBGrid>(*screen, "RzDBGrid1");
    EXPECT_EQ(titles(invoices), list({"رقم الفاتورة  Voucher ID", "التاريخ", "رقم الحساب", "الحساب (اسم الزبون)",
                                      "طريقة الدفع", "البيان", "المجموع", "اسم المستخدم", "الوقت", "طريقة الدفع",
                                      "Rate"}));
    EXPECT_EQ(invoices->toolTip(), u8("بيانات الفاتورة"));
    EXPECT_EQ(titles(child<ui::DBGrid>(*screen, "RzDBGrid4")), list({"كود اليومية", "اليوم (التاريخ)"}));
    EXPECT_EQ(titles(child<ui::DBGrid>(*screen, "DBGrid_Type_Currency")), list({"العملة"}));

    // At start: the day panel shown, the invoice list and the currency panel hidden.
    EXPECT_TRUE(invoices->isHidden());
    EXPECT_TRUE(child<QWidget>(*screen, "P_Type_Currency")->isHidden());
    EXPECT_TRUE(child<QWidget>(*screen, "Panel3")->isVisible());
    auto* pages = child<QTabWidget>(*screen, "RzPageControl1");
    EXPECT_EQ(pages->tabText(0), u8("بيانات اليومية"));
    EXPECT_EQ(pages->tabText(1), u8("بيانات الاصناف"));
    EXPECT_EQ(child<QCalendarWidget>(*screen, "CalendarView1")->firstDayOfWeek(), Qt::Saturday);

    // The popup menu, with its separators, as the shop knows it.
    QStringList menu;
    for (QAction* a : child<QMenu>(*screen, "PopupMenu1")->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + u' ' + a->text());
    EXPECT_EQ(menu, list({"N3 قائمة التور&يدات (المشتريات)", "-", "N1 انواع الع&ملات", "-",
                          "N5 عرض اليوم&يات والتقويم"}));
    // No control shows its internal name.
    for (auto* b : screen->findChildren<QAbstractButton*>())
        if (!b->objectName().isEmpty()) {
            EXPECT_NE(b->text(), b->objectName()) << b->objectName().toStdString();
        }
}

TEST_F(SupplyScreen, PopupItemsShowThePanelsExactlyWhenChecked) {
    auto* n3 = child<QAction>(*screen, "N3");
    auto* n1 = child<QAction>(*screen, "N1");
    auto* n5 = child<QAction>(*screen, "N5");
    auto* invoices = child<QWidget>(*screen, "RzDBGrid1");
    auto* currencies = child<QWidget>(*screen, "P_Type_Currency");
    auto* days = child<QWidget>(*screen, "Panel3");
    auto* closeCurrencies = child<QPushButton>(*screen, "B_CLOSE_TYPE_CURRENCY");
    struct Step {
        const char* what;
        std::function<void()> act;
        bool list, currency, day;
    };
    // The steps build on one another and must run in this order. N5 starts unchecked although its
    // panel is shown, so the first click checks it and the panel stays, and the second hides it.
    // Closing the currencies by their own button has to uncheck N1 too; otherwise the next click
    // on N1 would uncheck it instead of bringing the panel back.
    const Step steps[] = {
        {"days: first click keeps them", [&] { n5->trigger(); }, false, false, true},
        {"days: second click hides them", [&] { n5->trigger(); }, false, false, false},
        {"invoice list", [&] { n3->trigger(); }, true, false, false},
        {"currencies", [&] { n1->trigger(); }, true, true, false},
        {"currencies closed by their button", [&] { closeCurrencies->click(); }, true, false, false},
        {"currencies again", [&] { n1->trigger(); }, true, true, false},
        {"invoice list off", [&] { n3->trigger(); }, false, true, false},
        {"currencies off", [&] { n1->trigger(); }, false, false, false},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.act();
        EXPECT_EQ(invoices->isVisible(), st.list);
        EXPECT_EQ(currencies->isVisible(), st.currency);
        EXPECT_EQ(days->isVisible(), st.day);
        EXPECT_EQ(n3->isChecked(), st.list);
        EXPECT_EQ(n1->isChecked(), st.currency);
        EXPECT_EQ(n5->isChecked(), st.day);
    }
}

TEST_F(SupplyScreen, PostedStateFollowsTheShownInvoice) {
    // Created first, so it is row 0 of the invoice list; the posted one is row 1.
    const auto open = newInvoice();
    const auto posted = newInvoice();
    ASSERT_TRUE(supply().addLine(1, 2, 3.0, 0));
    ui.answer(Answer::Ok);
    child<QPushButton>(*screen, "B_Lock")->click();
    ASSERT_EQ(stored("SELECT ok FROM Looksys1 WHERE id = " + std::to_string(posted)).toInt(), 1);
    child<QAction>(*screen, "N3")->trigger();
    // Posted rows of the invoice list shaded; the purchase price in green.
    QApplication::processEvents();
    // Reads a cell's colour from a picture of the grid, 3 pixels in from the cell's top left
    // corner, so that a border line is not taken for the background.
    const auto background = [](ui::DBGrid* g, int row, int column) {
        const QImage img = g->viewport()->grab().toImage();
        const QRect r = g->visualRect(g->model()->index(row, column));
        return QColor(img.pixel(r.left() + 3, r.top() + 3));
    };
    auto* list = child<ui::DBGrid>(*screen, "RzDBGrid1");
    const QColor shaded = background(list, 1, 2);
    EXPECT_NE(shaded, background(list, 0, 2));
    EXPECT_LT(shaded.lightness(), 240) << "the posted invoice's row";
    auto* lineGrid = child<ui::DBGrid>(*screen, "RzDBGrid2");
    const QColor price = background(lineGrid, 0, 4);
    // White and grey have equal red and green and would not pass; the margin of 20 asks for a
    // clear tint.
    EXPECT_GT(price.green(), price.red() + 20) << "the purchase price in green";

    // Collects the names of the controls that can change the invoice: buttons, the lookup and the
    // items page by isEnabled, boxes and grids by isReadOnly. The names come out in a fixed order,
    // which the list named all has to repeat for the comparison to hold. Inside the lambda, open
    // is this list and not the invoice id declared above.
    const auto writable = [&] {
        std::vector<std::string> open;
        for (const char* name : {"B_edit", "B_Save", "B_Insert_Item", "B_Type_Pay", "B_Delete_ITem_Voucher",
                                 "DBLookupComboBox1", "TabSheet_Items"})
            if (child<QWidget>(*screen, name)->isEnabled()) open.push_back(name);
        for (const char* name : {"JvDotNetDBEdit4", "JvDotNetDBEdit5", "DBEdit1", "DBEdit2"})
            if (!child<ui::DBEdit>(*screen, name)->isReadOnly()) open.push_back(name);
        for (const char* name : {"RzDBGrid1", "RzDBGrid2"})
            if (!child<ui::DBGrid>(*screen, name)->isReadOnly()) open.push_back(name);
        return open;
    };
    const std::vector<std::string> all = {"B_edit", "B_Save", "B_Insert_Item", "B_Type_Pay",
                                          "B_Delete_ITem_Voucher", "DBLookupComboBox1", "TabSheet_Items",
                                          "JvDotNetDBEdit4", "JvDotNetDBEdit5", "DBEdit1", "DBEdit2",
                                          "RzDBGrid1", "RzDBGrid2"};
    // QIcon has no comparison, so the icon is drawn at a fixed size and the images are compared.
    const auto lockIcon = [&] { return child<QPushButton>(*screen, "B_Lock")->icon().pixmap(24, 24).toImage(); };
    const QImage closed = lockIcon();
    EXPECT_EQ(writable(), std::vector<std::string>{});
    grab(*screen, "F_LOOKSYS1_posted");

    // Moving by the navigator to the open invoice and back.
    auto* nav = child<QWidget>(*screen, "DBNavigator2");
    nav->findChild<QAbstractButton*>(QStringLiteral("nbFirst"))->click();
    ASSERT_EQ(child<QLineEdit>(*screen, "JvDotNetDBEdit3")->text().toLongLong(), open);
    EXPECT_EQ(writable(), all);
    EXPECT_NE(lockIcon(), closed) << "the open padlock";
    nav->findChild<QAbstractButton*>(QStringLiteral("nbLast"))->click();
    ASSERT_EQ(child<QLineEdit>(*screen, "JvDotNetDBEdit3")->text().toLongLong(), posted);
    EXPECT_EQ(writable(), std::vector<std::string>{});
    EXPECT_EQ(lockIcon(), closed);
    // Typing into the posted invoice changes nothing.
    QTest::keyClicks(child<QLineEdit>(*screen, "DBEdit2"), QStringLiteral("X1"));
    // The keys were sent straight to the box, wherever the focus was; a header still in Browse
    // shows that they did not start an edit.
    EXPECT_EQ(supply().header().state(), data::DatasetState::Browse);
}

TEST_F(SupplyScreen, ThePostButtonIsForUsersWithTheSupplyRight) {
    struct Case {
        const char* name;
        bool right;
    };
    for (const Case c : {Case{"with the right", true}, Case{"without it", false}}) {
        SCOPED_TRACE(c.name);
        // ADMIN is switched together with B_buy, so that the second case has neither of them.
        test::exec(dm->connection(), std::string("UPDATE users SET B_buy = ") + (c.right ? "1" : "0") +
                                         ", ADMIN = " + (c.right ? "1" : "0") + " WHERE id = 1");
        // The new rights need a new session, and hiding and showing the screen lets it come up
        // under that session.
        login(1);
        screen->hide();
        screen->show();
        const auto id = newInvoice();
        auto* lock = child<QPushButton>(*screen, "B_Lock");
        EXPECT_EQ(lock->isEnabled(), c.right);
        // An answer is queued only with the right: click() on a disabled button does nothing, so
        // without it no question would use the answer up.
        if (c.right) ui.answer(Answer::Ok);
        lock->click();
        EXPECT_EQ(stored("SELECT ok FROM Looksys1 WHERE id = " + std::to_string(id)).toBool(), c.right);
    }
}

TEST_F(SupplyScreen, CancelDropsWhatWasTyped) {
    const auto id = newInvoice();
    typeInto("DBEdit2", QStringLiteral("INV-77"));
    ASSERT_TRUE(supply().pending());
    child<QPushButton>(*screen, "B_cancel")->click();
    EXPECT_FALSE(supply().pending());
    EXPECT_TRUE(stored("SELECT no_doc FROM Looksys1 WHERE id = " + std::to_string(id)).isNull() ||
                stored("SELECT no_doc FROM Looksys1 WHERE id = " + std::to_string(id)).toString().empty());
    EXPECT_TRUE(child<QLineEdit>(*screen, "DBEdit2")->text().isEmpty());
}

TEST_F(SupplyScreen, ClosingWithChangesAsksWhetherToSaveThem) {
    struct Case {
        const char* name;
        Answer answer;
        bool open;        // the screen stays
        const char* kept; // no_doc stored afterwards
    };
    const Case cases[] = {
        {"yes saves", Answer::Yes, false, "INV-1"},
        {"no drops", Answer::No, false, ""},
        {"cancel stays", Answer::Cancel, true, ""},
    };
    // Three ways out of the screen, one for each case: yes goes by the button, no by Escape,
    // cancel by closing the window. They have to ask the same question.
    std::vector<std::function<void()>> ways = {
        [&] { child<QPushButton>(*screen, "B_Close")->click(); },
        [&] { QTest::keyClick(screen, Qt::Key_Escape); },
        [&] { screen->close(); },
    };
    int way = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two cases end with the screen closed, so the one that follows has to show it
        // again.
        if (!screen->isVisible()) screen->show();
        const auto id = newInvoice();
        typeInto("DBEdit2", QStringLiteral("INV-1"));
        ui.clear();
        ui.answer(c.answer);
        ways[way++ % ways.size()]();
        EXPECT_TRUE(ui.saw(sales::kSaveChangesQuestion));
        EXPECT_EQ(screen->isVisible(), c.open);
        EXPECT_EQ(stored("SELECT coalesce(no_doc, '') FROM Looksys1 WHERE id = " + std::to_string(id)).toString(),
                  c.kept);
        if (c.open) {
            EXPECT_TRUE(supply().pending()) << "what was typed is still there";
            // Drops the edit that the answer Cancel left open, since the closing below has to
            // happen with nothing pending.
            supply().cancel();
        }
    }
    // Nothing pending: closed without a question.
    ui.clear();
    screen->close();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_TRUE(ui.texts("confirm").empty());
}

TEST_F(SupplyScreen, TheRateBoxRefusesWhatIsNotAPositiveNumber) {
    const auto id = newInvoice();
    auto* rate = child<QLineEdit>(*screen, "DBEdit1");
    const auto storedRate = [&] { return stored("SELECT Rate FROM Looksys1 WHERE id = " + std::to_string(id)); };
    for (const char* bad : {"0", "-2"}) {
        SCOPED_TRACE(bad);
        ui.clear();
        typeInto("DBEdit1", QString::fromLatin1(bad));
        QTest::keyClick(rate, Qt::Key_Return);
        EXPECT_TRUE(ui.saw(sales::kBadRate));
        EXPECT_EQ(rate->text(), QString::fromLatin1(bad)) << "the typed text stays to be corrected";
        EXPECT_EQ(QApplication::focusWidget(), rate);
        // Saving does not store it either.
        child<QPushButton>(*screen, "B_Save")->click();
        EXPECT_TRUE(storedRate().isNull());
    }
    // Arabic-Indic digits with the Arabic decimal sign have to be read as 3.5.
    typeInto("DBEdit1", u8("٣٫٥"));
    QTest::keyClick(rate, Qt::Key_Return);
    child<QPushButton>(*screen, "B_Save")->click();
    EXPECT_NEAR(storedRate().toDouble(), 3.5, 1e-9);
    // A line of 10 pieces at 2.00 in that currency.
    ASSERT_TRUE(supply().addLine(1, 10, 2.0, 0));
    auto* lines = child<ui::DBGrid>(*screen, "RzDBGrid2");
    const auto cell = [&](int c) { return lines->model()->index(0, c).data().toString().remove(u','); };
    // In the invoice's currency 10 × 2 = 20; the local price is 2 × 3.5 = 7 and the local total 10
    // × 7 = 70.
    EXPECT_NEAR(cell(8).toDouble(), 20, 1e-9);
    EXPECT_NEAR(cell(6).toDouble(), 7, 1e-9);
    EXPECT_NEAR(cell(9).toDouble(), 70, 1e-9);
    EXPECT_NEAR(child<QLineEdit>(*screen, "DBEdit_s")->text().remove(u',').toDouble(), 20, 1e-9);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

TEST_F(SupplyScreen, EnterInALineCellPostsTheLine) {
    newInvoice();
    ASSERT_TRUE(supply().addLine(1, 1, 2.0, 0));
    auto* grid = child<ui::DBGrid>(*screen, "RzDBGrid2");
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 7));
    QTest::keyClick(grid, '4');
    // Lets the editor opened by the key take the focus before it is looked up.
    QApplication::processEvents();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid) << "typing opened the cell's editor";
    QTest::keyClick(editor, Qt::Key_Return);
    // Back in Browse means that Enter posted the row rather than just closing the editor. The
    // amount follows the new quantity: 4 × 2 = 8.
    EXPECT_EQ(supply().lines().state(), data::DatasetState::Browse);
    EXPECT_NEAR(stored("SELECT Qty FROM d_z1").toDouble(), 4, 1e-9);
    EXPECT_NEAR(stored("SELECT Amount FROM d_z1").toDouble(), 8, 1e-9);
}

TEST_F(SupplyScreen, APurchaseReturnThroughThePanel) {
    newInvoice();
    ASSERT_TRUE(supply().addLine(2, 5, 3.0, 0)); // five of item 222 at 3
    ASSERT_TRUE(supply().addLine(1, 4, 1.0, 0)); // four of item 111 at 1
    auto* panel = child<QWidget>(*screen, "RePurchases");
    EXPECT_TRUE(panel->isHidden());
    child<QPushButton>(*screen, "B_Purchase_Returns")->click();
    ASSERT_TRUE(panel->isVisible());
    const auto count = [&](const char* table) { return stored(std::string("SELECT count(*) FROM ") + table).toInt(); };

    // A return of the shown invoice, its first line by the item search: two pieces.
    ui.answerText("2");
    child<QPushButton>(*screen, "B_INSERT_rETUREN_ITEM")->click();
    ASSERT_EQ(count("Looksys3"), 1);
    EXPECT_EQ(count("d_z3"), 1);
    EXPECT_EQ(child<QTabWidget>(*screen, "RzPageControl2")->currentIndex(), 1) << "its lines come up";

    // A double-click on a supply line returns all of it: refused for the first line (three of
    // its five pieces are left), taken for the second.
    auto* lines = child<ui::DBGrid>(*screen, "RzDBGrid2");
    // A click precedes the double-click as with a real mouse, and the cell is measured after
    // pending events because the open panel changes the grid's layout. If the clicks leave the
    // line in edit, it is cancelled so that the next double-click starts from Browse.
    const auto doubleClick = [&](int row) {
        QApplication::processEvents(); // the grid laid out beside the panel
        const QRect cell = lines->visualRect(lines->model()->index(row, 0));
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(lines->viewport(), Qt::LeftButton, {}, cell.center());
        if (supply().lines().state() != data::DatasetState::Browse) supply().lines().cancel();
    };
    ui.clear();
    doubleClick(0);
    // Two of the five have gone back already, so returning all five would make 7 out of 5.
    EXPECT_TRUE(ui.saw(sales::kReturnBeyondBought));
    doubleClick(1);
    EXPECT_EQ(count("d_z3"), 2);
    // 2 of the first item and 4 of the second make 6 pieces, worth 2 × 3 + 4 × 1 = 10.
    EXPECT_NEAR(stored("SELECT sum(Qty) FROM d_z3").toDouble(), 6, 1e-9);
    EXPECT_NEAR(stored("SELECT Tot FROM Looksys3").toDouble(), 2 * 3 + 4 * 1, 1e-9);
    EXPECT_EQ(child<ui::DBGrid>(*screen, "RzDBGrid5")->model()->rowCount(), 2);
    grab(*screen, "F_LOOKSYS1_returns");
    const QSize was = screen->size();
    screen->resize(1366, 768);
    QApplication::processEvents();
    grab(*screen, "F_LOOKSYS1_returns_1366x768");
    screen->resize(was);

    // Posted: locked; deleting takes the supervisor code.
    auto* post = child<QPushButton>(*screen, "B_Post_Return");
    ui.answer(Answer::Ok);
    ui.answer(Answer::Yes);
    post->click();
    EXPECT_EQ(stored("SELECT ok FROM Looksys3").toInt(), 1);
    EXPECT_TRUE(child<ui::DBGrid>(*screen, "RzDBGrid5")->isReadOnly());
    EXPECT_FALSE(post->isEnabled());
    child<QPushButton>(*screen, "B_Close_RePurchasesPanel")->click();
    EXPECT_TRUE(panel->isHidden());
}

namespace {
// The report preview a click brings up: its name and first page (mm); it is closed at once.
struct PreviewSeen {
    QString name;
    QSizeF page;
    QStringList texts;
};
// click() does not return while the preview is open, so the timer is set first and runs inside the
// preview's own event loop. There it copies what the test needs and rejects the dialog, which lets
// click() return. The result stays empty if the active modal window is not a report preview.
std::optional<PreviewSeen> previewOf(QAbstractButton* b) {
    std::optional<PreviewSeen> seen;
    QTimer::singleShot(0, [&] {
        if (auto* p = qobject_cast<reports::ReportPreview*>(QApplication::activeModalWidget())) {
            // front() needs at least one page, so a report without pages gives an empty size and
            // no texts.
            seen = PreviewSeen{p->objectName(), p->pageCount() ? p->document().pages.front().size : QSizeF(),
                               p->pageCount() ? p->document().texts(0) : QStringList()};
            p->reject();
        }
    });
    b->click();
    return seen;
}
} // namespace

TEST_F(SupplyScreen, PrintShowsTheA4ListOrAnEmptyReceipt) {
    const auto id = newInvoice();
    ASSERT_TRUE(supply().addLine(1, 10, 2.0, 0));
    auto* pos = child<QCheckBox>(*screen, "Chk_pos");
    // The invoice has a line, so the empty text list below shows that the receipt leaves it out
    // rather than having nothing to print.
    pos->setChecked(true);
    auto seen = previewOf(child<QPushButton>(*screen, "B_Print"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name, QStringLiteral("RepPOS"));
    EXPECT_NEAR(seen->page.width(), 80, 0.5);
    EXPECT_NEAR(seen->page.height(), 215.9, 0.5);
    EXPECT_TRUE(seen->texts.isEmpty());

    pos->setChecked(false);
    seen = previewOf(child<QPushButton>(*screen, "B_Print"));
    ASSERT_TRUE(seen) << (errors.empty() ? std::string() : errors.front().toStdString());
    EXPECT_EQ(seen->name, QStringLiteral("frxReport2"));
    EXPECT_NEAR(seen->page.width(), 297, 0.5);
    EXPECT_NEAR(seen->page.height(), 210, 0.5);
    EXPECT_NEAR(stored("SELECT Tot FROM Looksys1 WHERE id = " + std::to_string(id)).toDouble(), 20, 1e-9);
}

TEST_F(SupplyScreen, GrabsWithEveryPanelAndTheKeyboardReachesEveryButton) {
    newInvoice();
    ASSERT_TRUE(supply().addLine(1, 10, 2.0, 0));
    child<QAction>(*screen, "N5")->trigger();
    child<QAction>(*screen, "N1")->trigger();
    child<QAction>(*screen, "N3")->trigger();
    child<QPushButton>(*screen, "B_Purchase_Returns")->click();

    std::vector<QString> reached;
    // Walks the focus through the screen and notes the names it passes. 200 presses make a full
    // round as long as fewer controls than that take the focus.
    for (int n = 0; n < 200; ++n) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen, Qt::Key_Tab);
        if (QApplication::focusWidget()) reached.push_back(QApplication::focusWidget()->objectName());
    }
    // Hidden or disabled buttons cannot take the focus and are left out; the others are matched by
    // object name.
    for (auto* b : screen->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled()) {
            EXPECT_NE(std::find(reached.begin(), reached.end(), b->objectName()), reached.end())
                << b->objectName().toStdString();
        }

    grab(*screen, "F_LOOKSYS1");
    const QSize was = screen->size();
    screen->resize(1366, 768);
    QApplication::processEvents();
    // A layout that needs more room keeps the window at its minimum width despite the resize, so
    // the width is read back.
    EXPECT_LE(screen->width(), 1366) << "every panel open still fits a 1366 x 768 screen";
    grab(*screen, "F_LOOKSYS1_1366x768");
    screen->resize(was);
    auto* menu = child<QMenu>(*screen, "PopupMenu1");
    // popup() returns at once, unlike exec(), so the menu can be grabbed while it is open.
    menu->popup(screen->mapToGlobal(QPoint(200, 200)));
    QApplication::processEvents();
    grab(*menu, "F_LOOKSYS1_popup");
    // Three times as large, to read the captions letter by letter.
    const QPixmap shot = menu->grab();
    // FastTransformation repeats pixels instead of smoothing them, which keeps the edges of the
    // letters sharp. The folder macro is joined to the file name as a literal, so it has to be
    // defined as a quoted string.
    ASSERT_TRUE(shot.scaled(shot.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(QStringLiteral(ZUMRAQA_GRAB_DIR "/F_LOOKSYS1_popup_x3.png")));
    menu->hide();
}

// The main window's way in: the screen by its name, refused without the right.
TEST_F(SupplyScreen, ShownByNameForUsersWithTheSupplyRight) {
    screen->hide();
    bool ran = false;
    // show() blocks while the screen is open as a modal window, so a timer set before it has to
    // close the screen from inside.
    QTimer::singleShot(0, screen, [&] {
        ran = true;
        EXPECT_EQ(QApplication::activeModalWidget(), screen);
        screen->reject();
    });
    EXPECT_EQ(screens->show("F_LOOKSYS1"), Answer::Cancel);
    // A refused screen gives Cancel as well; ran is what tells that this one was really opened.
    EXPECT_TRUE(ran);

    test::exec(dm->connection(), "UPDATE users SET B_buy = 0, ADMIN = 0 WHERE id = 1");
    login(1);
    ui.clear();
    // No timer is set this time: the refusal has to return by itself with one warning, and an
    // opened screen would keep the call waiting.
    EXPECT_EQ(screens->show("F_LOOKSYS1"), Answer::Cancel);
    EXPECT_EQ(ui.texts("warn").size(), 1u);
}
