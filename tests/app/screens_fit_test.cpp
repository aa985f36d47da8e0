// Every window of the program on the smallest screen it is made for, 1366 x 768: the window
// lies inside the screen and every control inside its window, with room for its caption. A
// grab of each window is kept for looking at.
#include "accounts/ui/accounts_screens.h"
#include "accounts/ui/tf_accounts.h"
#include "accounts/ui/tf_accounts_sheets.h"
#include "accounts/ui/tf_in_money.h"
#include "accounts/ui/tf_list_customer.h"
#include "accounts/ui/tf_out_money.h"
#include "accounts/ui/tf_rent_item.h"
#include "accounts/ui/tf_search_by_name_acc.h"
#include "accounts/ui/tf_select_accounts.h"
#include "accounts/ui/tf_tran_accounting.h"
#include "accounts/ui/tf_tran_day_in_money.h"
#include "accounts/ui/tf_tree_accounts.h"
#include "app_screens.h"
#include "payroll/ui/payroll_screens.h"
#include "payroll/ui/tf_employee.h"
#include "payroll/ui/tf_salary.h"
#include "peripherals/ui/tf_main2020.h"
#include "peripherals/ui/tf_qrcode.h"
#include "sales/ui/sales_screens.h"
#include "sales/ui/tf_looksys.h"
#include "sales/ui/tf_looksys1.h"
#include "sales/ui/tf_notes_item_in_voucher.h"
#include "sales/ui/tf_qty.h"
#include "sales/ui/tf_trans_day_type.h"
#include "sales/ui/tform1.h"
#include "shell/settings.h"
#include "shell/ui/password_dlg.h"
#include "shell/ui/qt_interaction.h"
#include "shell/ui/shell_screens.h"
#include "shell/ui/tf_about.h"
#include "shell/ui/tf_car_information.h"
#include "shell/ui/tf_date.h"
#include "shell/ui/tf_info_company.h"
#include "shell/ui/tf_lab.h"
#include "shell/ui/tf_login.h"
#include "shell/ui/tf_main.h"
#include "shell/ui/tf_qrcode2025.h"
#include "shell/ui/tf_setting.h"
#include "shell/ui/tf_type_of_voucher.h"
#include "shell/ui/tf_type_pay.h"
#include "stock/ui/stock_screens.h"
#include "stock/ui/tf_item.h"
#include "stock/ui/tf_query_find_item.h"
#include "stock/ui/tf_report.h"
#include "stock/ui/tf_stock_bal.h"
#include "stock/ui/tform2.h"
#include "support/test_support.h"
#include "ui/dataset_model.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zumraqa {
namespace {

using Window = std::pair<const char*, std::function<QWidget&()>>;

// Message boxes a window raises as it is shown are answered No / Cancel, so that nothing
// waits for a user.
class ModalCloser : public QObject {
public:
    // A window may raise its message box inside its constructor or its show(), which blocks the
    // caller in a nested event loop. Timer events are still delivered there, so a check every 20
    // ms finds the active modal dialog and rejects it. Without this the test would hang at the
    // first such box.
    ModalCloser() {
        connect(&m_timer, &QTimer::timeout, this, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

// Whether a control's contents scroll (a grid's cells, a scroll area's page): what lies
// outside such a view is scrolled, not clipped.
bool scrolls(const QWidget* w, const QWidget* window) {
    // Climbs from the parent of the control up to the window. A grid's cell editor, for instance,
    // has the viewport as an ancestor, and the viewport's parent is the grid, so it counts as
    // scrolled. The climb starts at the parent, so a viewport does not count as scrolled by its
    // own area and is still measured.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()))
            if (p == area->viewport()) return true;
    return false;
}

// What is wrong with the window's fit: controls reaching outside it, buttons and labels too
// small for their caption, and grid columns titled with a field's bare name.
std::vector<std::string> misfits(QWidget& window) {
    // Stays empty when the window fits. Problems are gathered instead of stopping at the first, so
    // one run shows all that were found in the window.
    std::vector<std::string> found;
    // The window must already be shown and laid out, since real positions and sizes are read. The
    // frame geometry is compared, so title bar and borders have to fit on the screen as well.
    const QRect screen = window.screen()->geometry();
    if (!screen.contains(window.frameGeometry()))
        found.push_back("the window reaches outside the screen");
    // The search goes through all levels of children, so controls inside panels and group boxes
    // are measured too.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Visibility is asked relative to the window, so the pages of a tab control that are not
        // in front are left out. Children that are windows themselves have their own place on the
        // screen and cannot be measured against this one.
        if (!w->isVisibleTo(&window) || w->isWindow() || scrolls(w, &window)) continue;
        // A toolbar's overflow button, and what it hides, are the toolbar's own business.
        if (qobject_cast<QToolBar*>(w->parentWidget()) && !w->isVisible()) continue;
        const QString name = w->objectName().isEmpty()
                                 ? QString::fromLatin1(w->metaObject()->className())
                                 : w->objectName();
        // Reported once, at the outermost control that reaches out.
        auto out = [&window](const QWidget* c) {
            // The control's corner is translated into the window's coordinates, where the window's
            // own rectangle starts at 0,0. Nested controls are thus measured like direct children.
            return !window.rect().contains(QRect(c->mapTo(&window, QPoint(0, 0)), c->size()));
        };
        // A control is reported when it reaches out and its parent does not, or when its parent is
        // the window itself. If a panel sticks out together with its ten buttons, the panel gives
        // one message and the buttons none.
        if (out(w) && (w->parentWidget() == &window || !out(w->parentWidget())))
            found.push_back(name.toStdString() + " reaches outside the window");
        // A grid's column titled with its field's bare name. The salary statement's fields are
        // named in English words, and those names are its titles; so is the employee's
        // "Brithdate".
        const bool namesAreTitles = window.objectName() == QLatin1String("F_Employee") &&
                                    w->objectName() == QLatin1String("DBGrid2");
        // Only grids on a DatasetModel can be checked, because the field name behind each column
        // is known there. Hidden columns and columns without a field are passed over.
        if (auto* grid = qobject_cast<QTableView*>(w); grid && !namesAreTitles)
            if (auto* model = qobject_cast<const ui::DatasetModel*>(grid->model()))
                for (int c = 0; c < model->columnCount(); ++c)
                    if (!grid->isColumnHidden(c) &&
                        !model->columns()[std::size_t(c)].field.isEmpty() &&
                        model->columns()[std::size_t(c)].field != QLatin1String("Brithdate") &&
                        model->headerData(c, Qt::Horizontal).toString() ==
                            model->columns()[std::size_t(c)].field)
                        found.push_back(name.toStdString() + " shows the bare field name " +
                                        model->columns()[std::size_t(c)].field.toStdString());
        // Remains empty for controls that are neither buttons nor labels, and for labels that wrap
        // or show a picture. An empty caption skips the width check below.
        QString caption;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) caption = b->text();
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull())
            caption = l->text();
        // The minimum size hint is the width the control asks for under its current style and
        // font. Captions with a line break or with a "<", which may be rich text, are not judged
        // by this measure.
        if (!caption.isEmpty() && !caption.contains(QLatin1Char('\n')) &&
            !caption.contains(QLatin1Char('<')) && w->width() < w->minimumSizeHint().width())
            found.push_back(name.toStdString() + " is too narrow for \"" + caption.toStdString() +
                            "\"");
    }
    return found;
}

// The name becomes the file name, so two windows checked under one name would overwrite each
// other's picture.
void grab(QWidget& window, const char* name) {
    QDir().mkpath(QStringLiteral(ZUMRAQA_GRAB_DIR "/fit"));
    window.grab().save(QStringLiteral(ZUMRAQA_GRAB_DIR "/fit/%1.png").arg(QString::fromUtf8(name)));
}

// Members are declared in order of dependence: the data module comes from the database, the main
// window uses the data module, and the screens use both. Destruction runs in reverse, so a new
// member belongs after everything it refers to.
struct ScreensFit : ::testing::Test {
    test::TestDatabase db;
    shell::ui::QtInteraction ui;
    shell::Settings settings;
    std::unique_ptr<data::DataModule> dm;
    std::unique_ptr<shell::ui::TF_main> window;
    std::unique_ptr<app::AppScreens> screens;
    std::unique_ptr<peripherals::TF_Qrcode> qrcode;
    std::unique_ptr<peripherals::TF_Main2020> main2020;
    std::unique_ptr<shell::ui::TF_LOGIN> login;

