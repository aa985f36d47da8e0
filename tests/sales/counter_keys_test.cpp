// The cashier at the counter: a sale from the keyboard and the scanner alone, where the focus
// stands after each line, Tab through the screen, Escape in the pickers, and how the screen
// shows the total and the posted state.

#include "counter_fixture.h"
#include "data/data_module.h"
#include "reports/ui/report_preview.h"
#include "sales/receipt_report.h"
#include "sales/sales.h"
#include "sales/ui/sales_screens.h"
#include "sales/ui/tf_looksys.h"
#include "sales/ui/tf_qty.h"
#include "screen_test_support.h"
#include "shell/auth.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "shell/ui/tf_main.h"
#include "support/test_support.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <set>

using namespace zumraqa;
using data::Value;
using shell::Answer;
using namespace screen_test;

namespace {

constexpr const char* kDayPanel = "sales.day_panel";
constexpr const char* kDayPage = "sales.day_page";

// The sales screen as a cashier runs it: the settings file says whether the day panel and its
// barcode page are shown; every picker the screen opens is answered as a key would answer it.
class Counter : public ::testing::Test {
protected:
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction ui;
    test::TempDir configDir;
    std::string settingsPath = configDir.file("zumraqa.conf");
    shell::Settings settings;
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<sales::ui::SalesScreens> screens;
    sales::ui::TF_LOOKSYS* screen = nullptr;
    int keys = 0;                // keys the cashier pressed, the scanner's not counted
    std::vector<QString> errors; // failures the screen reported

    void SetUp() override {
        auto user = shell::loadUser(dm->connection(), 1);
        ASSERT_TRUE(user);
        session = std::make_unique<shell::Session>(dm->connection(), *user);
        addItems(*dm);
        ui::setErrorHandler([this](QWidget*, const QString& m) { errors.push_back(m); });
        // Enter on the invoice-type and payment-method pickers takes the row they stand on.
        ui.onModal("F_Type_of_voucher", [this] { return ++keys, Answer::Ok; });
        ui.onModal("F_type_pay", [this] {
            dm->Type_Pay->locate("id", Value(1));
            return ++keys, Answer::Ok;
        });
    }
    void TearDown() override {
        screens.reset();
        ui::setErrorHandler(nullptr);
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    }

    void setting(const char* name, const std::string& value) {
        auto file = shell::Settings::load(settingsPath);
        file.set(name, value);
        file.save(settingsPath);
    }
    // The screens as the program makes them at start-up, over the settings file's contents.
    void start() {
        screens.reset();
        settings = shell::Settings::load(settingsPath);
        screens = std::make_unique<sales::ui::SalesScreens>(
            *dm, ui, [this] { return session.get(); }, nullptr, &settings, settingsPath);
        screen = &screens->looksys();
        ASSERT_TRUE(showActive(screen));
    }
    void startAtTheBarcodePage() {
        setting(kDayPanel, "1");
        setting(kDayPage, "1");
        start();
    }

    QWidget* focus() { return QApplication::focusWidget(); }
    // Where the focus goes when the screen is the active window (the offscreen platform does
    // not always activate a window shown a second time).
    QWidget* screenFocus() { return screen->focusWidget(); }
    QLineEdit* barcode() { return child<QLineEdit>(*screen, "SearchBox1"); }
    // One key of the cashier's, to whatever has the focus.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ++keys;
        QTest::keyClick(focus() ? focus() : screen, Qt::Key(key), mods);
    }
    void type(const QString& text) {
        keys += static_cast<int>(text.size());
        typeText(focus(), text);
    }
    // The scanner: the code and its Enter, into the focused control.
    void scan(const char* code) {
        QWidget* w = focus();
        ASSERT_NE(w, nullptr);
        typeText(w, QString::fromLatin1(code));
        QTest::keyClick(w, Qt::Key_Return);
    }
    data::Value stored(const std::string& sql) { return data::queryScalar(dm->connection(), sql); }
    // Every header and line as stored, to compare before and after.
    std::string document() { return invoiceSnapshot(*dm); }
};

// The report preview that opens while `act` runs: its name; it is closed at once.
QString previewDuring(const std::function<void()>& act) {
    QString name;
    QTimer watch;
    watch.setSingleShot(true);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* p = qobject_cast<reports::ReportPreview*>(QApplication::activeModalWidget())) {
            name = p->objectName();
            p->reject();
        }
    });
    watch.start(0);
    act();
    return name;
}

} // namespace

