#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "ui/conversions.h"
#include "ui/db_check_box.h"
#include "ui/db_date_edit.h"
#include "ui/db_edit.h"
#include "ui/db_image.h"
#include "ui/db_lookup_combo_box.h"
#include "ui/db_navigator.h"
#include "ui_test_support.h"

using namespace zumraqa;
using data::DatasetState;
using data::Value;

namespace {

using BoundTest = test::UiTest;

} // namespace

// Typing in a box starts the edit and leaves the grid's row where it was; leaving the box
// writes the text, and a post from elsewhere takes what is still being typed.
TEST_F(BoundTest, TypingEditsTheRowAndThePostShowsInTheGrid) {
    addAccounts({"أحمد", "بشير"});
    auto& ds = *dm->ABSTable_Accounts;
    QWidget form;
    auto* grid = new ui::DBGrid(dm->DS_Accounts, &form);
    grid->setColumns({{u"name_st"_s}, {u"mobile_st"_s}});
    auto* name = new ui::DBEdit(dm->DS_Accounts, u"name_st"_s, &form);
    auto* mobile = new ui::DBEdit(dm->DS_Accounts, u"mobile_st"_s, &form);
    auto* navigator = new ui::DBNavigator(dm->DS_Accounts, &form);
    auto* column = new QVBoxLayout(&form);
    for (QWidget* w : std::initializer_list<QWidget*>{grid, name, mobile, navigator}) column->addWidget(w);
    test::showActive(form);
    test::clickCell(*grid, 1, 0);
    ASSERT_EQ(name->text(), u"بشير"_s);

    name->setFocus();
    QTest::keyClick(name, Qt::Key_End);
    test::typeText(u"ة"_s);
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    EXPECT_EQ(name->text(), u"بشيرة"_s) << "starting the edit keeps what was typed";
    EXPECT_EQ(grid->currentIndex().row(), 1);

    QTest::keyClick(name, Qt::Key_Return); // writes and moves on to the next box
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(mobile));
    EXPECT_EQ(ds.text("name_st"), "بشيرة");
    EXPECT_EQ(test::cellText(*grid, 1, 0), "بشيرة") << "the grid shows the row being edited";

    test::typeText(u"0912345678"_s);
    ds.setValue("address", Value("طرابلس")); // a rule writing another field
    EXPECT_EQ(mobile->text(), u"0912345678"_s) << "the typing survives another field's change";
    navigator->press(ui::DBNavigator::Post);
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    const auto id = ds.integer("no_st");
    auto stored = [&](const char* f) {
        return data::queryScalar(dm->connection(), std::string("SELECT ") + f + " FROM STUDENT WHERE no_st = " +
                                                       std::to_string(id))
            .toString();
    };
    EXPECT_EQ(stored("name_st"), "بشيرة");
    EXPECT_EQ(stored("mobile_st"), "0912345678");
    EXPECT_EQ(stored("address"), "طرابلس");
    EXPECT_EQ(test::cellText(*grid, 1, 1), "0912345678");
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_TRUE(errors.empty());
}

