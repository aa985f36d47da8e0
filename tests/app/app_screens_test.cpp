// The subsystems' screens wired together as the desktop program wires them: every screen an
// operation asks for by name is there, and one sale runs through the real pickers of three
// subsystems.
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QKeyEvent>
#include <QTableWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "accounts/ui/accounts_screens.h"
#include "accounts/ui/tf_search_by_name_acc.h"
#include "app_screens.h"
#include "read_bursts.h"
#include "data/errors.h"
#include "data/sqlcipher_connection.h"
#include <QEventLoop>
#include "sales/ui/tf_looksys.h"
#include "shell/database_setup.h"
#include "shell/session.h"
#include "shell/ui/tf_login.h"
#include "sales/sales.h"
#include "sales/ui/sales_screens.h"
#include "shell/settings.h"
#include "shell/ui/qt_interaction.h"
#include "shell/ui/tf_main.h"
#include "support/test_support.h"

namespace zumraqa {
namespace {

using data::Value;

// The program as main() makes it, over a database the test has filled beforehand (the data
// module's open queries hold the file while they are read).
struct AppFixture : ::testing::Test {
    test::TestDatabase db;
    shell::ui::QtInteraction ui;
    shell::Settings settings;
    std::unique_ptr<data::DataModule> dm;
    std::unique_ptr<shell::ui::TF_main> window;
    std::unique_ptr<app::AppScreens> screens;
    void start() {
        dm = db.dataModule();
        window = std::make_unique<shell::ui::TF_main>(*dm, ui);
        screens = std::make_unique<app::AppScreens>(*dm, ui, settings, *window);
    }
    void TearDown() override {
        screens.reset();
        window.reset();
    }
    // Logs `name` in through the main window's login dialog.
    void logIn(const char* name, const char* password) {
        ASSERT_TRUE(dm->ABSTable_users->locate("UserName", Value(name)));
        QTimer::singleShot(0, window.get(), [this, password] {
            window->loginDialog().findChild<QLineEdit*>(QStringLiteral("E_password"))->setText(QString::fromUtf8(password));
            window->loginDialog().findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        });
        ASSERT_TRUE(window->login());
    }
    // What `act` showed, each closed as it came: a screen's name, or the text of a message box.
    std::vector<std::string> shownBy(const std::function<void()>& act) {
        std::vector<std::string> shown;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&shown] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            if (auto* box = qobject_cast<QMessageBox*>(d)) shown.push_back(box->text().toStdString());
            else shown.push_back(d->objectName().toStdString());
            d->reject();
        });
        poll.start(10);
        act();
        return shown;
    }
};

TEST_F(AppFixture, EveryScreenTheOperationsAskForIsThere) {
    start();
    for (const char* name : {"F_Type_of_voucher", "F_type_pay", "F_Date", "F_lab", "F_CarInformation",
                             "F_infoCompany", "F_ListCustomer", "F_SearchByNameAcc", "F_Accounts",
                             "F_Accounts_Sheets", "F_QUERY_FIND_ITEM", "Form2", "F_item", "F_Stock_Bal",
                             "F_LOOKSYS", "F_Notes_item_in_Voucher", "Form1", "F_Qrcode", "F_Main2020",
                             "F_in_money", "F_Out_Money", "F_rent_item", "F_TranDayIn_Money", "F_Report",
                             "F_TransDayType"})
        EXPECT_TRUE(ui.hasScreen(name)) << name;
}

// Answers modal windows as they come, by their object names, until none is left to answer.
class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::map<std::string, std::function<void(QDialog&)>> answers)
        : m_answers(std::move(answers)) {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(10);
    }
    std::vector<std::string> seen;

private:
    void poll() {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        const std::string name = d->objectName().toStdString();
        if (!seen.empty() && seen.back() == name && m_last == d) return; // still closing
        seen.push_back(name);
        m_last = d;
        auto it = m_answers.find(name);
        if (it == m_answers.end()) {
            d->reject();
            return;
        }
        it->second(*d);
    }
    std::map<std::string, std::function<void(QDialog&)>> m_answers;
    QTimer m_timer;
    QDialog* m_last = nullptr;
};

