/*
 * Drives the stock dialogs with key events and clicks against a test database, then checks
 * datasets, stored rows, printed reports and the exported spreadsheet. The fixture logs in, builds
 * the screens over one data module and catches reports in `shown`, from where they are laid out to
 * PDF and read back as text. Questions and nested dialogs are answered by a scripted interaction,
 * so an answer has to be queued before the click that raises the question. A dialog that blocks
 * its caller is driven from a zero timer started beforehand.
 */
#include "data/data_module.h"
#include "reports/layout.h"
#include "reports/report_output.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"
#include "shell/auth.h"
#include "shell/database_setup.h"
#include "shell/interaction.h"
#include "shell/session.h"
#include "shell/ui/screen_look.h"
#include "stock/item_codes.h"
#include "stock/item_search.h"
#include "stock/stock.h"
#include "stock/ui/stock_screens.h"
#include "stock/ui/tf_item.h"
#include "stock/ui/tf_query_find_item.h"
#include "stock/ui/tf_stock_bal.h"
#include "stock/ui/tform2.h"
#include "support/test_support.h"
#include "ui/db_grid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace zumraqa;
using data::Value;
using shell::Answer;

namespace {

// Throws instead of returning null, so a missing control ends the test with its name in the
// message and not with a crash at the first use. The search covers nested children too.
template <class T = QWidget> T& find(QObject& parent, const char* name) {
    T* w = parent.findChild<T*>(QString::fromUtf8(name));
    if (!w) throw std::runtime_error(std::string("no control named ") + name);
    return *w;
}

void openDialog(QDialog& d) {
    // open() returns at once, where exec() would block, so the test can go on sending events.
    // Waiting for exposure matters because focus and screenshots need a window that is really
    // shown.
    d.open();
    if (!QTest::qWaitForWindowExposed(&d)) throw std::runtime_error("the dialog was not shown");
}

void grab(QWidget& w, const char* name) {
    QDir().mkpath(QStringLiteral(ZUMRAQA_GRAB_DIR));
    w.grab().save(QStringLiteral(ZUMRAQA_GRAB_DIR "/%1.png").arg(QString::fromUtf8(name)));
}

// Types as a user does, Arabic letters included.
void typeText(QWidget& w, const QString& text) {
    // The letter travels as the event's text with an unknown key code, because Arabic letters have
    // no simple key to click. sendEvent delivers synchronously, so whatever reacts to a keystroke
    // has run before the next letter is sent.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&w, &release);
    }
}

void pressKey(QWidget& w, Qt::Key key) {
    QTest::keyClick(&w, key);
}

// Text of a PDF read back, with the shaped Arabic letters and direction marks undone.
QString pdfText(const QString& pdf) {
    // "-" sends the text to standard output and -layout keeps the columns in place.
    const auto r = test::runProgram("/usr/bin/pdftotext", {"-layout", pdf.toStdString(), "-"});
    // Compatibility normalization folds positional letter forms into the base letters: the initial
    // sheen U+FEB7 becomes U+0634. Without it, contains() with ordinary literals would miss words
    // that are visibly on the page.
    QString t = QString::fromStdString(r.out).normalized(QString::NormalizationForm_KC);
    t.remove(QRegularExpression(QStringLiteral("[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}]")));
    return t;
}

// One report as the screens handed it to the viewer, kept so that a test can inspect its data or
// lay it out later.
struct Shown {
    QString templateName;
    reports::ReportData data;
};

// The order of the members matters: `c` refers into `dm`, and `screens` is built on `dm`, `ui` and
// `session`, so each is declared after what it needs and destroyed before it.
struct StockScreensTest : ::testing::Test {
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    data::Connection& c = dm->connection();
    shell::ScriptedInteraction ui;
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<stock::ui::StockScreens> screens;
    std::vector<Shown> shown;
    std::int64_t tea = 0, rice = 0;