// Every kind of bound control: with the data source's auto-edit off, a change by the user
// on a browsing row is refused and the control shows the stored value; once the row is
// in edit state the same change goes in.
TEST_F(BoundTest, AutoEditOffRefusesChangesWhileBrowsing) {
    addAccounts({"أحمد"});
    test::exec(dm->connection(), "UPDATE STUDENT SET DATECREATE = '2024-03-05'");
    dm->ABSTable_Accounts->refresh();
    data::DataSource accounts("manualAccounts", dm->ABSTable_Accounts, false);
    data::DataSource users("manualUsers", dm->ABSTable_users, false);
    dm->ABSTable_users->first();

    struct Case {
        const char* name;
        data::DataSource* source;
        const char* field;
        std::function<QWidget*(QWidget*)> make;
        std::function<void(QWidget*)> change;
    };
    const std::vector<Case> cases = {
        {"edit box", &accounts, "name_st",
         [&](QWidget* p) { return new ui::DBEdit(&accounts, u"name_st"_s, p); },
         [](QWidget* w) {
             w->setFocus();
             test::typeText(u"x"_s);
         }},
        {"date box", &accounts, "DATECREATE",
         [&](QWidget* p) { return new ui::DBDateEdit(&accounts, u"DATECREATE"_s, p); },
         [](QWidget* w) {
             w->setFocus();
             QTest::keyClick(w, Qt::Key_Up);
         }},
        {"check box", &users, "ADMIN", [&](QWidget* p) { return new ui::DBCheckBox(&users, u"ADMIN"_s, u"مدير"_s, p); },
         [](QWidget* w) {
             w->setFocus();
             QTest::keyClick(w, Qt::Key_Space);
         }},
        {"lookup list", &accounts, "type_class",
         [&](QWidget* p) { return new ui::DBLookupComboBox(&accounts, u"Lookup_Type_Account"_s, p); },
         [](QWidget* w) {
             w->setFocus();
             QTest::keyClick(w, Qt::Key_Down);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data::Dataset& ds = *c.source->dataset();
        QWidget form;
        new QVBoxLayout(&form);
        QWidget* control = c.make(&form);
        form.layout()->addWidget(control);
        auto* other = new QLineEdit(&form);
        form.layout()->addWidget(other);
        test::showActive(form);
        const Value before = ds.value(c.field);
        if (auto* box = qobject_cast<QLineEdit*>(control)) {
            EXPECT_TRUE(box->isReadOnly()) << "read-only looking";
        }

        c.change(control);
        EXPECT_EQ(ds.state(), DatasetState::Browse);
        other->setFocus();
        EXPECT_EQ(ds.value(c.field), before);

        ds.edit();
        if (auto* box = qobject_cast<QLineEdit*>(control)) {
            EXPECT_FALSE(box->isReadOnly());
        }
        c.change(control);
        other->setFocus(); // leaving writes
        EXPECT_NE(ds.value(c.field), before);
        ds.cancel();
        EXPECT_EQ(ds.value(c.field), before);
    }
    EXPECT_TRUE(errors.empty());
}

// The list comes from the lookup field's own definition, or is given; either way the
// choice stores the chosen row's key, and the grid's lookup column does the same.
TEST_F(BoundTest, LookupChoiceStoresTheKey) {
    addAccounts({"أحمد"});
    auto& ds = *dm->ABSTable_Accounts;
    ASSERT_EQ(ds.integer("type_class"), 8);

    ui::DBLookupComboBox byField(dm->DS_Accounts, u"Lookup_Type_Account"_s);
    ui::DBLookupComboBox byList(dm->DS_Accounts, u"type_class"_s);
    byList.setList(dm->ABSTable_Type_Account, u"id"_s, u"Diploma"_s);
    for (ui::DBLookupComboBox* box : {&byField, &byList}) {
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(box->currentText(), u"الزبائن"_s);
    }

    struct Choice {
        ui::DBLookupComboBox* box;
        const char* item;
        int key;
    };
    for (auto [box, item, key] : {Choice{&byField, "الموردين", 7}, Choice{&byList, "المصروفات", 9}}) {
        const int i = box->findText(QString::fromUtf8(item));
        box->setCurrentIndex(i);
        emit box->activated(i); // as when the user picks the item
        EXPECT_EQ(ds.state(), DatasetState::Edit);
        EXPECT_EQ(ds.integer("type_class"), key);
        EXPECT_EQ(ds.text("Lookup_Type_Account"), item);
        EXPECT_EQ(byField.currentText(), QString::fromUtf8(item)) << "both lists show the row's value";
        EXPECT_EQ(byList.currentText(), QString::fromUtf8(item));
    }
    ds.cancel();

    ui::DBGrid grid(dm->DS_Accounts);
    grid.setColumns({{u"name_st"_s}, {u"Lookup_Type_Account"_s}});
    test::showActive(grid);
    test::clickCell(grid, 0, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* editor = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "a lookup column is edited with a list";
    editor->setCurrentIndex(editor->findText(u"الموردين"_s));
    test::pressEnter();
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    EXPECT_EQ(data::queryScalar(dm->connection(), "SELECT type_class FROM STUDENT").toInt(), 7);
    EXPECT_EQ(test::cellText(grid, 0, 1), "الموردين");
}

// Two check boxes on one field stay in step; an empty flag shows unticked.
TEST_F(BoundTest, CheckBoxesOnOneFieldStayInStep) {
    test::exec(dm->connection(), "INSERT INTO users (UserName) VALUES ('سالم')");
    auto& users = *dm->ABSTable_users;
    users.refresh();
    ASSERT_TRUE(users.locate("UserName", Value("سالم")));
    ASSERT_TRUE(users.isNull("ADMIN"));
    ui::DBCheckBox a(dm->DS_ABSTable_users, u"ADMIN"_s, u"مدير"_s);
    ui::DBCheckBox b(dm->DS_ABSTable_users, u"ADMIN"_s, u"Admin"_s);
    EXPECT_FALSE(a.isChecked());

    a.click();
    EXPECT_EQ(users.state(), DatasetState::Edit);
    EXPECT_EQ(users.integer("ADMIN"), 1);
    EXPECT_TRUE(b.isChecked());
    b.click();
    EXPECT_EQ(users.integer("ADMIN"), 0);
    EXPECT_FALSE(a.isChecked());
}

// An empty date shows an empty box; a date chosen is stored as YYYY-MM-DD, and Delete on
// the whole text empties the field.
TEST_F(BoundTest, DateBoxStoresIsoTextAndShowsEmptyAsEmpty) {
    addAccounts({"أحمد"});
    auto& ds = *dm->ABSTable_Accounts;
    QWidget form;
    auto* date = new ui::DBDateEdit(dm->DS_Accounts, u"DATECREATE"_s, &form);
    auto* other = new QLineEdit(&form);
    auto* column = new QVBoxLayout(&form);
    column->addWidget(date);
    column->addWidget(other);
    test::showActive(form);
    other->setFocus();
    EXPECT_TRUE(date->isEmpty());
    EXPECT_TRUE(date->text().trimmed().isEmpty());

    date->setFocus();
    EXPECT_EQ(date->date(), QDate::currentDate()) << "an empty box is entered on today's date";
    other->setFocus();
    EXPECT_EQ(ds.state(), DatasetState::Browse) << "entering and leaving changes nothing";
    EXPECT_TRUE(date->isEmpty());
    date->setFocus();
    test::pressEnter();
    EXPECT_EQ(ds.text("DATECREATE"), QDate::currentDate().toString(Qt::ISODate).toStdString())
        << "Enter takes the date shown";
    ds.cancel();

    date->setFocus();
    date->setDate(QDate(2025, 1, 16)); // as the calendar does
    other->setFocus();
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    EXPECT_EQ(ds.text("DATECREATE"), "2025-01-16");

    date->setFocus();
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(date, Qt::Key_Delete);
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_TRUE(ds.isNull("DATECREATE"));
    EXPECT_TRUE(date->isEmpty());
}

// Dates read and typed as the short date in a text box and in a date box, either way round,
// and stored as YYYY-MM-DD; an amount reads with its thousands and three decimals and is
// edited in full. A text that is no date is not typed, and one left unfinished is refused
// with a message while the stored date stays.
TEST_F(BoundTest, DatesAndAmountsShownInOneFormat) {
    addAccounts({"أحمد"});
    auto& ds = *dm->ABSTable_Accounts;
    ds.edit();
    ds.setValue("DATECREATE", Value("2026-12-12"));
    ds.setValue("bal", Value(1500.5));
    ds.post();
    {
        // A grid's cells read and take the same texts.
        ui::DBGrid grid(dm->DS_Accounts);
        grid.setColumns({{u"DATECREATE"_s}, {u"bal"_s}});
        ui::DatasetModel& cells = *grid.datasetModel();
        const int row = cells.currentRow();
        EXPECT_EQ(test::cellText(grid, row, 0), "12/12/2026");
        EXPECT_EQ(test::cellText(grid, row, 1), "1,500.500");
        EXPECT_EQ(cells.index(row, 0).data(Qt::EditRole).toString(), u"12/12/2026"_s);
        EXPECT_EQ(cells.index(row, 1).data(Qt::EditRole).toString(), u"1500.5"_s);
        EXPECT_TRUE(cells.setData(cells.index(row, 0), u"3/4/2026"_s));
        EXPECT_EQ(ds.text("DATECREATE"), "2026-04-03");
        EXPECT_FALSE(cells.setData(cells.index(row, 0), u"31/04/2026"_s));
        EXPECT_EQ(errors, std::vector<std::string>{ui::kNotADate});
        EXPECT_EQ(ds.text("DATECREATE"), "2026-04-03");
        ds.cancel();
        errors.clear();
    }
    for (Qt::LayoutDirection dir : {Qt::RightToLeft, Qt::LeftToRight}) {
        QWidget form;
        form.setLayoutDirection(dir);
        auto* typed = new ui::DBEdit(dm->DS_Accounts, u"DATECREATE"_s, &form);
        auto* picked = new ui::DBDateEdit(dm->DS_Accounts, u"DATECREATE"_s, &form);
        auto* bal = new ui::DBEdit(dm->DS_Accounts, u"bal"_s, &form);
        auto* column = new QVBoxLayout(&form);
        for (QWidget* w : std::initializer_list<QWidget*>{typed, picked, bal}) column->addWidget(w);
        test::showActive(form);
        EXPECT_EQ(typed->text(), u"12/12/2026"_s);
        EXPECT_EQ(picked->text(), u"12/12/2026"_s) << dir;
        EXPECT_EQ(bal->text(), u"1,500.500"_s);
        bal->setFocus();
        EXPECT_EQ(bal->text(), u"1500.5"_s) << "edited in full";

        typed->setFocus();
        EXPECT_EQ(typed->text(), u"12/12/2026"_s) << "edited as read";
        typed->selectAll();
        test::typeText(u"1/2/2026"_s);
        picked->setFocus();
        EXPECT_EQ(ds.text("DATECREATE"), "2026-02-01");
        EXPECT_EQ(typed->text(), u"01/02/2026"_s);
        EXPECT_EQ(picked->text(), u"01/02/2026"_s) << dir;

        typed->setFocus();
        typed->selectAll();
        test::typeText(u"3x/1"_s);
        EXPECT_EQ(typed->text(), u"3/1"_s) << "a letter is not typed into a date";
        bal->setFocus();
        EXPECT_EQ(errors, std::vector<std::string>{ui::kNotADate});
        EXPECT_EQ(ds.text("DATECREATE"), "2026-02-01");
        EXPECT_EQ(typed->text(), u"01/02/2026"_s);
        ds.cancel();
        errors.clear();
        ds.edit();
        ds.setValue("DATECREATE", Value("2026-12-12"));
        ds.post();
    }
}

// A file that is not a picture is refused with a message and nothing is stored; a picture
// is stored as the file's bytes and shown.
TEST_F(BoundTest, PictureBoxRefusesAFileThatIsNotAPicture) {
    test::TempDir dir;
    const QString text = QString::fromStdString(dir.file("logo.png"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a picture");
    }
    const QString png = QString::fromStdString(dir.file("real.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(png));

    data::DataSource source("DataSource1", dm->infoCompany);
    auto& ds = *dm->infoCompany;
    ui::DBImage image(&source, u"Logo"_s);
    QSignalSpy refused(&image, &ui::DBImage::refused);

    EXPECT_FALSE(image.loadFromFile(text));
    ASSERT_EQ(refused.count(), 1);
    const QString message = refused.at(0).at(0).toString();
    EXPECT_TRUE(message.contains(u"ليس صورة"_s) && message.contains(u"not a picture"_s)) << message.toStdString();
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    EXPECT_TRUE(ds.isNull("Logo"));

    EXPECT_TRUE(image.loadFromFile(png));
    ds.post();
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const Value stored = data::queryScalar(dm->connection(), "SELECT Logo FROM infoCompany");
    EXPECT_EQ(stored.blob(), data::Blob(bytes.begin(), bytes.end()));
    EXPECT_EQ(image.picture().size(), QSize(40, 30));
}
