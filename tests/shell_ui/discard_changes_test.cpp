// Closing one of the shell's lists with typed changes asks first, whichever way it is closed:
// Yes saves them, No drops them, Cancel keeps the screen open.
#include "data/data_module.h"
#include "shell/auth.h"
#include "shell/database_setup.h"
#include "shell/session.h"
#include "shell/ui/qt_interaction.h"
#include "shell/ui/screen_look.h"
#include "shell/ui/tf_lab.h"
#include "shell/ui/tf_setting.h"
#include "shell/ui/tf_type_pay.h"
#include "shell/users.h"
#include "support/discard_changes_support.h"
#include "support/test_support.h"
#include "ui/guard.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zumraqa;
using data::Value;
using shell::Answer;
using test::answerName;
using test::leave;
using test::typeOver;
using test::Way;

namespace {

// Looks a control up by object name at any depth below the parent. A wrong name or type throws
// with the name in the message, so the test fails readably instead of following a null pointer.
template <class T = QWidget> T& find(QObject& parent, const char* name) {
    T* w = parent.findChild<T*>(QString::fromUtf8(name));
    if (!w) throw std::runtime_error(std::string("no control named ") + name);
    return *w;
}

void click(QObject& parent, const char* button) {
    find<QAbstractButton>(parent, button).click();
}

// A real database with its administrator (id 1) logged in; the screens ask through message
// boxes that the clicker answers.
struct DiscardChanges : ::testing::Test {
    // The order of these members matters: the data module comes from db, and the session uses the
    // data module's connection. They are built downwards and destroyed upwards.
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ui::QtInteraction qt;
    // Dereferencing the loaded user relies on id 1 existing, which a new test database provides.
    std::unique_ptr<shell::Session> session =
        std::make_unique<shell::Session>(dm->connection(), *shell::loadUser(dm->connection(), 1));
    test::MessageClicker clicker;
    std::vector<std::string> errors;

    DiscardChanges() {
        // The handler captures this fixture, so it must not outlive it; the destructor takes it
        // out again before the members are destroyed.
        zumraqa::ui::setErrorHandler(
            [this](QWidget*, const QString& m) { errors.push_back(m.toStdString()); });
    }
    ~DiscardChanges() override { zumraqa::ui::setErrorHandler(nullptr); }

    std::string stored(const std::string& sql) {
        return data::queryScalar(dm->connection(), sql).toString();
    }
    // Puts `old` back as the only row of a list, read again by its dataset.
    void onlyRow(data::Dataset& ds, const std::string& table, const std::string& field) {
        // Plain SQL goes past the dataset, so an open one has to be refreshed or it would still
        // hold the deleted rows. With a single row left, the cases can read the result back
        // without a WHERE.
        test::exec(dm->connection(), "DELETE FROM " + table);
        test::exec(dm->connection(), "INSERT INTO " + table + " (" + field + ") VALUES ('القديم')");
        if (ds.active()) ds.refresh();
    }
};

} // namespace

