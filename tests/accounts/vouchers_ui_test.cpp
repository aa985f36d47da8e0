/*
 * Drives the receipt and payment voucher screens through real widgets, keys and clicks, then
 * checks the dataset state, the stored rows, the labels and the reports handed to the preview.
 * Each test gets a fresh fixture holding a test database, a data module, a logged-in session and a
 * scripted interaction that stands in for the modal dialogs. Answers and dialog handlers have to
 * be set up before the key or click that needs them, because that call runs the whole dialogue
 * before it returns. Vouchers are seeded straight into the tables, and results are read back by
 * SQL as well as from the screen. The last test swaps the script for the desktop's own dialogs and
 * steers them with timers.
 */
#include "../sales/screen_test_support.h"
#include "accounts/accounts_register.h"
#include "accounts/ui/accounts_screens.h"
#include "accounts/ui/report_runner.h"
#include "accounts/ui/tf_in_money.h"
#include "accounts/ui/tf_out_money.h"
#include "accounts/voucher_reports.h"
#include "accounts/vouchers.h"
#include "data/data_module.h"
#include "reports/ui/report_preview.h"
#include "shell/auth.h"
#include "shell/database_setup.h"
#include "shell/session.h"
#include "shell/ui/qt_interaction.h"
#include "support/test_support.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/db_text.h"
#include "ui/guard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <set>
#include <utility>

using namespace zumraqa;
using namespace screen_test;
using accounts::VoucherKind;
using data::Value;
using shell::Answer;

namespace {

// The script's answers, and every progress the screens report.
class Interaction : public shell::ScriptedInteraction {
public:
    // Keeps each report in order instead of showing it, so a test can look at the first caption
    // and at the closing call.
    void progress(const std::string& caption, long long done, long long total) override {
        progressSeen.push_back({caption, done, total});
    }
    // Run while a warning is up, as a real message box runs the events of the window below.
    void warn(const std::string& text) override {
        // The text is recorded before the hook runs. A second warning raised from inside the hook
        // is therefore recorded too, and a test that compares the whole list of warnings notices
        // it.
        shell::ScriptedInteraction::warn(text);
        if (whileWarning) whileWarning();
    }
    // Empty by default, so warnings return at once. A test that sets it with references to its own
    // locals has to clear it before those locals go, since this object belongs to the fixture and
    // lives longer.
    std::function<void()> whileWarning;
    struct Progress {
        std::string caption;
        long long done, total;
    };
    // Filled by progress() in call order and not emptied here. Its front is the start of the first
    // long operation and its back the latest report.
    std::vector<Progress> progressSeen;
};

// The members are declared in order of dependence: the screens use the data module, the
// interaction and the session, so they come after them and are destroyed before them. Errors and
// previews that would otherwise open windows are collected in vectors.
class VoucherScreens : public ::testing::Test {
protected:
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    Interaction ui;
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<accounts::ui::AccountsScreens> screens;
    // Messages passed to the UI error handler. A test that ends with anything in here fails in
    // TearDown, even when all its own checks passed.
    std::vector<QString> errors;
    // Title and data of each previewed report, in the order of the requests; the tests use the
    // index to tell them apart.
    std::vector<std::pair<QString, reports::ReportData>> previews;
    std::int64_t customer = 0, supplier = 0;

    void SetUp() override {
        // Both handlers capture this fixture, and they are installed through free functions rather
        // than on an object of its own. TearDown has to take them out again, or they would point
        // at a destroyed fixture in the next test.
        ui::setErrorHandler([this](QWidget*, const QString& m) { errors.push_back(m); });
        accounts::ui::setPreviewHandler([this](QWidget*, const QString& t, reports::ReportData d) {
            previews.emplace_back(t, std::move(d));
        });
        customer = test::addAccount(dm->connection(), "زبون المقبوضات", 8);
        supplier = test::addAccount(dm->connection(), "مورد المدفوعات", 7);
        // The first user is logged in before the screens are made, so a session already exists
        // should they ask for one while being built.
        login(1);
        // The screens get a function instead of a session pointer. It reads the member at each
        // call, so a later login() takes effect on screens that already exist.
        screens = std::make_unique<accounts::ui::AccountsScreens>(*dm, ui,
                                                                  [this] { return session.get(); });
    }
    void TearDown() override {
        // The screens go first, while the handlers are still in place, so an error raised during
        // their destruction still lands in the list checked below.
        screens.reset();
        accounts::ui::setPreviewHandler({});
        ui::setErrorHandler(nullptr);
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty vector.
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    }
    // Replaces the current session. The new one is built before the old one is destroyed, and an
    // unknown user id stops here with a failure and leaves the old session as it was.
    void login(std::int64_t userId) {
        auto user = shell::loadUser(dm->connection(), userId);
        ASSERT_TRUE(user);
        session = std::make_unique<shell::Session>(dm->connection(), *user);
    }
    // The account search answers OK with `account` chosen (Cancel for 0).
    void searchChooses(std::int64_t account) {
        // The handler plays the user in the dialog: it fills the search with an empty filter,
        // moves the cursor of the find query to the wanted account and answers OK. The screen then
        // takes the account from that cursor, so the locate has to come after the search.
        ui.onModal("F_SearchByNameAcc", [this, account] {
            if (!account) return Answer::Cancel;
            accounts::findAccounts(*dm, "");
            dm->ABSQuery_find->locate("no_st", Value(account));
            return Answer::Ok;
        });
    }
    void payTypeChooses(std::int64_t id) {
        // Works like searchChooses: the choice is passed on through the cursor of the payment type
        // table, and OK confirms it.
        ui.onModal("F_type_pay", [this, id] {
            dm->Type_Pay->locate("id", Value(id));
            return Answer::Ok;
        });
    }
    void addVoucher(const char* table, std::int64_t account, double amount, int payType,
                    const char* notes = "") {
        // The table name is joined into the SQL because identifiers cannot be bound as parameters,
        // while the values are bound. The user is fixed to 1, the same one SetUp logs in.
        test::exec(dm->connection(),
                   std::string("INSERT INTO ") + table +
                       " (no_st, value1, notes, TranDate, Type_Pay, USer_id) VALUES (:a, :v, :n, "
                       "'2026-03-01', :p, 1)",
                   {{"a", Value(account)},
                    {"v", Value(amount)},
                    {"n", Value(notes)},
                    {"p", Value(payType)}});
        // The row was inserted behind the dataset's back, so a dataset that is already open is
        // refreshed to see it. Any table name other than in_money selects the payments dataset.
        data::Dataset& ds =
            std::string(table) == "in_money" ? *dm->ABSTable_in_money : *dm->out_money;
        if (ds.active()) ds.refresh();
    }
    // Reads the database itself rather than the dataset, so an edit that was never saved cannot
    // pass for a stored one.
    Value stored(const std::string& sql) { return data::queryScalar(dm->connection(), sql); }
    QString totalShown(QWidget& w, const char* name) { return child<QLabel>(w, name)->text(); }
    void press(QWidget& w, const char* name) { child<QAbstractButton>(w, name)->click(); }
    void typeInto(QWidget& w, const char* box, const QString& text) {
        auto* e = child<QLineEdit>(w, box);
        // The content is selected after the focus arrives, so the typed text replaces the old
        // value. Without it, typing 999 into a box that shows 12 would add to the 12.
        e->setFocus();
        e->selectAll();
        typeText(e, text);
    }
};

QString fieldOf(const reports::ReportData& d, const char* dataset, const char* field,
                qsizetype row = -1) {
    // A negative row means the report dataset's current row. A missing dataset gives a readable
    // marker instead of a null access, so the comparison in the test fails with that text in its
    // message.
    const reports::ReportDataset* ds = d.dataset(QString::fromLatin1(dataset));
    if (!ds) return QStringLiteral("(no dataset)");
    return ds->value(row < 0 ? ds->currentRow() : row, ds->fieldIndex(QString::fromLatin1(field)))
        .toString();
}

} // namespace