    void SetUp() override {
        tea = test::addItem(c, "6251", "شاي أخضر", 12.5);
        rice = test::addItem(c, "7001", "رز بسمتي", 9);
        // Gives tea its figures: opening 30, one box sold (unit 2), five pieces supplied (unit 1)
        // and a cost of 8. Rice gets no lines.
        test::exec(c, "UPDATE ITEMS SET COST = 8, Balance_First = 30, Rate = 11 WHERE ID = :i",
                   {{"i", Value(tea)}});
        test::exec(c, "INSERT INTO d_z (id_m, id_item, Qty, ID_uNIT) VALUES (7, :i, 1, 2)",
                   {{"i", Value(tea)}});
        test::exec(c, "INSERT INTO d_z1 (id_m, id_item, Qty, ID_uNIT) VALUES (3, :i, 5, 1)",
                   {{"i", Value(tea)}});
        login(test::kAdmin, test::kAdminPassword);
        // The session is passed as a callback that reads the member at call time, so the screens
        // follow the current session and not one copied when they were built.
        screens =
            std::make_unique<stock::ui::StockScreens>(*dm, ui, [this] { return session.get(); });
        // Takes the place of a preview window. The data is moved into `shown`, where it stays
        // after the print call has returned.
        screens->setReportViewer([this](QWidget*, const QString& name, reports::ReportData data) {
            shown.push_back({name, std::move(data)});
        });
        // The data module was created before these rows were written by plain SQL, so the item
        // list has to be read again to contain them.
        dm->iTEMS->refresh();
    }
    void TearDown() override { screens.reset(); }

    void login(const std::string& name, const std::string& password) {
        shell::LoggedInUser u;
        // ASSERT_EQ returns from this helper on failure, which leaves `session` as it was.
        ASSERT_EQ(shell::checkLogin(c, name, password, &u), shell::LoginResult::Ok);
        session = std::make_unique<shell::Session>(c, u);
    }
    // Lays the last report shown out to PDF and reads it back.
    QString lastReportText(const char* file) {
        // Uses the most recent entry of `shown`, so at least one report must have been shown
        // before.
        const reports::Document doc = reports::layoutReport(
            reports::loadTemplate(reports::findTemplate(shown.back().templateName)),
            shown.back().data);
        QDir().mkpath(QStringLiteral(ZUMRAQA_GRAB_DIR));
        const QString pdf = QStringLiteral(ZUMRAQA_GRAB_DIR "/%1.pdf").arg(QString::fromUtf8(file));
        reports::writePdf(doc, pdf);
        return pdfText(pdf);
    }
};