TEST_F(DiscardChanges, ListsAskBeforeDroppingATypedRow) {
    shell::ui::TF_type_pay typePay(*dm, qt);
    shell::ui::TF_lab lab(*dm, qt);
    shell::ui::TF_Setting setting(*dm, qt, [this] { return session.get(); });
    const auto clerk = shell::addUser(dm->connection(), "القديم", "old-pw", {});
    dm->ABSTable_users->refresh();
    // The fixed id lets the invoice type case find this row and put its old text back without
    // touching the other types.
    test::exec(dm->connection(), "INSERT INTO YEAR_DIPLOMA (ID, YEAR_STUDY) VALUES (90, 'القديم')");

    // Wraps a dialog in a function that returns it. The return type is spelled out because a
    // deduced one would be QDialog by value, which cannot be copied.
    auto window = [](QDialog& w) { return [&w]() -> QDialog& { return w; }; };
    // Each case gives a name, the window, how to put the old value back, how to type a change, how
    // to read the stored value, the closing button and the new value.
    const std::vector<test::DiscardCase> screens = {
        {"payment methods", window(typePay),
         [this] { onlyRow(*dm->Type_Pay, "Type_Pay", "Type_Pay"); },
         [this](QDialog& w) {
             click(find(w, "DBNavigator1"), "nbEdit");
             dm->Type_Pay->setValue("Type_Pay", Value("شيك"));
         },
         [this] { return stored("SELECT Type_Pay FROM Type_Pay"); }, "BitBtn2", "شيك"},
        {"labs", window(lab), [this] { onlyRow(*dm->Lab, "LEVEL", "LEVEL"); },
         [this](QDialog& w) {
             click(find(w, "DBNavigator1"), "nbEdit");
             dm->Lab->setValue("LEVEL", Value("مختبر الشرق"));
         },
         [this] { return stored("SELECT LEVEL FROM LEVEL"); }, "BitBtn1", "مختبر الشرق"},
        {"users", window(setting),
         [&] {
             // The users table also holds the logged-in administrator, so it is not emptied like
             // the lists above; just the clerk's name is put back.
             test::exec(dm->connection(), "UPDATE users SET UserName = 'القديم' WHERE id = :id",
                        {{"id", Value(clerk)}});
             dm->ABSTable_users->refresh();
         },
         [&](QDialog& w) {
             ASSERT_TRUE(dm->ABSTable_users->locate("id", Value(clerk)));
             // Typing in the box starts the edit by itself here, with no edit button pressed
             // first.
             typeOver(find<QLineEdit>(w, "E_Username"), QStringLiteral("سالم"));
         },
         [&] { return stored("SELECT UserName FROM users WHERE id = " + std::to_string(clerk)); },
         "B_Close", "سالم"},
        {"invoice types", window(setting),
         [this] {
             test::exec(dm->connection(),
                        "UPDATE YEAR_DIPLOMA SET YEAR_STUDY = 'القديم' WHERE ID = 90");
             if (dm->Type_Of_Vouvher->active()) dm->Type_Of_Vouvher->refresh();
         },
         [this](QDialog&) {
             ASSERT_TRUE(dm->Type_Of_Vouvher->locate("ID", Value(90)));
             // Editing applies to the current row, so row 90 has to be located first.
             dm->Type_Of_Vouvher->edit();
             dm->Type_Of_Vouvher->setValue("YEAR_STUDY", Value("فاتورة آجلة"));
         },
         [this] { return stored("SELECT YEAR_STUDY FROM YEAR_DIPLOMA WHERE ID = 90"); }, "B_Close",
         "فاتورة آجلة"},
    };
    test::runDiscardCases(clicker, screens, "القديم");
    // However the last change ended, no dataset may be left in the middle of an edit or insert.
    for (data::Dataset* ds : {dm->Type_Pay, dm->Lab, dm->ABSTable_users, dm->Type_Of_Vouvher})
        EXPECT_EQ(ds->state(), data::DatasetState::Browse) << ds->name();

    // Nothing typed, nothing asked.
    clicker.seen.clear();
    for (QDialog* w : {static_cast<QDialog*>(&typePay), static_cast<QDialog*>(&lab),
                       static_cast<QDialog*>(&setting)}) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // The close box needs no button name. With no edit open, a question would be an error, and
        // it would show up in clicker.seen.
        leave(*w, Way::CloseBox, nullptr);
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_TRUE(clicker.seen.empty());
    // The message is built when the check fails, that is when errors has a first element to show.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A user's new password saved on the way out lands with the row, as Save stores it.
TEST_F(DiscardChanges, AUserSavedOnTheWayOutKeepsTheNewPassword) {
    shell::ui::TF_Setting setting(*dm, qt, [this] { return session.get(); });
    const auto clerk = shell::addUser(dm->connection(), "clerk", "old-pw", {});
    dm->ABSTable_users->refresh();
    // Shows which password is in force by its effect. No user object is passed, as the result
    // alone is wanted.
    auto login = [&](const char* pw) {
        return shell::checkLogin(dm->connection(), "clerk", pw, nullptr);
    };
    struct Case {
        Answer answer;
        const char* works;
        const char* refused;
    };
    // No has to run before Yes: it expects old-pw to work still, and after Yes the stored password
    // is new-pw.
    const Case cases[] = {{Answer::No, "old-pw", "new-pw"}, {Answer::Yes, "new-pw", "old-pw"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(answerName(c.answer));
        ASSERT_TRUE(dm->ABSTable_users->locate("id", Value(clerk)));
        setting.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&setting));
        typeOver(find<QLineEdit>(setting, "E_Password"), QStringLiteral("new-pw"));
        clicker.seen.clear();
        clicker.answerWith(c.answer);
        leave(setting, Way::Button, "B_Close");
        // Comparing the whole list also proves that the question came exactly once.
        EXPECT_EQ(clicker.seen, std::vector<std::string>{shell::ui::kSaveChangesQuestion});
        EXPECT_FALSE(setting.isVisible());
        EXPECT_EQ(login(c.works), shell::LoginResult::Ok);
        EXPECT_EQ(login(c.refused), shell::LoginResult::WrongPassword);
        // The box is emptied after either answer, so a password typed for one user cannot carry
        // over to the next showing.
        EXPECT_TRUE(find<QLineEdit>(setting, "E_Password").text().isEmpty());
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}