TEST_F(VoucherScreens, ControlsCarryTheirNamesCaptionsAndColumns) {
    addVoucher("in_money", customer, 1234.5, 1, "دفعة اولى");
    addVoucher("out_money", supplier, 99.25, 2, "ثمن بضاعة");
    struct Screen {
        VoucherKind kind;
        QWidget* w;
        const char* title;
        std::vector<std::pair<const char*, const char*>> buttons;
        std::vector<const char*> labels;
        bool gridReadOnly;
    };
    // Captions that are the same on both screens. They are compared in full, including line breaks
    // and trailing blanks such as the one after Accounts.
    const std::vector<std::pair<const char*, const char*>> shared = {
        {"B_append", "اضافة New"},
        {"B_edit", "تعديل Edit"},
        {"B_Save", "حفظ Save"},
        {"B_cancel", "تراجع Cancel"},
        {"B_Delete", "حذف Delete"},
        {"B_Print", "طباعة Print"},
        {"B_Close", "اغلاق Close"},
        {"B_Post", "ترحيل Post"},
        {"B_Accounts", "الحسابات Accounts "},
        {"B_Account_Sheet", "كشف الحساب\r\nAccount Sheet"}};
    // Takes the screen's own buttons by value and appends the shared ones to that copy, so the
    // shared list stays intact for the second screen.
    auto with = [&](std::vector<std::pair<const char*, const char*>> own) {
        own.insert(own.end(), shared.begin(), shared.end());
        return own;
    };
    // Both windows are fetched here, after the two vouchers were added, so each has a row to show
    // when the amount in words is checked further down.
    const Screen all[] = {
        {VoucherKind::Receipt,
         &screens->inMoney(),
         "المقبوضات",
         with({{"B_in_money_Report", "حركة المقبوضات"},
               {"CheckBox1", "المعاينة بعد تخزين الايصال المالي\r\nPreview After Save "}}),
         {"رقم اذن الصرف", " Date التاريخ", "Pay Type طريقة الدفع ", "Account الحساب", "رقم الحساب",
          "Amount المبلغ", "Notesالبيان", "المستخدم", "المجموع", "المجموع النقداً",
          "مجموع المصارف وطرق الدفع الالكترونية"},
         false},
        {VoucherKind::Payment,
         &screens->outMoney(),
         "المدفوعات",
         with({{"Button1", "طباعة حركة المدفوعات"},
               {"Button2", "Excel استخراج"},
               {"CheckBox1", "المعاينة بعد تخزين الايصال المالي"}}),
         {"رقم اذن الصرف", "التاريخ", "طريقة الدفع", "الحساب", "رقم الحساب", "المبلغ", "البيان",
          "المستخدم"},
         true},
    };
    for (const Screen& s : all) {
        // Adds the screen's title to any failure inside this pass; without it a failed line would
        // not tell which of the two screens was meant.
        SCOPED_TRACE(s.title);
        QWidget& w = *s.w;
        ASSERT_TRUE(showActive(&w));
        EXPECT_EQ(w.windowTitle(), u8(s.title));
        EXPECT_EQ(w.layoutDirection(), Qt::RightToLeft);
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
        for (const auto& [name, text] : s.buttons)
            EXPECT_EQ(child<QAbstractButton>(w, name)->text(), u8(text)) << name;
        // Labels are looked up by their text, not by object name, so the test only demands that
        // each caption appears somewhere in the window.
        QStringList labels;
        for (auto* l : w.findChildren<QLabel*>())
            labels << l->text();
        for (const char* text : s.labels)
            EXPECT_TRUE(labels.contains(u8(text))) << text;
        const std::pair<const char*, const char*> boxes[] = {
            {"No_in_moneyEdit", "id"},      {"DateEdit", "TranDate"},
            {"PayEdit", "Lookup_Type_Pay"}, {"NameEdit", "Lookup_Customer"},
            {"AccNoEdit", "no_st"},         {"ValueEdit", "value1"},
            {"NotesEdit", "notes"},         {"UserNameEdit", "Lookup_User"}};
        for (const auto& [name, field] : boxes)
            EXPECT_EQ(child<ui::DBEdit>(w, name)->dataField(), QString::fromLatin1(field)) << name;
        // The user box is disabled, since the user comes from the session and is not typed in.
        auto* user = child<ui::DBEdit>(w, "UserNameEdit");
        EXPECT_FALSE(user->isEnabled());
        EXPECT_EQ(user->toolTip(), u8("اسم المستخدم"));
        EXPECT_EQ(child<QAbstractButton>(w, "B_date")->toolTip(), u8("التاريخ Date "));
        for (const char* icon : {"B_date", "B_Pay", "B_Acc"})
            EXPECT_FALSE(child<QAbstractButton>(w, icon)->icon().isNull()) << icon;
        auto* words = child<ui::DBText>(w, "DBText_AmountText");
        EXPECT_TRUE(words->font().bold());
        EXPECT_FALSE(words->text().isEmpty()) << "the last voucher's amount in words";

        auto* grid = child<ui::DBGrid>(w, "RzDBGrid1");
        EXPECT_EQ(titles(grid), list({"رقم الايصال", "التاريخ", "طريقة الدفع", "رقم الحساب",
                                      "الحساب", "المبلغ", "البيان", "المستخدم"}));
        EXPECT_EQ(grid->isReadOnly(), s.gridReadOnly);
        // Column 3, counted from 0, is the account number in the titles above. Its ellipsis is
        // what Ctrl+Enter opens in the payment test.
        EXPECT_TRUE(grid->datasetModel()->columns()[3].ellipsis);

        auto* menuBar = child<QMenuBar>(w, "MainMenu1");
        ASSERT_EQ(menuBar->actions().size(), 1);
        EXPECT_EQ(menuBar->actions()[0]->text(), u8("&ملف"));
        auto* period = child<QAction>(w, "N_TranDayIn_Money");
        EXPECT_EQ(period->text(), u8("حر&كة المقبوضات خلال فترة معينة "));
        // The handler is registered before the trigger, which would otherwise reach a dialog
        // without an answer. Cancel ends the period report right after it was asked for.
        ui.onModal("F_TranDayIn_Money", [] { return Answer::Cancel; });
        period->trigger();
        EXPECT_TRUE(ui.saw("F_TranDayIn_Money"));

        // Buttons without an object name are skipped, as Qt creates some of its own inside
        // compound widgets.
        for (auto* b : w.findChildren<QAbstractButton*>())
            if (!b->objectName().isEmpty()) {
                EXPECT_NE(b->text(), b->objectName()) << "no internal name shown";
            }

        // The keyboard alone reaches every button.
        std::set<QString> reached;
        // Each Tab goes to the widget that has the focus at that moment, or to the window when
        // none has. The 80 steps bound the walk, and the set drops repeats when the focus comes
        // round again.
        for (int n = 0; n < 80; ++n) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w,
                            Qt::Key_Tab);
            if (QApplication::focusWidget())
                reached.insert(QApplication::focusWidget()->objectName());
        }
        // Hidden and disabled buttons cannot take the focus, so only the ones a user could press
        // at this moment are demanded.
        for (auto* b : w.findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() && !b->objectName().isEmpty()) {
                EXPECT_TRUE(reached.count(b->objectName())) << b->objectName().toStdString();
            }

        // At the size of a small laptop's screen, to look at.
        w.setWindowState(Qt::WindowNoState);
        w.resize(1366, 768);
        QApplication::processEvents();
        // Qt does not shrink a window below the minimum its layout needs. A layout too wide for
        // the small screen would therefore show up here as a width above 1366.
        EXPECT_LE(w.width(), 1366);
        const std::string name = s.kind == VoucherKind::Receipt ? "F_in_money" : "F_Out_Money";
        grab(w, (name + "_1366x768").c_str());
        // The captions twice as large, to read them letter by letter.
        const int barTop = child<QWidget>(w, "P_Bottom")->y();
        // The top strip is taken in two halves and the bottom bar in full width. At 1366 pixels
        // the first half starts at x = 683, which is where a right-to-left form begins.
        for (const auto& [part, rect] :
             {std::pair{"_top", QRect(w.width() / 2, 0, w.width() / 2, 260)},
              std::pair{"_topleft", QRect(0, 0, w.width() / 2, 260)},
              std::pair{"_bottom", QRect(0, barTop, w.width(), w.height() - barTop)}}) {
            const QPixmap zoom = w.grab(rect);
            ASSERT_TRUE(
                zoom.scaled(zoom.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .save(QStringLiteral(ZUMRAQA_GRAB_DIR "/%1%2.png")
                              .arg(QString::fromStdString(name), QString::fromLatin1(part))));
        }
        w.close();
    }

    // The receipt's popup menu and its short-cuts; the payment screen has none.
    QStringList popup;
    // Caption and short-cut are joined with one space. The first expected entry has two before F1
    // because its caption ends in a space of its own.
    for (QAction* a : child<QMenu>(screens->inMoney(), "PopupMenu1")->actions())
        popup << a->text() + u' ' + a->shortcut().toString();
    EXPECT_EQ(popup, list({"&اضافة  F1", "&تعديل F2", "ح&فظ F5", "اغلا&ق Ctrl+F4"}));
    EXPECT_TRUE(child<QMenu>(screens->outMoney(), "PopupMenu1")->actions().isEmpty());
    auto& in = screens->inMoney();
    ASSERT_TRUE(showActive(&in));
    for (const auto& [menu, name] :
         {std::pair{child<QMenu>(in, "PopupMenu1"), "F_in_money_popup"},
          std::pair{child<QMenu>(in, "N_File"), "F_in_money_file_menu"}}) {
        // popup() returns at once, unlike exec(), which would wait for a choice. The events are
        // processed so that the menu is laid out before it is grabbed.
        menu->popup(in.mapToGlobal(QPoint(200, 200)));
        QApplication::processEvents();
        const QPixmap shot = menu->grab();
        shot.scaled(shot.size() * 3)
            .save(QStringLiteral(ZUMRAQA_GRAB_DIR "/%1.png").arg(QString::fromLatin1(name)));
        menu->hide();
    }
    in.close();
    EXPECT_NE(child<QLabel>(screens->outMoney(), "Clock1")->text().size(), 0);
}

