#include "data/data_module.h"
#include "sales/sales.h"
#include "sales/ui/sales_screens.h"
#include "sales/ui/tf_list_day.h"
#include "sales/ui/tf_looksys.h"
#include "sales/ui/tform1.h"
#include "shell/auth.h"
#include "shell/session.h"
#include "support/test_support.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zumraqa;
using data::Value;
using shell::Answer;

namespace {

void grab(QWidget& w, const char* name) {
    QDir().mkpath(QStringLiteral(ZUMRAQA_GRAB_DIR));
    ASSERT_TRUE(
        w.grab().save(QStringLiteral(ZUMRAQA_GRAB_DIR "/%1.png").arg(QString::fromUtf8(name))));
}

// Types text as a keyboard would, Arabic digits included.
void typeText(QWidget* w, const QString& text) {
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

template <class T = QWidget> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// The sales screen over a fresh database, logged in as the administrator, dialogs scripted.
class SalesScreen : public ::testing::Test {
protected:
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction ui;
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<sales::ui::SalesScreens> screens;
    sales::ui::TF_LOOKSYS* screen = nullptr;

    void SetUp() override {
        auto user = shell::loadUser(dm->connection(), 1);
        ASSERT_TRUE(user);
        session = std::make_unique<shell::Session>(dm->connection(), *user);
        test::exec(
            dm->connection(),
            "INSERT INTO ITEMS (ID_ITEM, ITEM, PRICE_ONE, PRICE_BOX, Rate, UNIT_ONE, UNIT_BOX, "
            "CAP) VALUES "
            "('111', 'قلم رصاص', 1.5, 15, 1, 1, 2, 12), ('222', 'دفتر مدرسي', 4, 40, 3, 1, 2, 10)");
        screens =
            std::make_unique<sales::ui::SalesScreens>(*dm, ui, [this] { return session.get(); });
        screen = &screens->looksys();
        ui.onModal("F_Type_of_voucher", [] { return Answer::Ok; });
        ui.onModal("F_type_pay", [this] {
            dm->Type_Pay->locate("id", Value(1));
            return Answer::Ok;
        });
        ui.onModal("F_QUERY_FIND_ITEM", [this] {
            auto& q = *dm->ABSQuery_FIND_ITEM_byname;
            q.close();
            q.open();
            q.locate("ID_ITEM", Value("222"));
            return Answer::Ok;
        });
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<sales::ui::TF__ListDay*>(w)) delete w;
        screens.reset();
    }

    data::Value stored(const std::string& sql) { return data::queryScalar(dm->connection(), sql); }
};

} // namespace

