// The cash book screen over a real database file, shown offscreen.
#include "../sales/screen_test_support.h"
#include "accounts/account_balances.h"
#include "accounts/account_reports.h"
#include "accounts/account_statement.h"
#include "accounts/cash_book_report.h"
#include "accounts/ui/accounts_screens.h"
#include "accounts/ui/report_runner.h"
#include "accounts/ui/tf_rent_item.h"
#include "data/data_module.h"
#include "shell/session.h"
#include "support/test_support.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace zumraqa;
using namespace screen_test;
using data::Value;

namespace {

// The range the tests apply. Its opening row is dated 9 May, the day before.
const QDate kFrom(2026, 5, 10);
const QDate kTo(2026, 5, 11);

// Builds a shop with one customer and documents of two methods, then drives the screen through its
// named controls. Errors, previews and modal windows are recorded by handlers and by the scripted
// interaction, so nothing waits for a person. The screens take references to the data module and
// the interaction, which are declared first and outlive them.
class CashBookScreen : public ::testing::Test {
protected:
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction scripted;
    std::unique_ptr<accounts::ui::AccountsScreens> screens;
    std::vector<QString> errors;
    std::vector<std::pair<QString, reports::ReportData>> previews;
    std::int64_t customer = 0, sale = 0, payment = 0, salesReturn = 0;

    void SetUp() override {
        // The handlers are set for the whole program and capture this fixture, so TearDown has to
        // take them out again before the fixture is gone.
        ui::setErrorHandler([this](QWidget*, const QString& m) { errors.push_back(m); });
        accounts::ui::setPreviewHandler([this](QWidget*, const QString& t, reports::ReportData d) {
            previews.emplace_back(t, std::move(d));
        });
        customer = test::addAccount(dm->connection(), "زبون الخزينة", 8);
        // Cash before the range: in 500 + 200, out 300 + 100, so 300 brought forward.
        test::addSale(dm->connection(), customer, "2026-05-01", 1, 500);
        voucher("in_money", "2026-05-02", 1, 200);
        document("Looksys1", "2026-05-03", 1, 300);
        voucher("out_money", "2026-05-04", 1, 100);
        // In the range.
        sale = test::addSale(dm->connection(), customer, "2026-05-10", 1, 80);
        payment = voucher("out_money", "2026-05-10", 1, 30);
        salesReturn = document("Looksys2", "2026-05-11", 1, 20);
        // A receipt of another method within the range: it must stay out of the book of method 1
        // and be the one document in that of method 2.
        voucher("in_money", "2026-05-10", 2, 45);
        screens = std::make_unique<accounts::ui::AccountsScreens>(*dm, scripted);
    }
    void TearDown() override {
        // The screens go first, while both handlers are still in place, so an error raised as they
        // close is still recorded and fails the test below.
        screens.reset();
        accounts::ui::setPreviewHandler({});
        ui::setErrorHandler(nullptr);
        // The message is built only when the check fails, which means that there is a first error
        // to read.
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    }
    std::int64_t voucher(const char* table, const char* date, int method, double amount) {
        test::exec(dm->connection(),
                   std::string("INSERT INTO ") + table +
                       " (no_st, value1, TranDate, Type_Pay, USer_id) VALUES (:a, :v, :d, :p, 1)",
                   {{"a", Value(customer)},
                    {"v", Value(amount)},
                    {"d", Value(date)},
                    {"p", Value(method)}});
        return dm->connection().lastInsertId();
    }
    std::int64_t document(const char* table, const char* date, int method, double amount) {
        test::exec(dm->connection(),
                   std::string("INSERT INTO ") + table +
                       " (idDisplay, dateTran, StNo, Tot, user_id) VALUES (:p, :d, :a, :t, 1)",
                   {{"p", Value(method)},
                    {"d", Value(date)},
                    {"a", Value(customer)},
                    {"t", Value(amount)}});
        return dm->connection().lastInsertId();
    }