TEST_F(VoucherScreens, ReceiptTypedFromTheKeyboardIsStoredAndTheTotalsFollow) {
    addVoucher("in_money", supplier, 100, 1);
    addVoucher("in_money", supplier, 40, 2);
    addVoucher("in_money", supplier, 7, 42);
    auto& w = screens->inMoney();
    ASSERT_TRUE(showActive(&w));
    // The totals are compared as shown text, so the thousands separator and the three decimals are
    // tested along with the sums.
    struct Totals {
        const char *all, *cash, *banks;
    };
    auto expectTotals = [&](Totals t) {
        EXPECT_EQ(totalShown(w, "Sum_All"), QString::fromLatin1(t.all));
        EXPECT_EQ(totalShown(w, "Sum_Cash"), QString::fromLatin1(t.cash));
        EXPECT_EQ(totalShown(w, "Sum_Banks"), QString::fromLatin1(t.banks));
    };
    // 100 + 40 + 7 = 147 for all, 100 for method 1 and 40 for method 2. The 7 makes sure that the
    // total of all is not computed as cash plus banks.
    expectTotals({"147.000", "100.000", "40.000"}); // shown from the start; method 42 only in all

    // F1 from the grid: the account search at once, then the amount box.
    searchChooses(customer);
    auto* grid = child<ui::DBGrid>(w, "RzDBGrid1");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F1);
    EXPECT_EQ(dm->ABSTable_in_money->state(), data::DatasetState::Insert);
    EXPECT_TRUE(ui.saw("F_SearchByNameAcc"));
    auto* amount = child<QLineEdit>(w, "ValueEdit");
    ASSERT_EQ(QApplication::focusWidget(), amount);
    typeText(amount, QStringLiteral("1234.5"));
    QTest::keyClick(amount, Qt::Key_Return);
    auto* notes = child<QLineEdit>(w, "NotesEdit");
    ASSERT_EQ(QApplication::focusWidget(), notes);
    typeText(notes, u8("دفعة نقدية"));
    // Queued before Enter, because the question is asked while that key is being handled.
    ui.answer(Answer::Yes);
    QTest::keyClick(notes, Qt::Key_Return); // Enter in the notes saves
    EXPECT_TRUE(ui.saw(accounts::kVoucherSaveQuestion));
    EXPECT_EQ(dm->ABSTable_in_money->state(), data::DatasetState::Browse);
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(w, "B_append"));
    EXPECT_EQ(stored("SELECT count(*) FROM in_money").toInt(), 4);
    // The highest id is the receipt just saved, so these queries skip the three seeded rows.
    EXPECT_EQ(stored("SELECT no_st FROM in_money ORDER BY id DESC LIMIT 1").toInt(), customer);
    EXPECT_NEAR(stored("SELECT value1 FROM in_money ORDER BY id DESC LIMIT 1").toDouble(), 1234.5,
                1e-3);
    // Neither the method nor the user was typed: 1 is the default method of a new receipt, and the
    // user is the one logged in.
    EXPECT_EQ(stored("SELECT Type_Pay FROM in_money ORDER BY id DESC LIMIT 1").toInt(), 1);
    EXPECT_EQ(stored("SELECT USer_id FROM in_money ORDER BY id DESC LIMIT 1").toInt(), 1);
    EXPECT_EQ(stored("SELECT notes FROM in_money ORDER BY id DESC LIMIT 1").toString(),
              "دفعة نقدية");
    EXPECT_EQ(child<QLineEdit>(w, "NameEdit")->text(), u8("زبون المقبوضات"));
    // The new receipt has method 1, so 1234.5 is added to two totals: 147 + 1234.5 = 1381.5 and
    // 100 + 1234.5 = 1334.5. The banks stay at 40.
    expectTotals({"1,381.500", "1,334.500", "40.000"});

    // Deleted with the supervisor code and a Yes: the totals follow at once.
    ui.answerText(std::string("73916458"));
    ui.answer(Answer::Yes);
    press(w, "B_Delete");
    EXPECT_TRUE(ui.saw(accounts::kDeleteVoucherQuestion));
    EXPECT_EQ(stored("SELECT count(*) FROM in_money").toInt(), 3);
    // The totals return to their first values, which also shows that the cursor stood on the
    // receipt just saved and that this one was deleted, not a seeded row.
    expectTotals({"147.000", "100.000", "40.000"});
}

