/*
 * Drives the account windows as a user would, by finding controls by object name, typing, clicking
 * and then checking both the widgets and the shared datasets behind them. Each test seeds a
 * temporary database, opens the data module on it and builds AccountsScreens over that module.
 * Dialogs that block are handled by callbacks set up beforehand with whenModal, while questions
 * and warnings go to a scripted interaction that records them. Pictures of the windows are saved
 * along the way.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <stdexcept>

#include "accounts/account_balances.h"
#include "accounts/account_rules.h"
#include "accounts/accounts_register.h"
#include "accounts/ui/accounts_screens.h"
#include "accounts/ui/report_runner.h"
#include "accounts/ui/tf_accounts.h"
#include "accounts/ui/tf_accounts_sheets.h"
#include "data/data_module.h"
#include "shell/interaction.h"
#include "shell/ui/qt_interaction.h"
#include "support/modal_support.h"
#include "support/test_support.h"
#include "ui/db_date_edit.h"
#include "ui/db_grid.h"

using namespace zumraqa;
using data::Value;
using shell::Answer;
using test::whenModal;

namespace {

template <class T = QWidget>
T& find(QObject& parent, const char* name) {
    T* w = parent.findChild<T*>(QString::fromUtf8(name));
    // Throwing here makes a renamed or missing control fail the test with its name, instead of a
    // null pointer being dereferenced below.
    if (!w) throw std::runtime_error(std::string("no control named ") + name);
    return *w;
}

void click(QObject& parent, const char* button) { find<QAbstractButton>(parent, button).click(); }

// Typed as the keyboard would insert it (QTest types Latin letters only).
void typeText(QLineEdit& box, const QString& text) {
    box.setFocus();
    // insert() works at the cursor and keeps what is already in the box, so a second call adds to
    // the first: "ab" and then " x" gives "ab x".
    box.insert(text);
}

void grab(QWidget& w, const char* name) {
    // QPixmap::save does not create folders, so the target folder is made first.
    QDir().mkpath(QStringLiteral(ZUMRAQA_GRAB_DIR));
    w.grab().save(QStringLiteral(ZUMRAQA_GRAB_DIR "/%1.png").arg(QString::fromUtf8(name)));
}

struct Screens {
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm;
    shell::ScriptedInteraction scripted;
    // Opening is a separate step so that a test can first seed rows over a connection of its own,
    // which it closes again before the module starts to read.
    void open() { dm = db.dataModule(); }
};

// Shared by the whole file because the preview handler is set globally and its lambda captures
// nothing. A test that uses it clears it and removes the handler at the end.
std::vector<std::pair<QString, reports::ReportData>> g_previews;

} // namespace

TEST(AccountsScreens, PickersAnswerByNameAndLeaveTheSharedRowOnTheChoice) {
    Screens s;
    {
        auto c = s.db.connect();
        test::addAccount(*c, "سالم المورد", 7);
        test::addAccount(*c, "علي الزبون", 8, 15);
        test::addAccount(*c, "عمر الزبون", 8);
    }
    s.open();
    shell::ui::QtInteraction qt;
    accounts::ui::AccountsScreens screens(*s.dm, qt);
    // Has to come before the first showModal, which is given nothing but the form's name.
    screens.registerWith(qt);

    // showModal does not return until the dialog closes, so the steps to take inside it are handed
    // over beforehand. The typed word matches two accounts; Down moves from the first to the
    // second, which is the one expected after OK.
    whenModal("F_SearchByNameAcc", [](QWidget& w) {
        auto& box = find<QLineEdit>(w, "SearchBox1");
        EXPECT_TRUE(box.text().isEmpty());
        typeText(box, QStringLiteral("الزبون"));
        QTest::keyClick(&box, Qt::Key_Down);
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_EQ(w.focusWidget(), &find<QPushButton>(w, "BitBtn1")) << "Enter goes to OK";
        grab(w, "F_SearchByNameAcc");
        click(w, "BitBtn1");
    });
    EXPECT_EQ(qt.showModal("F_SearchByNameAcc"), Answer::Ok);
    EXPECT_EQ(s.dm->ABSQuery_find->text("name_st"), "عمر الزبون");

    whenModal("F_SearchByNameAcc", [](QWidget& w) { click(w, "BitBtn2"); });
    EXPECT_EQ(qt.showModal("F_SearchByNameAcc"), Answer::Cancel);

    whenModal("F_ListCustomer", [](QWidget& w) {
        grab(w, "F_ListCustomer");
        click(w, "RzBitBtn1");
    });
    qt.showModal("F_ListCustomer");
    // The supplier was added first, yet the row stands on the first account of type 8: the picker
    // lists customers only.
    EXPECT_EQ(s.dm->dataset("ABSQuery_List_Cust")->text("name_st"), "علي الزبون") << "first customer untouched";
    whenModal("F_ListCustomer", [](QWidget& w) {
        typeText(find<QLineEdit>(w, "SearchBox1"), QStringLiteral("عمر"));
        click(w, "RzBitBtn1");
    });
    qt.showModal("F_ListCustomer");
    EXPECT_EQ(s.dm->dataset("ABSQuery_List_Cust")->text("name_st"), "عمر الزبون");
    EXPECT_FALSE(screens.show("F_Nothing").has_value());
}

TEST(AccountsScreens, AccountsRegisterAppendsSearchesDeletesAndPrints) {
    Screens s;
    {
        auto c = s.db.connect();
        test::addAccount(*c, "ab one", 8);
        test::addAccount(*c, "Ab two", 7);
        const auto used = test::addAccount(*c, "ab used", 8);
        test::addSale(*c, used, "2026-01-01", 4, 10);
    }
    s.open();
    accounts::ui::AccountsScreens screens(*s.dm, s.scripted);
    auto& w = screens.accounts();
    w.show();
    EXPECT_FALSE(find(w, "JvDBGrid1").isVisible()) << "dependants hidden at first";
    find<QCheckBox>(w, "ToggleSwitch1").setChecked(true);
    EXPECT_TRUE(find(w, "JvDBGrid1").isVisible());
    EXPECT_TRUE(find(w, "DBNavigator2").isVisible());

    auto& box = find<QLineEdit>(w, "SearchBox1");
    typeText(box, QStringLiteral("ab"));
    // Only "ab one" and "ab used" match, since the prefix is case-sensitive and leaves out "Ab
    // two". Escape then lifts the filter but keeps the text in the box.
    EXPECT_EQ(s.dm->ABSTable_Accounts->recordCount(), 2);
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_EQ(s.dm->ABSTable_Accounts->recordCount(), 3);
    EXPECT_EQ(box.text(), QStringLiteral("ab"));

    click(w, "B_append");
    EXPECT_EQ(find<ui::DBDateEdit>(w, "AccOpenDate").date(), QDate::currentDate());
    typeText(find<QLineEdit>(w, "AccNameEdit"), QStringLiteral("حساب جديد"));
    typeText(find<QLineEdit>(w, "DBEdit_bal"), QStringLiteral("250"));
    // The type is set on the dataset directly, not through a control. The window edits that same
    // current row, so B_Save posts it together with the typed name and balance.
    s.dm->ABSTable_Accounts->setValue("type_class", Value(8));
    click(w, "B_Save");
    EXPECT_EQ(s.dm->ABSTable_Accounts->state(), data::DatasetState::Browse);
    EXPECT_DOUBLE_EQ(
        data::queryScalar(s.dm->connection(), "SELECT bal FROM STUDENT WHERE name_st = 'حساب جديد'").toDouble(), 250);
    grab(w, "F_Accounts");

    s.dm->ABSTable_Accounts->locate("name_st", Value("ab used"));
    click(w, "B_Delete");
    // The sale seeded for "ab used" is what blocks the deletion.
    EXPECT_TRUE(s.scripted.saw(accounts::kAccountInUse));

    g_previews.clear();
    accounts::ui::setPreviewHandler(
        [](QWidget*, const QString& t, reports::ReportData d) { g_previews.emplace_back(t, std::move(d)); });
    typeText(box, QStringLiteral(" x")); // "ab x": nothing
    click(w, "B_Print");
    ASSERT_EQ(g_previews.size(), 1u);
    EXPECT_EQ(g_previews[0].second.dataset(QStringLiteral("frxDBAccounts"))->rowCount(), 0) << "prints as filtered";
    accounts::ui::setPreviewHandler({});
    g_previews.clear();

    // The same B_Delete button serves both pages: with this page in front it deletes the current
    // account type instead of the account.
    find<QTabWidget>(w, "Pg").setCurrentIndex(1);
    s.scripted.answer(Answer::No);
    click(w, "B_Delete");
    EXPECT_TRUE(s.scripted.saw(accounts::kTypeInUse));

    w.reject();
    // Three seeded accounts plus the one saved above make 4, which also shows that neither refused
    // deletion removed a row.
    EXPECT_EQ(s.dm->ABSTable_Accounts->recordCount(), 4) << "closing lifts the name filter";
}

// A name pasted with a control character is refused as the command line refuses it.
TEST(AccountsScreens, AccountsRegisterRefusesControlCharactersInNames) {
    Screens s;
    s.open();
    accounts::ui::AccountsScreens screens(*s.dm, s.scripted);
    auto& w = screens.accounts();
    w.show();
    click(w, "B_append");
    // What a paste leaves in the row.
    s.dm->ABSTable_Accounts->setValue("name_st", Value("حساب\aجديد"));
    s.dm->ABSTable_Accounts->setValue("type_class", Value(8));
    click(w, "B_Save");
    // A refused save leaves the new row in Insert state with its values, so the name can be
    // corrected in place and saved again, as the last steps do.
    EXPECT_EQ(s.dm->ABSTable_Accounts->state(), data::DatasetState::Insert);
    ASSERT_EQ(s.scripted.texts("warn").size(), 1u);
    // rfind with position 0 tests for a prefix: the warning has to begin with the name of the
    // field at fault.
    EXPECT_EQ(s.scripted.texts("warn")[0].rfind("name_st: ", 0), 0u) << s.scripted.texts("warn")[0];
    EXPECT_EQ(data::queryScalar(s.dm->connection(), "SELECT count(*) FROM STUDENT").toInt(), 0);
    s.dm->ABSTable_Accounts->setValue("name_st", Value("حساب جديد"));
    click(w, "B_Save");
    EXPECT_EQ(data::queryScalar(s.dm->connection(), "SELECT count(*) FROM STUDENT").toInt(), 1);
    w.reject();
}

TEST(AccountsScreens, StatementScreenRunsForTheSearchRowAndRefreshesBalancesOnShow) {
    Screens s;
    std::int64_t a = 0;
    {
        auto c = s.db.connect();
        a = test::addAccount(*c, "زبون الكشف", 8, 100);
        test::addSale(*c, a, QDate::currentDate().addDays(-3).toString(Qt::ISODate).toStdString(), 4, 40);
    }
    s.open();
    accounts::ui::AccountsScreens screens(*s.dm, s.scripted);
    auto& w = screens.accountsSheets();
    w.show();
    EXPECT_EQ(find<QDateEdit>(w, "CalendarPicker1").date(), QDate::currentDate().addDays(-30));
    // Written through the module's own connection because the open module holds a read on it.
    // Opening 100 + 40 + 60 gives the 200 expected after the window is shown again.
    test::addSale(s.dm->connection(), a, QDate::currentDate().toString(Qt::ISODate).toStdString(), 4, 60);
    w.hide();
    w.show(); // the list is read anew on each showing
    s.dm->Main_Account_SubAccount->locate("no_st", Value(a));
    EXPECT_NEAR(s.dm->Main_Account_SubAccount->amount("Balance"), 200, 1e-3);

    typeText(find<QLineEdit>(w, "SearchBox1"), QStringLiteral("الكشف"));
    click(w, "B_apply");
    auto& rows = find<QTableWidget>(w, "RzDBGrid1");
    // Both sales fall within the default range, which starts 30 days back. The running balance in
    // column 3 goes 140, then 200, and bal121 is the balance of the row before the last, hence
    // 140.
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.item(1, 3)->text(), QStringLiteral("200.000"));
    EXPECT_NEAR(w.statement().bal121(), 140, 1e-3);
    grab(w, "F_Accounts_Sheets");

    find<QCheckBox>(w, "CheckBox1").setChecked(true);
    // The only account has type 8, so limiting the list to type 7 empties it, and printing then
    // gives a message instead of a report.
    s.dm->ABSTable_Type_Account->locate("id", Value(7));
    click(w, "Button1");
    EXPECT_TRUE(s.dm->Main_Account_SubAccount->isEmpty());
    click(w, "B_apply_Report");
    EXPECT_TRUE(s.scripted.saw(accounts::kNothingToPrint));
}
