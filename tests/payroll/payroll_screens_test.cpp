// The salaries register and the employees file driven through their controls, offscreen, over
// a real database; questions are answered from a script.
#include "common/amount_words.h"
#include "data/data_module.h"
#include "payroll/payroll.h"
#include "payroll/payroll_reports.h"
#include "payroll/ui/payroll_screens.h"
#include "payroll/ui/tf_employee.h"
#include "payroll/ui/tf_salary.h"
#include "shell/interaction.h"
#include "shell/session.h"
#include "shell/ui/screen_look.h"
#include "shell/ui/tf_date.h"
#include "support/modal_support.h"
#include "support/test_support.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/db_navigator.h"
#include "ui/guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace zumraqa;
using shell::Answer;
using test::whenModal;

namespace {

// Searches the whole tree under parent, not just its direct children. A missing control, or one of
// another type than T, throws with its name, so callers can use the reference without a check and
// the test fails with a readable message instead of a crash.
template <class T = QWidget> T& find(QObject& parent, const QString& name) {
    T* w = parent.findChild<T*>(name);
    if (!w) throw std::runtime_error("no control named " + name.toStdString());
    return *w;
}
template <class T = QWidget> T& find(QObject& parent, const char* name) {
    return find<T>(parent, QString::fromUtf8(name));
}

// QAbstractButton::click runs the handlers before it returns and does nothing on a disabled
// button. Answers to questions the handler will ask must therefore be scripted before this call.
void click(QObject& parent, const char* button) {
    find<QAbstractButton>(parent, button).click();
}

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// Saves a picture of the widget for people to look at; no test compares it with anything. The
// folder is made first because QPixmap::save doesn't create one.
void grab(QWidget& w, const char* name) {
    QDir().mkpath(QStringLiteral(ZUMRAQA_GRAB_DIR));
    w.grab().save(QStringLiteral(ZUMRAQA_GRAB_DIR "/%1.png").arg(QString::fromUtf8(name)));
}

// The text a grid paints in a field's column on its current row.
QString shown(ui::DBGrid& grid, const char* field) {
    // Goes through the column's delegate instead of reading the model's value, so the test sees
    // the formatting as well: a basic salary of 1000 comes back as "1,000.000". An unknown field
    // throws, because column -1 would otherwise give an invalid index.
    ui::DatasetModel* m = grid.datasetModel();
    const int c = m->columnOf(q(field));
    if (c < 0) throw std::runtime_error(std::string("no column ") + field);
    const QModelIndex at = m->index(m->currentRow(), c);
    auto* painter = qobject_cast<QStyledItemDelegate*>(grid.itemDelegateForIndex(at));
    if (!painter) throw std::runtime_error(std::string("no delegate for ") + field);
    return painter->displayText(at.data(Qt::DisplayRole), grid.locale());
}

// Opens the cell of a field on the current row, types into it as the keyboard would (QTest
// types Latin letters only) and leaves it with `key`: Tab goes to the next cell, Enter posts.
void typeCell(ui::DBGrid& grid, const char* field, const QString& text, Qt::Key key = Qt::Key_Tab) {
    // The cell is taken on the dataset's current row, so callers choose the row by moving the
    // dataset. The ASSERTs in here return from this helper alone; the calling test goes on and
    // fails at its own later checks.
    ui::DatasetModel* m = grid.datasetModel();
    const QModelIndex at = m->index(m->currentRow(), m->columnOf(q(field)));
    ASSERT_TRUE(at.isValid()) << field;
    grid.setCurrentIndex(at);
    // The cast picks the base view's public one-argument edit, whatever overloads the grid class
    // declares for itself.
    static_cast<QAbstractItemView&>(grid).edit(at);
    // While a cell is being edited, indexWidget returns its editor. A null here means that the
    // cell refused to open or that its editor is not a line edit.
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(at));
    ASSERT_NE(editor, nullptr) << "no editor for " << field;
    editor->setFocus();
    // With the old text selected, insert replaces it instead of adding to it. Unlike simulated key
    // presses, insert takes Arabic text too.
    editor->selectAll();
    editor->insert(text);
    QTest::keyClick(editor, key);
    // Lets work queued by the key, such as closing the editor, finish before the caller looks at
    // the dataset.
    QApplication::processEvents();
}

// The counterpart of typeCell for the boxes outside the grids. An empty text clears the box, since
// insert replaces the selection with nothing.
void typeBox(QLineEdit& box, const QString& text) {
    box.setFocus();
    box.selectAll();
    box.insert(text);
    QTest::keyClick(&box, Qt::Key_Return); // written, and the focus moves on
}

// One report the screens asked to show: the template's name and the data handed over with it,
// owned here so that it can be examined after the click that asked for it.
struct Preview {
    QString templateName;
    reports::ReportData data;
};