TEST_F(Counter, AThreeLineCashSaleFromTheScreenToTheReceiptInTenKeys) {
    setting(sales::kPrintReceiptSetting, "1"); // this till prints receipts
    startAtTheBarcodePage();
    ASSERT_EQ(focus(), barcode())
        << "the scanner types into the barcode box as soon as the screen shows";
    // F1 opens the item search last, as a new invoice does: Escape, the scanner does the rest.
    ui.onModal("F_QUERY_FIND_ITEM", [this] { return ++keys, Answer::Cancel; });
    keys = 0;

    press(Qt::Key_F1);
    ASSERT_EQ(stored("SELECT count(*) FROM Looksys").toInt(), 1);
    ASSERT_EQ(focus(), barcode());
    scan("111");
    EXPECT_EQ(focus(), barcode());
    scan("222");
    EXPECT_EQ(focus(), barcode());
    type(QStringLiteral("*3"));
    press(Qt::Key_Return);
    EXPECT_EQ(child<QSpinBox>(*screen, "NumberBox1")->value(), 3);
    EXPECT_TRUE(barcode()->text().isEmpty());
    scan("222");
    EXPECT_EQ(child<QSpinBox>(*screen, "NumberBox1")->value(), 1);
    EXPECT_EQ(focus(), barcode());

    ui.answer(Answer::Ok); // Enter on the confirmation's OK
    ++keys;
    press(Qt::Key_F9);
    EXPECT_EQ(stored("SELECT ok FROM Looksys").toInt(), 1);
    EXPECT_EQ(child<QLabel>(*screen, "Lbl_Posted")->text(), u8("مرحلة"));

    const QString printed = previewDuring([&] { press(Qt::Key_F12); });
    EXPECT_EQ(printed, QStringLiteral("RepPOS")) << "the till's receipt";

    EXPECT_LE(keys, 10);
    EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 3);
    EXPECT_EQ(stored("SELECT Qty FROM d_z ORDER BY id DESC LIMIT 1").toDouble(), 3);
    EXPECT_NEAR(stored("SELECT Tot FROM Looksys").toDouble(), 1.5 + 4 + 3 * 4, 1e-6);
    EXPECT_EQ(ui.texts("warn").size() + ui.texts("inform").size(), 0u);
}

TEST_F(Counter, TheQuantityBoxIsOneKeyAwayAndEnterGoesBackToTheBarcode) {
    startAtTheBarcodePage();
    ui.onModal("F_QUERY_FIND_ITEM", [] { return Answer::Cancel; });
    press(Qt::Key_F1);
    press(Qt::Key_F4);
    auto* qty = child<QSpinBox>(*screen, "NumberBox1");
    ASSERT_EQ(focus(), qty);
    type(QStringLiteral("4"));
    press(Qt::Key_Return);
    EXPECT_EQ(qty->value(), 4);
    ASSERT_EQ(focus(), barcode());
    scan("111");
    EXPECT_EQ(stored("SELECT Qty FROM d_z").toDouble(), 4);
    EXPECT_EQ(qty->value(), 1);

    // Out of the box's range: refused, nothing changes.
    type(QStringLiteral("*0"));
    press(Qt::Key_Return);
    EXPECT_EQ(qty->value(), 1);
    EXPECT_EQ(ui.texts("warn").size(), 1u);
    EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 1);
}

TEST_F(Counter, TheFocusIsInTheBarcodeBoxAfterEveryLineAndEveryShowing) {
    startAtTheBarcodePage();
    finderChoosesNotebook(ui, *dm);
    ui.answerText("2");
    press(Qt::Key_F1); // its first line through the item search
    EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 1);
    EXPECT_EQ(focus(), barcode()) << "after the first line of a new invoice";
    scan("111");
    EXPECT_EQ(focus(), barcode()) << "after a scan";
    scan("999"); // no such item
    EXPECT_EQ(focus(), barcode()) << "after an unknown code";
    ui.answerText("1");
    press(Qt::Key_F5);
    EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 3);
    EXPECT_EQ(focus(), barcode()) << "after a line through the item search";

    // A line typed in the grid and posted with Enter.
    auto* grid = child<ui::DBGrid>(*screen, "RzDBGrid2");
    grid->setFocus();
    screens->sales().lines().append();
    screens->sales().lines().setValue("id_item",
                                      stored("SELECT ID FROM ITEMS WHERE ID_ITEM = '111'"));
    screens->sales().lines().setValue("Qty", Value(1.0));
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::qWait(0);
    EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 4);
    EXPECT_EQ(focus(), barcode()) << "after a line posted in the grid";

    screen->hide();
    ASSERT_TRUE(showActive(screen));
    EXPECT_EQ(screenFocus(), barcode()) << "when the screen is shown again";
}

