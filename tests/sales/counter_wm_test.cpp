// The counter on a real desktop: an X server with a window manager, where keys go to the
// window that has the focus and windows stack as the manager stacks them. The program is
// wired as main() wires it (real pickers, real message boxes), logged into through its login
// window, and the sales screen opened modally from the main window's button. Every key is
// sent to whatever control has the focus in the active window.
//
// Run under the xcb platform with a window manager on the display; elsewhere the tests skip.

#include "app_screens.h"
#include "counter_fixture.h"
#include "data/data_module.h"
#include "reports/ui/report_preview.h"
#include "sales/receipt_report.h"
#include "sales/sales.h"
#include "sales/ui/sales_screens.h"
#include "sales/ui/tf_list_day.h"
#include "sales/ui/tf_looksys.h"
#include "screen_test_support.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "shell/ui/qt_interaction.h"
#include "shell/ui/tf_main.h"
#include "support/test_support.h"
#include "ui/db_grid.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

using namespace zumraqa;
using namespace screen_test;

namespace {

constexpr const char* kGrabDir = "/tmp/wm-grabs";
// Polls of the hands (10 ms apart) a window may stand unanswered before it is closed.
constexpr int kPatience = 500;

QWidget* focus() {
    return QApplication::focusWidget();
}

QString nameOf(const QWidget* w) {
    if (!w) return QStringLiteral("(none)");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// The whole screen as the X server shows it, saved as /tmp/wm-grabs/<name>.png.
QImage grabScreen(const char* name) {
    QApplication::processEvents();
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QDir().mkpath(QString::fromLatin1(kGrabDir));
    shot.save(QString::fromLatin1(kGrabDir) + QLatin1Char('/') + QString::fromUtf8(name) +
              QStringLiteral(".png"));
    return shot;
}

// The share of the window's own pixels that the screen shows where the window stands: near 1
// when nothing covers it.
double shownShare(QWidget& w, const QImage& screen) {
    const QImage own = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = w.mapToGlobal(QPoint(0, 0));
    const QImage there = screen.convertToFormat(QImage::Format_RGB32);
    long same = 0, all = 0;
    for (int y = 0; y < own.height(); y += 4)
        for (int x = 0; x < own.width(); x += 4) {
            const QPoint p = at + QPoint(x, y);
            if (!there.rect().contains(p)) continue;
            ++all;
            if (own.pixel(x, y) == there.pixel(p)) ++same;
        }
    return all ? static_cast<double>(same) / static_cast<double>(all) : 0;
}

// Whether `w` comes to be the active window, the one keys go to. (QWindow's own test also
// counts a window whose transient child is active, as a screen opened from the main window is.)
bool becomesActive(QWidget* w) {
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; });
}

// Whether the screen comes to show the window whole (the window manager maps, frames and
// stacks it in its own time); the last look is kept as <name>.png.
bool inSight(QWidget& w, const char* name) {
    return QTest::qWaitFor([&] { return shownShare(w, grabScreen(name)) > 0.9; });
}

// The cashier's hands: keys to the focused control of the active window, counted, and the
// answers to the windows the program brings up, each given once that window is active.
class Hands : public QObject {
public:
    Hands() {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(10);
    }

    int keys = 0;
    // What went wrong with the windows: one never active, one nobody expected.
    std::vector<std::string> faults;

    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ++keys;
        QWidget* to = focus() ? focus() : QApplication::activeWindow();
        if (!to) {
            faults.push_back("a key with no active window: " + std::to_string(key));
            return;
        }
        QTest::keyClick(to, Qt::Key(key), mods);
    }
    void type(const QString& text) {
        keys += static_cast<int>(text.size());
        typeText(focus(), text);
    }
    // The scanner: the code and its Enter into the focused control, not counted.
    void scan(const char* code) {
        QWidget* w = focus();
        ASSERT_NE(w, nullptr) << "nothing has the focus for the scanner";
        typeText(w, QString::fromLatin1(code));
        QTest::keyClick(w, Qt::Key_Return);
    }

    // When `window` (its object name, or its class for a message box) comes up and is active,
    // `act` runs on it.
    void at(const char* window, std::function<void(QWidget&)> act) {
        m_steps.push_back({QString::fromLatin1(window), std::move(act)});
    }
    // ... or these keys go to its focused control (counted or not).
    void at(const char* window, std::vector<int> keys, bool counted = true) {
        at(window, [this, keys, counted](QWidget&) {
            for (int k : keys) {
                if (!counted) --this->keys;
                press(k);
            }
        });
    }
    bool answered() const { return m_steps.empty(); }
    std::vector<std::string> waiting() const {
        std::vector<std::string> out;
        for (const auto& s : m_steps)
            out.push_back(s.window.toStdString());
        return out;
    }

