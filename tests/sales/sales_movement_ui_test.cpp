/*
 * Drives the sales movement screen and the reports menu as a user would, through their real
 * widgets over a fresh database. The fixture stores six sales placed relative to today and keeps
 * their numbers in ids; the tests press buttons and compare the grid, totals, print and export
 * with those sales. Windows that block in a modal loop are answered by a timer-driven watcher,
 * which has to exist before the button is pressed. Errors reported by the screens are collected,
 * and one left over at the end fails the test. The menu tests build on the same fixture and add
 * the stock screens.
 */
#include "data/data_module.h"
#include "reports/ui/report_preview.h"
#include "sales/ui/sales_screens.h"
#include "sales/ui/tf_trans_day_type.h"
#include "screen_test_support.h"
#include "shell/auth.h"
#include "shell/session.h"
#include "shell/ui/qt_interaction.h"
#include "stock/ui/stock_screens.h"
#include "stock/ui/tf_report.h"
#include "stock/ui/tform2.h"
#include "support/test_support.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zumraqa;
using namespace screen_test;
using data::Value;
using shell::Answer;

namespace {

// Read once at program start, so the stored sales and the expected dates count from the same day.
const QDate kToday = QDate::currentDate();

// Gives the ISO form in which dateTran is stored: with today at 2026-05-31, day(-30) is
// "2026-05-01".
std::string day(int fromToday) {
    return kToday.addDays(fromToday).toString(Qt::ISODate).toStdString();
}

// Answers each modal window as it comes up (a preview, a picker, a message box), while the
// code under test waits in its modal loop.
class ModalWatch {
public:
    // click() on a button that opens a modal window does not return until that window closes, so
    // the test cannot act on it in sequence. The timer keeps firing inside the window's own event
    // loop and hands the window to the handler, which must close it or the test would hang.
    explicit ModalWatch(std::function<void(QWidget*)> handle) : m_handle(std::move(handle)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* m = QApplication::activeModalWidget();
            // A window is handled once, however many ticks pass while it is up. When a tick finds
            // no modal window the pointer goes back to null, so the next window counts as new.
            if (m == m_current) return;
            // Set before the handler is called: the handler may run events itself, and a tick
            // arriving then would otherwise hand it the same window a second time.
            m_current = m;
            if (m) m_handle(m);
        });
        m_timer.start(5);
    }

private:
    std::function<void(QWidget*)> m_handle;
    QWidget* m_current = nullptr;
    QTimer m_timer;
};

// The sales movement screen over a fresh database with sales around the last 30 days, logged
// in as the administrator.
class SalesMovementScreen : public ::testing::Test {
protected:
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction scripted;
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<sales::ui::SalesScreens> screens;
    std::vector<QString> errors;
    std::vector<std::int64_t> ids; // the invoices in the order stored