TEST_F(Counter, TheDayPanelKeepsItsPageForTheRunAndTheNextOne) {
    start();
    auto* panel = child<QWidget>(*screen, "Panel3");
    auto* pages = child<QTabWidget>(*screen, "RzPageControl1");
    EXPECT_TRUE(panel->isHidden()) << "a fresh installation starts with the panel hidden";

    child<QAction>(*screen, "N15")->trigger();
    child<QAction>(*screen, "N12")->trigger();
    EXPECT_TRUE(panel->isVisible());
    screen->hide();
    ASSERT_TRUE(showActive(screen));
    EXPECT_TRUE(panel->isVisible()) << "showing the screen again keeps the panel";
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(screenFocus(), barcode());

    start(); // the next run
    EXPECT_TRUE(child<QWidget>(*screen, "Panel3")->isVisible());
    EXPECT_EQ(child<QTabWidget>(*screen, "RzPageControl1")->currentIndex(), 1);
    EXPECT_TRUE(child<QAction>(*screen, "N15")->isChecked());
    EXPECT_EQ(focus(), barcode());

    child<QAction>(*screen, "N15")->trigger(); // hidden again
    start();
    EXPECT_TRUE(child<QWidget>(*screen, "Panel3")->isHidden());
}

TEST_F(Counter, EachKeyOfTheListPressesItsControlAndShowsOnItsButton) {
    start();
    std::set<std::string> used;
    for (const auto& s : shell::ui::shortcuts()) {
        if (std::string(s.screen) != "F_LOOKSYS" || !*s.control) continue;
        const QKeySequence key(QString::fromUtf8(s.key));
        if (key.count() != 1 || QString::fromUtf8(s.key).startsWith(u'*'))
            continue; // typed, not a key
        EXPECT_TRUE(used.insert(s.key).second) << s.key << " is used twice";
        const QString name = QString::fromLatin1(s.control);
        if (auto* b = screen->findChild<QPushButton*>(name)) {
            auto* tag = b->findChild<QLabel*>(QStringLiteral("KeyTag"));
            ASSERT_NE(tag, nullptr) << s.control;
            EXPECT_EQ(tag->text(), key.toString(QKeySequence::NativeText));
            EXPECT_FALSE(b->text().contains(key.toString())) << "the caption stays as it is";
        } else if (auto* a = screen->findChild<QAction*>(name)) {
            EXPECT_EQ(a->shortcut(), key) << s.control;
        } else {
            EXPECT_NE(screen->findChild<QWidget*>(name), nullptr) << s.control;
        }
    }
    EXPECT_EQ(used.count("F1") + used.count("F2") + used.count("F5"), 3u);
    // The keys of the popup menu keep the screen's own.
    EXPECT_EQ(child<QAction>(*screen, "N8")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(child<QAction>(*screen, "edit1")->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(child<QAction>(*screen, "N20")->shortcut(), QKeySequence(Qt::Key_F5));
    // Delete line's key shows on the delete-line button too.
    auto* delTag = child<QPushButton>(*screen, "B_Delete_ITem_Voucher")
                       ->findChild<QLabel*>(QStringLiteral("KeyTag"));
    ASSERT_NE(delTag, nullptr);

    // F3: the customer list, F8: save, F6: delete the line (asked by name first).
    ui.onModal("F_QUERY_FIND_ITEM", [] { return Answer::Cancel; });
    press(Qt::Key_F1);
    bool listShown = false;
    ui.onModal("F_ListCustomer", [&] { return listShown = true, Answer::Cancel; });
    press(Qt::Key_F3);
    EXPECT_TRUE(listShown);
    finderChoosesNotebook(ui, *dm);
    ui.answerText("1");
    press(Qt::Key_F5);
    ASSERT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 1);
    screens->sales().header().edit();
    screens->sales().header().setValue("notes", Value("cash"));
    press(Qt::Key_F8);
    EXPECT_EQ(stored("SELECT notes FROM Looksys").toString(), "cash") << "saved";
    EXPECT_EQ(screens->sales().header().state(), data::DatasetState::Browse);
    ui.answer(Answer::Yes);
    press(Qt::Key_F6);
    EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 0);
}