TEST_F(AppFixture, ASaleOnACustomersAccountThroughTheRealPickers) {
    std::int64_t customer = 0, item = 0;
    {
        auto c = db.connect();
        customer = test::addAccount(*c, "زبون التجربة", 8);
        item = test::addItem(*c, "6251001", "شاي أخضر", 5);
        test::exec(*c, "UPDATE ITEMS SET PRICE_BOX = 55, UNIT_ONE = 1, UNIT_BOX = 2, CAP = 12 WHERE ID = :id",
                   {{"id", Value(item)}});
    }
    start();
    ModalDriver driver({
        {"F_Type_of_voucher", [](QDialog& d) { d.accept(); }},
        {"F_type_pay",
         [this](QDialog& d) {
             ASSERT_TRUE(dm->Type_Pay->locate("id", Value(4)));
             d.accept();
         }},
        {"F_ListCustomer",
         [this, customer](QDialog& d) {
             auto* list = dm->dataset("ABSQuery_List_Cust");
             ASSERT_NE(list, nullptr);
             ASSERT_TRUE(list->locate("no_st", Value(customer)));
             d.accept();
         }},
        {"F_QUERY_FIND_ITEM",
         [this, item](QDialog& d) {
             ASSERT_TRUE(dm->ABSQuery_FIND_ITEM_byname->locate("ID", Value(item)));
             auto* box = d.findChild<QRadioButton*>(QStringLiteral("rgSelect_one_box_1"));
             ASSERT_NE(box, nullptr);
             box->setChecked(true);
             d.accept();
         }},
        {"F_QTY",
         [](QDialog& d) {
             auto* qty = d.findChild<QLineEdit*>(QStringLiteral("edt1"));
             ASSERT_NE(qty, nullptr);
             qty->setText(QStringLiteral("٢"));
             d.accept();
         }},
    });
    sales::Sales& sale = screens->sales().sales();
    sale.showing();
    ASSERT_TRUE(sale.create());

    auto& h = *dm->ABSTable1_Looksys;
    EXPECT_EQ(h.value("StNo").toInt(), customer);
    EXPECT_EQ(h.value("idDisplay").toInt(), 4);
    auto& lines = *dm->ABSTable2_d_z;
    ASSERT_EQ(lines.recordCount(), 1);
    lines.first();
    EXPECT_EQ(lines.value("id_item").toInt(), item);
    EXPECT_EQ(lines.value("ID_uNIT").toInt(), 2);
    EXPECT_NEAR(lines.value("Qty").toDouble(), 2, 1e-3);
    // The dialog's way prices a box as its pieces (retail price x CAP), not at PRICE_BOX.
    EXPECT_NEAR(lines.value("Price").toDouble(), 60, 1e-3);
    EXPECT_NEAR(h.value("Tot").toDouble(), 120, 1e-3);
    EXPECT_EQ(driver.seen, (std::vector<std::string>{"F_Type_of_voucher", "F_type_pay", "F_ListCustomer",
                                                      "F_QUERY_FIND_ITEM", "F_QTY"}));
}

// Every way into a screen asks the core for the right the main window's button needs: the
// sales screen's accounts and statement buttons and the account search's menu too.
TEST_F(AppFixture, EveryWayIntoAScreenChecksTheRightOfItsMainWindowButton) {
    {
        auto c = db.connect();
        shell::addUser(*c, "clerk", "clerk-pw", {"B_Sales"});
    }
    start();
    auto& looksys = screens->sales().looksys();
    auto& search = screens->accounts().searchByNameAcc();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"by name", [this] { ui.showModal("F_Accounts"); }},
        {"sales screen's accounts button",
         [&looksys] { looksys.findChild<QPushButton*>(QStringLiteral("B_Accounts"))->click(); }},
        {"account search's menu", [&search] { search.findChild<QAction*>(QStringLiteral("N1"))->trigger(); }},
        {"main window", [this] { screens->open("F_Accounts"); }},
    };
    logIn("clerk", "clerk-pw");
    for (const auto& [way, open] : ways) {
        SCOPED_TRACE(way);
        EXPECT_EQ(shownBy(open), std::vector<std::string>{shell::noRightMessage("B_Accounts")});
    }
    EXPECT_EQ(shownBy([&looksys] { looksys.findChild<QPushButton*>(QStringLiteral("B_SHEET_Accounting"))->click(); }),
              std::vector<std::string>{shell::noRightMessage("B_Account_Sheet")});

    // The administrator holds the right: the same ways open the screen.
    logIn(test::kAdmin, test::kAdminPassword);
    for (const auto& [way, open] : ways) {
        SCOPED_TRACE(way);
        EXPECT_EQ(shownBy(open), std::vector<std::string>{"F_Accounts"});
    }
}