// A fresh database, the payroll screens over it, scripted questions, the date picker the
// ellipsis of MONTHS shows, and the reports and engine errors recorded instead of shown.
struct PayrollScreensTest : ::testing::Test {
    // Declaration order matters: dm is made from db, and the screens are built over *dm and
    // scripted, so they come after both and are destroyed before them.
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm;
    shell::ScriptedInteraction scripted;
    std::unique_ptr<payroll::ui::PayrollScreens> screens;
    std::unique_ptr<shell::ui::TF_Date> picker;
    std::vector<Preview> previews;
    std::vector<QString> errors;

    void SetUp() override {
        dm = db.dataModule();
        // Set before the screens are made, so that an error raised while they are being built is
        // recorded too. The handler captures this fixture and has to be taken out again in
        // TearDown.
        ui::setErrorHandler([this](QWidget*, const QString& m) { errors.push_back(m); });
        screens = std::make_unique<payroll::ui::PayrollScreens>(*dm, scripted);
        // Takes the place of the report window. The data arrives by value and is moved into the
        // record, so nothing is shown and the click returns at once.
        screens->setReportViewer([this](QWidget*, const QString& t, reports::ReportData d) {
            previews.push_back({t, std::move(d)});
        });
        picker = std::make_unique<shell::ui::TF_Date>();
    }
    void TearDown() override {
        // The screens go first, while the handler is still in place, so errors raised as they
        // close are caught as well. The handler is then removed, because it points at this
        // fixture, and the record is checked last.
        screens.reset();
        ui::setErrorHandler(nullptr);
        // The streamed message is evaluated when the check fails, so front() is not called on an
        // empty list. An engine error fails the test even if the test's own checks passed.
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    }

    // The next showing of the date picker answers OK on this date.
    void pickDate(QDate d) {
        // The function stands in for the user at the dialog: it sets the date on the picker first
        // and then answers OK. The date is copied into it, since it runs later, when the month
        // button is pressed.
        scripted.onModal("F_Date", [this, d] {
            picker->setDate(d);
            return Answer::Ok;
        });
    }

    payroll::ui::TF_Salary& salaryShown() {
        auto& s = screens->salary();
        s.show();
        // Visibility, focus, mouse positions and cell rectangles mean something once the window is
        // exposed, so the tests wait for that before touching a control.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&s));
        return s;
    }
    payroll::ui::TF_Employee& employeeShown() {
        auto& s = screens->employee();
        s.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&s));
        return s;
    }

    // A stored employee, typed into the boxes and saved with Yes.
    void addEmployee(payroll::ui::TF_Employee& s, const QString& name) {
        // The answer is queued before Save, because the question is asked and answered inside the
        // click. The employee just saved stays the current one, and the tests rely on it: the
        // statement rows they add next belong to this employee.
        click(s, "B_append");
        typeBox(find<QLineEdit>(s, "DBEdit_NameEmp"), name);
        scripted.answer(Answer::Yes);
        click(s, "B_Save");
        ASSERT_EQ(dm->Employee->state(), data::DatasetState::Browse);
    }

    // Presses the ellipsis of MONTHS: a click on the current row's button, or Ctrl+Enter while
    // the statement is empty.
    void pressMonthButton(ui::DBGrid& grid) {
        // An empty statement has no row and so no button to click, which is why the keyboard way
        // is needed for the first month. In both cases the date picker is answered from the
        // script, so the date must be set before this call.
        ui::DatasetModel* m = grid.datasetModel();
        if (m->rowCount() == 0) {
            grid.setFocus();
            QTest::keyClick(&grid, Qt::Key_Return, Qt::ControlModifier);
            return;
        }
        const QModelIndex at = m->index(m->currentRow(), m->columnOf(QStringLiteral("MONTHS")));
        // The click is sent in viewport coordinates, so the cell has to be scrolled into view
        // before its rectangle is taken.
        grid.scrollTo(at);
        const QRect cell = grid.visualRect(at);
        // The button sits at the cell's end (its right in this left-to-right screen).
        const QPoint pos(cell.right() - 4, cell.center().y());
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, pos);
        QApplication::processEvents();
    }
};

// The headings as the user reads them, in column order; fields() gives the names of the dataset
// fields behind the same columns.
QStringList titles(ui::DBGrid& grid) {
    QStringList out;
    for (int c = 0; c < grid.datasetModel()->columnCount(); ++c)
        out << grid.datasetModel()->headerData(c, Qt::Horizontal).toString();
    return out;
}
QStringList fields(ui::DBGrid& grid) {
    QStringList out;
    for (const auto& c : grid.datasetModel()->columns())
        out << c.field;
    return out;
}

// A control's object name and the text expected on it, or on the label that belongs to it.
struct Caption {
    const char* name;
    const char* caption;
};

} // namespace