private:
    struct Step {
        QString window;
        std::function<void(QWidget&)> act;
    };
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        QWidget* active = QApplication::activeWindow();
        if (!m_steps.empty() && active && active->isVisible() &&
            nameOf(active) == m_steps.front().window) {
            Step s = std::move(m_steps.front());
            m_steps.pop_front();
            m_waited = 0;
            s.act(*active);
            return;
        }
        if (!modal || !modal->isVisible()) {
            m_waited = 0;
            return;
        }
        if (++m_waited < kPatience) return;
        // Never answered: closed, so that nothing waits for a user who is not there.
        m_waited = 0;
        const bool expected = !m_steps.empty() && nameOf(modal) == m_steps.front().window;
        QString text;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            text = QStringLiteral(": ") + box->text();
        faults.push_back(nameOf(modal).toStdString() + text.toStdString() +
                         (expected ? " was shown but never became the active window (active: " +
                                         nameOf(active).toStdString() + ")"
                                   : " came up unexpectedly"));
        if (expected) m_steps.pop_front();
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->close();
    }

    QTimer m_timer;
    std::deque<Step> m_steps;
    int m_waited = 0;
};

// The program on the desktop: the main window, every subsystem's screens over one data
// module, real dialogs.
class CounterOnTheDesktop : public ::testing::Test {
protected:
    test::TestDatabase db;
    test::TempDir configDir;
    std::unique_ptr<data::DataModule> dm;
    shell::ui::QtInteraction ui;
    shell::Settings settings;
    std::unique_ptr<shell::ui::TF_main> window;
    std::unique_ptr<app::AppScreens> screens;
    sales::ui::TF_LOOKSYS* screen = nullptr;
    Hands hands;

    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display with a window manager (xcb platform)";
        // Choices the screens remember go to this test's own settings file.
        qputenv("ZUMRAQA_SETTINGS", QByteArray::fromStdString(configDir.file("zumraqa.conf")));
        dm = db.dataModule();
        addItems(*dm);
        // A till with its day panel open on the barcode page, printing receipts.
        settings.set("sales.day_panel", "1");
        settings.set("sales.day_page", "1");
        settings.set(sales::kPrintReceiptSetting, "1");
        window = std::make_unique<shell::ui::TF_main>(*dm, ui);
        screens = std::make_unique<app::AppScreens>(*dm, ui, settings, *window);
    }
    void TearDown() override {
        if (!window) return;
        EXPECT_TRUE(hands.answered())
            << "never came up: " << ::testing::PrintToString(hands.waiting());
        EXPECT_TRUE(hands.faults.empty()) << ::testing::PrintToString(hands.faults);
        screens.reset();
        window.reset();
        qunsetenv("ZUMRAQA_SETTINGS");
    }

    // The main window shown as at start-up; the login it brings up answered with the
    // administrator's password and Enter. `atLogin` runs first, in the login window.
    void logIn(const std::function<void(QWidget&)>& atLogin = {}) {
        hands.at("F_LOGIN", [this, atLogin](QWidget& login) {
            if (atLogin) atLogin(login);
            hands.type(QString::fromLatin1(test::kAdminPassword));
            hands.press(Qt::Key_Return);
        });
        window->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->session() != nullptr; }))
            << "not logged in";
        ASSERT_TRUE(becomesActive(window.get()));
        hands.keys = 0;
    }

    // The sales screen opened from the main window's button, as the cashier opens it; `body`
    // runs while it is up, and the screen is closed after it.
    void atTheCounter(const std::function<void()>& body) {
        logIn();
        if (HasFatalFailure()) return;
        bool ran = false;
        QTimer::singleShot(0, window.get(), [this, &ran, body] {
            ran = true;
            screen = &screens->sales().looksys();
            if (!screen->isVisible() || !becomesActive(screen)) {
                ADD_FAILURE() << "the sales screen did not come up active; active: "
                              << nameOf(QApplication::activeWindow()).toStdString();
            } else {
                body();
            }
            if (screen->isVisible()) screen->reject();
        });
        window->findChild<QPushButton*>(QStringLiteral("B_Sales"))->click();
        EXPECT_TRUE(ran);
    }

    QLineEdit* barcode() { return child<QLineEdit>(*screen, "SearchBox1"); }
    // Back at the sales screen once a window over it has closed: the window manager gives it
    // the focus again.
    bool backAtTheScreen() { return becomesActive(screen); }
    data::Value stored(const std::string& sql) { return data::queryScalar(dm->connection(), sql); }

    // A new cash invoice by keys: F1, Enter on the invoice type, Enter on the payment method,
    // Escape in the item search.
    void newInvoice() {
        hands.at("F_Type_of_voucher", {Qt::Key_Return});
        hands.at("F_type_pay", {Qt::Key_Return});
        hands.at("F_QUERY_FIND_ITEM", {Qt::Key_Escape});
        hands.press(Qt::Key_F1);
        EXPECT_TRUE(hands.answered()) << ::testing::PrintToString(hands.waiting());
        EXPECT_TRUE(backAtTheScreen()) << "after a new invoice";
    }
};

} // namespace