TEST_F(Counter, TabLeavesEveryGridAndCtrlTabMovesInsideIt) {
    startAtTheBarcodePage();
    ui.onModal("F_QUERY_FIND_ITEM", [] { return Answer::Cancel; });
    press(Qt::Key_F1);
    scan("111");
    scan("222");
    auto* lines = child<ui::DBGrid>(*screen, "RzDBGrid2");
    lines->setFocus();
    lines->setCurrentIndex(lines->model()->index(0, 1));
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(focus(), lines);
    EXPECT_EQ(lines->currentIndex().column(), 2) << "Ctrl+Tab moves to the next cell";
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(lines->currentIndex().column(), 1);
    const long long current = screens->sales().lines().integer("id");
    press(Qt::Key_Tab);
    EXPECT_NE(focus(), lines) << "Tab leaves the grid";
    EXPECT_EQ(screens->sales().lines().integer("id"), current) << "and keeps its row";

    // Tab round the screen from the barcode box: every control of a sale on the way, each grid
    // crossed in one key, and back to the barcode box.
    barcode()->setFocus();
    std::vector<QWidget*> seen;
    for (int i = 0; i < 200; ++i) {
        press(Qt::Key_Tab);
        if (focus() == barcode()) break;
        seen.push_back(focus());
    }
    ASSERT_EQ(focus(), barcode()) << "Tab comes round to the barcode box";
    expectEachSaleControlOnce(seen);
}

TEST_F(Counter, EscapeInAPickerLeavesTheInvoiceAsItWas) {
    startAtTheBarcodePage();
    finderChoosesNotebook(ui, *dm);
    ui.answerText("2");
    press(Qt::Key_F1);
    scan("111");
    const std::string before = document();
    ASSERT_FALSE(before.empty());

    struct Case {
        const char* what;
        const char* picker;
        std::function<void()> open;
    };
    auto click = [this](const char* name) {
        return [this, name] { child<QPushButton>(*screen, name)->click(); };
    };
    auto key = [this](int k) { return [this, k] { press(k); }; };
    const std::vector<Case> cases = {
        {"new invoice: the invoice type", "F_Type_of_voucher", key(Qt::Key_F1)},
        {"new invoice: the payment method", "F_type_pay", key(Qt::Key_F1)},
        {"add item: the item search", "F_QUERY_FIND_ITEM", key(Qt::Key_F5)},
        {"add item: the quantity", "F_QTY", key(Qt::Key_F5)},
        {"add item button: the item search", "F_QUERY_FIND_ITEM",
         [this] {
             auto* g = child<ui::DBGrid>(*screen, "RzDBGrid2");
             g->setCurrentIndex(g->model()->index(0, 1)); // the item column
             child<QPushButton>(*screen, "B_Insert_Item")->click();
         }},
        {"customer list", "F_ListCustomer", key(Qt::Key_F3)},
        {"payment method button", "F_type_pay", click("B_Type_Pay")},
        {"account by name", "F_SearchByNameAcc",
         [this] {
             emit child<ui::DBGrid>(*screen, "RzDBGrid1")
                 ->ellipsisClicked(QStringLiteral("NameSt"));
         }},
        {"car model", "F_CarInformation", click("Button2")},
        {"delete invoice: the supervisor code", "PasswordDlg1", click("B_Delete")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        bool asked = false;
        const bool prompt =
            std::string(c.picker) == "F_QTY" || std::string(c.picker) == "PasswordDlg1";
        if (prompt) {
            ui.answerText(std::nullopt); // Escape in the prompt
        } else {
            ui.onModal(c.picker, [&] { return asked = true, Answer::Cancel; });
        }
        c.open();
        if (!prompt) EXPECT_TRUE(asked);
        // What the case changed back for the next one.
        ui.onModal("F_Type_of_voucher", [] { return Answer::Ok; });
        ui.onModal("F_type_pay",
                   [this] { return dm->Type_Pay->locate("id", Value(1)), Answer::Ok; });
        finderChoosesNotebook(ui, *dm);
        EXPECT_EQ(document(), before);
        EXPECT_NE(screens->sales().lines().state(), data::DatasetState::Insert)
            << "no line left pending";
    }

    // The real quantity dialog: Escape is its Cancel, whatever was typed.
    sales::ui::TF_QTY qty(*dm);
    QTimer::singleShot(0, &qty, [&] {
        auto* box = qty.findChild<QLineEdit*>(QStringLiteral("edt1"));
        QTest::keyClicks(box, QStringLiteral("5"));
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_FALSE(qty.ask());
}

TEST_F(Counter, AnEmptyOrZeroQuantityIsRefusedAndTheLineStaysPending) {
    startAtTheBarcodePage();
    finderChoosesNotebook(ui, *dm);
    ui.answerText("1");
    press(Qt::Key_F1);
    ASSERT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 1);
    for (const char* typed : {"", " ", "0", "0.0", "٠"}) {
        SCOPED_TRACE(typed);
        ui.clear();
        ui.answerText(typed);
        press(Qt::Key_F5);
        EXPECT_EQ(ui.texts("warn").size(), 1u);
        EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 1) << "nothing stored";
        EXPECT_EQ(screens->sales().lines().state(), data::DatasetState::Insert)
            << "the line stays pending";
        screens->sales().lines().cancel();
    }
}

TEST_F(Counter, TheTotalIsLargeWithItsWordsAndThePostedStateIsWritten) {
    startAtTheBarcodePage();
    ui.onModal("F_QUERY_FIND_ITEM", [] { return Answer::Cancel; });
    auto* posted = child<QLabel>(*screen, "Lbl_Posted");
    auto* total = child<QLineEdit>(*screen, "DBEdit1");
    auto* words = child<QLineEdit>(*screen, "DBEdit_Words");
    press(Qt::Key_F1);
    EXPECT_TRUE(posted->text().isEmpty()) << "the post button itself says not posted";
    // No lines yet: the large box reads zero, and nothing beside the caption looks like a total.
    const QString shown = total->text().isEmpty() ? total->placeholderText() : total->text();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.toDouble(), 0);
    auto* caption = child<QLabel>(*screen, "Label_Sum");
    auto* count = child<QLabel>(*screen, "lblQty");
    EXPECT_GE(std::abs(count->geometry().center().x() - caption->geometry().center().x()),
              caption->width() / 2 + count->width() / 2 + 16)
        << "the line count stands apart from the total's caption";
    scan("222");
    EXPECT_EQ(total->text().toDouble(), 4);
    EXPECT_GE(total->font().pointSizeF(), 2 * screen->font().pointSizeF()) << "the total is large";
    EXPECT_FALSE(words->text().isEmpty());
    EXPECT_GT(words->mapTo(screen, QPoint(0, 0)).y(), total->mapTo(screen, QPoint(0, 0)).y())
        << "words under it";
    ui.answer(Answer::Ok);
    press(Qt::Key_F9);
    EXPECT_EQ(posted->text(), u8("مرحلة"));
    // Next to the padlock: right under the post button, at the end where the padlock is.
    auto* lock = child<QPushButton>(*screen, "B_Lock");
    EXPECT_EQ(posted->parentWidget(), lock->parentWidget());
    EXPECT_LE(std::abs(posted->geometry().top() - lock->geometry().bottom()), 12);
    EXPECT_TRUE(posted->geometry().contains(QPoint(
        lock->geometry().right() - lock->iconSize().width(), posted->geometry().center().y())))
        << "under the padlock";
}

