/*
 * Drives the shell's dialogs and main window as real widgets on a fresh database, and checks what
 * the user sees, which row is current and what ends up stored. ScreensTest holds the database,
 * data module, session and screens, while the helpers find controls by name, type, click rows and
 * make pictures. Questions go to a scripted interaction, so a test queues its answer before the
 * click that asks and reads the recorded texts afterwards. Dialogs are opened without blocking;
 * where a call does block in a modal loop, a zero timer started beforehand works the dialog from
 * inside.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

#include "data/data_module.h"
#include "reports/report_data.h"
#include "shell/auth.h"
#include "shell/database_setup.h"
#include "shell/interaction.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "shell/users.h"
#include "shell/ui/password_dlg.h"
#include "shell/ui/qt_interaction.h"
#include "shell/ui/screen_look.h"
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
#include "support/test_support.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

using namespace zumraqa;
using namespace Qt::StringLiterals;
using data::Value;
using shell::Answer;

namespace {

template <class T = QWidget>
T& find(QObject& parent, const char* name) {
    // Searches at any depth below the parent. A wrong name or type throws with the name in the
    // message, so the test fails readably instead of following a null pointer.
    T* w = parent.findChild<T*>(QString::fromUtf8(name));
    if (!w) throw std::runtime_error(std::string("no control named ") + name);
    return *w;
}

void click(QObject& parent, const char* button) { find<QAbstractButton>(parent, button).click(); }

// Shows a dialog the way a screen opens it, without blocking, ready for clicks.
void openDialog(QDialog& d) {
    // open returns at once, where exec would hold the test in an event loop until the dialog
    // closed. Waiting until the window is exposed gives the rows real positions before a click
    // aims at them.
    d.open();
    if (!QTest::qWaitForWindowExposed(&d)) throw std::runtime_error("the dialog was not shown");
}

// Types as a user does, Arabic letters included.
void typeText(QWidget& w, const QString& text) {
    // The character travels in the event itself, so no key code or keyboard layout is needed, and
    // sending straight to the widget does not depend on which one has the focus.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&w, &release);
    }
}

void clickRow(QObject& parent, const char* gridName, int row) {
    auto& grid = find<ui::DBGrid>(parent, gridName);
    // visualRect answers in viewport coordinates, which is why the click goes to the viewport and
    // not to the grid. Rows count from 0, and the row has to be in view to be hit.
    const QRect r = grid.visualRect(grid.model()->index(row, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
}

QByteArray pngBytes(QColor colour) {
    // Makes a small picture of one colour in memory. Tests count on two calls with the same colour
    // giving the same bytes, so a stored logo can be compared with a fresh call.
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Value blob(const QByteArray& bytes) { return Value(data::Blob(bytes.begin(), bytes.end())); }

QByteArray blobOf(const Value& v) {
    // A null or other non-blob value becomes an empty array, so a logo that was never stored shows
    // up as an ordinary failed comparison. The size is passed because picture data contains zero
    // bytes.
    return v.isBlob() ? QByteArray(reinterpret_cast<const char*>(v.blob().data()), qsizetype(v.blob().size()))
                      : QByteArray();
}

void grab(QWidget& w, const char* name) {
    // mkpath also succeeds when the directory is already there, so repeated calls are fine.
    QDir().mkpath(QStringLiteral(ZUMRAQA_GRAB_DIR));
    const QPixmap shot = w.grab();
    // The directory is a string literal fixed at build time; it is joined to the pattern by the
    // compiler, and arg then puts the name in.
    if (shot.isNull() || !shot.save(QStringLiteral(ZUMRAQA_GRAB_DIR "/%1.png").arg(QString::fromUtf8(name))))
        throw std::runtime_error(std::string("could not grab ") + name);
}

// A real database with an administrator (id 1) who is logged in; the screens talk through a
// script and engine failures are collected instead of shown.
struct ScreensTest : ::testing::Test {
    // The order of these members matters: the session is loaded through dm, and the screens take
    // dm, ui and settings by reference or callback. Destruction runs in reverse, so the screens go
    // before the data they show.
    test::TestDatabase db;
    test::TempDir files;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction ui;
    shell::Settings settings;
    // A member function may be called here because dm, all that sessionOf uses, is already built.
    std::unique_ptr<shell::Session> session = sessionOf(1);
    // The screens ask for the session through this callback, so a test that replaces it changes
    // who is logged in even for a dialog that is already open.
    shell::ui::ShellScreens screens{*dm, ui, settings, [this] { return session.get(); }};
    std::vector<std::string> errors;

    ScreensTest() {
        zumraqa::ui::setErrorHandler([this](QWidget*, const QString& m) { errors.push_back(m.toStdString()); });
    }
    // The error handler captures this fixture, so it is removed before the vector it fills is
    // destroyed.
    ~ScreensTest() override { zumraqa::ui::setErrorHandler(nullptr); }

    std::unique_ptr<shell::Session> sessionOf(std::int64_t id) {
        // The id must belong to an existing user, since the result of loadUser is dereferenced.
        return std::make_unique<shell::Session>(dm->connection(), *shell::loadUser(dm->connection(), id));
    }
    std::int64_t addUser(const std::string& name, const std::vector<std::string>& rights = {}) {
        // The password is the name followed by -pw, as in clerk-pw. The row is added through the
        // connection, so the dataset is refreshed before a test tries to locate it.
        const auto id = shell::addUser(dm->connection(), name, name + "-pw", rights);
        dm->ABSTable_users->refresh();
        return id;
    }
    QString writeFile(const char* name, const QByteArray& bytes) {
        const QString path = QString::fromStdString(files.file(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    Value stored(const std::string& sql) { return data::queryScalar(dm->connection(), sql); }
};

} // namespace

// --- the shared pickers ---

TEST_F(ScreensTest, EachPickerLeavesItsChoiceAsTheCurrentRowOfItsDataset) {
    // Three labs, so that the lab case has a row 2 to click.
    test::exec(dm->connection(), "INSERT INTO LEVEL (LEVEL) VALUES ('مختبر الشرق'), ('مختبر الغرب'), ('مختبر الوسط')");
    dm->Lab->refresh();
    struct Case {
        shell::ui::ScreenDialog& dialog;
        data::Dataset& dataset;
        const char* key;
        int row;
        const char* button; // nullptr: the close box
        QDialog::DialogCode result;
    };
    // The same button name does not mean the same answer: BitBtn1 accepts in the first two pickers
    // but gives Rejected in the labs list. The close box gives Rejected too.
    const Case cases[] = {
        {screens.typePay(), *dm->Type_Pay, "id", 2, "BitBtn1", QDialog::Accepted},
        {screens.typePay(), *dm->Type_Pay, "id", 1, "BitBtn2", QDialog::Rejected},
        {screens.typeOfVoucher(), *dm->Type_Of_Vouvher, "ID", 1, "BitBtn1", QDialog::Accepted},
        {screens.typeOfVoucher(), *dm->Type_Of_Vouvher, "ID", 0, nullptr, QDialog::Rejected},
        {screens.lab(), *dm->Lab, "ID", 2, "BitBtn1", QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog.objectName().toStdString() + " row " + std::to_string(c.row));
        // Starting from the first row means that for rows 1 and 2 the click must have moved the
        // dataset.
        c.dataset.first();
        openDialog(c.dialog);
        // Takes the key of the row about to be clicked, to compare with the current row once the
        // dialog has closed.
        const Value expected = c.dataset.valuesAt(c.row, {c.dataset.fieldIndex(c.key)})[0];
        clickRow(c.dialog, "DBGrid1", c.row);
        if (c.button) click(c.dialog, c.button);
        else c.dialog.close();
        EXPECT_FALSE(c.dialog.isVisible());
        EXPECT_EQ(c.dialog.result(), c.result);
        // Whatever the answer, the row clicked stays current for the caller to read.
        EXPECT_EQ(c.dataset.value(c.key), expected);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScreensTest, PaymentMethodsAreEditedInPlaceButNeverDeletedFromThePicker) {
    auto& dialog = screens.typePay();
    openDialog(dialog);
    const auto before = dm->Type_Pay->recordCount();
    auto& grid = find<ui::DBGrid>(dialog, "DBGrid1");
    // The grid gets the focus first, so that an unchanged record count means the key was refused
    // and not that it went elsewhere.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dm->Type_Pay->recordCount(), before);

    click(find(dialog, "DBNavigator1"), "nbEdit");
    dm->Type_Pay->setValue("Type_Pay", Value("شيك مصدق"));
    click(find(dialog, "DBNavigator1"), "nbPost");
    // Reads the table by SQL, because the dataset would show the new text even if posting had not
    // reached the database.
    EXPECT_EQ(stored("SELECT Type_Pay FROM Type_Pay WHERE id = " + dm->Type_Pay->text("id")).toString(), "شيك مصدق");
    // The role holds a set of flags, so just the horizontal centre bit is tested; the vertical
    // alignment may be anything.
    const int alignment = grid.model()->index(0, 0).data(Qt::TextAlignmentRole).toInt();
    EXPECT_TRUE(alignment & Qt::AlignHCenter) << "the method's name is centred";
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), u"طريقة الدفع"_s) << "no field name shown";
    dialog.reject();
}

TEST_F(ScreensTest, DatePickerCaptionIsTheDateItOpenedWith) {
    auto& dialog = screens.date();
    auto& calendar = find<QCalendarWidget>(dialog, "CalendarView1");
    openDialog(dialog);
    EXPECT_EQ(dialog.windowTitle(), u"16/01/2025"_s) << "the date the program starts with";
    calendar.setSelectedDate(QDate(2025, 3, 7));
    EXPECT_EQ(dialog.windowTitle(), u"16/01/2025"_s) << "a click does not change the caption";
    click(dialog, "BitBtn1");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.date(), QDate(2025, 3, 7));

    // Opening again writes the caption anew from the date the calendar kept, so 7 March 2025
    // becomes 07/03/2025. Choices made while the dialog is open leave the caption alone.
    openDialog(dialog);
    EXPECT_EQ(dialog.windowTitle(), u"07/03/2025"_s);
    calendar.setSelectedDate(QDate(2025, 11, 12));
    click(dialog, "BitBtn2");
    // Cancelling does not put the earlier date back, so a caller has to look at the result before
    // it uses the date.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.date(), QDate(2025, 11, 12)) << "the calendar keeps its date for the next use";
}

TEST_F(ScreensTest, DayPickerMovesTheCalendarToTheClickedDayAndLeavesTheReturnsAlone) {
    test::exec(dm->connection(), "INSERT INTO Master_Day (DateTran) VALUES ('2025-03-07'), ('2025-11-12')");
    // This return belongs to no day. If opening the picker tied the returns to a chosen day, the
    // row would drop out and the count at the end would show it.
    test::exec(dm->connection(), "INSERT INTO Looksys2 (NameSt) VALUES ('مرتجع بلا يوم')");
    dm->ABSTable_Looksys2->refresh();
    auto& dialog = screens.dayPicker();
    openDialog(dialog);
    // The opening date matches neither of the two rows, so both dates below must come from the
    // clicks.
    EXPECT_EQ(dialog.date(), QDate(2025, 2, 15));
    clickRow(dialog, "DBGrid1", 1);
    EXPECT_EQ(dialog.date(), QDate(2025, 11, 12));
    clickRow(dialog, "DBGrid1", 0);
    EXPECT_EQ(dialog.date(), QDate(2025, 3, 7));
    click(dialog, "BitBtn1");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The returns list is a detail of the data module's day list, which stays closed.
    EXPECT_FALSE(dm->ABSTable_Master_Day121->active());
    EXPECT_EQ(dm->ABSTable_Looksys2->recordCount(), 1);
}

// The desktop answers the operations' requests for pickers and codes with these dialogs.
TEST_F(ScreensTest, CodePromptsAnswerThroughTheInteractionAndForgetTheCode) {
    // A real QtInteraction replaces the script here. registerWith ties the prompt and screen names
    // to the dialogs, so asking by name opens the right one.
    shell::ui::QtInteraction qt;
    screens.registerWith(qt);
    struct Case {
        const char* prompt;
        shell::ui::CodePrompt& dialog;
    };
    const Case cases[] = {{"PasswordDlg1", screens.passwordDlg1()}, {"PasswordDlg", screens.passwordDlg()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        auto& box = find<QLineEdit>(c.dialog, "Password");
        EXPECT_EQ(box.echoMode(), QLineEdit::Password);
        // askText blocks until its dialog is answered, so the input has to be queued first; the
        // timer fires once the dialog's event loop is running. The captured references stay valid
        // because askText returns within this scope.
        QTimer::singleShot(0, &c.dialog, [&] {
            box.setText(u"73916458"_s);
            click(c.dialog, "OKBtn");
        });
        EXPECT_EQ(qt.askText(c.prompt, true), std::optional<std::string>("73916458"));

        // Shown again, the box is empty: OK at once gives no code, so the next user of the
        // program cannot repeat a guarded action without knowing it.
        QString shown = u"x"_s;
        // The variable starts out as x, so finding it empty also proves that this callback ran.
        QTimer::singleShot(0, &c.dialog, [&] {
            shown = box.text();
            click(c.dialog, "OKBtn");
        });
        EXPECT_EQ(qt.askText(c.prompt, true), std::optional<std::string>(""));
        EXPECT_TRUE(shown.isEmpty());

        // Cancel must be told apart from OK on an empty box: it gives nullopt, where OK gave an
        // empty string.
        QTimer::singleShot(0, &c.dialog, [&] {
            box.setText(u"1234"_s);
            click(c.dialog, "CancelBtn");
        });
        EXPECT_EQ(qt.askText(c.prompt, true), std::nullopt);
        EXPECT_TRUE(box.text().isEmpty()) << "Cancel forgets what was typed too";
    }

    // showModal turns the dialog's result into an Answer: the accepting button becomes Ok, a
    // closed window Cancel.
    QTimer::singleShot(0, &screens.date(), [this] { click(screens.date(), "BitBtn1"); });
    EXPECT_EQ(qt.showModal("F_Date"), Answer::Ok);
    QTimer::singleShot(0, &screens.typeOfVoucher(), [this] { screens.typeOfVoucher().close(); });
    EXPECT_EQ(qt.showModal("F_Type_of_voucher"), Answer::Cancel) << "the close box is Cancel";
}

// --- company and car information ---

TEST_F(ScreensTest, TheFirstEditOfAnEmptyCompanyTableCreatesTheRow) {
    test::exec(dm->connection(), "DELETE FROM infoCompany");
    dm->infoCompany->refresh();
    auto& dialog = screens.infoCompany();
    openDialog(dialog);
    // There is no row to edit, so the first letter typed has to start an insert. The count of 1
    // after posting shows that all the letters went into that same row.
    typeText(find(dialog, "DBEdit2"), u"شركة النور للتجارة"_s);
    EXPECT_EQ(dm->infoCompany->state(), data::DatasetState::Insert);
    click(find(dialog, "DBNavigator1"), "nbPost");
    EXPECT_EQ(stored("SELECT count(*) FROM infoCompany").toInt(), 1);
    EXPECT_EQ(stored("SELECT CompanyName FROM infoCompany").toString(), "شركة النور للتجارة");

    // The display setting, which the start-up leaves closed, works here too.
    EXPECT_TRUE(dm->Display_Field->active());
    // It names a field of the accounts, shown by the field's title; a title or a name is taken.
    auto& display = find<QLineEdit>(dialog, "DBEdit5");
    EXPECT_EQ(display.text(), u"الحساب"_s);
    // The first entry is a title and is stored as its field name; the second is already a field
    // name and is stored as it stands. Afterwards the box shows the title again, not no_st.
    for (const auto& [typed, field] : {std::pair{u"رقم النقال"_s, "mobile_st"}, std::pair{u"no_st"_s, "no_st"}}) {
        // Without the selection, the typed text would be added to the title already in the box.
        display.selectAll();
        typeText(display, typed);
        click(find(dialog, "DBNavigator2"), "nbPost");
        EXPECT_EQ(stored("SELECT Display_Field FROM Display_Field").toString(), field);
    }
    EXPECT_EQ(display.text(), u"رقم الحساب"_s);
    dialog.reject();
    EXPECT_TRUE(errors.empty());
}

// Closing with typed changes asks first: Yes saves them, No forgets them, Cancel stays.
TEST_F(ScreensTest, EditingScreensAskBeforeClosingOverTypedChanges) {
    struct Screen {
        shell::ui::ScreenDialog& dialog;
        const char* close;
        data::Dataset& dataset;
        const char* table;
        const char* field;
        std::function<void()> type;
    };
    // The two screens enter editing differently: typing in the address box starts the edit by
    // itself, while the car screen uses the navigator's edit button and then sets the value.
    const Screen editing[] = {
        {screens.infoCompany(), "BitBtn1", *dm->infoCompany, "infoCompany", "Address",
         [&] {
             auto& address = find<QLineEdit>(screens.infoCompany(), "DBEdit3");
             // The old address is selected so that typing replaces it; otherwise Yes would store
             // both texts joined together.
             address.selectAll();
             typeText(address, u"طرابلس"_s);
         }},
        {screens.carInformation(), "btn2", *dm->cAR, "car", "ModelCar",
         [&] {
             click(find(screens.carInformation(), "StyledDbNavigator1"), "nbEdit");
             dm->cAR->setValue("ModelCar", Value("طرابلس"));
         }},
    };
    struct Case {
        Answer answer;
        bool staysOpen;
        const char* stored;
    };
    const Case cases[] = {{Answer::Cancel, true, "القديم"},
                          {Answer::No, false, "القديم"},
                          {Answer::Yes, false, "طرابلس"}};
    for (const Screen& screen : editing) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(screen.table) + " " + std::to_string(static_cast<int>(c.answer)));
            // Leaves one row with the old value, so that every answer starts from the same state
            // and the SELECT without a WHERE has one row to read.
            test::exec(dm->connection(), std::string("DELETE FROM ") + screen.table);
            test::exec(dm->connection(),
                       std::string("INSERT INTO ") + screen.table + " (" + screen.field + ") VALUES ('القديم')");
            screen.dataset.refresh();
            openDialog(screen.dialog);
            screen.type();
            // Cleared after the typing, so the questions counted below come from the closing click
            // alone.
            ui.clear();
            ui.answer(c.answer);
            click(screen.dialog, screen.close);
            // Stops here unless there is exactly one question, as the next line reads the first
            // element.
            ASSERT_EQ(ui.texts("confirm").size(), 1u);
            EXPECT_EQ(ui.texts("confirm")[0], shell::ui::kSaveChangesQuestion);
            EXPECT_EQ(screen.dialog.isVisible(), c.staysOpen);
            EXPECT_EQ(stored(std::string("SELECT ") + screen.field + " FROM " + screen.table).toString(), c.stored);
            // After Cancel the dialog is still open with the edit pending. Closing once more with
            // No drops the change, so the next answer starts with the dialog closed and the
            // dataset in Browse.
            if (c.staysOpen) {
                ui.answer(Answer::No);
                screen.dialog.reject();
            }
            EXPECT_FALSE(screen.dialog.isVisible());
            EXPECT_EQ(screen.dataset.state(), data::DatasetState::Browse);
        }
    }
    auto& dialog = screens.infoCompany();
    // Nothing typed, nothing asked.
    ui.clear();
    openDialog(dialog);
    click(dialog, "BitBtn1");
    EXPECT_TRUE(ui.texts("confirm").empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScreensTest, OnlyPicturesAreStoredAsLogos) {
    test::exec(dm->connection(), "INSERT INTO car (ModelCar) VALUES ('تويوتا'), ('كيا')");
    dm->cAR->refresh();
    // The name ends in .png but the content is text, so a refusal has to come from looking at the
    // content.
    const QString notPicture = writeFile("logo.png", "this is a text file, not a picture");
    const QString picture = writeFile("real.png", pngBytes(Qt::darkGreen));
    struct Case {
        shell::ui::ScreenDialog& dialog;
        const char* button;
        data::Dataset& dataset;
        const char* field;
    };
    const Case cases[] = {{screens.infoCompany(), "B_Upload_logo", *dm->infoCompany, "Logo"},
                          {screens.carInformation(), "B_CarLogo", *dm->cAR, "BrandLogo"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ui.clear();
        openDialog(c.dialog);
        // The chooser stands in for the file dialog, which would wait for a user. It returns a
        // text file first, then an empty path for a cancelled dialog, then a real picture.
        c.dialog.setPictureChooser([&](QWidget*) { return notPicture; });
        click(c.dialog, c.button);
        ASSERT_EQ(ui.texts("warn").size(), 1u);
        EXPECT_NE(ui.texts("warn")[0].find("logo.png"), std::string::npos) << ui.texts("warn")[0];
        // A refused file must not open an edit, or the user would be asked to save changes that
        // were never made.
        EXPECT_EQ(c.dataset.state(), data::DatasetState::Browse) << "nothing was started";
        EXPECT_TRUE(c.dataset.isNull(c.field));

        c.dialog.setPictureChooser([&](QWidget*) { return QString(); });
        click(c.dialog, c.button);
        EXPECT_EQ(c.dataset.state(), data::DatasetState::Browse) << "a cancelled file dialog changes nothing";

        c.dialog.setPictureChooser([&](QWidget*) { return picture; });
        click(c.dialog, c.button);
        EXPECT_EQ(c.dataset.state(), data::DatasetState::Browse) << "the row is posted";
        // The field holds the same bytes as the chosen file, so the picture can be compared
        // directly.
        EXPECT_EQ(blobOf(c.dataset.value(c.field)), pngBytes(Qt::darkGreen));
        c.dialog.reject();
    }
    // Looks the first car up by name in the table, as the screen writes the logo to whichever row
    // is current.
    EXPECT_EQ(blobOf(stored("SELECT BrandLogo FROM car WHERE ModelCar = 'تويوتا'")), pngBytes(Qt::darkGreen));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScreensTest, ALogoLoadedDuringAnEditIsPostedWithTheTypedChanges) {
    const QString picture = writeFile("real.png", pngBytes(Qt::darkBlue));
    auto& dialog = screens.infoCompany();
    openDialog(dialog);
    typeText(find(dialog, "DBEdit3"), u"طرابلس"_s);
    dialog.setPictureChooser([&](QWidget*) { return picture; });
    // Loading the picture posts the whole row, so the address typed just before reaches the table
    // as well, with no Post button pressed.
    click(dialog, "B_Upload_logo");
    EXPECT_EQ(stored("SELECT Address FROM infoCompany").toString(), "طرابلس");
    EXPECT_EQ(blobOf(stored("SELECT Logo FROM infoCompany")), pngBytes(Qt::darkBlue));
    dialog.reject();
}

TEST_F(ScreensTest, ReportsReadTheCompanyUnderTheirOwnNames) {
    test::exec(dm->connection(), "UPDATE infoCompany SET CompanyName = 'شركة النور', WebSite = 'nour.ly', "
                                 "Whastup = '0911234567'");
    dm->infoCompany->refresh();
    const reports::ReportDataset ds = reports::companyInfoDataset(*dm->infoCompany);
    EXPECT_EQ(ds.name(), u"frxDBinfoCompany"_s);
    // Reports look fields up by these titles, not by column names. The space at the end of the web
    // site title is part of the name, and the lookup below repeats it.
    EXPECT_EQ(ds.fields(), QStringList({u"رقم الشركة"_s, u"الشركة"_s, u"العنوان"_s, u"الهاتف"_s, u"الايميل"_s,
                                        u"الويب "_s, u"الفيس بوك"_s, u"الواتس اب"_s, u"Logo"_s}));
    EXPECT_EQ(ds.value(ds.currentRow(), ds.fieldIndex(u"الشركة"_s)).toString(), u"شركة النور"_s);
    EXPECT_EQ(ds.value(ds.currentRow(), ds.fieldIndex(u"الويب "_s)).toString(), u"nour.ly"_s);
}

TEST_F(ScreensTest, AboutBoxShowsTheSupplierFromTheSettings) {
    // The supplier and first number are set before the box is asked for. The second number is left
    // out on purpose, to see its label hidden.
    settings.set("about.supplier", "مؤسسة الأفق للبرمجيات");
    settings.set("about.phone1", "+218 91 555 0101");
    auto& about = screens.about();
    EXPECT_EQ(find<QLabel>(about, "ProductName").text(), u"نظام الزمرقة للمبيعات وادارة الحسابات"_s);
    EXPECT_EQ(find<QLabel>(about, "Label1").text(), u"مؤسسة الأفق للبرمجيات"_s);
    EXPECT_EQ(find<QLabel>(about, "Label2").text(), u"+218 91 555 0101"_s);
    // isVisibleTo asks whether the label would show if the box did. Plain isVisible would be false
    // for every label here, since the box is never opened.
    EXPECT_FALSE(find<QLabel>(about, "Label3").isVisibleTo(&about)) << "no second number set";
}

// --- user administration ---

TEST_F(ScreensTest, TwoBoxesOnOneRightStayInStep) {
    addUser("clerk");
    ASSERT_TRUE(dm->ABSTable_users->locate("UserName", Value("clerk")));
    auto& screen = screens.setting();
    openDialog(screen);
    // Each pair is bound to one right, B_Account_Sheet and then B_Salary. The first box is clicked
    // on and off and the second is clicked on, so both directions are tried and the right ends up
    // ticked for the save.
    const std::pair<const char*, const char*> pairs[] = {{"chk_B_Account_Sheet", "JvDBCheckBox1"},
                                                         {"JvDBCheckBox7", "chk_B_Salary"}};
    for (auto [clicked, other] : pairs) {
        SCOPED_TRACE(clicked);
        auto& a = find<QCheckBox>(screen, clicked);
        auto& b = find<QCheckBox>(screen, other);
        EXPECT_FALSE(b.isChecked());
        a.click();
        EXPECT_TRUE(b.isChecked());
        a.click();
        EXPECT_FALSE(b.isChecked());
        b.click();
        EXPECT_TRUE(a.isChecked());
    }
    EXPECT_EQ(dm->ABSTable_users->state(), data::DatasetState::Edit);
    ui.answer(Answer::Yes);
    click(screen, "B_Save");
    // Loads the user again from the database, so the rights checked are the stored ones and not
    // the state of the boxes.
    const auto clerk = shell::loadUser(dm->connection(), shell::userIdByName(dm->connection(), "clerk"));
    EXPECT_TRUE(clerk->has("B_Account_Sheet"));
    EXPECT_TRUE(clerk->has("B_Salary"));
}

TEST_F(ScreensTest, ThePasswordBoxNeverShowsTheStoredOneAndSetsANewHash) {
    const auto clerk = addUser("clerk");
    // Turns the clerk into a user without a hash whose password is plain text in the users row, so
    // the test can see that old column emptied.
    test::exec(dm->connection(), "DELETE FROM user_passwords WHERE user_id = :id", {{"id", Value(clerk)}});
    test::exec(dm->connection(), "UPDATE users SET Password = 'old-plain' WHERE id = :id", {{"id", Value(clerk)}});
    addUser("other");
    auto& screen = screens.setting();
    auto& box = find<QLineEdit>(screen, "E_Password");
    auto login = [&](const char* pw) { return shell::checkLogin(dm->connection(), "clerk", pw, nullptr); };

    // Saved with B_Save (after a No that leaves the row in editing), or posted by moving to
    // another user in the list.
    for (const bool bySave : {true, false}) {
        SCOPED_TRACE(bySave ? "Save" : "moving on");
        ASSERT_TRUE(dm->ABSTable_users->locate("id", Value(clerk)));
        openDialog(screen);
        EXPECT_TRUE(box.text().isEmpty());
        const QString pw = bySave ? u"new-pw-1"_s : u"new-pw-2"_s;
        typeText(box, pw);
        EXPECT_EQ(dm->ABSTable_users->state(), data::DatasetState::Edit);
        if (bySave) {
            // No leaves the row in editing with the typed password still pending, so a second Save
            // asks again. That is why two questions but a single saved message are expected.
            ui.answer(Answer::No);
            click(screen, "B_Save");
            EXPECT_EQ(dm->ABSTable_users->state(), data::DatasetState::Edit);
            ui.answer(Answer::Yes);
            click(screen, "B_Save");
            EXPECT_EQ(ui.texts("confirm"), (std::vector<std::string>{shell::ui::TF_Setting::kSaveQuestion,
                                                                      shell::ui::TF_Setting::kSaveQuestion}));
            EXPECT_EQ(ui.texts("inform"), std::vector<std::string>{shell::ui::TF_Setting::kSaved});
        } else {
            // The rows are the administrator, clerk and other, so row 2 is other. Leaving the
            // clerk's row posts it together with the new password, and no answer is queued for it.
            clickRow(screen, "JvDBGrid1", 2);
            EXPECT_EQ(dm->ABSTable_users->text("UserName"), "other");
        }
        EXPECT_EQ(dm->ABSTable_users->state(), data::DatasetState::Browse);
        EXPECT_TRUE(box.text().isEmpty());
        // The plain text has to go when the hash is written; otherwise the old password would stay
        // readable in the table.
        EXPECT_TRUE(stored("SELECT Password FROM users WHERE id = " + std::to_string(clerk)).isNull());
        EXPECT_EQ(login(pw.toUtf8().constData()), shell::LoginResult::Ok);
        EXPECT_EQ(login("old-plain"), shell::LoginResult::WrongPassword);
        screen.reject();
        ui.clear();
    }

    // Typing a password and cancelling changes nothing.
    ASSERT_TRUE(dm->ABSTable_users->locate("id", Value(clerk)));
    openDialog(screen);
    typeText(box, u"never-saved"_s);
    click(screen, "B_cancel");
    EXPECT_TRUE(box.text().isEmpty());
    // The second round of the loop set this password, and the cancelled one must not have replaced
    // it.
    EXPECT_EQ(login("new-pw-2"), shell::LoginResult::Ok);
}

TEST_F(ScreensTest, ANewUserGetsTheRightsTickedAndThePasswordTyped) {
    auto& screen = screens.setting();
    openDialog(screen);
    click(screen, "B_append");
    typeText(find(screen, "E_Username"), u"سالم"_s);
    typeText(find(screen, "E_Password"), u"salem-pw"_s);
    // This box is the one for B_Sales, as the login below shows; B_items is left unticked to see
    // that it stays off.
    find<QCheckBox>(screen, "JvDBCheckBox8").click();
    ui.answer(Answer::Yes);
    click(screen, "B_Save");
    shell::LoggedInUser salem;
    // Logging in proves the password and also fills salem with the stored rights and the id used
    // in the last check.
    ASSERT_EQ(shell::checkLogin(dm->connection(), "سالم", "salem-pw", &salem), shell::LoginResult::Ok);
    EXPECT_TRUE(salem.has("B_Sales"));
    EXPECT_FALSE(salem.has("B_items"));
    EXPECT_TRUE(stored("SELECT Password FROM users WHERE id = " + std::to_string(salem.id)).isNull());
}

TEST_F(ScreensTest, DeletingTheLoggedInUserOrTheLastAdministratorIsRefused) {
    const auto clerk = addUser("clerk");
    const auto second = addUser("second-admin", {"ADMIN"});
    struct Case {
        std::int64_t loggedIn;
        std::int64_t target;
        const char* refusal; // nullptr: asked, and deleted on Yes
    };
    // The order counts, because the deletions are real: the clerk goes first, then user 1, and
    // second is then the one administrator left for the checks after the loop.
    const Case cases[] = {
        {1, 1, shell::kCannotDeleteSelf},
        {second, clerk, nullptr},
        {second, 1, nullptr},
        {second, second, shell::kCannotDeleteSelf},
    };
    auto& screen = screens.setting();
    openDialog(screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loggedIn) + " deletes " + std::to_string(c.target));
        // The screen stays open while the session is replaced; it asks for the current one at each
        // deletion.
        session = sessionOf(c.loggedIn);
        ui.clear();
        ASSERT_TRUE(dm->ABSTable_users->locate("id", Value(c.target)));
        // Read before the click, because the row may be gone afterwards and the expected question
        // contains the name.
        const std::string name = dm->ABSTable_users->text("UserName");
        // A refusal comes before any question, so an answer is queued just for the cases that ask.
        if (!c.refusal) ui.answer(Answer::Yes);
        click(screen, "B_Delete");
        const bool exists = stored("SELECT count(*) FROM users WHERE id = " + std::to_string(c.target)).toInt() == 1;
        if (c.refusal) {
            EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{c.refusal});
            EXPECT_TRUE(ui.texts("confirm").empty());
            EXPECT_TRUE(exists);
        } else {
            EXPECT_EQ(ui.texts("confirm"), std::vector<std::string>{name + "   هل تريد حذف المستحدم"});
            EXPECT_FALSE(exists);
            // The password hash has to go with its user, not stay behind under an id that no
            // longer exists.
            EXPECT_TRUE(stored("SELECT hash FROM user_passwords WHERE user_id = " + std::to_string(c.target)).isNull());
        }
    }
    // The one administrator left, logged in as another user, cannot go either.
    session = sessionOf(addUser("clerk2"));
    ASSERT_TRUE(dm->ABSTable_users->locate("id", Value(second)));
    ui.clear();
    click(screen, "B_Delete");
    EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{shell::kCannotDeleteLastAdmin});

    // Answering No keeps the user.
    ASSERT_TRUE(dm->ABSTable_users->locate("UserName", Value("clerk2")));
    session = sessionOf(second);
    ui.answer(Answer::No);
    click(screen, "B_Delete");
    EXPECT_EQ(stored("SELECT count(*) FROM users WHERE UserName = 'clerk2'").toInt(), 1);
}

TEST_F(ScreensTest, TheUsersScreenRefusesAnEmptyNameAndTakingTheLastAdministratorsRights) {
    auto& screen = screens.setting();
    openDialog(screen);
    // Unticking the user administration right of the only administrator, who is logged in.
    ASSERT_TRUE(dm->ABSTable_users->locate("id", Value(1)));
    click(screen, "B_edit");
    // This box is bound to B_Setting, the column read back after each of the two saves.
    find<QCheckBox>(screen, "JvDBCheckBox10").click();
    ui.answer(Answer::Yes);
    click(screen, "B_Save");
    EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{shell::kCannotRevokeLastAdmin});
    EXPECT_TRUE(ui.texts("inform").empty()) << "no \"saved\"";
    EXPECT_EQ(stored("SELECT B_Setting FROM users WHERE id = 1").toInt(), 1);
    // Gives up the refused edit, so the next step can append a row with nothing pending.
    click(screen, "B_cancel");

    ui.clear();
    click(screen, "B_append");
    // The new row gets a right but no name, so there is a change to save and the name is the
    // reason for refusing it.
    find<QCheckBox>(screen, "JvDBCheckBox8").click();
    ui.answer(Answer::Yes);
    click(screen, "B_Save");
    EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{shell::kEmptyUserName});
    EXPECT_EQ(stored("SELECT count(*) FROM users").toInt(), 1);
    click(screen, "B_cancel");

    // With a second administrator, the first may give the right up.
    addUser("second-admin", {"ADMIN", "B_Setting"});
    ui.clear();
    ASSERT_TRUE(dm->ABSTable_users->locate("id", Value(1)));
    click(screen, "B_edit");
    find<QCheckBox>(screen, "JvDBCheckBox10").click();
    ui.answer(Answer::Yes);
    click(screen, "B_Save");
    EXPECT_TRUE(ui.texts("warn").empty());
    EXPECT_EQ(stored("SELECT B_Setting FROM users WHERE id = 1").toInt(), 0);
    screen.reject();
}

TEST_F(ScreensTest, TheCompanyButtonAppearsOnADoubleClickAndAsksForTheCode) {
    auto& screen = screens.setting();
    openDialog(screen);
    auto& button = find<QPushButton>(screen, "B_infoCompany");
    auto doubleClick = [&] {
        // The event is built by hand and sent to the dialog itself, so it cannot land on one of
        // its controls instead.
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), screen.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&screen, &e);
    };
    EXPECT_FALSE(button.isVisible());
    doubleClick();
    EXPECT_TRUE(button.isVisible());
    doubleClick();
    EXPECT_FALSE(button.isVisible());
    // Each double click toggles the button; the third leaves it shown for the attempts that
    // follow.
    doubleClick();

    int opened = 0;
    // Answers for the company screen without opening it, and counts how often it was asked for.
    ui.onModal("F_infoCompany", [&] {
        ++opened;
        return Answer::Cancel;
    });
    // A cancelled prompt, the code without its asterisk, the code with a trailing space, and the
    // exact code, the one entry that opens the screen.
    const std::pair<std::optional<std::string>, int> attempts[] = {
        {std::nullopt, 0}, {"864907", 0}, {"864907* ", 0}, {"864907*", 1}};
    for (const auto& [code, opens] : attempts) {
        SCOPED_TRACE(code.value_or("(cancelled)"));
        ui.clear();
        opened = 0;
        ui.answerText(code);
        button.click();
        EXPECT_EQ(ui.texts("ask"), std::vector<std::string>{"PasswordDlg"});
        EXPECT_EQ(opened, opens);
        // Cancelling is not a wrong code: nullopt opens nothing, but it shows no error message
        // either.
        const bool wrong = code && opens == 0;
        EXPECT_EQ(ui.texts("inform"), wrong ? std::vector<std::string>{"Error on password "} : std::vector<std::string>{});
    }
    screen.reject();
}

TEST_F(ScreensTest, InvoiceTypesAreEditedInTheAdministration) {
    auto& screen = screens.setting();
    openDialog(screen);
    auto& grid = find<ui::DBGrid>(screen, "RzDBGrid1");
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), u"كود"_s);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), u"نوع الفاتورة"_s);
    QTest::keyClick(&grid, Qt::Key_Insert);
    // Stops unless a new row is open, as the text below would otherwise overwrite an existing
    // invoice type.
    ASSERT_EQ(dm->Type_Of_Vouvher->state(), data::DatasetState::Insert);
    // What the cell editor hands over, then Enter posts the row.
    grid.model()->setData(grid.model()->index(grid.datasetModel()->currentRow(), 1), u"تقسيط"_s);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(stored("SELECT count(*) FROM YEAR_DIPLOMA WHERE YEAR_STUDY = 'تقسيط'").toInt(), 1);
    screen.reject();
}

TEST_F(ScreensTest, TheMainWindowOpensTheShellScreens) {
    shell::ui::TF_main window(*dm, ui);
    window.setScreenOpener([this](const std::string& screen) { return screens.show(screen).has_value(); });
    // login blocks in its dialog, so the password and the button press are queued beforehand and
    // run inside the dialog's loop.
    QTimer::singleShot(0, &window, [&window] {
        find<QLineEdit>(window.loginDialog(), "E_password").setText(QString::fromUtf8(test::kAdminPassword));
        click(window.loginDialog(), "BitBtn1");
    });
    ASSERT_TRUE(window.login());
    const std::pair<const char*, const char*> commands[] = {
        {"SettingCar", "F_infoCompany"}, {"B_Setting", "F_Setting"}, {"B_about", "F_About"}};
    for (auto [button, screen] : commands) {
        SCOPED_TRACE(button);
        QString shown;
        // The click does not return while a modal screen is open. The timer notes the screen's
        // name and closes it; if no screen opened, the name stays empty and the comparison fails.
        QTimer::singleShot(0, &window, [&shown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = modal->objectName();
                modal->close();
            }
        });
        click(window, button);
        EXPECT_EQ(shown, QString::fromUtf8(screen));
    }
    EXPECT_TRUE(ui.texts("warn").empty());
}

// --- how they look ---

TEST_F(ScreensTest, EveryScreenLooksRight) {
    test::exec(dm->connection(), "INSERT INTO LEVEL (LEVEL) VALUES ('مختبر الشرق'), ('مختبر الغرب')");
    test::exec(dm->connection(), "INSERT INTO Master_Day (DateTran) VALUES ('2025-03-07'), ('2025-03-08')");
    // One car with a logo and one without, so the null case is among the data the screen loads.
    test::exec(dm->connection(), "INSERT INTO car (ModelCar, BrandLogo) VALUES ('تويوتا', :p), ('كيا', NULL)",
               {{"p", blob(pngBytes(Qt::darkRed))}});
    test::exec(dm->connection(), "UPDATE infoCompany SET CompanyName = 'شركة النور للتجارة', Address = 'طرابلس - شارع "
                                 "عمر المختار', Telephone = '0911234567', Logo = :p",
               {{"p", blob(pngBytes(Qt::darkGreen))}});
    addUser("محمد", {"B_Sales", "B_Reports"});
    // The rows were written by SQL, past the datasets, so these are read again before the screens
    // are drawn.
    for (auto* ds : std::initializer_list<data::Dataset*>{dm->Lab, dm->cAR, dm->infoCompany}) ds->refresh();
    settings.set("about.phone1", "+218 91 555 0101");
    settings.set("about.phone2", "+218 92 555 0202");

    const std::pair<QDialog*, const char*> shots[] = {
        {&screens.date(), "F_Date"},
        {&screens.typePay(), "F_type_pay"},
        {&screens.typeOfVoucher(), "F_Type_of_voucher"},
        {&screens.lab(), "F_lab"},
        {&screens.passwordDlg1(), "PasswordDlg1"},
        {&screens.passwordDlg(), "PasswordDlg"},
        {&screens.dayPicker(), "F_Qrcode2025"},
        {&screens.infoCompany(), "F_infoCompany"},
        {&screens.carInformation(), "F_CarInformation"},
        {&screens.about(), "F_About"},
        {&screens.setting(), "F_Setting"},
    };
    for (auto [dialog, name] : shots) {
        SCOPED_TRACE(name);
        // Clears a maximized or full-screen state, so the picture shows the dialog at its own
        // size.
        if (dialog == &screens.setting()) dialog->setWindowState(Qt::WindowNoState);
        openDialog(*dialog);
        // The test fails when a screen cannot be shown or its picture cannot be saved; the look
        // itself is judged by eye from the files.
        grab(*dialog, name);
        dialog->reject();
    }
}