TEST_F(VoucherScreens, ReceiptShortcutsWorkFromAnyControl) {
    addVoucher("in_money", customer, 10, 1);
    auto& w = screens->inMoney();
    ASSERT_TRUE(showActive(&w));
    auto* notes = child<QLineEdit>(w, "NotesEdit");
    auto* date = child<QLineEdit>(w, "DateEdit");
    auto* grid = child<QWidget>(w, "RzDBGrid1");

    // F2 from the notes box edits; F5 from the date box saves; F1 from the grid is a new receipt.
    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_F2);
    EXPECT_EQ(dm->ABSTable_in_money->state(), data::DatasetState::Edit);
    // Here F5 is merely the text for the notes. The key itself is pressed below, in another box,
    // after the focus has left this one.
    typeInto(w, "NotesEdit", QStringLiteral("F5"));
    date->setFocus();
    ui.answer(Answer::Yes);
    QTest::keyClick(date, Qt::Key_F5);
    EXPECT_EQ(dm->ABSTable_in_money->state(), data::DatasetState::Browse);
    EXPECT_EQ(stored("SELECT notes FROM in_money").toString(), "F5");

    searchChooses(0); // the search cancelled: the new receipt stays, without an account
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F1);
    EXPECT_EQ(dm->ABSTable_in_money->state(), data::DatasetState::Insert);
    EXPECT_EQ(dm->ABSTable_in_money->integer("Type_Pay"), 1);
    EXPECT_EQ(dm->ABSTable_in_money->text("TranDate"),
              QDate::currentDate().toString(Qt::ISODate).toStdString());
    // Sent to whatever holds the focus after the cancelled search. The pending insert is not
    // turned into an edit; the user gets a message, and the receipt is then dropped with B_cancel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_TRUE(ui.saw(accounts::kEditDuringInsert));
    press(w, "B_cancel");
    EXPECT_EQ(dm->ABSTable_in_money->state(), data::DatasetState::Browse);

    // An account number typed into its box is taken only when the account exists.
    press(w, "B_edit");
    typeInto(w, "AccNoEdit", QStringLiteral("999"));
    QTest::keyClick(child<QWidget>(w, "AccNoEdit"), Qt::Key_Return);
    EXPECT_TRUE(ui.saw(accounts::kNoSuchAccount));
    // The refused 999 has not reached the record, which still holds the account from before. Only
    // the existing number typed next changes the name shown.
    EXPECT_EQ(dm->ABSTable_in_money->integer("no_st"), customer);
    typeInto(w, "AccNoEdit", QString::number(supplier));
    QTest::keyClick(child<QWidget>(w, "AccNoEdit"), Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>(w, "NameEdit")->text(), u8("مورد المدفوعات"));
    press(w, "B_cancel");

    // Ctrl+F4 from the amount box closes the screen.
    auto* amount = child<QLineEdit>(w, "ValueEdit");
    amount->setFocus();
    QTest::keyClick(amount, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(VoucherScreens, LeavingTheAmountEmptyIsRefusedButCancelStillCancels) {
    auto& w = screens->inMoney();
    ASSERT_TRUE(showActive(&w));
    searchChooses(customer);
    press(w, "B_append");
    auto* amount = child<QLineEdit>(w, "ValueEdit");
    ASSERT_EQ(QApplication::focusWidget(), amount);
    QTest::keyClick(amount, Qt::Key_Tab);
    // The whole list is compared, so one Tab out of the empty box has to give exactly one warning.
    EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{accounts::kAmountRequired});
    EXPECT_EQ(QApplication::focusWidget(), amount) << "the focus comes back";

    // F5 inside the empty box does not store a receipt without an amount either.
    ui.clear();
    QTest::keyClick(amount, Qt::Key_F5);
    EXPECT_TRUE(ui.saw(accounts::kAmountRequired));
    EXPECT_EQ(stored("SELECT count(*) FROM in_money").toInt(), 0);
    // F5 with the amount typed and the focus still in the box stores what was typed.
    typeText(amount, QStringLiteral("12"));
    ui.answer(Answer::Yes);
    QTest::keyClick(amount, Qt::Key_F5);
    EXPECT_NEAR(stored("SELECT value1 FROM in_money").toDouble(), 12, 1e-3);

    searchChooses(customer);
    press(w, "B_append");
    ASSERT_EQ(QApplication::focusWidget(), amount);

    ui.clear();
    auto* cancel = child<QPushButton>(w, "B_cancel");
    // click() does not move the focus by itself as a mouse press would. Setting it here makes the
    // empty amount box really lose the focus, which is the moment its check could object to the
    // cancel.
    cancel->setFocus();
    cancel->click();
    EXPECT_TRUE(ui.texts("warn").empty());
    EXPECT_EQ(dm->ABSTable_in_money->state(), data::DatasetState::Browse);
}