TEST_F(SalesScreen, AKeyboardOnlySaleFromF1ToSave) {
    child<QWidget>(*screen, "Panel3")->setVisible(true); // the cashier keeps the day panel open
    child<QTabWidget>(*screen, "RzPageControl1")->setCurrentIndex(1);
    ui.answerText("2"); // the quantity dialog of the first line

    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen, Qt::Key_F1);
    auto* search = child<QLineEdit>(*screen, "SearchBox1");
    ASSERT_EQ(QApplication::focusWidget(), search)
        << "after F1 the scanner types into the barcode box";
    ASSERT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 1);

    auto* qty = child<QSpinBox>(*screen, "NumberBox1");
    qty->setValue(3);
    QTest::keyClicks(search, QStringLiteral("111"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(qty->value(), 1) << "the quantity goes back to 1 after a scan";
    EXPECT_TRUE(search->hasSelectedText()) << "the next scan replaces the code";
    typeText(search, QString::fromUtf8("١١١"));
    QTest::keyClick(search, Qt::Key_Return);
    QTest::keyClicks(search, QStringLiteral("999"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(ui.saw(sales::kUnknownCode));
    EXPECT_EQ(QApplication::focusWidget(), search);

    EXPECT_EQ(child<QLabel>(*screen, "lblQty")->text(), QStringLiteral("3"));
    EXPECT_EQ(child<QLineEdit>(*screen, "DBEdit1")->text().remove(u',').toDouble(), 8 + 4.5 + 1.5);

    // Tab along to Save and press it.
    auto* save = child<QPushButton>(*screen, "B_Save");
    for (int i = 0; i < 80 && QApplication::focusWidget() != save; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), save);
    QTest::keyClick(save, Qt::Key_Space);
    EXPECT_NEAR(stored("SELECT Tot FROM Looksys").toDouble(), 14, 1e-3);
    grab(*screen, "F_LOOKSYS");
}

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
    const auto okFlags = [](ui::DBGrid* g) {
        const int col = g->datasetModel()->columnOf(QStringLiteral("ok"));
        return g->model()->flags(g->model()->index(g->currentIndex().isValid() ? g->currentIndex().row() : 0, col));
    };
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
    EXPECT_TRUE(child<QPushButton>(*screen, "B_Delete")->isEnabled());
    // F2 and typing into the customer's box change nothing.
    QTest::keyClick(screen, Qt::Key_F2);
    QTest::keyClicks(child<QLineEdit>(*screen, "Custmoername"), QStringLiteral("x"));
    EXPECT_EQ(s.header().state(), data::DatasetState::Browse);
    EXPECT_EQ(stored("SELECT ok FROM Looksys WHERE id = " + std::to_string(s.header().integer("id"))).toInt(), 1);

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
    grid->setCurrentIndex(grid->model()->index(0, 0));
    const auto firstId = stored("SELECT min(id) FROM Looksys").toInt();
    EXPECT_EQ(s.header().integer("id"), firstId);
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
    screen->hide();
    // What a window hears when the modal screen blocks it.
    struct BlockWatch : QObject {
        bool blocked = false;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (qobject_cast<sales::ui::TF__ListDay*>(o) && e->type() == QEvent::WindowBlocked) blocked = true;
            if (qobject_cast<sales::ui::TF__ListDay*>(o) && e->type() == QEvent::WindowUnblocked) blocked = false;
            return false;
        }
    } blockWatch;
    qApp->installEventFilter(&blockWatch);
    bool ran = false;
    QTimer::singleShot(0, screen, [&] {
        ran = true;
        EXPECT_EQ(QApplication::activeModalWidget(), screen);
        child<QPushButton>(*screen, "Button1")->click();
        sales::ui::TF__ListDay* list = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* l = qobject_cast<sales::ui::TF__ListDay*>(w); l && l->isVisible()) list = l;
        if (list) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(list));
            EXPECT_FALSE(blockWatch.blocked) << "the modal sales screen must not block its lists";
            auto* grid = list->grid();
            const QRect cell = grid->visualRect(grid->model()->index(0, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            EXPECT_EQ(s.header().integer("id"), firstId) << "a click in the list moves the sales screen";
            EXPECT_EQ(child<QLineEdit>(*screen, "no_voucher")->text().toLongLong(), firstId);
            s.header().last();
            EXPECT_EQ(grid->currentIndex().row(), 1) << "the list follows the sales screen";
            EXPECT_EQ(s.header().integer("id"), lastId);
        } else {
            ADD_FAILURE() << "no list window";
        }
        screen->reject();
    });
    screens->show("F_LOOKSYS");
    qApp->removeEventFilter(&blockWatch);
    EXPECT_TRUE(ran);
}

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

TEST_F(SalesScreen, ClosingSavesWhatIsPendingAndThePriceIsForAdministrators) {
    auto& s = screens->sales();
    ui.onModal("F_QUERY_FIND_ITEM", [] { return Answer::Cancel; });
    ASSERT_TRUE(s.create());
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
    test::exec(dm->connection(), "UPDATE users SET ADMIN = 0 WHERE id = 1");
    screen->hide();
    screen->show();
    EXPECT_FALSE(flags() & Qt::ItemIsEditable);
}

TEST_F(SalesScreen, EnterInALineCellPostsTheLineWithItsTotal) {
    std::vector<QString> errors;
    ui::setErrorHandler([&](QWidget*, const QString& m) { errors.push_back(m); });
    auto& s = screens->sales();
    ui.answerText("1");
    ASSERT_TRUE(s.create());
    auto* grid = child<ui::DBGrid>(*screen, "RzDBGrid2");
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

    test::exec(dm->connection(),
               "CREATE TRIGGER no_big BEFORE UPDATE OF Tot ON Looksys WHEN NEW.Tot > 100 "
               "BEGIN SELECT RAISE(ABORT, 'too big'); END");
    typeQty("50");
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_NEAR(stored("SELECT Qty FROM d_z").toDouble(), 5, 1e-9)
        << "the line went back with its total";
    EXPECT_NEAR(stored("SELECT Tot FROM Looksys").toDouble(), 20, 1e-3);
    ui::setErrorHandler(nullptr);
}

// A line being typed when the navigator moves the invoice is posted with its total, or,
// when that fails, stays being typed on its invoice.
TEST_F(SalesScreen, ALineLeftThroughTheNavigatorIsPostedWithItsTotal) {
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
            EXPECT_NEAR(lineOf("Qty", second), 1, 1e-9);
            EXPECT_NEAR(totOf(second), 4, 1e-3);
            s.lines().cancel();
            s.header().cancel();
        } else {
            EXPECT_EQ(s.header().integer("id"), first);
            EXPECT_NEAR(lineOf("Qty", second), 50, 1e-9);
            EXPECT_NEAR(totOf(second), 200, 1e-3) << "the line and its total together";
        }
    }
    EXPECT_EQ(dm->connection().scopeDepth(), 0);
    ui::setErrorHandler(nullptr);
}