// The employees and salaries buttons show for a user who holds their rights and open their
// screens; for one who does not they stay hidden and disabled, and the screens refuse to open.
TEST_F(AppFixture, PayrollButtonsOpenTheirScreensOnlyWithTheirRights) {
    {
        auto c = db.connect();
        shell::addUser(*c, "payroll", "payroll-pw", {"B_emp", "B_Salary"});
        shell::addUser(*c, "clerk", "clerk-pw", {"B_Sales"});
    }
    start();
    const struct {
        const char* button;
        const char* screen;
        const char* right;
    } buttons[] = {{"B_Salary", "F_Salary", "B_Salary"}, {"B_Emp", "F_Employee", "B_emp"}};
    const struct {
        const char* user;
        const char* password;
        bool allowed;
    } users[] = {{"payroll", "payroll-pw", true}, {"clerk", "clerk-pw", false}};
    for (const auto& u : users) {
        logIn(u.user, u.password);
        for (const auto& b : buttons) {
            SCOPED_TRACE(std::string(u.user) + " " + b.button);
            auto* button = window->findChild<QPushButton*>(QString::fromUtf8(b.button));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(!button->isHidden(), u.allowed);
            EXPECT_EQ(button->isEnabled(), u.allowed);
            const auto clicked = shownBy([button] { button->click(); });
            if (u.allowed) {
                EXPECT_EQ(clicked, std::vector<std::string>{b.screen});
            } else {
                EXPECT_TRUE(clicked.empty());
                EXPECT_EQ(shownBy([&] { screens->open(b.screen); }),
                          std::vector<std::string>{shell::noRightMessage(b.right)});
            }
        }
    }
}

// The cash book opened from its two buttons takes each button's caption, and a key on one of
// its sales rows shows that invoice in the invoice view.
TEST_F(AppFixture, TheCashBookTakesItsCallersCaptionAndShowsItsSalesInvoices) {
    std::int64_t sale = 0;
    {
        auto c = db.connect();
        const auto a = test::addAccount(*c, "زبون نقدي", 8);
        sale = test::addSale(*c, a, QDate::currentDate().toString(Qt::ISODate).toStdString(), 1, 75);
        test::addSaleLine(*c, sale, test::addItem(*c, "333", "ممحاة", 75), 1, 75);
    }
    start();
    ASSERT_TRUE(dm->ABSTable_users->locate("UserName", Value(test::kAdmin)));
    QTimer::singleShot(0, window.get(), [this] {
        window->loginDialog().findChild<QLineEdit*>(QStringLiteral("E_password"))->setText(QString::fromUtf8(test::kAdminPassword));
        window->loginDialog().findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    ASSERT_TRUE(window->login());

    QString caption, invoiceShown;
    // Waits for the cash book, notes its caption, and on request lists today's cash and
    // presses Enter on the sale (the invoice view answers from a timer of its own).
    auto whenShown = [&](bool openInvoice) {
        QTimer::singleShot(50, [&, openInvoice] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d && d->objectName() == QStringLiteral("F_rent_item"));
            caption = d->windowTitle();
            if (openInvoice) {
                d->findChild<QPushButton*>(QStringLiteral("B_apply"))->click();
                auto* rows = d->findChild<QTableWidget*>(QStringLiteral("RzDBGrid1"));
                rows->setFocus();
                rows->setCurrentCell(1, 0);
                QTimer::singleShot(50, [&] {
                    auto* view = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    if (!view) return;
                    if (view->objectName() == QStringLiteral("Form1"))
                        invoiceShown = view->findChild<QLineEdit*>(QStringLiteral("DBEdit_id"))->text();
                    view->reject();
                });
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QApplication::sendEvent(rows, &enter);
            }
            d->reject();
        });
    };
    whenShown(true);
    window->findChild<QPushButton*>(QStringLiteral("B_cashMoney"))->click();
    EXPECT_EQ(caption, QString::fromUtf8("النقدية   Cash Money"));
    EXPECT_EQ(invoiceShown, QString::number(sale));

    whenShown(false);
    screens->sales().looksys().findChild<QPushButton*>(QStringLiteral("B_in_money"))->click();
    EXPECT_EQ(caption, QString::fromUtf8("استلام نقدية"));
}

} // namespace
} // namespace zumraqa

namespace zumraqa {

// The desktop's reads lock the file only while it works: once its event loop waits for the
// user, another program writes at once.
TEST(ReadBursts, TheLockGoesWhenTheProgramWaitsForTheUser) {
    test::TestDatabase db;
    auto dm = db.dataModule();
    app::readInBurstsUntilIdle(dm->connection());
    auto other = data::SqlCipherConnection::open(db.path(), test::kKey);
    other->setBusyTimeout(0);
    EXPECT_EQ(data::queryScalar(dm->connection(), "SELECT count(*) FROM STUDENT").toInt(), 0);
    EXPECT_THROW(test::addAccount(*other, "while it works", 8), data::BusyError);
    QEventLoop waiting; // as the program waits for the next key
    QTimer::singleShot(20, &waiting, &QEventLoop::quit);
    waiting.exec();
    EXPECT_NO_THROW(test::addAccount(*other, "while it waits", 8));
    // The program keeps the bursts for its whole run; here the connection goes first, and the
    // later tests' event loops must not call it.
    auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    QObject::disconnect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, nullptr);
}

} // namespace zumraqa