TEST_F(VoucherScreens, PaymentEditIsForAdministratorsWhileThePickersEditForAnyone) {
    addVoucher("out_money", supplier, 50, 1);
    // The clerk has the right to payments alone, so the same session shows both a refusal for the
    // receipts and the limits inside the payment screen.
    const auto clerk = shell::addUser(dm->connection(), "clerk", "clerk-pw", {"B_out_money"});
    // The screens were built under user 1. They see the clerk from here on because they ask for
    // the session through the function given in SetUp.
    login(clerk);
    ui.clear();
    EXPECT_EQ(screens->show("F_in_money"), Answer::Cancel) << "the receipts need their own right";
    EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{shell::noRightMessage("B_in_money")});
    // The window is fetched directly, so what follows tests the rules of its buttons and not those
    // of opening it.
    auto& w = screens->outMoney();
    ASSERT_TRUE(showActive(&w));
    press(w, "B_edit");
    EXPECT_TRUE(ui.saw(accounts::kEditAdminOnly));
    EXPECT_EQ(dm->out_money->state(), data::DatasetState::Browse);
    EXPECT_FALSE(child<QWidget>(w, "B_Post")->isEnabled()) << "posting is for administrators";

    // Typing into a browsing payment changes nothing.
    typeInto(w, "NotesEdit", QStringLiteral("x"));
    EXPECT_EQ(dm->out_money->state(), data::DatasetState::Browse);

    // The grid's account ellipsis (Ctrl+Enter on the column) chooses the account.
    searchChooses(customer);
    auto* grid = child<ui::DBGrid>(w, "RzDBGrid1");
    grid->setFocus();
    // Row 0 is the single seeded payment and column 3 its account number. The key acts on the
    // current cell, so the cell is chosen before Ctrl+Enter.
    grid->setCurrentIndex(grid->model()->index(0, 3));
    QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    // The same clerk who was refused by B_edit is now editing, because choosing an account puts
    // the record into edit state by itself.
    EXPECT_EQ(dm->out_money->state(), data::DatasetState::Edit);
    EXPECT_EQ(dm->out_money->integer("no_st"), customer);
    ui.onModal("F_Date", [] { return Answer::Ok; }); // no calendar made: today
    press(w, "B_date");
    ui.answer(Answer::Yes);
    press(w, "B_Save");
    EXPECT_EQ(stored("SELECT no_st FROM out_money").toInt(), customer);
    EXPECT_EQ(stored("SELECT TranDate FROM out_money").toString(),
              QDate::currentDate().toString(Qt::ISODate).toStdString());

    // A new payment asks for the account, then the method.
    searchChooses(supplier);
    // Both dialogs open during the one click on B_append, so both handlers must be ready before
    // it.
    payTypeChooses(2);
    press(w, "B_append");
    EXPECT_EQ(dm->out_money->integer("Type_Pay"), 2);
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(w, "ValueEdit"));
    typeText(QApplication::focusWidget(), QStringLiteral("75"));
    ui.answer(Answer::Yes);
    press(w, "B_Save");
    EXPECT_NEAR(stored("SELECT value1 FROM out_money WHERE Type_Pay = 2").toDouble(), 75, 1e-3);

    // Delete, as on the receipt screen: the supervisor code, then the question.
    ui.answerText(std::string("73916458"));
    ui.answer(Answer::Yes);
    press(w, "B_Delete");
    EXPECT_EQ(stored("SELECT count(*) FROM out_money WHERE Type_Pay = 2").toInt(), 0);
    // The payment edited earlier is still there, so only the row under the cursor was deleted.
    EXPECT_EQ(stored("SELECT count(*) FROM out_money").toInt(), 1);
}

