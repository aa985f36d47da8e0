// Closing an accounts screen with typed changes asks first, whichever way it is closed: Yes
// saves them through the screen's own save, No drops them, Cancel keeps the screen open.
#include "../sales/screen_test_support.h"
#include "accounts/ui/accounts_screens.h"
#include "accounts/ui/tf_accounts.h"
#include "accounts/ui/tf_in_money.h"
#include "accounts/ui/tf_out_money.h"
#include "accounts/vouchers.h"
#include "data/data_module.h"
#include "shell/auth.h"
#include "shell/session.h"
#include "shell/ui/qt_interaction.h"
#include "shell/ui/screen_dialog.h"
#include "shell/ui/screen_look.h"
#include "support/discard_changes_support.h"
#include "support/test_support.h"
#include "ui/db_navigator.h"
#include "ui/guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zumraqa;
using namespace screen_test;
using data::Value;
using shell::Answer;

namespace {

// Finds the box by its name inside the window at the moment of the call, so a case can be written
// before its screen has been opened.
void typeOver(QWidget& w, const char* box, const QString& text) {
    test::typeOver(*child<QLineEdit>(w, box), text);
}

// The order of the members matters: they are destroyed from the last to the first, so the data
// module made from db goes before db itself, and session and screens go before the data module
// they were built on.
struct DiscardChanges : ::testing::Test {
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ui::QtInteraction qt;
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<accounts::ui::AccountsScreens> screens;
    test::MessageClicker clicker;
    // Messages the error handler receives while a test runs. TearDown expects none, so an error
    // raised inside a screen fails the test even where no check in its body looks for it.
    std::vector<QString> errors;
    std::int64_t account = 0;