    void SetUp() override {
        // Errors go into a list instead of a message box, which would block the test. TearDown
        // expects the list to be empty, so a test that provokes an error has to clear it.
        ui::setErrorHandler([this](QWidget*, const QString& m) { errors.push_back(m); });
        // Both ends of the screen's first period, and a day beyond each.
        sale(-31, "علي المشتري", 1, 5, "قبل الفترة");
        // The four sales from here to today make up the first period: 100.25 + 250 + 40.5 + 9 =
        // 399.75. They are ids[1] to ids[4]; ids[0] and ids[5] lie one day outside on either side.
        sale(-30, "علي المشتري", 1, 100.25, "اول يوم");
        sale(-10, "عمر التاجر", 2, 250, "صك مصرفي");
        sale(-10, "عمر التاجر", 1, 40.5, "");
        sale(0, "علي المشتري", 3, 9, "آخر يوم");
        sale(1, "عمر التاجر", 1, 7, "بعد الفترة");
        auto user = shell::loadUser(dm->connection(), 1);
        ASSERT_TRUE(user);
        session = std::make_unique<shell::Session>(dm->connection(), *user);
        // The screens get a function, not the session itself, and it reads the member at the
        // moment it is called.
        screens = std::make_unique<sales::ui::SalesScreens>(*dm, scripted,
                                                            [this] { return session.get(); });
    }
    void TearDown() override {
        // The screens go first, while the session and the data module they use still exist and the
        // error handler still records what their closing may report.
        screens.reset();
        ui::setErrorHandler(nullptr);
        // The message after << is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    }
    void sale(int fromToday, const char* name, int method, double total, const char* notes) {
        test::exec(dm->connection(),
                   "INSERT INTO Looksys (id_master, idDisplay, dateTran, TimeTran, StNo, NameSt, "
                   "notes, Tot, user_id) VALUES (1, :p, :d, '10:15:00', 7, :n, :notes, :t, 1)",
                   {{"p", Value(method)},
                    {"d", Value(day(fromToday))},
                    {"n", Value(name)},
                    {"notes", Value(notes)},
                    {"t", Value(total)}});
        ids.push_back(dm->connection().lastInsertId());
    }

    sales::ui::TF_TransDayType& screen() { return screens->transDayType(); }
    ui::DBGrid* grid() { return child<ui::DBGrid>(screen(), "RzDBGrid1"); }
    int rows() { return grid()->model()->rowCount(); }
    QString cell(int row, int column) {
        return grid()->model()->index(row, column).data().toString();
    }
    // The invoice numbers listed, top to bottom.
    std::vector<std::int64_t> listed() {
        std::vector<std::int64_t> out;
        for (int r = 0; r < rows(); ++r)
            out.push_back(cell(r, 0).toLongLong());
        return out;
    }
    QLabel* label(const char* name) { return child<QLabel>(screen(), name); }
    static double amount(QLabel* l) { return QString(l->text()).remove(u',').toDouble(); }
    bool methodTotalShown() {
        // isVisibleTo() asks whether the label would show if the screen did, so the answer does
        // not depend on the screen being open. The amount and its caption have to be visible
        // together.
        return label("DBText_Sum_Tot_Type_Pay")->isVisibleTo(&screen()) &&
               label("Label_Sum_Tot_Type_Pay")->isVisibleTo(&screen());
    }
    void chooseMethod(const char* name) {
        auto* box = child<QComboBox>(screen(), "DBLookupComboBox1");
        // findText() gives -1 for an unknown name; the assertion stops there, because setting
        // index -1 would clear the choice instead of making one.
        const int i = box->findText(u8(name));
        ASSERT_GE(i, 0) << name;
        box->setCurrentIndex(i);
    }
    void press(const char* button) { child<QPushButton>(screen(), button)->click(); }
    void setPeriod(int from, int to) {
        // Only the two date fields change; the list follows when Apply is pressed.
        child<QDateEdit>(screen(), "CalendarPicker1")->setDate(kToday.addDays(from));
        child<QDateEdit>(screen(), "CalendarPicker2")->setDate(kToday.addDays(to));
    }

    // Presses Print and returns the texts of the preview's first page (empty: no preview).
    QStringList printed(const char* grabName = nullptr) {
        QStringList texts;
        // The watcher has to be in place before Print is pressed, because press() returns only
        // after the preview has closed.
        ModalWatch watch([&](QWidget* m) {
            auto* p = qobject_cast<reports::ReportPreview*>(m);
            if (!p) return;
            EXPECT_EQ(p->objectName(), QStringLiteral("frxReport1"));
            // The texts are copied while the preview is open; reject() then ends its loop and lets
            // press() return.
            if (p->pageCount() > 0) texts = p->document().texts(0);
            if (grabName) grab(*p, grabName);
            p->reject();
        });
        press("B_Print");
        return texts;
    }
};

// Walks through one sitting with the screen. The thread through it is that ticking the filter or
// choosing a method leaves the list alone until Apply, while choosing another method hides the
// method total at once, since that total belongs to the method applied before.
TEST_F(SalesMovementScreen, ShowApplyFilterAndChooseAnotherMethod) {
    auto& w = screen();
    ASSERT_TRUE(showActive(&w));
    EXPECT_EQ(w.objectName(), QStringLiteral("F_TransDayType"));
    EXPECT_EQ(w.windowTitle(), u8("تفرير عن الحركة المبيعات "));
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(w.layoutDirection(), Qt::RightToLeft);
    for (const auto& [name, caption] :
         {std::pair{"B_apply", "تطبيق Apply"}, std::pair{"B_Print", "طباعة Print "},
          std::pair{"B_Close", "اغلاق Close"}, std::pair{"B_Excel", "تصدير Excel"}})
        EXPECT_EQ(child<QPushButton>(w, name)->text(), u8(caption));
    EXPECT_EQ(child<QCheckBox>(w, "CheckBox1")->text(), u8("تحديد"));
    EXPECT_EQ(child<QDateEdit>(w, "CalendarPicker1")->toolTip(), u8("من تاريخ"));
    EXPECT_EQ(child<QDateEdit>(w, "CalendarPicker2")->toolTip(), u8("الي تاريخ"));
    EXPECT_EQ(titles(grid()), list({"رقم الفاتورة", "التاريخ", "الوقت", "رقم الحساب", "الحساب",
                                    "طريقة الدفع", "البيان", "المجموع"}));
    EXPECT_EQ(label("Label_Sum_tot")->text(), u8("المجموع"));
    EXPECT_EQ(child<QComboBox>(w, "DBLookupComboBox1")->count(), 6) << "every payment method";

    // Shown: the last 30 days up to today, nothing listed yet, the method total hidden.
    EXPECT_EQ(child<QDateEdit>(w, "CalendarPicker1")->date(), kToday.addDays(-30));
    EXPECT_EQ(child<QDateEdit>(w, "CalendarPicker2")->date(), kToday);
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(methodTotalShown());
    EXPECT_TRUE(label("DBText_Sum_tot")->text().isEmpty());

    // Apply: the invoices of both end days and between, with the period's total.
    press("B_apply");
    // Both end days are included; the sales 31 days back and tomorrow are not.
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{ids[1], ids[2], ids[3], ids[4]}));
    EXPECT_EQ(cell(0, 1), kToday.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(cell(0, 2), QStringLiteral("10:15:00"));
    EXPECT_EQ(cell(1, 4), u8("عمر التاجر"));
    EXPECT_EQ(cell(1, 5), u8("صكوك"));
    EXPECT_EQ(cell(1, 6), u8("صك مصرفي"));
    EXPECT_NEAR(cell(1, 7).remove(u',').toDouble(), 250, 1e-3);
    EXPECT_NEAR(amount(label("DBText_Sum_tot")), 399.75, 1e-3);
    EXPECT_FALSE(methodTotalShown());

    // Ticked with no method chosen: the first method of the list, cash.
    child<QCheckBox>(w, "CheckBox1")->setChecked(true);
    EXPECT_EQ(rows(), 4) << "nothing changes before Apply";
    press("B_apply");
    // The two cash sales of the period, 100.25 + 40.5 = 140.75. The period total beside it stays
    // at 399.75 because it counts every method.
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{ids[1], ids[3]}));
    ASSERT_TRUE(methodTotalShown());
    EXPECT_EQ(label("Label_Sum_Tot_Type_Pay")->text(), u8("نقداً"));
    EXPECT_NEAR(amount(label("DBText_Sum_Tot_Type_Pay")), 140.75, 1e-3);
    EXPECT_NEAR(amount(label("DBText_Sum_tot")), 399.75, 1e-3) << "every method's";

    // Another method: its total hidden, the list still of the one applied.
    chooseMethod("صكوك");
    EXPECT_FALSE(methodTotalShown());
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{ids[1], ids[3]}));
    // The grid still shows cash although the box now says cheque: the rows belong to the filter
    // last applied.
    EXPECT_EQ(cell(0, 5), u8("نقداً"));
    press("B_apply");
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{ids[2]}));
    ASSERT_TRUE(methodTotalShown());
    EXPECT_EQ(label("Label_Sum_Tot_Type_Pay")->text(), u8("صكوك"));
    EXPECT_NEAR(amount(label("DBText_Sum_Tot_Type_Pay")), 250, 1e-3);
    EXPECT_NEAR(amount(label("DBText_Sum_tot")), 399.75, 1e-3);

    // Print: the rows the grid shows.
    const QString sheet = printed("frxReport1_sales_movement").join(u'\n');
    // Cheque is applied here, so the one sale on the sheet is the one for 250. The other customer
    // has no cheque in the period and must not appear.
    EXPECT_TRUE(sheet.contains(u8("عمر التاجر"))) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains(u8("علي المشتري"))) << sheet.toStdString();
    // Neither end of the period is the date of the listed sale, so these dates can come only from
    // the heading. Either date form is accepted.
    for (const int d : {-30, 0}) {
        const QDate date = kToday.addDays(d);
        EXPECT_TRUE(sheet.contains(date.toString(Qt::ISODate)) ||
                    sheet.contains(date.toString(QStringLiteral("dd/MM/yyyy"))))
            << "the period printed: " << sheet.toStdString();
    }

    // Chosen again by the list's own choice, the method total hides as well.
    chooseMethod("نقداً");
    press("B_apply");
    ASSERT_TRUE(methodTotalShown());
    auto* box = child<QComboBox>(w, "DBLookupComboBox1");
    // Picking the entry that is already current does not change the index, so no change signal
    // would come; activated is what the box sends for such a pick, and here it is sent by hand.
    emit box->activated(box->currentIndex());
    EXPECT_FALSE(methodTotalShown());

    // At the size of a small laptop's screen, filtered, to look at.
    press("B_apply");
    // The screen opens maximized, and that state has to be lifted before a size of its own can
    // take effect. The events are then run so that the layout has settled before the picture is
    // taken.
    w.setWindowState(Qt::WindowNoState);
    w.resize(1366, 768);
    QApplication::processEvents();
    grab(w, "F_TransDayType_1366x768");

    // Unticked: every method again, the method total hidden.
    child<QCheckBox>(w, "CheckBox1")->setChecked(false);
    press("B_apply");
    EXPECT_EQ(rows(), 4);
    EXPECT_FALSE(methodTotalShown());
    w.close();
}