    void SetUp() override {
        {
            // The inner block releases this connection before the data module is made. The long
            // names and the amount of over a million give the windows wide contents to show.
            auto c = db.connect();
            const auto customer = test::addAccount(*c, "مؤسسة الأمل للتجارة والمقاولات العامة", 8);
            test::addItem(*c, "6251001", "شاي أخضر ممتاز عبوة كبيرة مستورد", 5);
            test::addSale(*c, customer, "2026-12-12", 1, 1234567.5);
        }
        dm = db.dataModule();
        window = std::make_unique<shell::ui::TF_main>(*dm, ui);
        screens = std::make_unique<app::AppScreens>(*dm, ui, settings, *window);
        // The fit is measured against the real screen, so a display of another size would make the
        // result meaningless. A failed assertion in SetUp keeps the test body from running.
        ASSERT_EQ(QApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768));
    }
    void TearDown() override {
        // The windows made inside the tests go first, then the screens, and the main window last:
        // the two peripheral windows and the screens were built with a pointer or reference to it.
        login.reset();
        main2020.reset();
        qrcode.reset();
        screens.reset();
        window.reset();
    }

    // Takes the windows one at a time: build, show, wait until settled, grab, judge, hide. The
    // functions in the list are called only when their turn comes, so a message box raised while a
    // window is being built is already covered by the closer.
    void check(const std::vector<Window>& windows) {
        ModalCloser closer;
        for (const auto& [name, get] : windows) {
            SCOPED_TRACE(name);
            QWidget& w = get();
            w.show();
            // A window that never appears cannot be measured, and this assertion leaves check() at
            // once, so the windows after it in the list are not judged.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            QApplication::processEvents();
            // Under a window manager the window is placed, framed and sized in the manager's
            // own time: given that time to come inside the screen before it is judged.
            QTest::qWaitFor([&w] { return w.screen()->geometry().contains(w.frameGeometry()); });
            // Saved before the judgement, so a window that fails has its picture too. The failures
            // below are not fatal and the loop goes on to the next window.
            grab(w, name);
            for (const std::string& m : misfits(w))
                ADD_FAILURE() << name << ": " << m << " (frame " << frameText(w) << ")";
            // Restored from maximised, the window comes back inside the screen.
            if (w.isMaximized()) {
                // The size a window returns to is separate from its maximised size, so a window
                // that passed above could still come back too large or partly off the screen.
                w.showNormal();
                QApplication::processEvents();
                // The outcome of the wait is not used here: if time runs out, the expectation
                // below reports the frame as it then stands.
                QTest::qWaitFor([&w] {
                    return !w.isMaximized() && w.screen()->geometry().contains(w.frameGeometry());
                });
                EXPECT_TRUE(w.screen()->geometry().contains(w.frameGeometry()))
                    << name << " restored (frame " << frameText(w) << ")";
            }
            // Hidden before the next one is shown, so that each window is exposed and grabbed
            // without the earlier ones over it.
            w.hide();
            QApplication::processEvents();
        }
    }