    void SetUp() override {
        zumraqa::ui::setErrorHandler([this](QWidget*, const QString& m) { errors.push_back(m); });
        account = test::addAccount(dm->connection(), "زبون قديم", 8);
        // The result of loadUser is dereferenced at once, so a user with id 1 has to be in the
        // fresh database.
        session = std::make_unique<shell::Session>(dm->connection(),
                                                   *shell::loadUser(dm->connection(), 1));
        // The session is handed over as a function that reads the pointer when it is called, not
        // as a pointer copied now.
        screens = std::make_unique<accounts::ui::AccountsScreens>(*dm, qt,
                                                                  [this] { return session.get(); });
        screens->registerWith(qt);
    }
    void TearDown() override {
        // The screens go first, while the handler is still in place, so an error reported during
        // their destruction is still collected. The handler is taken away next because it captures
        // this fixture and would outlive it.
        screens.reset();
        zumraqa::ui::setErrorHandler(nullptr);
        // The message after the check is built only when the check fails, so front() is not
        // reached on an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    }
    std::string stored(const std::string& sql) {
        return data::queryScalar(dm->connection(), sql).toString();
    }
    // The resets write by SQL, behind the back of the datasets, so an open one has to be read
    // again. One that is not open is left closed.
    void refresh(data::Dataset& ds) {
        if (ds.active()) ds.refresh();
    }
};

} // namespace

TEST_F(DiscardChanges, VoucherScreensAskBeforeDroppingATypedVoucher) {
    // Makes the reset step for one voucher table: it empties the table and stores a single voucher
    // of 100 with the old note, so a run does not depend on what the one before it saved. The
    // inner function keeps the bare pointer to the table name, which is fine for the literals
    // passed here but not for a temporary string.
    auto voucher = [this](const char* table) {
        return [this, table] {
            test::exec(dm->connection(), std::string("DELETE FROM ") + table);
            test::exec(dm->connection(),
                       std::string("INSERT INTO ") + table +
                           " (no_st, value1, notes, TranDate, Type_Pay, USer_id) VALUES (:a, 100, "
                           "'القديم', "
                           "'2026-03-01', 1, 1)",
                       {{"a", Value(account)}});
            refresh(*dm->ABSTable_in_money);
            refresh(*dm->out_money);
            // The total is looked up by name, and a null result is skipped.
            if (data::Dataset* total = dm->dataset("Q_In_money_Sum_All")) refresh(*total);
        };
    };
    // A case gives its name, the screen, the reset, the typing, the query for what is stored, the
    // close button and the new text a save should leave.
    const std::vector<test::DiscardCase> screensUnderTest = {
        {"receipts", [this]() -> QDialog& { return screens->inMoney(); }, voucher("in_money"),
         [](QDialog& w) { typeOver(w, "NotesEdit", u8("الجديد")); },
         [this] { return stored("SELECT notes FROM in_money"); }, "B_Close", "الجديد"},
        {"payments", [this]() -> QDialog& { return screens->outMoney(); }, voucher("out_money"),
         [](QDialog& w) {
             // The payments screen has to be put in edit mode before its note is typed over; the
             // receipts case types straight into the box.
             child<QAbstractButton>(w, "B_edit")->click();
             typeOver(w, "NotesEdit", u8("الجديد"));
         },
         [this] { return stored("SELECT notes FROM out_money"); }, "B_Close", "الجديد"},
    };
    // The old text passed here has to be the one the resets store, since it is what a dropped
    // change should leave behind.
    test::runDiscardCases(clicker, screensUnderTest, "القديم");

    // A stored receipt's total follows a change saved on the way out.
    auto& receipts = screens->inMoney();
    // The runs above may have left another note stored, so the voucher is put back to 100 before
    // its amount is changed to 250.
    screensUnderTest[0].reset();
    ASSERT_TRUE(showActive(&receipts));
    typeOver(receipts, "ValueEdit", QStringLiteral("250"));
    clicker.seen.clear();
    // The answer is set before closing, because the closing is what brings the question up.
    clicker.answerWith(Answer::Yes);
    receipts.close();
    QApplication::processEvents();
    EXPECT_FALSE(receipts.isVisible());
    EXPECT_EQ(data::queryScalar(dm->connection(), "SELECT value1 FROM in_money").toDouble(), 250);
    ASSERT_TRUE(showActive(&receipts));
    EXPECT_EQ(child<QLabel>(receipts, "Sum_All")->text().remove(u',').toDouble(), 250);
    receipts.close();

    // A save the vouchers refuse keeps the screen open with the refusal said.
    auto& payments = screens->outMoney();
    screensUnderTest[1].reset();
    ASSERT_TRUE(showActive(&payments));
    child<QAbstractButton>(payments, "B_edit")->click();
    typeOver(payments, "NotesEdit", u8("الجديد"));
    // An emptied amount is what makes the save refuse.
    typeOver(payments, "ValueEdit", QString());
    clicker.seen.clear();
    clicker.answerWith(Answer::Yes);
    payments.close();
    QApplication::processEvents();
    // The order counts: the question comes first, and the refusal follows from answering Yes to
    // it.
    EXPECT_EQ(clicker.seen, (std::vector<std::string>{shell::ui::kSaveChangesQuestion,
                                                      accounts::kAmountRequired}));
    EXPECT_TRUE(payments.isVisible());
    EXPECT_TRUE(screens->outMoney().vouchers().pending());
    EXPECT_EQ(stored("SELECT notes FROM out_money"), "القديم");
    // Answering No drops the refused voucher and lets the screen close, and the stored amount is
    // still the 100 of the reset.
    clicker.answerWith(Answer::No);
    payments.close();
    QApplication::processEvents();
    EXPECT_FALSE(payments.isVisible());
    EXPECT_EQ(data::queryScalar(dm->connection(), "SELECT value1 FROM out_money").toDouble(), 100);

    // Nothing typed, nothing asked.
    clicker.seen.clear();
    ASSERT_TRUE(showActive(&payments));
    payments.close();
    QApplication::processEvents();
    EXPECT_FALSE(payments.isVisible());
    EXPECT_TRUE(clicker.seen.empty());
}

TEST_F(DiscardChanges, AccountsRegisterAsksBeforeDroppingATypedAccountTypeOrDependant) {
    // The three cases share one window, so what one of them leaves open would be met by the next.
    auto& w = screens->accounts();
    auto page = [&w](int index) { child<QTabWidget>(w, "Pg")->setCurrentIndex(index); };
    const std::vector<test::DiscardCase> screensUnderTest = {
        {"account", [&w]() -> QDialog& { return w; },
         [this] {
             // The account is updated in place, not deleted and inserted again, because the other
             // cases refer to it by its number.
             test::exec(dm->connection(), "UPDATE STUDENT SET name_st = 'القديم' WHERE no_st = :a",
                        {{"a", Value(account)}});
             refresh(*dm->ABSTable_Accounts);
         },
         [](QDialog& d) { typeOver(d, "AccNameEdit", u8("حساب جديد")); },
         [this] {
             return stored("SELECT name_st FROM STUDENT WHERE no_st = " + std::to_string(account));
         },
         "B_Close", "حساب جديد"},
        {"account type", [&w]() -> QDialog& { return w; },
         [this] {
             // A fixed id lets the typing step locate the row again after it has been deleted and
             // inserted.
             test::exec(dm->connection(), "DELETE FROM Diplomas WHERE id = 90");
             test::exec(dm->connection(),
                        "INSERT INTO Diplomas (id, Diploma) VALUES (90, 'القديم')");
             refresh(*dm->ABSTable_Type_Account);
         },
         [this, page](QDialog&) {
             page(1);
             dm->ABSTable_Type_Account->locate("id", Value(90));
             // This change goes into the dataset and not through a box, so the screen has to
             // notice an edit it did not receive from the keyboard.
             dm->ABSTable_Type_Account->edit();
             dm->ABSTable_Type_Account->setValue("Diploma", Value("نوع جديد"));
         },
         [this] { return stored("SELECT Diploma FROM Diplomas WHERE id = 90"); }, "B_Close",
         "نوع جديد"},
        {"dependant", [&w]() -> QDialog& { return w; },
         [this] {
             test::exec(dm->connection(), "DELETE FROM Child");
             test::exec(dm->connection(),
                        "INSERT INTO Child (id_M, Name_Child) VALUES (:a, 'القديم')",
                        {{"a", Value(account)}});
             refresh(*dm->Child);
         },
         [this](QDialog& d) {
             child<QCheckBox>(d, "ToggleSwitch1")->setChecked(true);
             // The dependant is stored under this account's number, so the accounts are placed on
             // it before the navigator starts the edit that setValue needs.
             dm->ABSTable_Accounts->locate("no_st", Value(account));
             child<QAbstractButton>(*child<QWidget>(d, "DBNavigator2"), "nbEdit")->click();
             dm->Child->setValue("Name_Child", Value("ابن جديد"));
         },
         [this] { return stored("SELECT group_concat(Name_Child) FROM Child"); }, "B_Close",
         "ابن جديد"},
    };
    test::runDiscardCases(clicker, screensUnderTest, "القديم");
    // Whatever the answer was, no dataset may be left in the middle of an edit once the runs are
    // over.
    EXPECT_EQ(dm->ABSTable_Accounts->state(), data::DatasetState::Browse);
    EXPECT_EQ(dm->ABSTable_Type_Account->state(), data::DatasetState::Browse);
    EXPECT_EQ(dm->Child->state(), data::DatasetState::Browse);
}

// The name box has room for the longest name the field holds and grows with the window; a
// name stored longer than the field is shown whole.
TEST_F(DiscardChanges, AccountNameBoxShowsWholeNames) {
    // The name is stored by SQL, so the limit on what can be typed in the box does not shorten it.
    const std::string longName = "مؤسسة الأمل للتجارة والمقاولات العامة فرع طرابلس";
    test::exec(dm->connection(), "UPDATE STUDENT SET name_st = :n WHERE no_st = :a",
               {{"n", Value(longName)}, {"a", Value(account)}});
    dm->ABSTable_Accounts->refresh();
    auto& w = screens->accounts();
    ASSERT_TRUE(showActive(&w));
    // The smallest screen the program is made for.
    w.showNormal();
    w.resize(1366, 768);
    // The resize reaches the layout through the event loop, so the width is measured only after
    // the events have been handled.
    QApplication::processEvents();
    auto* name = child<QLineEdit>(w, "AccNameEdit");
    EXPECT_EQ(name->text().toStdString(), longName);
    // The text is measured in the box's own font, so the check holds whichever font the machine
    // supplies.
    EXPECT_GE(name->width(),
              name->fontMetrics().horizontalAdvance(QString::fromStdString(longName)));
    grab(w, "F_Accounts_name_1366x768");
    const int wide = name->width();
    w.showNormal();
    w.resize(1100, 720);
    QApplication::processEvents();
    EXPECT_LT(name->width(), wide) << "the box follows the window";
    EXPECT_GE(name->width(), name->minimumWidth());
    w.close();
}