TEST_F(Counter, TheKeypadKeepsTheNumberPadLayoutRightToLeft) {
    startAtTheBarcodePage();
    auto at = [this](const char* name) { return child<QToolButton>(*screen, name)->geometry(); };
    EXPECT_LT(at("Key_7").x(), at("Key_8").x());
    EXPECT_LT(at("Key_8").x(), at("Key_9").x());
    EXPECT_LT(at("Key_7").y(), at("Key_4").y());
    EXPECT_LT(at("Key_4").y(), at("Key_1").y());
    EXPECT_EQ(at("Key_1").x(), at("Key_7").x());
}

TEST_F(Counter, TheScreenFitsALaptopWithItsPanelShown) {
    startAtTheBarcodePage();
    screen->setWindowState(Qt::WindowNoState);
    screen->resize(1366, 768 - 40 - 30); // less the task bar and the title bar
    QTest::qWait(0);
    EXPECT_LE(screen->minimumSizeHint().width(), 1366);
    EXPECT_LE(screen->minimumSizeHint().height(), 768 - 70);
    for (const char* name :
         {"DBEdit1", "DBEdit_Words", "asf", "B_Lock", "Lbl_Posted", "B_Print", "B_Save",
          "SearchBox1", "NumberBox1", "TouchKeyboard1", "B_Accounts", "Image3", "lblQty"}) {
        auto* w = child<QWidget>(*screen, name);
        const QRect r(w->mapTo(screen, QPoint(0, 0)), w->size());
        EXPECT_TRUE(screen->rect().contains(r)) << name << " is cut off";
        EXPECT_GE(w->width(), std::min(w->sizeHint().width(), w->minimumSizeHint().width()))
            << name;
    }
    grab(*screen, "F_LOOKSYS_1366x768");
}