TEST_F(CounterOnTheDesktop, TabGoesRoundTheLoginFromThePasswordAndEnterLogsIn) {
    QStringList order;
    logIn([&](QWidget& login) {
        EXPECT_EQ(nameOf(focus()), QStringLiteral("E_password")) << "typing goes to the password";
        for (int i = 0; i < 4; ++i) {
            hands.press(Qt::Key_Tab);
            order << nameOf(focus());
        }
        grabScreen("F_LOGIN");
        EXPECT_EQ(focus()->window(), &login);
    });
    EXPECT_EQ(order, QStringList({QStringLiteral("BitBtn1"), QStringLiteral("BitBtn2"),
                                  QStringLiteral("RzDBGrid1"), QStringLiteral("E_password")}));
    EXPECT_EQ(window->session()->userId(), 1);
}

TEST_F(CounterOnTheDesktop, AThreeLineCashSaleToTheReceiptInTenKeys) {
    atTheCounter([&] {
        EXPECT_EQ(focus(), barcode()) << "the scanner types into the barcode box at once; focus on "
                                      << nameOf(focus()).toStdString();
        newInvoice();
        ASSERT_EQ(stored("SELECT count(*) FROM Looksys").toInt(), 1);
        EXPECT_EQ(stored("SELECT idDisplay FROM Looksys").toInt(), 1) << "paid in cash";
        ASSERT_EQ(focus(), barcode())
            << "after the new invoice; focus on " << nameOf(focus()).toStdString();
        hands.scan("111");
        EXPECT_EQ(focus(), barcode());
        hands.scan("222");
        EXPECT_EQ(focus(), barcode());
        hands.type(QStringLiteral("*3"));
        hands.press(Qt::Key_Return);
        EXPECT_EQ(child<QSpinBox>(*screen, "NumberBox1")->value(), 3);
        hands.scan("222");
        EXPECT_EQ(child<QSpinBox>(*screen, "NumberBox1")->value(), 1);
        EXPECT_EQ(focus(), barcode());
        grabScreen("sale-three-lines");

        // F9 asks before posting: Enter on its default button.
        hands.at("QMessageBox", [this](QWidget&) {
            grabScreen("sale-post-question");
            hands.press(Qt::Key_Return);
        });
        hands.press(Qt::Key_F9);
        EXPECT_EQ(stored("SELECT ok FROM Looksys").toInt(), 1);
        ASSERT_TRUE(backAtTheScreen()) << "after the post question";
        EXPECT_EQ(child<QLabel>(*screen, "Lbl_Posted")->text(), u8("مرحلة"));

        // F12: the till's receipt; its preview is closed, not counted as the cashier's.
        bool receipt = false;
        hands.at("RepPOS", [this, &receipt](QWidget& preview) {
            receipt = qobject_cast<reports::ReportPreview*>(&preview) != nullptr;
            grabScreen("sale-receipt");
            --hands.keys;
            hands.press(Qt::Key_Escape);
        });
        hands.press(Qt::Key_F12);
        EXPECT_TRUE(receipt) << "the receipt's preview";
        EXPECT_TRUE(backAtTheScreen()) << "after the receipt";
        grabScreen("sale-posted");
    });
    EXPECT_LE(hands.keys, 10);
    EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 3);
    EXPECT_EQ(stored("SELECT Qty FROM d_z ORDER BY id DESC LIMIT 1").toDouble(), 3);
    EXPECT_NEAR(stored("SELECT Tot FROM Looksys").toDouble(), 1.5 + 4 + 3 * 4, 1e-6);
}