TEST_F(VoucherScreens, AdministratorPostsAndThePostedVoucherIsLockedOnTheScreen) {
    addVoucher("in_money", customer, 30, 1);
    auto& w = screens->inMoney();
    ASSERT_TRUE(showActive(&w));
    auto* post = child<QPushButton>(w, "B_Post");
    ASSERT_TRUE(post->isEnabled());
    ui.answer(Answer::Yes);
    post->click();
    // Posting is stored as flag 1 in the row, and the screen locks itself at once without being
    // reopened.
    EXPECT_EQ(stored("SELECT flag FROM in_money").toInt(), 1);
    EXPECT_FALSE(post->isEnabled());
    EXPECT_EQ(post->text(), u8("مرحل Posted"));
    // The three pickers are locked along with Edit and Delete. They can start an edit on their
    // own, so disabling B_edit alone would leave a way to change a posted voucher.
    for (const char* name : {"B_edit", "B_Delete", "B_date", "B_Pay", "B_Acc"})
        EXPECT_FALSE(child<QWidget>(w, name)->isEnabled()) << name;
    EXPECT_TRUE(child<ui::DBEdit>(w, "ValueEdit")->isReadOnly());
    w.setWindowState(Qt::WindowNoState);
    w.resize(1366, 768);
    QApplication::processEvents();
    grab(w, "F_in_money_posted");
}

TEST_F(VoucherScreens, APostedReceiptIsNotTypedIntoInTheGridWhileAnOpenOneIs) {
    addVoucher("in_money", customer, 30, 1);
    addVoucher("in_money", customer, 40, 1);
    // The flag is set by SQL to get a posted row without going through the button. The refresh is
    // needed because the dataset would otherwise still hold the old flag.
    test::exec(dm->connection(), "UPDATE in_money SET flag = 1 WHERE value1 = 30");
    dm->ABSTable_in_money->refresh();
    auto& w = screens->inMoney();
    ASSERT_TRUE(showActive(&w));
    auto* grid = child<ui::DBGrid>(w, "RzDBGrid1");
    const int amountColumn = 5;
    struct Case {
        int row;
        bool posted;
    };
    // Row 0 is the posted 30 and row 1 the open 40. The same key goes to both: the first has to
    // stay in browse state, the second has to start an edit.
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        ui.clear();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(c.row, amountColumn));
        // Confirms that the dataset's cursor followed the grid to the intended row; without this
        // the state checks below could be about the wrong receipt.
        ASSERT_EQ(dm->ABSTable_in_money->flag("flag"), c.posted);
        QTest::keyClicks(grid, QStringLiteral("9"));
        EXPECT_TRUE(ui.texts("warn").empty()) << "row " << c.row;
        EXPECT_EQ(dm->ABSTable_in_money->state(),
                  c.posted ? data::DatasetState::Browse : data::DatasetState::Edit)
            << "row " << c.row;
        // Only the open row went into edit state. Cancelling drops the typed 9, so nothing is
        // stored.
        if (!c.posted) press(w, "B_cancel");
    }
}