TEST_F(PayrollScreensTest, ScreensCarryTheirNamesCaptionsAndColumns) {
    auto& salary = salaryShown();
    EXPECT_EQ(salary.objectName(), q("F_Salary"));
    EXPECT_EQ(salary.windowTitle(), q("المرتبات"));
    EXPECT_TRUE(salary.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(salary.layoutDirection(), Qt::RightToLeft);
    // The first entry names its type so that the list's element type can be deduced; the rest can
    // then be bare braces. Captions are compared exactly, down to the blank at the end of
    // Button1's.
    for (const Caption& b : {Caption{"B_append", "اضافة"},
                             {"B_edit", "تعديل"},
                             {"B_Save", "حفظ"},
                             {"B_Delete", "حذف"},
                             {"B_cancel", "تراجع"},
                             {"B_Print", "طباعة"},
                             {"B_Close", "اغلاق"},
                             {"Button1", "شهادة مرتب "}}) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(find<QPushButton>(salary, b.name).text(), q(b.caption));
    }
    auto& grid = find<ui::DBGrid>(salary, "DBGrid1");
    // These field names have no blanks and can be split at them. Captions and the statement's
    // fields do contain blanks, so those lists are split at a bar.
    EXPECT_EQ(fields(grid), q("id emp_id emp_name idnation idaccbank bank m y datetran BASIC TAMAN "
                              "TATHAMAN JAHAD RAAUISAHUA TOT_CUT NET_TOT DisplaySalaryText")
                                .split(u' '));
    EXPECT_EQ(titles(grid),
              q("الرقم |الرقم الوظيفي|اسم الموظف|الرقم الوطني|رقم حساب المصرف|المصرف|"
                "الشهر|السنة|التاريخ|المرتب الاساسي|ضمان اجتماعي|التضامن اجتماعي|"
                "ضريبة الجهاد|رعاية الصحية|اجمالي الخصميات|صافي المرتب|المرتب بالحروف")
                  .split(u'|'));

    auto& emp = employeeShown();
    EXPECT_EQ(emp.objectName(), q("F_Employee"));
    EXPECT_EQ(emp.windowTitle(), q("Employee"));
    EXPECT_TRUE(emp.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(emp.layoutDirection(), Qt::LeftToRight);
    for (const Caption& b : {Caption{"B_append", "اضافة New"},
                             {"B_edit", "تعديل Edit"},
                             {"B_Save", "حفظ Save"},
                             {"B_cancel", "تراجع Cancel"},
                             {"B_Delete", "حذف Delete"},
                             {"B_Print", "طباعة Print"},
                             {"B_Close", "اغلاق Close"},
                             {"B_insert_Employee_Salary", "اضافة New"},
                             {"B_Edit_Employee_Salary", "تعديل Edit"},
                             {"B_Save_Employee_Salary", "حفظ Save"},
                             {"B_Cancel_Employee_Salary", "تراجع Cancel"},
                             {"B_Delete_Employee_Salary", "حذف Delete"},
                             {"B_Print_Employee_Salary", "طباعة Print"},
                             {"B_Close_Employee_Salary", "اغلاق Close"}}) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(find<QPushButton>(emp, b.name).text(), q(b.caption));
    }
    // Each box under its label, in the statement's panel and above it.
    for (const Caption& box : {Caption{"DBEdit_Emp_ID", "Emp ID"},
                               {"DBEdit_NameEmp", "Emply Name"},
                               {"DBDateEdit_Brithdate", "Brithdate"},
                               {"DBDateEdit_Date_Update_SALARY", "Salary Update Date"},
                               {"DBEdit_Salary_Basic", "Basic Salary"},
                               {"DBLookupComboBox_Lookup_job", "Job"},
                               {"DBLookupComboBox_Lookup_Nation", "Nation"},
                               {"DBEdit_SALARY", "Basic Salary (USD)"},
                               {"DBEdit_WORKING DAYS", "Working Days"},
                               {"DBEdit_Overtime (Hrs)", "Overtime (Hrs)"},
                               {"DBEdit_OVERTIME", "Overtime (USD)"},
                               {"DBEdit_$ Rate(1USD =)", "$ Rate(1USD =)"},
                               {"DBEdit_ADVANCE", "Advance (L.D)"},
                               {"DBEdit_Advance (USD)", "Advance (USD)"},
                               {"DBEdit_Deductions (Days)", "Deductions (Days)"},
                               {"DBEdit_Deductions (USD)", "Deductions (USD)"},
                               {"DBDateEdit_Deductions_Date", "Date(DD.MM.YEAR)"},
                               {"DBEdit_Payments (L.D)", "Payments (L.D)"},
                               {"DBEdit_Payments (USD)", "Payments (USD)"},
                               {"DBDateEdit_Payments_Date", "Date(DD.MM.YEAR)"},
                               {"DBEdit_Sick Leave (Days)", "Sick Leave (Days)"},
                               {"DBEdit_Sick Leave (USD)", "Sick Leave (USD)"},
                               {"DBEdit_Salary Trnsfr (USD)", "Salary Trnsfr (USD)"},
                               {"DBDateEdit_Salary Trnsfr_Date", "Date(DD.MM.YEAR)"},
                               {"DBEdit_Net Salary (USD)", "Net Salary (USD)"},
                               {"Edit_BalanceIncrement", "Balance Increment"},
                               {"Edit_BalanceHoliday", "Balance Holiday"},
                               {"Edit_PaidSalary", "Paid Salary (USD)"}}) {
        SCOPED_TRACE(box.name);
        QWidget& w = find(emp, box.name);
        QLabel* label = nullptr;
        // The label is found through its buddy, not by its place on the screen, so this checks
        // that a label is tied to its own box. That also tells apart the three boxes whose labels
        // all read "Date(DD.MM.YEAR)".
        for (QLabel* l : emp.findChildren<QLabel*>())
            if (l->buddy() == &w) label = l;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), q(box.caption));
        // The three balance boxes are kept out of sight and bound to nothing.
        const bool balance = QByteArray(box.name).startsWith("Edit_");
        EXPECT_EQ(w.isVisible(), !balance);
        EXPECT_EQ(label->isVisible(), !balance);
        if (balance) {
            EXPECT_EQ(qobject_cast<ui::DBEdit*>(&w), nullptr);
        }
    }
    auto& pages = find<QTabWidget>(emp, "PageControl1");
    EXPECT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.tabText(0), q("SALARY STATEMENT"));
    auto& employees = find<ui::DBGrid>(emp, "DBGrid1");
    EXPECT_EQ(fields(employees),
              q("id Emp_ID NameEmp Brithdate ID_Nation ID_JOB Date_Update_SALARY "
                "Salary_Basic Lookup_job Lookup_Nation")
                  .split(u' '));
    EXPECT_EQ(titles(employees), q("ID|Emp ID|Emply Name|Brithdate|Nation No|Job No|Salary Update "
                                   "Date|Basic Salary|Job|Nation")
                                     .split(u'|'));
    // The statement: the usual columns, then every other field, each under its own name.
    auto& statement = find<ui::DBGrid>(emp, "DBGrid2");
    const QStringList expected =
        q("MONTHS|WORKING DAYS|SALARY|OVERTIME|ADVANCE|DEDUCTION|SICK LEAVE|HOLIDAY PAYMENT|FUNDS|"
          "TRANSACTIONS|REMARKS|month121|year121|id|id_m|Overtime (Hrs)|$ Rate(1USD =)|Advance "
          "(USD)|Deductions (USD)|Deductions (Days)|Deductions_Date|Payments (L.D)|Payments "
          "(USD)|Payments_Date|Sick Leave (Days)|Sick Leave (USD)|Salary Trnsfr (USD)|Salary "
          "Trnsfr_Date|Net Salary (USD)")
            .split(u'|');
    EXPECT_EQ(fields(statement), expected);
    EXPECT_EQ(titles(statement), expected);
    // Ties the list above to the dataset: a field added to Employee_Salary without a column here
    // makes the counts differ.
    EXPECT_EQ(expected.size(), static_cast<qsizetype>(dm->Employee_Salary->fields().size()));

    auto& file = find<QMenu>(emp, "File1");
    EXPECT_EQ(file.title(), q("F&ile"));
    QStringList items;
    // The ampersands are part of the action texts and mark the keyboard mnemonics, so the
    // comparison covers those too.
    for (QAction* a : file.actions())
        items << a->text();
    EXPECT_EQ(items, q("Na&tion|J&obs").split(u'|'));

    // By name, each with its right.
    EXPECT_FALSE(screens->show("F_Nothing").has_value());
    // A second set of screens over the same data, whose third argument is a function returning
    // null. It shares the scripted interaction, which is cleared first so that the warnings
    // compared below come from these two calls alone.
    payroll::ui::PayrollScreens locked(*dm, scripted, [] { return nullptr; });
    scripted.clear();
    EXPECT_EQ(locked.show("F_Salary"), Answer::Cancel);
    EXPECT_EQ(locked.show("F_Employee"), Answer::Cancel);
    EXPECT_EQ(scripted.texts("warn"), (std::vector<std::string>{shell::noRightMessage("B_Salary"),
                                                                shell::noRightMessage("B_emp")}));
}

