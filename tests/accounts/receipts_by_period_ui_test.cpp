/*
 * Drives the receipts-by-period window through its widgets, found by object name, and checks what
 * the grid shows and what is handed to the preview. SetUp puts recorders in place of the global
 * error and preview handlers, stores five receipts and loads a user for the session; each test
 * then builds the screens with the interaction it needs. Clicks run the screen's own code, and the
 * results are read from the grid's model or the recorded previews. TearDown drops the screens,
 * removes the recorders and fails the test if an error was reported.
 */
#include "../sales/screen_test_support.h"
#include "accounts/receipts_by_period.h"
#include "accounts/ui/accounts_screens.h"
#include "accounts/ui/report_runner.h"
#include "accounts/ui/tf_in_money.h"
#include "accounts/ui/tf_tran_day_in_money.h"
#include "accounts/voucher_reports.h"
#include "data/data_module.h"
#include "shell/auth.h"
#include "shell/session.h"
#include "shell/ui/qt_interaction.h"
#include "support/test_support.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zumraqa;
using namespace screen_test;
using data::Value;

namespace {

const QDate kDay(2026, 5, 10);

class ReceiptsByPeriodScreen : public ::testing::Test {
protected:
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction scripted;
    std::unique_ptr<shell::Session> session;
    // Filled by make(), not by SetUp, and declared last of the owners because the screens work on
    // dm and ask for the session.
    std::unique_ptr<accounts::ui::AccountsScreens> screens;
    std::vector<QString> errors;
    std::vector<std::pair<QString, reports::ReportData>> previews;
    std::int64_t ali = 0, omar = 0;