    // Gives position and size in one short text: a window filling the screen reads "0,0 1366x768".
    static std::string frameText(const QWidget& w) {
        const QRect f = w.frameGeometry();
        return std::to_string(f.x()) + "," + std::to_string(f.y()) + " " +
               std::to_string(f.width()) + "x" + std::to_string(f.height());
    }
};

// The check itself sees a control pushed out of its window and a caption cut short.
TEST(ScreensFitCheck, SeesControlsOutsideTheWindowAndCutCaptions) {
    QDialog d;
    d.resize(300, 200);
    auto* out = new QPushButton(QStringLiteral("اغلاق Close"), &d);
    out->setObjectName(QStringLiteral("B_Out"));
    // Starts at 260 and is 120 wide, so it ends at 380 in a window 300 wide.
    out->setGeometry(260, 10, 120, 30);
    auto* narrow = new QPushButton(QStringLiteral("طباعة التقرير Print the report"), &d);
    narrow->setObjectName(QStringLiteral("B_Narrow"));
    // Lies inside the window, but its 40 pixels cannot hold the long caption, so only the width
    // check can report it.
    narrow->setGeometry(10, 60, 40, 30);
    // The counterexample: inside the window and wide enough, it must add no message.
    auto* fine = new QPushButton(QStringLiteral("موافق OK"), &d);
    fine->setGeometry(10, 120, 120, 30);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const std::vector<std::string> expected = {
        "B_Out reaches outside the window",
        "B_Narrow is too narrow for \"طباعة التقرير Print the report\""};
    // Compares the whole list, so an extra message fails the test as surely as a missing one. The
    // order is that in which the buttons were added to the dialog.
    EXPECT_EQ(misfits(d), expected);
}

