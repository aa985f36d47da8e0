#include "shell/database_setup.h"
#include "shell/interaction.h"
#include "shell/session.h"
#include "shell/ui/single_instance.h"
#include "shell/ui/tf_login.h"
#include "shell/ui/tf_main.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

using namespace zumraqa;
using shell::ui::TF_LOGIN;
using shell::ui::TF_main;

namespace {

// The QApplication is made by the test program's main().
struct ShellFixture : ::testing::Test {
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction ui;
};

// Types a password and presses OK in the login dialog.
void attempt(TF_LOGIN& login, const QString& password) {
    login.findChild<QLineEdit*>(QStringLiteral("E_password"))->setText(password);
    login.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
}

// Runs the main window's login with the given attempts made while the dialog is open.
bool loginWith(TF_main& w, std::vector<QString> passwords) {
    QTimer::singleShot(0, &w, [&w, passwords] {
        for (auto& p : passwords)
            if (w.loginDialog().isVisible()) attempt(w.loginDialog(), p);
    });
    return w.login();
}

} // namespace

using ShellTest = ShellFixture;

TEST_F(ShellTest, ThreeWrongPasswordsAreToleratedTheFourthEndsTheProgram) {
    TF_LOGIN login(*dm, ui);
    login.open();
    for (int i = 0; i < 3; ++i)
        attempt(login, QStringLiteral("wrong"));
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(ui.texts("inform").size(), 3u);
    EXPECT_EQ(ui.texts("inform").front(), TF_LOGIN::kWrongPassword);
    attempt(login, QString::fromUtf8(test::kAdminPassword));
    EXPECT_EQ(login.result(), QDialog::Accepted);
    ASSERT_TRUE(login.loggedIn());
    EXPECT_EQ(login.loggedIn()->id, 1);

    // The count goes on when the dialog is shown again: one more failure ends it.
    login.open();
    attempt(login, QStringLiteral("wrong"));
    EXPECT_TRUE(login.endedByFailures());
    EXPECT_EQ(login.result(), QDialog::Rejected);
}

TEST_F(ShellTest, ButtonsFollowTheRightsOfTheUserWhoLoggedIn) {
    shell::addUser(dm->connection(), "clerk", "clerk-pw", {"B_Sales", "B_items", "B_Salary"});
    dm->ABSTable_users->refresh();
    TF_main w(*dm, ui);
    auto button = [&](const char* name) {
        return w.findChild<QPushButton*>(QString::fromUtf8(name));
    };
    EXPECT_FALSE(button("B_Sales")->isEnabled()) << "nothing before login";

    ASSERT_TRUE(dm->ABSTable_users->locate("UserName", data::Value("clerk")));
    ASSERT_TRUE(loginWith(w, {QStringLiteral("clerk-pw")}));
    EXPECT_TRUE(button("B_Sales")->isEnabled());
    EXPECT_FALSE(button("B_buy")->isEnabled());
    EXPECT_FALSE(button("B_Setting")->isEnabled());
    EXPECT_TRUE(button("SettingCar")->isEnabled()) << "not governed by a right";
    EXPECT_TRUE(button("B_Query")->isEnabled());
    EXPECT_FALSE(button("B_Backup")->isEnabled()) << "backup is for administrators";
    EXPECT_FALSE(button("B_Emp")->isVisibleTo(&w));
    EXPECT_TRUE(button("B_Salary")->isVisibleTo(&w));

    // Items needs the administrator flag even with the items right.
    button("B_items")->click();
    EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{shell::kAdminOnlyMessage});

    // Moving the users dataset (as the user administration does) changes nobody's identity.
    ASSERT_TRUE(dm->ABSTable_users->locate("id", data::Value(1)));
    EXPECT_EQ(w.session()->user().name, "clerk");
    button("B_items")->click();
    EXPECT_EQ(ui.texts("warn").size(), 2u);
}

// The core's decision and the main window's buttons name the same right for each screen.
TEST(ScreenRights, TheCoreGovernsEachScreenByItsMainWindowRight) {
    for (const auto& c : shell::ui::mainCommands()) {
        SCOPED_TRACE(c.button);
        const auto r = shell::screenRight(c.screen);
        ASSERT_EQ(r.has_value(), c.right != nullptr);
        if (r) EXPECT_STREQ(r->right, c.right);
        if (r)
            EXPECT_EQ(r->adminOnly,
                      std::string(c.button) == "B_items" || std::string(c.button) == "B_Setting");
    }
    EXPECT_FALSE(shell::screenRight("F_SearchByNameAcc")) << "pickers are not governed";
    EXPECT_EQ(shell::screenRefusal(nullptr, "F_Accounts"), shell::noRightMessage("B_Accounts"));
    EXPECT_EQ(shell::screenRefusal(nullptr, "F_QTY"), "");
}

TEST_F(ShellTest, CancelAtLoginEndsAndCloseAsksFirst) {
    TF_main w(*dm, ui);
    QSignalSpy ended(&w, &TF_main::endRequested);
    QTimer::singleShot(0, &w, [&w] {
        w.loginDialog().findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    });
    EXPECT_FALSE(w.login());
    EXPECT_EQ(w.session(), nullptr);

    ASSERT_TRUE(loginWith(w, {QString::fromUtf8(test::kAdminPassword)}));
    auto* close = w.findChild<QPushButton*>(QStringLiteral("B_cLOSE"));
    ui.answer(shell::Answer::No);
    close->click();
    EXPECT_EQ(ended.count(), 0);
    ui.answer(shell::Answer::Yes);
    close->click();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(ui.texts("confirm").back(), TF_main::kCloseQuestion);
}