TEST_F(CounterOnTheDesktop, TheFocusIsBackInTheBarcodeBoxAfterEveryLine) {
    atTheCounter([&] {
        newInvoice();
        ASSERT_EQ(focus(), barcode());
        hands.scan("111");
        EXPECT_EQ(focus(), barcode()) << "after a scan";
        // No such item: the warning is read and closed with Enter.
        hands.at("QMessageBox", {Qt::Key_Return});
        hands.scan("999");
        EXPECT_TRUE(hands.answered()) << "the unknown code's warning";
        ASSERT_TRUE(backAtTheScreen()) << "after the warning";
        EXPECT_EQ(focus(), barcode())
            << "after an unknown code; focus on " << nameOf(focus()).toStdString();
        // F5: a line through the item search (Enter to its OK, Enter on it: the first item)
        // and the quantity.
        hands.at("F_QUERY_FIND_ITEM", {Qt::Key_Return, Qt::Key_Return});
        hands.at("F_QTY", [this](QWidget&) {
            hands.type(QStringLiteral("2"));
            hands.press(Qt::Key_Return);
        });
        hands.press(Qt::Key_F5);
        EXPECT_TRUE(hands.answered()) << ::testing::PrintToString(hands.waiting());
        ASSERT_TRUE(backAtTheScreen()) << "after the item search";
        EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 2);
        EXPECT_EQ(focus(), barcode())
            << "after a line through the item search; focus on " << nameOf(focus()).toStdString();
        // F4, the quantity, Enter: back in the barcode box.
        hands.press(Qt::Key_F4);
        EXPECT_EQ(nameOf(focus()), QStringLiteral("NumberBox1"));
        hands.type(QStringLiteral("4"));
        hands.press(Qt::Key_Return);
        EXPECT_EQ(focus(), barcode()) << "after the quantity";
        hands.scan("222");
        EXPECT_EQ(stored("SELECT Qty FROM d_z ORDER BY id DESC LIMIT 1").toDouble(), 4);
        EXPECT_EQ(focus(), barcode()) << "after a scan for four";
    });
}

TEST_F(CounterOnTheDesktop, TabGoesRoundTheSalesScreenAndBackToTheBarcode) {
    atTheCounter([&] {
        newInvoice();
        hands.scan("111");
        hands.scan("222");
        ASSERT_EQ(focus(), barcode());
        std::vector<QWidget*> seen;
        for (int i = 0; i < 200; ++i) {
            hands.press(Qt::Key_Tab);
            if (focus() == barcode()) break;
            seen.push_back(focus());
            ASSERT_EQ(QApplication::activeWindow(), screen)
                << "Tab left the window at " << nameOf(focus()).toStdString();
        }
        ASSERT_EQ(focus(), barcode()) << "Tab comes round to the barcode box";
        expectEachSaleControlOnce(seen);
        // Shift+Tab goes back the same way.
        hands.press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focus(), seen.back());
    });
}