    // The screens object hands out the window by reference and keeps it, so tests can close it and
    // show it again.
    accounts::ui::TF_rent_item& shown() {
        auto& w = screens->rentItem();
        EXPECT_TRUE(showActive(&w));
        return w;
    }
    // Finds the method by the id in the first column and makes its row current, which is the
    // choice B_apply reads. An unknown id is recorded as a failure, and the test goes on.
    void chooseMethod(accounts::ui::TF_rent_item& w, int id) {
        auto* grid = child<ui::DBGrid>(w, "RzDBGrid5");
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 0).data().toInt() == id) {
                grid->setCurrentIndex(grid->model()->index(r, 1));
                return;
            }
        ADD_FAILURE() << "no method " << id;
    }
    // The dates have to be set after the window is shown, because showing it puts both back to
    // today.
    void apply(accounts::ui::TF_rent_item& w, int method) {
        chooseMethod(w, method);
        child<QDateEdit>(w, "CalendarPicker1")->setDate(kFrom);
        child<QDateEdit>(w, "CalendarPicker2")->setDate(kTo);
        child<QPushButton>(w, "B_apply")->click();
    }
    // Reads a column from top to bottom. The table must have an item in every cell, blank ones
    // included, as item() gives null for a cell that was never set.
    static QStringList column(accounts::ui::TF_rent_item& w, int c) {
        auto* rows = child<QTableWidget>(w, "RzDBGrid1");
        QStringList out;
        for (int r = 0; r < rows->rowCount(); ++r)
            out << rows->item(r, c)->text();
        return out;
    }
    // Puts the book's grid on a row and presses a key there.
    static void press(accounts::ui::TF_rent_item& w, int row, Qt::Key key,
                      const QString& text = {}) {
        // The row is made current before the key is sent, since the screen decides by the current
        // row. A text, if given, follows as a key event of its own with no known key code, the way
        // a typed character arrives.
        auto* rows = child<QTableWidget>(w, "RzDBGrid1");
        rows->setFocus();
        rows->setCurrentCell(row, 0);
        QTest::keyClick(rows, key, Qt::NoModifier);
        if (!text.isEmpty())
            QTest::sendKeyEvent(QTest::Click, rows, Qt::Key_unknown, text, Qt::NoModifier);
    }
    int modals(const char* screen) const {
        int n = 0;
        // Adds 1 for each modal window of that name shown since the test began; the count is never
        // reset.
        for (const auto& s : scripted.shown())
            n += s.kind == "modal" && s.text == screen;
        return n;
    }
};