TEST_F(PayrollScreensTest, SalaryTypedInTheGridShowsItsDeductionsAndWords) {
    auto& s = salaryShown();
    auto& grid = find<ui::DBGrid>(s, "DBGrid1");
    click(s, "B_append");
    // Leaving a cell with Tab keeps the row in editing, so the values gather in one unposted row.
    // BASIC is typed last and left with Enter, which posts the row and works out the rest.
    typeCell(grid, "emp_id", QStringLiteral("A-17"));
    typeCell(grid, "emp_name", q("سالم علي"));
    typeCell(grid, "m", QStringLiteral("3"));
    typeCell(grid, "y", QStringLiteral("2026"));
    // A value typed into a worked-out field is overwritten on posting.
    typeCell(grid, "TAMAN", QStringLiteral("5"));
    typeCell(grid, "BASIC", QStringLiteral("1000"), Qt::Key_Return);
    ASSERT_EQ(dm->ABSTable_salary->state(), data::DatasetState::Browse);

    // For a basic salary of 1000 the shares are 41, 14, 28.2 and 6.25, together 89.45, which
    // leaves 910.55. TAMAN shows 41.000 and not the 5 typed above.
    const struct {
        const char* field;
        const char* text;
    } cases[] = {{"BASIC", "1,000.000"}, {"TAMAN", "41.000"},     {"TATHAMAN", "14.000"},
                 {"JAHAD", "28.200"},    {"RAAUISAHUA", "6.250"}, {"TOT_CUT", "89.450"},
                 {"NET_TOT", "910.550"}};
    for (const auto& c : cases)
        EXPECT_EQ(shown(grid, c.field), q(c.text)) << c.field;
    grid.scrollTo(grid.model()->index(0, 0));
    grab(s, "F_Salary");
    // Read again from the database by id, so these checks are about what was stored and not about
    // what the dataset still holds in memory.
    const auto stored = payroll::readSalary(dm->connection(), dm->ABSTable_salary->integer("id"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "سالم علي");
    EXPECT_NEAR(stored->deductions.net, 910.55, 1e-3);
    EXPECT_FALSE(stored->netInWords.empty());
    EXPECT_EQ(shown(grid, "DisplaySalaryText"), QString::fromStdString(stored->netInWords));
    // The shown words need only begin the full wording, so a text shortened to fit its field
    // passes. An empty text would pass as well, which is why the stored words are checked for
    // being non-empty first.
    EXPECT_TRUE(
        QString::fromStdString(common::A1(910.55)).startsWith(shown(grid, "DisplaySalaryText")));

    // The certificate of the current row, from either print button.
    for (const char* button : {"Button1", "B_Print"}) {
        // Emptied for each button, so the count of one shows that this very click asked for one
        // report.
        previews.clear();
        click(s, button);
        ASSERT_EQ(previews.size(), 1u) << button;
        EXPECT_EQ(previews[0].templateName, payroll::kSalaryCertificateTemplate);
        const reports::ReportDataset* row = previews[0].data.dataset(QStringLiteral("frxDBSalary"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(
            row->value(row->currentRow(), row->fieldIndex(QStringLiteral("emp_name"))).toString(),
            q("سالم علي"));
    }

    // Edit, then Cancel drops what was typed.
    click(s, "B_edit");
    // Tab carries the text from the cell into the dataset without posting, so the next line finds
    // it there while Cancel can still undo it.
    typeCell(grid, "bank", QStringLiteral("Jumhouria"));
    EXPECT_EQ(dm->ABSTable_salary->text("bank"), "Jumhouria");
    click(s, "B_cancel");
    EXPECT_EQ(dm->ABSTable_salary->state(), data::DatasetState::Browse);
    // The bank was left out when the row was typed, so undoing the edit has to bring back null.
    EXPECT_TRUE(dm->ABSTable_salary->isNull("bank"));

    // Closing with a row being typed asks: Cancel stays, Yes saves it.
    click(s, "B_append");
    typeCell(grid, "emp_name", q("مريم"));
    // An answer is queued for each attempt to close. After Cancel the screen must still be open
    // with its unsaved row, otherwise the second attempt would have nothing to ask about.
    scripted.answer(Answer::Cancel);
    click(s, "B_Close");
    EXPECT_TRUE(s.isVisible());
    scripted.answer(Answer::Yes);
    click(s, "B_Close");
    EXPECT_FALSE(s.isVisible());
    // The script has not been cleared since the test began, so two questions here also mean that
    // adding, printing, editing and cancelling above asked none.
    EXPECT_EQ(scripted.texts("confirm"),
              std::vector<std::string>(2, shell::ui::kSaveChangesQuestion));
    EXPECT_EQ(payroll::listSalaries(dm->connection()).size(), 2u);
}

TEST_F(PayrollScreensTest, DeleteAsksFirstAndSaysWhenThereIsNothing) {
    auto& s = salaryShown();
    // With an empty register there is nothing to confirm, so no answer is scripted; a warning is
    // what the user gets.
    click(s, "B_Delete");
    EXPECT_EQ(scripted.texts("warn"), std::vector<std::string>{payroll::kNothingToDelete});
    // Added through the screens' own payroll object while the register is open, without typing
    // them into the grid.
    for (const char* name : {"A", "B"}) {
        payroll::SalaryInput in;
        in.name = name;
        in.month = 1;
        in.year = 2026;
        in.basic = 500;
        ASSERT_TRUE(screens->payroll().addSalary(in));
    }
    // The cases build on each other: two salaries are stored, No keeps both, and Yes then leaves
    // one for the Ctrl+Delete check below.
    const struct {
        Answer answer;
        std::size_t left;
    } cases[] = {{Answer::No, 2}, {Answer::Yes, 1}};
    for (const auto& c : cases) {
        // Clearing comes before the answer is queued, so the questions compared below belong to
        // this round.
        scripted.clear();
        scripted.answer(c.answer);
        click(s, "B_Delete");
        EXPECT_EQ(scripted.texts("confirm"),
                  std::vector<std::string>{payroll::kDeleteSalaryQuestion});
        EXPECT_EQ(payroll::listSalaries(dm->connection()).size(), c.left);
    }
    // Ctrl+Delete in the grid is the same delete.
    auto& grid = find<ui::DBGrid>(s, "DBGrid1");
    // One salary is left at this point, so a Yes has to empty the register.
    scripted.clear();
    scripted.answer(Answer::Yes);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(scripted.texts("confirm"), std::vector<std::string>{payroll::kDeleteSalaryQuestion});
    EXPECT_TRUE(payroll::listSalaries(dm->connection()).empty());
}

TEST_F(PayrollScreensTest, StatementRowsStartFromTheMonthPickedOncePerEmployee) {
    auto& s = employeeShown();
    addEmployee(s, QStringLiteral("Omar Khalid"));
    auto& grid = find<ui::DBGrid>(s, "DBGrid2");

    // The first month of February 2024: the row waits for its salary and rate.
    pickDate(QDate(2024, 2, 10));
    pressMonthButton(grid);
    ASSERT_EQ(dm->Employee_Salary->state(), data::DatasetState::Insert);
    // The row keeps the full date picked, while the grid shows it as month and year.
    EXPECT_EQ(dm->Employee_Salary->text("MONTHS"), "2024-02-10");
    EXPECT_EQ(shown(grid, "MONTHS"), QStringLiteral("February, 2024"));
    typeCell(grid, "SALARY", QStringLiteral("365"));
    // The boxes and the grid edit the same row, so values may come from either before it is
    // posted. The rate is typed last because Enter in its cell posts the row, and a row without a
    // rate is refused.
    typeBox(find<QLineEdit>(s, "DBEdit_Overtime (Hrs)"), QStringLiteral("8"));
    typeBox(find<QLineEdit>(s, "DBEdit_ADVANCE"), QStringLiteral("500"));
    // Enter, leaving the rate's cell: the row is posted and its working days filled.
    typeCell(grid, "$ Rate(1USD =)", QStringLiteral("5"), Qt::Key_Return);
    ASSERT_EQ(dm->Employee_Salary->state(), data::DatasetState::Browse);
    EXPECT_EQ(dm->Employee_Salary->integer("WORKING DAYS"), 29);
    // At 365 a month a day is 365 * 12 / 365 = 12 and an hour 1.5, so 8 hours at time and a half
    // give 18. The advance of 500 at a rate of 5 is 100 dollars. The net is 365 + 18 = 383; the
    // advance is shown but not taken off. OVERTIME has three decimals where the other amounts have
    // two.
    const struct {
        const char* field;
        const char* text;
    } cases[] = {
        {"OVERTIME", "18.000"}, {"Advance (USD)", "100.00"}, {"Net Salary (USD)", "383.00"},
        {"month121", "2"},      {"year121", "2024"},         {"WORKING DAYS", "29"}};
    for (const auto& c : cases)
        EXPECT_EQ(shown(grid, c.field), q(c.text)) << c.field;
    EXPECT_EQ(find<QLineEdit>(s, "DBEdit_Net Salary (USD)").text(), QStringLiteral("383.00"));

    // February 2024 again for this employee is refused; for another one it is not.
    scripted.clear();
    // Another day of the same month, so the refusal shows that a month is taken as a whole and not
    // by its exact date.
    pickDate(QDate(2024, 2, 25));
    pressMonthButton(grid);
    EXPECT_EQ(scripted.texts("warn"), std::vector<std::string>{payroll::kMonthTaken});
    EXPECT_EQ(dm->Employee_Salary->state(), data::DatasetState::Browse);
    EXPECT_EQ(dm->Employee_Salary->recordCount(), 1);

    // Read before the next employee is added, because that makes the new one current and this id
    // would no longer be at hand.
    const std::int64_t omar = dm->Employee->integer("id");
    addEmployee(s, QStringLiteral("Huda Salem"));
    scripted.clear();
    // No new date is scripted here. The month is still February 2024, as the 29 working days below
    // show, so the same month that was refused to the first employee is accepted for the second.
    pressMonthButton(grid);
    EXPECT_TRUE(scripted.texts("warn").empty());
    ASSERT_EQ(dm->Employee_Salary->state(), data::DatasetState::Insert);
    typeBox(find<QLineEdit>(s, "DBEdit_$ Rate(1USD =)"), QStringLiteral("4.8"));
    typeBox(find<QLineEdit>(s, "DBEdit_SALARY"), QStringLiteral("300"));
    // Enter in the grid with no cell open.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(dm->Employee_Salary->state(), data::DatasetState::Browse);
    EXPECT_EQ(dm->Employee_Salary->integer("WORKING DAYS"), 29);

    // A picker closed with Cancel adds nothing.
    scripted.onModal("F_Date", [] { return Answer::Cancel; });
    pressMonthButton(grid);
    EXPECT_EQ(dm->Employee_Salary->state(), data::DatasetState::Browse);

    // Read by employee from the database: one row for the first, which the refused month did not
    // change, and one for the second, so the rows were stored under the right employee.
    const auto rows = payroll::listStatement(dm->connection(), omar);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].net, 383, 1e-3);
    EXPECT_EQ(payroll::listStatement(dm->connection(), dm->Employee->integer("id")).size(), 1u);

    // Edit, then Cancel drops what was typed into the employee's boxes.
    click(s, "B_edit");
    ASSERT_EQ(dm->Employee->state(), data::DatasetState::Edit);
    typeBox(find<QLineEdit>(s, "DBEdit_NameEmp"), QStringLiteral("Huda S."));
    click(s, "B_cancel");
    EXPECT_EQ(dm->Employee->state(), data::DatasetState::Browse);
    // The box has to show the stored name again, not just the dataset leave its editing state.
    EXPECT_EQ(find<QLineEdit>(s, "DBEdit_NameEmp").text(), QStringLiteral("Huda Salem"));

    // The statement of the current employee is previewed from either print button.
    for (const char* button : {"B_Print_Employee_Salary", "B_Print"}) {
        previews.clear();
        click(s, button);
        ASSERT_EQ(previews.size(), 1u) << button;
        EXPECT_EQ(previews[0].templateName, payroll::kSalaryStatementTemplate);
    }
    grab(s, "F_Employee");
}

TEST_F(PayrollScreensTest, EnterFillsTheWorkingDaysOfTheRowsMonth) {
    auto& s = employeeShown();
    addEmployee(s, QStringLiteral("Ali"));
    auto& grid = find<ui::DBGrid>(s, "DBGrid2");
    // A February outside a leap year, a month of 30 days and one of 31. The days picked within the
    // month differ and must not matter. The first round opens the picker by key because the
    // statement is empty; the later ones click the button on the current row.
    const struct {
        QDate picked;
        int days;
    } cases[] = {{QDate(2023, 2, 1), 28}, {QDate(2024, 4, 30), 30}, {QDate(2024, 12, 5), 31}};
    for (const auto& c : cases) {
        pickDate(c.picked);
        pressMonthButton(grid);
        // The salary is left out on purpose: the rate is enough for these rows to be posted.
        typeBox(find<QLineEdit>(s, "DBEdit_$ Rate(1USD =)"), QStringLiteral("5"));
        grid.setFocus();
        // The keypad's Enter is a different key code from Return in Qt, so it is tried here while
        // the other tests use Return.
        QTest::keyClick(&grid, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(dm->Employee_Salary->state(), data::DatasetState::Browse);
        EXPECT_EQ(dm->Employee_Salary->integer("WORKING DAYS"), c.days)
            << c.picked.toString().toStdString();
    }
    // A row of no month is refused, and stays being typed.
    scripted.clear();
    // This button starts a row without going through the date picker, which is how a row can come
    // to have no month.
    click(s, "B_insert_Employee_Salary");
    typeBox(find<QLineEdit>(s, "DBEdit_$ Rate(1USD =)"), QStringLiteral("5"));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(scripted.texts("warn"), std::vector<std::string>{payroll::kMonthFirst});
    EXPECT_EQ(dm->Employee_Salary->state(), data::DatasetState::Insert);
    click(s, "B_Cancel_Employee_Salary");
    // The three months stored above are still there and the refused row is gone. It had to be
    // cancelled first, since a refusal leaves it in editing.
    EXPECT_EQ(dm->Employee_Salary->recordCount(), 3);
}

TEST_F(PayrollScreensTest, ARateOfNothingOrZeroIsRefusedWithItsMessage) {
    auto& s = employeeShown();
    addEmployee(s, QStringLiteral("Sara"));
    auto& grid = find<ui::DBGrid>(s, "DBGrid2");
    pickDate(QDate(2025, 6, 1));
    pressMonthButton(grid);
    typeBox(find<QLineEdit>(s, "DBEdit_SALARY"), QStringLiteral("400"));
    // The empty case leaves the box untouched, so the rate is missing from the row; the second
    // types a zero. Both have to be stopped, because the dollar amounts are found by dividing by
    // the rate.
    for (const char* rate : {"", "0"}) {
        SCOPED_TRACE(rate);
        scripted.clear();
        if (*rate) typeBox(find<QLineEdit>(s, "DBEdit_$ Rate(1USD =)"), q(rate));
        // Save asks before it checks the rate, so Yes is needed to reach the refusal. The same row
        // stays in Insert and is tried again in the next round.
        scripted.answer(Answer::Yes);
        click(s, "B_Save_Employee_Salary");
        EXPECT_EQ(scripted.texts("confirm"), std::vector<std::string>{payroll::kSaveQuestion});
        EXPECT_EQ(scripted.texts("warn"), std::vector<std::string>{payroll::kBadDollarRate});
        EXPECT_EQ(dm->Employee_Salary->state(), data::DatasetState::Insert);
    }
    // Enter in the grid meets the same refusal, once.
    scripted.clear();
    // Enter posts without the save question, so no answer is scripted here. The list of exactly
    // one warning shows that the refusal is not reported twice.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(scripted.texts("warn"), std::vector<std::string>{payroll::kBadDollarRate});
    EXPECT_EQ(dm->Employee_Salary->state(), data::DatasetState::Insert);
    // Save answered No leaves it being typed; a rate above zero saves it.
    typeBox(find<QLineEdit>(s, "DBEdit_$ Rate(1USD =)"), QStringLiteral("5.1"));
    scripted.answer(Answer::No);
    click(s, "B_Save_Employee_Salary");
    EXPECT_EQ(dm->Employee_Salary->state(), data::DatasetState::Insert);
    scripted.answer(Answer::Yes);
    click(s, "B_Save_Employee_Salary");
    EXPECT_EQ(dm->Employee_Salary->state(), data::DatasetState::Browse);

    // The employee goes only once its statement has: the row is deleted after Yes.
    scripted.clear();
    // No answer is scripted, since the employee still has a statement row and is refused with a
    // warning before being asked about. Once that row is deleted the same button asks, and Yes
    // removes the employee.
    click(s, "B_Delete");
    EXPECT_EQ(scripted.texts("warn"), std::vector<std::string>{payroll::kEmployeeHasStatement});
    scripted.answer(Answer::Yes);
    click(s, "B_Delete_Employee_Salary");
    EXPECT_EQ(dm->Employee_Salary->recordCount(), 0);
    scripted.answer(Answer::Yes);
    click(s, "B_Delete");
    EXPECT_TRUE(payroll::listEmployees(dm->connection()).empty());
    // Two questions in the order they were asked. The refused attempt to delete the employee left
    // none between them.
    EXPECT_EQ(scripted.texts("confirm"),
              (std::vector<std::string>{payroll::kDeleteStatementQuestion,
                                        payroll::kDeleteEmployeeQuestion}));
}

TEST_F(PayrollScreensTest, NationAndJobsMenuItemsEditTheirLists) {
    auto& s = employeeShown();
    const struct {
        const char* action;
        const char* screen;
        const char* caption;
        const char* field;
        const char* name;
        const char* box;
    } cases[] = {
        {"Nation1", "F_Nation", "Nation", "nation", "Libyan", "DBLookupComboBox_Lookup_Nation"},
        {"Jobs1", "F_Jobs", "Jobs", "job", "Accountant", "DBLookupComboBox_Lookup_job"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // Set up before the menu item is triggered, because the dialog is modal and trigger()
        // returns once it is closed. The reference to c stays good, as the function runs within
        // this round of the loop.
        whenModal(c.screen, [&c](QWidget& w) {
            EXPECT_EQ(w.windowTitle(), q(c.caption));
            find<ui::DBNavigator>(w, "DBNavigator1").press(ui::DBNavigator::Insert);
            // Enter posts the name, so the dialog closes with nothing left to save and asks no
            // question. The last part of this test leaves the cell with Tab to get the other case.
            typeCell(find<ui::DBGrid>(w, "DBGrid1"), c.field, q(c.name), Qt::Key_Return);
            grab(w, c.screen);
            click(w, "BitBtn1");
        });
        find<QAction>(s, c.action).trigger();
        // The dialog is closed by now, so the list is read from the database to show that the name
        // was stored.
        const auto rows = std::string(c.field) == "nation" ? payroll::listNations(dm->connection())
                                                           : payroll::listJobs(dm->connection());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name, c.name);
        // The new name is offered to the employee.
        auto& box = find<QComboBox>(s, c.box);
        // Opened before the search, so the check sees the list as a user does on dropping it down.
        box.showPopup();
        EXPECT_GE(box.findText(q(c.name)), 0);
        box.hidePopup();
    }
    // A name being typed when the list closes is saved when the user says so.
    whenModal("F_Jobs", [this](QWidget& w) {
        find<ui::DBNavigator>(w, "DBNavigator1").press(ui::DBNavigator::Insert);
        // Tab takes the name into the row but does not post it, so closing finds an unsaved row
        // and asks. The answer is queued inside this function, just before the button that needs
        // it.
        typeCell(find<ui::DBGrid>(w, "DBGrid1"), "job", QStringLiteral("Driver"));
        scripted.answer(Answer::Yes);
        click(w, "BitBtn1");
    });
    find<QAction>(s, "Jobs1").trigger();
    // "Accountant" from the loop above and "Driver" from this dialog.
    EXPECT_EQ(payroll::listJobs(dm->connection()).size(), 2u);
}