TEST_F(CounterOnTheDesktop, EscapeInEachPickerLeavesTheInvoiceAsItWas) {
    atTheCounter([&] {
        newInvoice();
        hands.scan("111");
        const std::string before = invoiceSnapshot(*dm);
        auto* lines = child<ui::DBGrid>(*screen, "RzDBGrid2");
        // Ctrl+Enter on a line's cell opens that cell's picker.
        auto onCell = [this, lines](int column) {
            return [this, lines, column] {
                lines->setFocus();
                lines->setCurrentIndex(lines->model()->index(0, column));
                hands.press(Qt::Key_Return, Qt::ControlModifier);
            };
        };
        struct Case {
            const char* what;
            std::vector<const char*> windows; // the last is answered with Escape
            std::function<void()> open;
        };
        const std::vector<Case> cases = {
            {"payment method of a new invoice",
             {"F_Type_of_voucher", "F_type_pay"},
             [this] { hands.press(Qt::Key_F1); }},
            {"customer list", {"F_ListCustomer"}, [this] { hands.press(Qt::Key_F3); }},
            {"lab of the line", {"F_lab"}, onCell(sales::kLabColumn)},
            {"delivery date of the line", {"F_Date"}, onCell(sales::kDeliveredColumn)},
            {"item search", {"F_QUERY_FIND_ITEM"}, [this] { hands.press(Qt::Key_F5); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            for (std::size_t i = 0; i + 1 < c.windows.size(); ++i)
                hands.at(c.windows[i], {Qt::Key_Return});
            bool escaped = false;
            hands.at(c.windows.back(), [this, &c, &escaped](QWidget& picker) {
                grabScreen(c.windows.back());
                hands.press(Qt::Key_Escape);
                escaped = !picker.isVisible();
                if (!escaped)
                    ADD_FAILURE() << "Escape left " << c.windows.back() << " open; focus on "
                                  << nameOf(focus()).toStdString();
            });
            c.open();
            EXPECT_TRUE(escaped);
            EXPECT_TRUE(hands.answered()) << ::testing::PrintToString(hands.waiting());
            EXPECT_TRUE(backAtTheScreen());
            EXPECT_EQ(invoiceSnapshot(*dm), before);
            EXPECT_NE(screens->sales().sales().lines().state(), data::DatasetState::Insert)
                << "no line left pending";
        }
    });
}

TEST_F(CounterOnTheDesktop, TheInvoiceListOpensInFrontAndWorksBesideTheScreen) {
    atTheCounter([&] {
        newInvoice();
        hands.scan("111");
        newInvoice();
        hands.scan("222");
        const long long second = screens->sales().sales().header().integer("id");
        child<QPushButton>(*screen, "Button1")->click();
        sales::ui::TF__ListDay* list = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F__ListDay") && w->isVisible())
                list = qobject_cast<sales::ui::TF__ListDay*>(w);
        ASSERT_NE(list, nullptr) << "no invoice list shown";
        ASSERT_TRUE(becomesActive(list)) << "the list is not the active window";
        EXPECT_TRUE(inSight(*list, "invoice-list-opened"))
            << "the list is not in front of the sales screen";

        // In the list: Home goes to the first invoice, and the sales screen shows it.
        hands.press(Qt::Key_Home);
        EXPECT_NE(screens->sales().sales().header().integer("id"), second);
        EXPECT_EQ(child<QLineEdit>(*screen, "no_voucher")->text(),
                  QString::number(screens->sales().sales().header().integer("id")));

        // Back to the sales screen: it takes keys again, and the list stays in sight.
        screen->activateWindow();
        ASSERT_TRUE(becomesActive(screen)) << "the sales screen cannot be activated";
        newInvoice();
        EXPECT_EQ(stored("SELECT count(*) FROM Looksys").toInt(), 3);
        EXPECT_TRUE(list->isVisible());
        EXPECT_TRUE(inSight(*list, "invoice-list-beside"))
            << "the list went behind the sales screen (see /tmp/wm-grabs/invoice-list-beside.png)";
        list->close();
    });
}