// Checks the names, captions and column titles that the other tests and the users rely on, then
// closes and reopens the window to see what is reset. The texts are compared exactly, with their
// trailing spaces.
TEST_F(CashBookScreen, ControlsCaptionsAndTheRangeResetOnEveryShowing) {
    auto& w = shown();
    EXPECT_EQ(w.objectName(), QStringLiteral("F_rent_item"));
    EXPECT_EQ(w.windowTitle(),
              u8("كشف الحركة النقدية (الكاش - الصكوك - ادفع لي - موبي كاش - حساب زبون معبن "));
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(w.layoutDirection(), Qt::RightToLeft);
    for (const auto& [name, caption] :
         {std::pair{"B_apply", "تطبيق Apply"}, std::pair{"B_Print", "طباعة Print "},
          std::pair{"B_Close", "اغلاق Close"}, std::pair{"Button1", "تحديث"},
          std::pair{"B_apply_Report", "طباعة القائمة "}})
        EXPECT_EQ(child<QPushButton>(w, name)->text(), u8(caption)) << name;
    EXPECT_EQ(child<QCheckBox>(w, "CheckBox1")->text(), u8("تجديد الحساب "));
    EXPECT_EQ(child<QLineEdit>(w, "SearchBox1")->text(), QStringLiteral("%"));
    EXPECT_EQ(child<QLineEdit>(w, "SearchBox1")->toolTip(), u8("البحث بواسطة اسم الحساب "));
    EXPECT_EQ(child<QDateEdit>(w, "CalendarPicker1")->toolTip(), u8("من تاريخ"));
    EXPECT_EQ(child<QDateEdit>(w, "CalendarPicker2")->toolTip(), u8("الي تاريخ"));
    auto* rows = child<QTableWidget>(w, "RzDBGrid1");
    QStringList heads;
    for (int c = 0; c < rows->columnCount(); ++c)
        heads << rows->horizontalHeaderItem(c)->text();
    EXPECT_EQ(heads, list({"التاريخ Date ", "المدين Credit", "الدائن Dbedit", "الرصيد Balance",
                           "رقم المستند Doc ID", "البيان Note"}));
    EXPECT_EQ(rows->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(rows->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(titles(child<ui::DBGrid>(w, "RzDBGrid2")), list({"الحساب"}));
    EXPECT_EQ(titles(child<ui::DBGrid>(w, "RzDBGrid3")),
              list({"رقم الحساب", "الحساب الرئيسي", "الرصيد", "الحساب"}));
    // One row for each payment method, counted in the database so that the test holds for any
    // number of them.
    EXPECT_EQ(child<ui::DBGrid>(w, "RzDBGrid5")->model()->rowCount(),
              data::queryScalar(dm->connection(), "SELECT count(*) FROM Type_Pay").toInt());
    for (const char* grid : {"RzDBGrid2", "RzDBGrid3", "RzDBGrid4", "RzDBGrid5"})
        EXPECT_TRUE(child<ui::DBGrid>(w, grid)->isReadOnly()) << grid;

    // Both days go back to today on every showing.
    child<QDateEdit>(w, "CalendarPicker1")->setDate(kFrom);
    child<QDateEdit>(w, "CalendarPicker2")->setDate(kTo);
    // Closing only hides the window: the same object is shown again below with its dates changed
    // back.
    child<QPushButton>(w, "B_Close")->click();
    EXPECT_FALSE(w.isVisible());
    ASSERT_TRUE(showActive(&w));
    EXPECT_EQ(child<QDateEdit>(w, "CalendarPicker1")->date(), QDate::currentDate());
    EXPECT_EQ(child<QDateEdit>(w, "CalendarPicker2")->date(), QDate::currentDate());

    // The search takes the typed pattern as it is.
    auto* search = child<QLineEdit>(w, "SearchBox1");
    search->clear();
    // The blanks around the pattern do not keep it from finding the customer, whose name begins
    // with this word.
    typeText(search, u8("  زبون%  "));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(child<ui::DBGrid>(w, "RzDBGrid2")->model()->rowCount(), 1);
    search->clear();
    // This word ends the customer's name. Without a % before it the pattern has to match the whole
    // name, so nothing is found.
    typeText(search, u8("الخزينة"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(child<ui::DBGrid>(w, "RzDBGrid2")->model()->rowCount(), 0) << "no wildcard is added";
    w.close();
}

// Goes through the screen's whole round: list a method, list another, print the book, then refresh
// and print the balance list. The steps build on each other, as the previews are counted from the
// start of the test.
TEST_F(CashBookScreen, ApplyListsTheChosenMethodsBookFromItsOpeningBalance) {
    auto& w = shown();
    apply(w, 1);
    // The opening row carries the day before the range, and the dates are shown day first.
    EXPECT_EQ(column(w, 0), list({"09/05/2026", "10/05/2026", "10/05/2026", "11/05/2026"}));
    EXPECT_EQ(column(w, 1), list({"300.000", "80.000", "", ""}));
    EXPECT_EQ(column(w, 2), list({"", "", "30.000", "20.000"}));
    // 300 brought forward, then 300 + 80, 380 - 30 and 350 - 20. The receipt of 45 is not in it.
    EXPECT_EQ(column(w, 3), list({"300.000", "380.000", "350.000", "330.000"}));
    // The opening row has no document, so its number cell is blank.
    EXPECT_EQ(column(w, 4), (QStringList{QString(), QString::number(sale), QString::number(payment),
                                         QString::number(salesReturn)}));
    EXPECT_EQ(column(w, 5),
              list({"الرصيد السابق", "فاتورة مبيعات", "المدفوعات", " مستند مردودات مبيعات"}));
    EXPECT_TRUE(child<QTableWidget>(w, "RzDBGrid1")->isVisible());

    // Another method, another book: the receipt of method 2 alone, from nothing.
    apply(w, 2);
    EXPECT_EQ(w.book().method(), std::optional<std::int64_t>(2));
    EXPECT_EQ(column(w, 5), list({"الرصيد السابق", "المقبوضات"}));
    EXPECT_EQ(column(w, 3), list({"0.000", "45.000"}));

    // Print previews the book just listed.
    child<QPushButton>(w, "B_Print")->click();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].first, accounts::kCashBookTemplate);
    // Two rows, the opening and the receipt, show that the preview holds the book of method 2
    // listed last and not the four rows of method 1. The pointer is checked first because the next
    // line reads through it.
    const auto* sheet = previews[0].second.dataset(QStringLiteral("sheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->rowCount(), 2);

    // The balance list's buttons work as on the account statement.
    child<QCheckBox>(w, "CheckBox1")->setChecked(true);
    // With the box ticked, the refresh goes by the current record of this table, and for this one
    // it finds no accounts. Without the tick the list fills again.
    dm->ABSTable_Type_Account->locate("id", Value(7));
    child<QPushButton>(w, "Button1")->click();
    EXPECT_TRUE(dm->Main_Account_SubAccount->isEmpty());
    child<QPushButton>(w, "B_apply_Report")->click();
    // An empty list brings a message and no preview, which is why the count below is 2 and not 3.
    EXPECT_TRUE(scripted.saw(accounts::kNothingToPrint));
    child<QCheckBox>(w, "CheckBox1")->setChecked(false);
    child<QPushButton>(w, "Button1")->click();
    EXPECT_FALSE(dm->Main_Account_SubAccount->isEmpty());
    child<QPushButton>(w, "B_apply_Report")->click();
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[1].first, accounts::kBalanceListTemplate);

    // At the size of a small laptop's screen, to look at.
    apply(w, 1);
    // The window opens maximized, so it is put back to normal before it takes a fixed size. The
    // events are then processed so that the layout has settled when the picture is taken.
    w.setWindowState(Qt::WindowNoState);
    w.resize(1366, 768);
    QApplication::processEvents();
    grab(w, "F_rent_item_1366x768");
    w.close();
}

// Enter or a typed character opens the invoice on a sales row only. Row 1 is the sale; row 0 is
// the opening, row 2 the payment and row 3 the sales return, and these must open nothing.
TEST_F(CashBookScreen, ACharacterKeyOnASalesRowShowsThatInvoice) {
    std::vector<std::int64_t> viewed;
    screens->setInvoiceViewer([&](std::int64_t id) { viewed.push_back(id); });
    auto& w = shown();
    apply(w, 1);
    struct Case {
        int row;
        Qt::Key key;
        const char* text;
        std::size_t views;
    };
    // Down is tried next to the sales row because it is a key without a character and must only
    // move.
    for (const Case& c : {Case{1, Qt::Key_Return, "", 1}, Case{1, Qt::Key_unknown, "a", 1},
                          Case{0, Qt::Key_Down, "", 0}, Case{0, Qt::Key_Return, "", 0},
                          Case{2, Qt::Key_Enter, "", 0}, Case{3, Qt::Key_Return, "", 0}}) {
        viewed.clear();
        // Key_unknown marks the case of a typed character. Shift is pressed first and the
        // character follows, and one view is expected for both, so Shift by itself must open
        // nothing.
        if (c.key == Qt::Key_unknown)
            press(w, c.row, Qt::Key_Shift, u8(c.text));
        else
            press(w, c.row, c.key);
        EXPECT_EQ(viewed.size(), c.views) << "row " << c.row;
        for (std::int64_t id : viewed)
            EXPECT_EQ(id, sale);
    }
    w.close();
}

// With no viewer set, the screen asks the interaction for a modal window named Form1, and the
// script answers it. The payment row is tried first: the count has to be 0 there before the sales
// row can bring it to 1.
TEST_F(CashBookScreen, WithoutAViewerTheInvoiceViewIsOpenedByName) {
    scripted.onModal("Form1", [] { return shell::Answer::Ok; });
    auto& w = shown();
    apply(w, 1);
    press(w, 2, Qt::Key_Return);
    EXPECT_EQ(modals("Form1"), 0);
    press(w, 1, Qt::Key_Return);
    EXPECT_EQ(modals("Form1"), 1);
    w.close();
}

// The right is looked up by the window's object name, so renaming the window would also lose its
// right. No window or database is needed here.
TEST(CashBookScreenRight, TakesTheAccountStatementsRight) {
    const auto right = shell::screenRight("F_rent_item");
    ASSERT_TRUE(right);
    EXPECT_STREQ(right->right, "B_Account_Sheet");
}

} // namespace