TEST_F(VoucherScreens, AWrongAccountNumberIsRefusedOnceWhileItsMessageHasTheFocus) {
    addVoucher("in_money", customer, 10, 1);
    auto& w = screens->inMoney();
    ASSERT_TRUE(showActive(&w));
    auto* accNo = child<QLineEdit>(w, "AccNoEdit");
    // The first message takes the focus from the box in a window of its own, as a real one does.
    bool focusTaken = false;
    QWidget message;
    ui.whileWarning = [&] {
        // exchange() returns the old value and sets true, so only the first warning moves the
        // focus. A repeated one would return here, already recorded, and would not nest any
        // deeper.
        if (std::exchange(focusTaken, true)) return;
        message.show();
        message.activateWindow();
        // Losing the focus is what could make the box check its number again while the first check
        // is still running. The window is really activated and waited for, so that this event does
        // occur.
        QApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&message));
        message.hide();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        accNo->setFocus();
    };
    press(w, "B_edit");
    // Return and F5 reach the check by different ways, through the box itself and through the save
    // short-cut. Each has to give one message and leave the account unchanged.
    for (const auto key : {Qt::Key_Return, Qt::Key_F5}) {
        ui.clear();
        focusTaken = false;
        typeInto(w, "AccNoEdit", QStringLiteral("999"));
        QTest::keyClick(accNo, key);
        EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{accounts::kNoSuchAccount}) << key;
        EXPECT_EQ(dm->ABSTable_in_money->integer("no_st"), customer);
    }
    // The hook refers to locals of this test, so it is removed before they go out of scope. It
    // also keeps the cancel below free of the focus play.
    ui.whileWarning = nullptr;
    press(w, "B_cancel");
}

TEST_F(VoucherScreens, PaymentsExportToASpreadsheetThatReadsBack) {
    addVoucher("out_money", supplier, 1234.5, 1, "ثمن بضاعة");
    addVoucher("out_money", customer, 20, 2, "رد مبلغ");
    auto& w = screens->outMoney();
    ASSERT_TRUE(showActive(&w));
    test::TempDir dir;
    const QString path = QString::fromStdString(dir.file("payments.xlsx"));
    QString opened;
    // Chooser and opener are replaced so that no file dialog appears and no other program is
    // started; the opener only notes the path it was given.
    w.setExportPathChooser([&](QWidget*) { return path; });
    w.setFileOpener([&](const QString& p) {
        opened = p;
        return true;
    });
    press(w, "Button2");
    EXPECT_EQ(opened, path);
    ASSERT_FALSE(ui.progressSeen.empty());
    EXPECT_EQ(ui.progressSeen.front().caption, accounts::ui::TF_Out_Money::kProgress);
    // The last report has a total of 0, which ends the display. Without it the progress would stay
    // up after the export.
    EXPECT_EQ(ui.progressSeen.back().total, 0) << "the progress is taken down";

    // An xlsx file is a zip archive, and unzip -p writes one member to standard output. If the
    // tool cannot run, the result is empty and the checks on it fail.
    auto unzip = [&](const char* member) {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QString::fromLatin1(member)});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString sheet = unzip("xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>1234.5</v>"))) << sheet.left(2000).toStdString();
    // A spreadsheet may keep its text in a shared table or in the cells, so both members are
    // searched together.
    const QString strings = unzip("xl/sharedStrings.xml") + sheet;
    for (const char* text : {"رقم الايصال", "المبلغ", "ثمن بضاعة", "رد مبلغ", "مورد المدفوعات"})
        EXPECT_TRUE(strings.contains(u8(text))) << text;

    // A cancelled file dialog writes nothing.
    w.setExportPathChooser([](QWidget*) { return QString(); });
    // Cleared because it still holds the path of the first export; only then does an empty value
    // show that the opener was not called again.
    opened.clear();
    press(w, "Button2");
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(VoucherScreens, PreviewsGetTheVoucherJustSavedAndTheLists) {
    addVoucher("in_money", supplier, 5, 2);
    addVoucher("out_money", supplier, 8, 1);
    addVoucher("out_money", customer, 12, 1);
    auto& in = screens->inMoney();
    ASSERT_TRUE(showActive(&in));
    // With this box ticked, saving alone brings up the preview; B_Print is not pressed on the
    // receipt screen.
    child<QCheckBox>(in, "CheckBox1")->setChecked(true);
    searchChooses(customer);
    press(in, "B_append");
    typeText(QApplication::focusWidget(), QStringLiteral("250"));
    ui.answer(Answer::Yes);
    press(in, "B_Save");
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].first, accounts::kReceiptVoucherTemplate);
    // The newest id belongs to the 250 just saved. Comparing with it shows that the preview is not
    // of the seeded receipt.
    const auto id = stored("SELECT max(id) FROM in_money").toInt();
    EXPECT_EQ(fieldOf(previews[0].second, "frxDBDataset_in_money", "id"), QString::number(id));
    EXPECT_EQ(fieldOf(previews[0].second, "frxDBDataset_in_money", "no_st"),
              QString::number(customer));
    EXPECT_FALSE(fieldOf(previews[0].second, "frxDBDataset_in_money", "AmountText").isEmpty());

    press(in, "B_in_money_Report");
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[1].first, accounts::kReceiptListTemplate);
    // The list holds the seeded receipt and the new one, where the voucher preview is about one
    // record.
    EXPECT_EQ(previews[1].second.dataset(QStringLiteral("frxDBDataset_in_money"))->rowCount(), 2);
    in.close();

    auto& out = screens->outMoney();
    ASSERT_TRUE(showActive(&out));
    press(out, "Button1");
    ASSERT_EQ(previews.size(), 3u);
    EXPECT_EQ(previews[2].first, accounts::kPaymentListTemplate);
    EXPECT_EQ(previews[2].second.dataset(QStringLiteral("frxdboutMoney"))->rowCount(), 2);
    press(out, "B_Print");
    ASSERT_EQ(previews.size(), 4u);
    EXPECT_EQ(previews[3].first, accounts::kPaymentVoucherTemplate);
    // Compared with the dataset's current record and not with a fixed id, since two payments exist
    // and the voucher must follow the cursor.
    EXPECT_EQ(fieldOf(previews[3].second, "frxdboutMoney", "id"),
              QString::number(dm->out_money->integer("id")))
        << "the payment under the cursor";

    // The twins of the receipt screen's buttons.
    ui.onModal("F_Accounts", [] { return Answer::Cancel; });
    ui.onModal("F_Accounts_Sheets", [] { return Answer::Cancel; });
    press(out, "B_Accounts");
    press(out, "B_Account_Sheet");
    EXPECT_TRUE(ui.saw("F_Accounts"));
    EXPECT_TRUE(ui.saw("F_Accounts_Sheets"));
}