    void SetUp() override {
        // Both handlers are global and capture this fixture, so TearDown has to take them out
        // before the fixture is destroyed.
        ui::setErrorHandler([this](QWidget*, const QString& m) { errors.push_back(m); });
        accounts::ui::setPreviewHandler([this](QWidget*, const QString& t, reports::ReportData d) {
            previews.emplace_back(t, std::move(d));
        });
        ali = test::addAccount(dm->connection(), "علي المشتري", 8);
        omar = test::addAccount(dm->connection(), "عمر التاجر", 8);
        receipt(ali, "2026-05-09", 1, 7);
        receipt(ali, "2026-05-10", 1, 100.25);
        receipt(omar, "2026-05-10", 2, 250);
        receipt(ali, "2026-05-10", 3, 40.5);
        receipt(omar, "2026-05-11", 2, 9);
        auto user = shell::loadUser(dm->connection(), 1);
        // Stops the setup before *user is read if user 1 cannot be loaded.
        ASSERT_TRUE(user);
        session = std::make_unique<shell::Session>(dm->connection(), *user);
    }
    void TearDown() override {
        // The screens go first, while the recorders are still in place, so an error reported as
        // they close is caught by the check below.
        screens.reset();
        accounts::ui::setPreviewHandler({});
        ui::setErrorHandler(nullptr);
        // The message after << is built only when the check fails, so front() is not called on an
        // empty vector.
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    }
    // Each test passes its own interaction: the scripted one, or the Qt one where a real modal
    // window has to open. The screens get a function that returns the session, not the session
    // itself.
    void make(shell::Interaction& ui) {
        screens = std::make_unique<accounts::ui::AccountsScreens>(*dm, ui,
                                                                  [this] { return session.get(); });
    }
    void receipt(std::int64_t account, const char* date, int method, double amount) {
        test::exec(dm->connection(),
                   "INSERT INTO in_money (no_st, value1, notes, TranDate, Type_Pay, USer_id) "
                   "VALUES (:a, :v, 'دفعة', :d, :p, 1)",
                   {{"a", Value(account)},
                    {"v", Value(amount)},
                    {"d", Value(date)},
                    {"p", Value(method)}});
    }
    static int rows(QWidget& w) { return child<ui::DBGrid>(w, "RzDBGrid1")->model()->rowCount(); }
    void chooseMethod(QWidget& w, const char* name) {
        auto* box = child<QComboBox>(w, "DBLookupComboBox1");
        // findText gives -1 for a name that is not there, and setting that index would clear the
        // box instead of choosing, hence the check before it is used.
        const int i = box->findText(u8(name));
        ASSERT_GE(i, 0) << name;
        box->setCurrentIndex(i);
    }
};

TEST_F(ReceiptsByPeriodScreen, ControlsListFilterPrintAndClose) {
    make(scripted);
    auto& w = screens->tranDayInMoney();
    ASSERT_TRUE(showActive(&w));
    EXPECT_EQ(w.objectName(), QStringLiteral("F_TranDayIn_Money"));
    EXPECT_EQ(w.windowTitle(), u8("حركة المقبوضات "));
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(w.layoutDirection(), Qt::RightToLeft);
    for (const auto& [name, caption] :
         {std::pair{"B_apply", "تطبيق Apply"}, std::pair{"B_Print", "طباعة Print "},
          std::pair{"B_Close", "اغلاق Close"}})
        EXPECT_EQ(child<QPushButton>(w, name)->text(), u8(caption));
    EXPECT_EQ(child<QCheckBox>(w, "CheckBox1")->text(), u8("تحديد"));
    EXPECT_EQ(child<QDateEdit>(w, "CalendarPicker1")->toolTip(), u8("من تاريخ"));
    EXPECT_EQ(child<QDateEdit>(w, "CalendarPicker2")->toolTip(), u8("الي تاريخ"));
    EXPECT_EQ(titles(child<ui::DBGrid>(w, "RzDBGrid1")),
              list({"رقم الايصال", "رقم الحساب", "التاريخ", "الحساب", "طريقة الدفع", "المبلغ",
                    "البيان"}));
    auto* methods = child<QComboBox>(w, "DBLookupComboBox1");
    EXPECT_EQ(methods->count(), 6) << "every payment method";
    EXPECT_GE(methods->findText(u8("صكوك")), 0);

    // Nothing is listed before a range is applied, and an empty list prints nothing.
    EXPECT_EQ(rows(w), 0);
    child<QPushButton>(w, "B_Print")->click();
    EXPECT_TRUE(previews.empty());

    // One day: every method's receipts of that day.
    child<QDateEdit>(w, "CalendarPicker1")->setDate(kDay);
    child<QDateEdit>(w, "CalendarPicker2")->setDate(kDay);
    child<QPushButton>(w, "B_apply")->click();
    // Three of the five: the 7 of the day before and the 9 of the day after fall outside.
    EXPECT_EQ(rows(w), 3);
    auto* grid = child<ui::DBGrid>(w, "RzDBGrid1");
    // Columns count from 0 in the order of the titles above: 3 is the account's name, 4 the
    // payment method. Row 0 is ali's cash receipt, row 1 omar's cheque.
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), u8("علي المشتري"));
    EXPECT_EQ(grid->model()->index(1, 4).data().toString(), u8("صكوك"));

    // The method filters only while "تحديد" is ticked.
    chooseMethod(w, "صكوك");
    EXPECT_EQ(rows(w), 3);
    child<QCheckBox>(w, "CheckBox1")->setChecked(true);
    EXPECT_EQ(rows(w), 1);
    // Changing the method while ticked reads the list again. The count is 1 before and after, so
    // the method's name in the row is what proves the change.
    chooseMethod(w, "ادفع لي");
    EXPECT_EQ(rows(w), 1);
    EXPECT_EQ(grid->model()->index(0, 4).data().toString(), u8("ادفع لي"));

    // Print: the receipts list of what the grid shows.
    child<QPushButton>(w, "B_Print")->click();
    // Also shows that the earlier click on the empty list left no preview; it must hold before
    // previews[0] is read.
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].first, accounts::kReceiptListTemplate);
    const auto* printed = previews[0].second.dataset(QStringLiteral("frxDBDataset_in_money"));
    ASSERT_NE(printed, nullptr);
    ASSERT_EQ(printed->rowCount(), 1);
    // 40.5 is the e-pay receipt, so the print follows the filter and not just the range.
    EXPECT_NEAR(printed->value(0, printed->fieldIndex(QStringLiteral("value1"))).toDouble(), 40.5,
                1e-3);
    // Left unticked for the reopening below, where the count is again over every method.
    child<QCheckBox>(w, "CheckBox1")->setChecked(false);
    EXPECT_EQ(rows(w), 3);

    // At the size of a small laptop's screen, to look at.
    w.setWindowState(Qt::WindowNoState);
    w.resize(1366, 768);
    QApplication::processEvents();
    grab(w, "F_TranDayIn_Money_1366x768");

    // Close closes; the next showing keeps the range and lists what was stored meanwhile.
    child<QPushButton>(w, "B_Close")->click();
    EXPECT_FALSE(w.isVisible());
    receipt(omar, "2026-05-10", 42, 5);
    ASSERT_TRUE(showActive(&w));
    // The day's three and the one stored while the window was closed.
    EXPECT_EQ(rows(w), 4);
    w.close();
}

TEST_F(ReceiptsByPeriodScreen, TheReceiptScreensMenuItemOpensIt) {
    shell::ui::QtInteraction qt;
    make(qt);
    screens->registerWith(qt);
    auto& in = screens->inMoney();
    ASSERT_TRUE(showActive(&in));
    QString opened;
    // Opening the window modally keeps trigger() from returning until it is closed. The timer is
    // therefore set beforehand: it fires inside the modal window's event loop, notes the name and
    // closes the window. With no modal window the name stays empty and the comparison below fails.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        opened = modal->objectName();
        modal->close();
    });
    child<QAction>(in, "N_TranDayIn_Money")->trigger();
    EXPECT_EQ(opened, QStringLiteral("F_TranDayIn_Money"));
    in.close();

    // Whichever way it is opened, it takes the receipts' right.
    const auto right = shell::screenRight("F_TranDayIn_Money");
    // Must hold before the right is read through the arrow; the names are then compared as text,
    // not as pointers.
    ASSERT_TRUE(right);
    EXPECT_STREQ(right->right, "B_in_money");
}

} // namespace