TEST_F(StockScreensTest, ItemSearchFiltersAsTypedKeepsTheUnitAndShowsCostToAdministratorsOnly) {
    auto& dlg = screens->findItem();
    auto& grid = find<ui::DBGrid>(dlg, "RzDBGrid1");
    // A negative index means the grid has no such column, which is how a hidden cost is
    // recognised.
    auto costShown = [&] { return grid.datasetModel()->columnOf(QStringLiteral("COST")) >= 0; };
    openDialog(dlg);
    EXPECT_TRUE(costShown());
    auto& box = find<QLineEdit>(dlg, "SearchBox1");
    EXPECT_TRUE(box.hasFocus());
    typeText(box, QStringLiteral("رز"));
    EXPECT_EQ(dm->ABSQuery_FIND_ITEM_byname->recordCount(), 1);
    EXPECT_EQ(dm->ABSQuery_FIND_ITEM_byname->integer("ID"), rice);
    box.clear();
    EXPECT_EQ(dm->ABSQuery_FIND_ITEM_byname->recordCount(), 2);
    // Down and Up are sent to the search box, yet they move the current row of the query: from tea
    // to rice and back. The user can pick an item without leaving the box.
    pressKey(box, Qt::Key_Down);
    EXPECT_EQ(dm->ABSQuery_FIND_ITEM_byname->integer("ID"), rice);
    pressKey(box, Qt::Key_Up);
    EXPECT_EQ(dm->ABSQuery_FIND_ITEM_byname->integer("ID"), tea);
    find<QRadioButton>(dlg, "rgSelect_one_box_1").click();
    grab(dlg, "F_QUERY_FIND_ITEM");
    // Return in the box moves the focus to OK and does not accept yet; the click below does.
    pressKey(box, Qt::Key_Return);
    EXPECT_TRUE(find<QPushButton>(dlg, "B_OK").hasFocus());
    find<QPushButton>(dlg, "B_OK").click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(stock::chosenUnit(*dm), 1);
    EXPECT_EQ(dm->ABSQuery_FIND_ITEM_byname->integer("ID"), tea);

    // A cashier sees no cost; the text and the unit stay from the last showing.
    test::exec(c, "UPDATE users SET ADMIN = 0");
    // The same session object now denies the administrator right, so the change in the users table
    // counts without a new login.
    ASSERT_FALSE(session->isAdmin());
    openDialog(dlg);
    EXPECT_FALSE(costShown());
    // Typing filters the list again, and the cost column must not come back with the new result.
    typeText(box, QStringLiteral("ز"));
    EXPECT_FALSE(costShown());
    EXPECT_EQ(dlg.unitIndex(), 1);
    find<QPushButton>(dlg, "B_Cancel").click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// Whoever opens the search first in a run, while its query is still closed, sees the cost
// column only as an administrator.
TEST_F(StockScreensTest, ItemSearchOpenedFirstShowsCostToAdministratorsOnly) {
    for (const bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "administrator" : "cashier");
        test::exec(c, "UPDATE users SET ADMIN = :a", {{"a", Value(admin ? 1 : 0)}});
        // Closing the query and building new screens puts both rounds in the state of a first
        // opening, so no column layout carries over from the cashier to the administrator.
        dm->ABSQuery_FIND_ITEM_byname->close();
        screens =
            std::make_unique<stock::ui::StockScreens>(*dm, ui, [this] { return session.get(); });
        auto& dlg = screens->findItem();
        openDialog(dlg);
        auto& grid = find<ui::DBGrid>(dlg, "RzDBGrid1");
        const auto* model = grid.datasetModel();
        EXPECT_EQ(model->columnOf(QStringLiteral("COST")) >= 0, admin);
        // Shows that the grid does have its price column, so a missing COST is not just an empty
        // grid.
        EXPECT_GE(model->columnOf(QStringLiteral("PRICE_ONE")), 0);
        // The names are read whole.
        const int name = model->columnOf(QStringLiteral("ITEM"));
        // Without rows the loop below would check nothing and pass.
        ASSERT_GT(grid.model()->rowCount(), 0);
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            EXPECT_LE(grid.fontMetrics().horizontalAdvance(
                          grid.model()->index(r, name).data().toString()),
                      grid.columnWidth(name));
        dlg.reject();
    }
}

// Closing the catalogue over a typed change asks first: Yes saves it, No forgets it, Cancel
// stays.
TEST_F(StockScreensTest, CatalogueAsksBeforeClosingOverATypedChange) {
    // `stored` is the name expected in the database after the click on Close, not the text in the
    // edit box.
    struct Case {
        Answer answer;
        bool staysOpen;
        const char* stored;
    };
    const Case cases[] = {{Answer::Cancel, true, "شاي أخضر"},
                          {Answer::No, false, "شاي أخضر"},
                          {Answer::Yes, false, "شاي أحمر"}};
    auto& item = screens->item();
    for (const Case& t : cases) {
        SCOPED_TRACE(static_cast<int>(t.answer));
        // The Yes case changes the stored name, so the starting name is put back and the list read
        // again before each round.
        test::exec(c, "UPDATE ITEMS SET ITEM = 'شاي أخضر' WHERE ID = :i", {{"i", Value(tea)}});
        dm->iTEMS->refresh();
        openDialog(item);
        ASSERT_TRUE(dm->iTEMS->locate("ID", Value(tea)));
        auto& name = find<QLineEdit>(item, "Edit_item");
        // With the old name selected, the first typed letter replaces it.
        name.selectAll();
        typeText(name, QStringLiteral("شاي أحمر"));
        ui.answer(t.answer);
        find<QPushButton>(item, "B_Close").click();
        EXPECT_EQ(item.isVisible(), t.staysOpen);
        const Value stored =
            data::queryScalar(c, "SELECT ITEM FROM ITEMS WHERE ID = :i", {{"i", Value(tea)}});
        EXPECT_EQ(stored.toString(), t.stored);
        // After Cancel the dialog is still open with its change pending. Closing it again with No
        // drops the change, so the next round starts clean.
        if (t.staysOpen) {
            ui.answer(Answer::No);
            item.reject();
        }
        EXPECT_FALSE(item.isVisible());
        EXPECT_EQ(dm->iTEMS->state(), data::DatasetState::Browse);
    }
    // Four questions from three cases: Cancel asks twice because of the second close, No and Yes
    // once each.
    EXPECT_EQ(ui.texts("confirm"), std::vector<std::string>(4, shell::ui::kSaveChangesQuestion));
}