// The screen object outlives its closing. Showing it again puts the dates back to the last 30 days
// and hides the method total, but keeps the list, the period total, the chosen method and the
// tick.
TEST_F(SalesMovementScreen, ShowingAgainResetsTheDatesAndKeepsTheList) {
    auto& w = screen();
    ASSERT_TRUE(showActive(&w));
    child<QCheckBox>(w, "CheckBox1")->setChecked(true);
    chooseMethod("صكوك");
    // A short period around the two sales of ten days ago. With cheque ticked the list has just
    // ids[2], while the period total is 250 + 40.5 = 290.5.
    setPeriod(-12, -8);
    press("B_apply");
    ASSERT_TRUE(methodTotalShown());
    press("B_Close");
    EXPECT_FALSE(w.isVisible());

    ASSERT_TRUE(showActive(&w));
    EXPECT_EQ(child<QDateEdit>(w, "CalendarPicker1")->date(), kToday.addDays(-30));
    EXPECT_EQ(child<QDateEdit>(w, "CalendarPicker2")->date(), kToday);
    EXPECT_FALSE(methodTotalShown());
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{ids[2]})) << "the last result stays";
    // Still the total of the short period applied before, not the 399.75 of the dates now on the
    // screen.
    EXPECT_NEAR(amount(label("DBText_Sum_tot")), 290.5, 1e-3);
    EXPECT_EQ(child<QComboBox>(w, "DBLookupComboBox1")->currentText(), u8("صكوك"));
    EXPECT_TRUE(child<QCheckBox>(w, "CheckBox1")->isChecked());

    // "To" before "from", and a period without sales: nothing listed, empty totals, an empty
    // report.
    for (const auto& [from, to] : {std::pair{-5, -20}, std::pair{-9, -1}}) {
        // The first pair has its end before its start; the second falls in the gap between the
        // sales of ten days ago and today's.
        setPeriod(from, to);
        press("B_apply");
        EXPECT_EQ(rows(), 0) << from << ".." << to;
        // On the screen a total without invoices is empty, whereas the report prints it as 0,
        // which is checked below.
        EXPECT_TRUE(label("DBText_Sum_tot")->text().isEmpty()) << from << ".." << to;
        EXPECT_TRUE(label("DBText_Sum_Tot_Type_Pay")->text().isEmpty()) << from << ".." << to;
        const QStringList sheet = printed();
        EXPECT_FALSE(sheet.contains(u8("عمر التاجر")));
        // The pattern takes a whole text such as "0" or "0.00" but not "10", and exactly one must
        // be there: the sum, with no row adding another.
        EXPECT_EQ(sheet.filter(QRegularExpression(QStringLiteral("^0(\\.0+)?$"))).size(), 1)
            << "the printed sum is 0: " << sheet.join(u'|').toStdString();
    }
    w.close();
}