// Without a replaced preview, Print brings up the preview window of the voucher under the
// cursor: an A5 landscape page with its number, amount and amount in words.
TEST_F(VoucherScreens, PrintPreviewsTheReceiptVoucherPage) {
    addVoucher("in_money", customer, 1234.5, 2, "دفعة");
    accounts::ui::setPreviewHandler({});
    auto& w = screens->inMoney();
    ASSERT_TRUE(showActive(&w));
    QSizeF page;
    QStringList texts;
    QString seen;
    // The preview runs its own event loop inside press(), so nothing after that call runs until it
    // closes. The timer fires within that loop, reads the page and rejects the window.
    QTimer::singleShot(0, [&] {
        if (auto* p = qobject_cast<reports::ReportPreview*>(QApplication::activeModalWidget())) {
            seen = QStringLiteral("preview");
            if (p->pageCount()) {
                // Size and texts are copied out while the window is still open; the checks come
                // after it has closed.
                page = p->document().pages.front().size;
                texts = p->document().texts(0);
            }
            grab(*p, "F_in_money_voucher_preview");
            p->reject();
        }
    });
    press(w, "B_Print");
    // If no preview came up, the timer found nothing and this stays empty. The test then stops
    // here and does not go on to check an unset page.
    ASSERT_EQ(seen, QStringLiteral("preview"));
    EXPECT_NEAR(page.width(), 210, 0.5);
    EXPECT_NEAR(page.height(), 148, 0.5);
    const QString all = texts.join(u'|');
    for (const char* text : {"ايصال قبض مالي", "1,234.500", "زبون المقبوضات"})
        EXPECT_TRUE(all.contains(u8(text))) << text << " in " << all.toStdString();
}

// The desktop's own dialogs: the account search chosen with the keyboard, the question
// answered in its message box; the focus lands where the next key is typed.
TEST_F(VoucherScreens, NewReceiptThroughTheDesktopDialogs) {
    // The scripted screens are taken down first, so that only one set of screens works on the data
    // module.
    screens.reset();
    shell::ui::QtInteraction qt;
    accounts::ui::AccountsScreens desktop(*dm, qt, [this] { return session.get(); });
    // Makes these screens known to the interaction, so that a dialog asked for by name, such as
    // the account search, can be opened.
    desktop.registerWith(qt);
    auto& w = desktop.inMoney();
    ASSERT_TRUE(showActive(&w));
    // A message nobody expected would wait for a click for ever: it fails the test instead.
    QTimer watchdog;
    // The timer also runs inside the event loop of a modal box, so it can close one that blocks
    // the test. It repeats every three seconds and deals with each further message in the same
    // way.
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "unexpected message: " << box->text().toStdString();
            box->reject();
        }
    });
    watchdog.start(3000);
    QString seen;
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        if (!d || d->objectName() != QStringLiteral("F_SearchByNameAcc")) {
            // Any other dialog is closed, since the key press below could not return while it
            // stays open. The name in seen remains empty, and the check after the key reports it.
            if (d) static_cast<QDialog*>(d)->reject();
            return;
        }
        seen = d->objectName();
        auto* box = child<QLineEdit>(*d, "SearchBox1");
        box->setFocus();
        // The text goes in as a whole, while Down and Return are sent as real keys, because moving
        // through the matches is what is being tested.
        box->insert(u8("زبون"));
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(d->focusWidget(), child<QWidget>(*d, "BitBtn1")) << "Enter goes to OK";
        child<QPushButton>(*d, "BitBtn1")->click();
    });
    child<QWidget>(w, "RzDBGrid1")->setFocus();
    QTest::keyClick(child<QWidget>(w, "RzDBGrid1"), Qt::Key_F1);
    EXPECT_EQ(seen, QStringLiteral("F_SearchByNameAcc"));
    w.activateWindow(); // the window manager's part when the dialog goes
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* amount = child<QLineEdit>(w, "ValueEdit");
    ASSERT_EQ(QApplication::focusWidget(), amount);
    typeText(amount, QStringLiteral("500"));
    QTest::keyClick(amount, Qt::Key_Return);
    auto* notes = child<QLineEdit>(w, "NotesEdit");
    ASSERT_EQ(QApplication::focusWidget(), notes);
    typeText(notes, QStringLiteral("ok"));
    QString question;
    // Set up before Enter, since the question box blocks inside that key press. The text is read
    // before Yes is clicked, as the box closes with the click.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            question = box->text();
            box->button(QMessageBox::Yes)->click();
        }
    });
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_EQ(question, u8(accounts::kVoucherSaveQuestion));
    // The row must have both the typed 500 and the account chosen in the dialog, so one count
    // shows that both inputs reached the same stored receipt.
    EXPECT_EQ(stored("SELECT count(*) FROM in_money WHERE value1 = 500 AND no_st = " +
                     std::to_string(customer))
                  .toInt(),
              1);
    w.close();
}