TEST_F(StockScreensTest, CatalogueAddsBarcodesPrintsLabelsAndTheItemList) {
    auto& item = screens->item();
    openDialog(item);
    ASSERT_TRUE(dm->iTEMS->locate("ID", Value(tea)));
    // The prefix accepts 1.916 or 1.9167 but not 1.92, the value rounded to two digits.
    EXPECT_TRUE(
        find<QLabel>(item, "DBText_BoxQty").text().startsWith(QStringLiteral("1.91"))); // 23 / 12
    auto& box = find<QLineEdit>(item, "SearchBox1");
    // 7001 is already the code of rice, so it is refused for tea.
    typeText(box, QStringLiteral("7001"));
    pressKey(box, Qt::Key_Return);
    EXPECT_TRUE(ui.saw(stock::kBarcodeExists));
    box.clear();
    typeText(box, QStringLiteral("99001"));
    pressKey(box, Qt::Key_Return);
    EXPECT_EQ(stock::findItemByCode(c, "99001"), tea);
    EXPECT_EQ(find<ui::DBGrid>(item, "RzDBGrid2").model()->rowCount(), 1);
    EXPECT_FALSE(find<QLabel>(item, "frxPreview1").pixmap().isNull());
    grab(item, "F_item");

    auto& copies = find<QLineEdit>(item, "Edit1");
    // A copy count that is not a number stops before the viewer is called, hence the check that
    // `shown` is still empty.
    copies.setText(QStringLiteral("x"));
    find<QPushButton>(item, "Button1").click();
    EXPECT_TRUE(ui.saw(stock::ui::TF_item::kBadCopies));
    EXPECT_TRUE(shown.empty());
    copies.setText(QStringLiteral("3"));
    find<QPushButton>(item, "Button1").click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].templateName, QStringLiteral("stock/barcode_label"));
    // Three copies are three rows of the dataset, one label for each.
    EXPECT_EQ(shown[0].data.dataset(QStringLiteral("frxDBitems"))->rowCount(), 3);
    lastReportText("labels");

    find<QPushButton>(item, "B_Print").click();
    ASSERT_EQ(shown.size(), 2u);
    const QString list = lastReportText("item_list");
    for (const QString& s :
         {QStringLiteral("دليل الاصناف"), QStringLiteral("شاي أخضر"), QStringLiteral("6251")})
        EXPECT_TRUE(list.contains(s)) << s.toStdString() << "\n" << list.toStdString();
    item.reject();
}