TEST_F(SalesMovementScreen, ExportWritesTheListedInvoicesToTheFileChosen) {
    auto& w = screen();
    ASSERT_TRUE(showActive(&w));
    press("B_apply");
    test::TempDir dir;
    QString suggested;
    QString answer;
    // Takes the place of the file dialog. The answer is captured by reference, so each case sets
    // it before the export; an empty one means that the user cancelled.
    w.setExportPathChooser([&](QWidget*, const QString& name) {
        suggested = name;
        return answer;
    });
    std::vector<QString> opened;
    // Records the path instead of starting a program for it, and returns false, as when nothing
    // opened the file.
    w.setFileOpener([&](const QString& path) {
        opened.push_back(path);
        return false;
    });

    struct Case {
        const char* what;
        std::string path;
        bool written;
    };
    const Case cases[] = {
        {"cancelled", "", false},
        {"written", dir.file("حركة.xlsx"), true},
        {"into a folder that is not there", dir.file("none/x.xlsx"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scripted.clear();
        errors.clear();
        opened.clear();
        answer = QString::fromStdString(c.path);
        const QString result = w.exportToSpreadsheet();
        // The name carries the period in ISO form: for 1 to 31 May 2026 it is
        // sales-movement-2026-05-01-2026-05-31.xlsx. It is offered before the user decides, so it
        // is the same in the cancelled case.
        EXPECT_EQ(suggested,
                  QStringLiteral("sales-movement-%1-%2.xlsx")
                      .arg(QString::fromStdString(day(-30)), QString::fromStdString(day(0))));
        EXPECT_EQ(result.isEmpty(), !c.written);
        EXPECT_EQ(QFile::exists(answer), c.written);
        EXPECT_EQ(opened.size(), c.written ? 1u : 0u);
        EXPECT_EQ(scripted.texts("inform").size(), c.written ? 1u : 0u) << "told where it went";
        // Three outcomes are kept apart: cancelling is silent, success informs, and a path that
        // cannot be written gives one error.
        EXPECT_EQ(errors.size(), (!c.written && !c.path.empty()) ? 1u : 0u) << "a failure is told";
        if (c.written) {
            QFile f(answer);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Zip archives, and so xlsx files, start with the letters PK.
            EXPECT_TRUE(f.read(2) == "PK") << "a spreadsheet (a zip) was written";
        }
    }
    // The last case left its expected error in the list, which TearDown would otherwise count as a
    // failure.
    errors.clear();
    w.close();

    // Whichever way it is opened, it takes the reports' right.
    const auto right = shell::screenRight("F_TransDayType");
    ASSERT_TRUE(right);
    EXPECT_STREQ(right->right, "B_Reports");
}

// The reports menu: each button opens its screen by name; the item movement goes through
// the real item search and item movement screens.
class ReportsMenu : public SalesMovementScreen {
protected:
    // The menu needs real modal windows, so it gets the Qt interaction; the scripted one of the
    // base fixture stays with the sales screens.
    shell::ui::QtInteraction qt;
    std::unique_ptr<stock::ui::StockScreens> stock;
    std::vector<std::string> opened;

    void SetUp() override {
        SalesMovementScreen::SetUp();
        stock =
            std::make_unique<stock::ui::StockScreens>(*dm, qt, [this] { return session.get(); });
        stock->registerWith(qt);
        // Under these three names a function is registered that notes the name and answers OK, so
        // the tests see which screen a button asks for without one coming up.
        for (const char* name : {"F_Stock_Bal", "F_TransDayType", "F_TranDayIn_Money"})
            qt.registerScreen(name, [this, name] {
                opened.emplace_back(name);
                return Answer::Ok;
            });
    }
    void TearDown() override {
        // The stock screens read the session through their function, so they go before the base
        // fixture's teardown.
        stock.reset();
        SalesMovementScreen::TearDown();
    }
};

TEST_F(ReportsMenu, EachButtonOpensItsScreenByMouseAndKeyboard) {
    auto& menu = stock->reportMenu();
    ASSERT_TRUE(showActive(&menu));
    EXPECT_EQ(menu.objectName(), QStringLiteral("F_Report"));
    EXPECT_EQ(menu.windowTitle(), u8("التقارير"));
    EXPECT_EQ(menu.layoutDirection(), Qt::RightToLeft);
    const QRect screenArea = menu.screen()->availableGeometry();
    // The few pixels allowed take up the rounding when a window is centred.
    EXPECT_LE((menu.frameGeometry().center() - screenArea.center()).manhattanLength(), 4)
        << "centred";

    struct Button {
        const char* name;
        const char* caption;
        const char* opens; // nullptr: closes the menu
    };
    const Button buttons[] = {
        {"Button3", "قيمة المخزون (جرد المخزون)", "F_Stock_Bal"},
        {"B_Report_Sales", "تقرير عن حركة المبيعات ", "F_TransDayType"},
        {"B_Report_in_money", "تقرير عن حركة المقبوضات", "F_TranDayIn_Money"},
        {"Button1", "حركة الصنف #Item No#", nullptr},
        {"B_Close", "اغلاق Close", nullptr},
    };
    // Starts below zero so that the first button passes even at the very top; after that each has
    // to lie lower than the one before.
    int above = -1;
    for (const Button& b : buttons) {
        auto* button = child<QPushButton>(menu, b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), u8(b.caption));
        EXPECT_GT(button->y(), above) << b.name << " below the one before";
        above = button->y();
        // Buttons without a screen name are checked for caption and place but not pressed here.
        // Button1 starts the modal item search, which would block click() with no watcher running;
        // the next test covers it.
        if (!b.opens) continue;
        opened.clear();
        button->click();
        EXPECT_EQ(opened, std::vector<std::string>{b.opens}) << b.name;
    }
    grab(menu, "F_Report");

    // Keyboard: the arrows go down the column, Enter presses the focused button.
    child<QPushButton>(menu, "Button3")->setFocus();
    opened.clear();
    // Each key goes to whichever widget has the focus at that moment, because the arrow before it
    // has moved the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("B_Report_Sales"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    // Two steps down reach the receipts report, which Return opens; one step up goes back to the
    // sales report, which Enter opens. Return and the keypad's Enter are different keys in Qt, so
    // both are tried.
    EXPECT_EQ(opened, (std::vector<std::string>{"F_TranDayIn_Money", "F_TransDayType"}));
    EXPECT_TRUE(menu.isVisible());

    // Escape closes, and so does Close.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible());
    ASSERT_TRUE(showActive(&menu));
    child<QPushButton>(menu, "B_Close")->click();
    EXPECT_FALSE(menu.isVisible());

    // Opened by name, it takes the reports' right.
    const auto right = shell::screenRight("F_Report");
    ASSERT_TRUE(right);
    EXPECT_STREQ(right->right, "B_Reports");
}

TEST_F(ReportsMenu, ItemMovementShowsTheItemChosenInTheSearch) {
    addItems(*dm); // stored after the catalogue was read at start-up
    const auto pencil =
        data::queryScalar(dm->connection(), "SELECT ID FROM ITEMS WHERE ID_ITEM = '111'").toInt();
    const auto notebook =
        data::queryScalar(dm->connection(), "SELECT ID FROM ITEMS WHERE ID_ITEM = '222'").toInt();
    // The notebook is sold on two invoices and the pencil on one, which gives the 2 and 1 lines
    // expected below.
    test::addSaleLine(dm->connection(), ids[2], notebook, 2, 4);
    test::addSaleLine(dm->connection(), ids[3], notebook, 1, 4);
    test::addSaleLine(dm->connection(), ids[3], pencil, 5, 1.5);
    auto& menu = stock->reportMenu();
    ASSERT_TRUE(showActive(&menu));

    struct Case {
        const char* search;
        bool ok;           // the search closed with OK
        std::int64_t item; // the item movement shown for (0: not shown)
        int lines;         // its sales lines
        bool warned;
    };
    // The notebook is found by name and the pencil by its number. Cancelling the search shows
    // neither an item nor a warning; confirming it with nothing found gives the warning.
    const Case cases[] = {
        {"دفتر", true, notebook, 2, false},
        {"111", true, pencil, 1, false},
        {"دفتر", false, 0, 0, false},
        {"لا يوجد صنف بهذا الاسم", true, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        std::vector<QString> seen;
        // These starting values mean that no movement window came up: 0 is what the cases expect
        // for that, and -1 cannot be a number of lines.
        std::int64_t shownItem = 0;
        int shownLines = -1;
        QString warning;
        // One press of Button1 can bring up two windows in turn, the search and then the movement
        // or the message box. They are told apart by name or type, and the handler closes each so
        // that the press can return.
        ModalWatch watch([&](QWidget* m) {
            seen.push_back(m->objectName());
            if (m->objectName() == QStringLiteral("F_QUERY_FIND_ITEM")) {
                auto* text = child<QLineEdit>(*m, "SearchBox1");
                text->clear();
                typeText(text, u8(c.search));
                if (!c.ok) {
                    QTest::keyClick(text, Qt::Key_Escape);
                    return;
                }
                // (Enter in the box and again on OK is the search dialog's own test; which
                // widget has the focus is not reliable on the offscreen platform.)
                child<QPushButton>(*m, "B_OK")->click();
            } else if (auto* movement = qobject_cast<stock::ui::TForm2*>(m)) {
                // Read while the movement window is open: the item it shows is the current record
                // of the shared ITEMS dataset.
                shownItem = dm->iTEMS->integer("ID");
                shownLines = child<ui::DBGrid>(*movement, "DBGrid1")->model()->rowCount();
                grab(*movement, "Form2_from_F_Report");
                movement->reject();
            } else if (auto* box = qobject_cast<QMessageBox*>(m)) {
                warning = box->text();
                box->accept();
            }
        });
        child<QPushButton>(menu, "Button1")->click();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), QStringLiteral("F_QUERY_FIND_ITEM"));
        EXPECT_EQ(shownItem, c.item);
        if (c.item) {
            EXPECT_EQ(shownLines, c.lines);
        }
        // Compared in every case, so a message box that was not expected fails as well as a
        // missing one.
        EXPECT_EQ(warning, c.warned ? u8(stock::ui::kNoItemChosen) : QString());
    }
    // The item movement goes through its own windows, so none of the three names registered in
    // SetUp may have been asked for.
    EXPECT_TRUE(opened.empty());
    menu.close();
}

} // namespace