TEST_F(ShellTest, ASecondInstanceBringsTheFirstForward) {
    const QString name = QStringLiteral("zumraqa-test-%1").arg(QCoreApplication::applicationPid());
    shell::ui::SingleInstance first(name);
    shell::ui::SingleInstance second(name);
    EXPECT_FALSE(first.notifyRunning()) << "nobody runs yet";
    ASSERT_TRUE(first.listen());
    QSignalSpy activated(&first, &shell::ui::SingleInstance::activationRequested);
    EXPECT_TRUE(second.notifyRunning());
    EXPECT_TRUE(activated.count() > 0 || activated.wait(2000));
}

// A start on another file hears which file the running program has open, so it can say so
// instead of ending silently; a start on the same file just brings the first forward.
TEST_F(ShellTest, ASecondStartOnAnotherFileHearsWhichFileIsOpen) {
    test::TempDir dir;
    const std::string open = dir.file("open.db"), other = dir.file("other.db");
    { std::ofstream(open) << "x"; }
    const QString name =
        QStringLiteral("zumraqa-test-other-%1").arg(QCoreApplication::applicationPid());
    // The running program answers from its own thread, as a separate process would.
    QThread thread;
    auto* first = new shell::ui::SingleInstance(name);
    first->setDatabase(QString::fromStdString(open));
    first->moveToThread(&thread);
    thread.start();
    bool listening = false;
    QMetaObject::invokeMethod(
        first, [&] { listening = first->listen(); }, Qt::BlockingQueuedConnection);
    ASSERT_TRUE(listening);
    shell::ui::SingleInstance second(name);
    auto r = second.notifyRunning(QString::fromStdString(other));
    EXPECT_TRUE(r.running);
    EXPECT_EQ(r.otherDatabase, QString::fromStdString(open));
    r = second.notifyRunning(QString::fromStdString(open));
    EXPECT_TRUE(r.running);
    EXPECT_TRUE(r.otherDatabase.isEmpty());
    QMetaObject::invokeMethod(
        first, [first] { delete first; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

TEST_F(ShellTest, MainWindowLooksRight) {
    TF_main w(*dm, ui);
    // Restored from maximised, the window has a working size inside the screen.
    const QRect avail = w.screen()->availableGeometry();
    EXPECT_TRUE(avail.contains(w.geometry()));
    EXPECT_GE(w.width(), std::min(1000, avail.width()));
    EXPECT_GE(w.height(), std::min(650, avail.height()));
    w.resize(1100, 720);
    ASSERT_TRUE(loginWith(w, {QString::fromUtf8(test::kAdminPassword)}));
    w.show();
    w.grab().save(QStringLiteral("F_main.png"));
    TF_LOGIN& login = w.loginDialog();
    login.show();
    login.grab().save(QStringLiteral("F_LOGIN.png"));
    login.hide();
}

// Tab goes from the users list to the password box and on to the buttons, and the user chosen
// in the list stays chosen.
TEST_F(ShellTest, TabInTheLoginGoesFromTheUsersToThePasswordKeepingTheUser) {
    shell::addUser(dm->connection(), "clerk", "clerk-pw", {"B_Sales"});
    dm->ABSTable_users->refresh();
    TF_LOGIN login(*dm, ui);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    auto* grid = login.findChild<QWidget*>(QStringLiteral("RzDBGrid1"));
    auto* password = login.findChild<QLineEdit*>(QStringLiteral("E_password"));
    ASSERT_TRUE(dm->ABSTable_users->locate("UserName", data::Value("clerk")));
    const auto chosen = dm->ABSTable_users->integer("id");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), password);
    EXPECT_EQ(dm->ABSTable_users->integer("id"), chosen) << "Tab does not move to the next user";
    QTest::keyClick(password, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(),
              login.findChild<QPushButton*>(QStringLiteral("BitBtn1")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(),
              login.findChild<QPushButton*>(QStringLiteral("BitBtn2")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), grid) << "round to the list";
    EXPECT_EQ(dm->ABSTable_users->integer("id"), chosen);
    // Back to the password and in with the chosen user.
    QTest::keyClick(grid, Qt::Key_Tab);
    QTest::keyClicks(password, QStringLiteral("clerk-pw"));
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(login.result(), QDialog::Accepted);
    ASSERT_TRUE(login.loggedIn());
    EXPECT_EQ(login.loggedIn()->id, chosen);
}

// Enter on the focused button of the main window opens its screen; the Help menu lists the
// keyboard shortcuts.
TEST_F(ShellTest, EnterOpensTheFocusedButtonsScreenAndHelpListsTheShortcuts) {
    TF_main w(*dm, ui);
    std::vector<std::string> opened;
    w.setScreenOpener([&](const std::string& s) { return opened.push_back(s), true; });
    ASSERT_TRUE(loginWith(w, {QString::fromUtf8(test::kAdminPassword)}));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (const char* name : {"B_Sales", "B_Accounts", "B_about"}) {
        auto* b = w.findChild<QPushButton*>(QString::fromUtf8(name));
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Return);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"F_LOOKSYS", "F_Accounts", "F_About"}));

    auto* keys = w.findChild<QAction*>(QStringLiteral("N_Shortcuts"));
    ASSERT_NE(keys, nullptr);
    keys->trigger();
    ASSERT_EQ(ui.texts("inform").size(), 1u);
    const std::string list = ui.texts("inform").front();
    for (const auto& s : shell::ui::shortcuts())
        EXPECT_NE(list.find(std::string(s.key) + "  " + s.what), std::string::npos) << s.key;
    EXPECT_EQ(shell::ui::shortcutKey("F_LOOKSYS", "B_Lock"), QStringLiteral("F9"));
    EXPECT_TRUE(shell::ui::shortcutKey("F_LOOKSYS", "B_nothing").isEmpty());
}