TEST_F(StockScreensTest, StockScreenShowsBalancesOpensTheMovementAndExports) {
    auto& bal = screens->stockBal();
    test::TempDir dir;
    QString opened;
    bal.setExportFolder(QString::fromStdString(dir.file("exports")));
    bal.setFileOpener([&](const QString& path) { opened = path; });
    // When the stock screen asks for Form2, the real dialog is run through the registry. value()
    // throws if the registry does not know the name.
    ui.onModal("Form2", [&] { return screens->show("Form2").value(); });

    openDialog(bal);
    ASSERT_TRUE(dm->iTEMS->locate("ID", Value(tea)));
    // 30 + 5 in - one box of 12 out.
    EXPECT_EQ(find<QLabel>(bal, "DBText_Balance").text(), QStringLiteral("23"));
    auto& grid = find<ui::DBGrid>(bal, "RzDBGrid1");
    EXPECT_EQ(grid.model()
                  ->headerData(grid.datasetModel()->columnOf(QStringLiteral("Amount_of_Value")),
                               Qt::Horizontal)
                  .toString(),
              QStringLiteral("قيمة المخزون"));
    grab(bal, "F_Stock_Bal");

    auto& form2 = screens->form2();
    // Must be scheduled before Return is pressed: that key press blocks while Form2 runs, and the
    // timer fires inside its event loop. reject() comes last because it ends that loop and lets
    // the test continue.
    QTimer::singleShot(0, [&] {
        grab(form2, "Form2");
        auto& sold = find<ui::DBGrid>(form2, "DBGrid1");
        EXPECT_EQ(sold.model()->rowCount(), 1);
        // The box sold counts its pieces, beside the line as it was entered.
        const auto cell = [&](const char* field) {
            return sold.model()
                ->data(sold.model()->index(0, sold.datasetModel()->columnOf(QString::fromUtf8(field))))
                .toString();
        };
        EXPECT_EQ(cell("Qty"), QStringLiteral("12"));
        EXPECT_EQ(cell("Qty_Entered"), QStringLiteral("1"));
        EXPECT_EQ(cell("unit"), QStringLiteral("صندوق"));
        EXPECT_EQ(find<ui::DBGrid>(form2, "DBGrid2").model()->rowCount(), 1);
        EXPECT_EQ(find<ui::DBGrid>(form2, "DBGrid3").model()->rowCount(), 0);
        find<QPushButton>(form2, "B_Print").click();
        form2.reject();
    });
    grid.setFocus();
    pressKey(grid, Qt::Key_Return);
    // The screen asked for exactly one modal dialog during the key press.
    EXPECT_EQ(ui.texts("modal"), std::vector<std::string>{"Form2"});
    ASSERT_EQ(shown.size(), 1u);
    const QString movement = lastReportText("item_movement");
    EXPECT_TRUE(movement.contains(QStringLiteral("شاي أخضر"))) << movement.toStdString();
    EXPECT_TRUE(movement.contains(QStringLiteral("23")));
    for (const QString& s : {QStringLiteral("12"), QStringLiteral("صندوق"), QStringLiteral("الكمية المدخلة")})
        EXPECT_TRUE(movement.contains(s)) << s.toStdString() << "\n" << movement.toStdString();

    find<QPushButton>(bal, "Button3").click();
    const QString value = lastReportText("stock_value");
    EXPECT_TRUE(value.contains(QStringLiteral("184.00"))) << value.toStdString(); // 23 x 8
    EXPECT_TRUE(value.contains(QStringLiteral("عدد الاصناف")));

    const QString path = bal.exportToSpreadsheet();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(opened, path);
    EXPECT_TRUE(ui.saw("تم حفظ الملف / The spreadsheet was saved as:\n" + path.toStdString()));
    // An xlsx file is a zip archive, and -p writes one member to standard output. Texts are looked
    // up in the shared strings, numbers in the sheet itself.
    const auto strings =
        test::runProgram("/usr/bin/unzip", {"-p", path.toStdString(), "xl/sharedStrings.xml"});
    const auto sheet =
        test::runProgram("/usr/bin/unzip", {"-p", path.toStdString(), "xl/worksheets/sheet1.xml"});
    for (const char* s : {"قيمة المخزون", "شاي أخضر", "رز بسمتي"})
        EXPECT_NE(strings.out.find(s), std::string::npos) << s;
    EXPECT_NE(sheet.out.find("<v>184</v>"), std::string::npos);
    bal.reject();
}

TEST_F(StockScreensTest, TheRegistryAnswersItsScreensByName) {
    // A name the registry does not own gives an empty optional, which differs from a dialog that
    // was shown and cancelled.
    EXPECT_FALSE(screens->show("F_LOOKSYS").has_value());
    // show() returns after the dialog has closed, so the rejection is queued first; it comes back
    // as Cancel.
    QTimer::singleShot(0, [&] { screens->findItem().reject(); });
    EXPECT_EQ(screens->show("F_QUERY_FIND_ITEM"), Answer::Cancel);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(screens->item().windowTitle(), QStringLiteral("الاصناف"));
        screens->item().reject();
    });
    EXPECT_EQ(screens->show("F_item"), Answer::Cancel);
}

} // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, which picks the platform then. A value
    // already in the environment wins, so the tests can also run on a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