TEST_F(ScreensFit, EveryWindowFitsTheSmallestScreen) {
    auto& shell = screens->shell();
    auto& accounts = screens->accounts();
    auto& stock = screens->stock();
    // The functions capture local names by reference, which is sound because check() calls them
    // all before it returns and keeps none.
    check({
        {"F_main", [&]() -> QWidget& { return *window; }},
        {"F_LOGIN",
         [&]() -> QWidget& {
             // Kept in the fixture because check() goes on using the reference after this function
             // has returned. A local window would be gone by then.
             login = std::make_unique<shell::ui::TF_LOGIN>(*dm, ui);
             return *login;
         }},
        {"F_Date", [&]() -> QWidget& { return shell.date(); }},
        {"F_type_pay", [&]() -> QWidget& { return shell.typePay(); }},
        {"F_Type_of_voucher", [&]() -> QWidget& { return shell.typeOfVoucher(); }},
        {"F_lab", [&]() -> QWidget& { return shell.lab(); }},
        {"PasswordDlg1", [&]() -> QWidget& { return shell.passwordDlg1(); }},
        {"PasswordDlg", [&]() -> QWidget& { return shell.passwordDlg(); }},
        {"F_Qrcode2025", [&]() -> QWidget& { return shell.dayPicker(); }},
        {"F_infoCompany", [&]() -> QWidget& { return shell.infoCompany(); }},
        {"F_CarInformation", [&]() -> QWidget& { return shell.carInformation(); }},
        {"F_About", [&]() -> QWidget& { return shell.about(); }},
        {"F_Setting", [&]() -> QWidget& { return shell.setting(); }},
        {"F_Accounts", [&]() -> QWidget& { return accounts.accounts(); }},
        {"F_Accounts_Sheets", [&]() -> QWidget& { return accounts.accountsSheets(); }},
        {"F_SearchByNameAcc", [&]() -> QWidget& { return accounts.searchByNameAcc(); }},
        {"F_ListCustomer", [&]() -> QWidget& { return accounts.listCustomer(); }},
        {"F_in_money", [&]() -> QWidget& { return accounts.inMoney(); }},
        {"F_Out_Money", [&]() -> QWidget& { return accounts.outMoney(); }},
        {"F_TranDayIn_Money", [&]() -> QWidget& { return accounts.tranDayInMoney(); }},
        {"F_rent_item", [&]() -> QWidget& { return accounts.rentItem(); }},
        {"F_TreeAccounts", [&]() -> QWidget& { return accounts.treeAccounts(); }},
        {"F_Select_Accounts", [&]() -> QWidget& { return accounts.selectAccounts(); }},
        {"F_TranAccounting", [&]() -> QWidget& { return accounts.tranAccounting(); }},
        {"F_item", [&]() -> QWidget& { return stock.item(); }},
        {"F_Stock_Bal", [&]() -> QWidget& { return stock.stockBal(); }},
        {"Form2", [&]() -> QWidget& { return stock.form2(); }},
        {"F_QUERY_FIND_ITEM", [&]() -> QWidget& { return stock.findItem(); }},
        {"F_Report", [&]() -> QWidget& { return stock.reportMenu(); }},
        {"F_Salary", [&]() -> QWidget& { return screens->payroll().salary(); }},
        {"F_Employee", [&]() -> QWidget& { return screens->payroll().employee(); }},
        {"F_Qrcode",
         [&]() -> QWidget& {
             // Built at its turn and owned by the fixture, like the login window, but given the
             // main window, which must therefore outlive it.
             qrcode = std::make_unique<peripherals::TF_Qrcode>(window.get());
             return *qrcode;
         }},
        {"F_Main2020",
         [&]() -> QWidget& {
             main2020 = std::make_unique<peripherals::TF_Main2020>(window.get());
             return *main2020;
         }},
    });
}

// The sales and supply screens, the fullest windows of the program.
TEST_F(ScreensFit, EverySalesWindowFitsTheSmallestScreen) {
    // A test of its own gets a fresh fixture, so these windows start from a new database and new
    // screens, whatever the other test did.
    auto& sales = screens->sales();
    check({
        {"F_LOOKSYS", [&]() -> QWidget& { return sales.looksys(); }},
        {"F_LOOKSYS1", [&]() -> QWidget& { return sales.looksys1(); }},
        {"F_QTY", [&]() -> QWidget& { return sales.qty(); }},
        {"F_Notes_item_in_Voucher", [&]() -> QWidget& { return sales.notes(); }},
        {"Form1", [&]() -> QWidget& { return sales.form1(); }},
        {"F_TransDayType", [&]() -> QWidget& { return sales.transDayType(); }},
    });
}

} // namespace
} // namespace zumraqa
