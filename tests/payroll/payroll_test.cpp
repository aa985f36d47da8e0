#include "common/amount_words.h"
#include "common/text.h"
#include "payroll/payroll.h"
#include "shell/interaction.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

using namespace zumraqa;
using data::Dataset;
using data::DatasetState;
using data::Value;
using shell::Answer;

namespace {

// Absolute tolerance for computed amounts: sums such as 41 + 14 + 28.2 + 6.25 are not exact in
// binary floating point.
constexpr double kTol = 1e-9;
// Serves both as the clock handed to Payroll and as the first answer of the date picker, so a date
// left empty can be checked against it.
const std::string kToday = "2026-12-15";
// Field name of the dollar rate in a statement row; the spelling has to match the column exactly.
const char* kRate = "$ Rate(1USD =)";

// Member order matters. The Payroll object takes references to the data module and the script, so
// both are declared before it and, members being destroyed in reverse, outlive it. GoogleTest
// builds a new fixture object for each test, so rows, answers and the picked date do not carry
// over.
class PayrollTest : public ::testing::Test {
protected:
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction ui;
    std::string picked = kToday; // what the date picker answers
    std::unique_ptr<payroll::Payroll> pay =
        std::make_unique<payroll::Payroll>(*dm, ui, [] { return kToday; });

    void SetUp() override {
        // Reads the member when the picker is asked, not when the callback is set, so a test can
        // change the date at any time.
        pay->setDateChoice([this] { return picked; });
        // The date dialog is accepted by default; a test that needs a cancelled picker replaces
        // this handler.
        ui.onModal("F_Date", [] { return Answer::Ok; });
    }

    data::Connection& c() { return dm->connection(); }
    Dataset& salary() { return *dm->ABSTable_salary; }
    Dataset& employees() { return *dm->Employee; }
    Dataset& statement() { return *dm->Employee_Salary; }

    // The name is pasted into the SQL as it stands, so pass only plain literal table names.
    std::int64_t countOf(const std::string& table) {
        return data::queryScalar(c(), "SELECT count(*) FROM " + table).toInt();
    }

    // A stored employee, the current one on the employees screen.
    std::int64_t employee(const std::string& name) {
        pay->employeesShowing();
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros need a function returning
        // void and this one returns the id.
        EXPECT_TRUE(pay->appendEmployee());
        employees().setValue("NameEmp", Value(name));
        // Saving asks for confirmation, so the answer must be waiting before the save.
        ui.answer(Answer::Yes);
        EXPECT_TRUE(pay->saveEmployee());
        return employees().integer("id");
    }

    // A new statement row of the current employee for the picked month (the MONTHS button).
    bool month(const std::string& date) {
        // Must be set before newMonth, which obtains the date through the callback.
        picked = date;
        return pay->newMonth();
    }

    // Posts the salary row being typed with this BASIC.
    void postSalary(const Value& basic) {
        pay->salariesShowing();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(pay->appendSalary());
        salary().setValue("emp_name", Value("موظف"));
        salary().setValue("BASIC", basic);
        // Typed into computed fields: the rule overwrites them.
        salary().setValue("TAMAN", Value(999.0));
        // Values that cannot be right, so a rule that failed to run would show up at once.
        salary().setValue("NET_TOT", Value(-1.0));
        ASSERT_TRUE(pay->saveSalary());
    }
};

// Works on the plain functions, without a database. For a basic of 1000 the four cuts are 41, 14,
// 28.2 and 6.25, which add up to 89.45 and leave 910.55.
TEST(PayrollFigures, DeductionsOvertimeAndDaysOfMonth) {
    struct D {
        double basic, taman, tathaman, jahad, health, total, net;
    };
    // The zero row pins that no fixed amount is cut from an empty salary.
    for (const D& d : {D{1000, 41, 14, 28.2, 6.25, 89.45, 910.55}, D{0, 0, 0, 0, 0, 0, 0}}) {
        const auto x = payroll::salaryDeductions(d.basic);
        EXPECT_NEAR(x.taman, d.taman, kTol);
        EXPECT_NEAR(x.tathaman, d.tathaman, kTol);
        EXPECT_NEAR(x.jahad, d.jahad, kTol);
        EXPECT_NEAR(x.health, d.health, kTol);
        EXPECT_NEAR(x.total, d.total, kTol);
        EXPECT_NEAR(x.net, d.net, kTol);
    }
    // Eight hours at this rate make 18, the overtime the statement tests expect for a salary of
    // 365.
    EXPECT_NEAR(payroll::overtimeRate(365), 2.25, kTol);
    struct M {
        int year, month, days;
    };
    // Covers the century rule: 1900 divides by 100 but not by 400 and has 28 days in February,
    // while 2000 divides by 400 and has 29.
    for (const M& m : {M{2024, 2, 29}, M{2023, 2, 28}, M{1900, 2, 28}, M{2000, 2, 29},
                       M{2026, 4, 30}, M{2026, 12, 31}})
        EXPECT_EQ(payroll::daysInMonth(m.year, m.month), m.days) << m.year << "-" << m.month;
}

TEST_F(PayrollTest, SalaryRowTakesItsDeductionsAndNetInWords) {
    struct Case {
        double basic, taman, total, net;
    };
    // Zero comes last on purpose: its row is still the current one when the words for 0 are
    // checked after the loop.
    for (const Case& k : {Case{1000, 41, 89.45, 910.55}, Case{0, 0, 0, 0}}) {
        postSalary(Value(k.basic));
        // Back in Browse means the row was posted, not merely calculated.
        EXPECT_EQ(salary().state(), DatasetState::Browse);
        EXPECT_NEAR(salary().amount("TAMAN"), k.taman, kTol);
        EXPECT_NEAR(salary().amount("TOT_CUT"), k.total, kTol);
        EXPECT_NEAR(salary().amount("NET_TOT"), k.net, kTol);
        EXPECT_EQ(salary().text("DisplaySalaryText"), common::A1(k.net));
        // Read again through the connection, so the stored record is checked and not just the
        // dataset's copy.
        const auto stored = payroll::readSalary(c(), salary().integer("id"));
        ASSERT_TRUE(stored);
        // The cuts are fixed shares of the basic: 2.82% here, then 0.625% and 1.4%.
        EXPECT_NEAR(stored->deductions.jahad, k.basic * 0.0282, kTol);
        EXPECT_NEAR(stored->deductions.health, k.basic * 0.00625, kTol);
        EXPECT_NEAR(stored->deductions.tathaman, k.basic * 0.014, kTol);
        EXPECT_NEAR(stored->deductions.net, k.net, kTol);
        EXPECT_EQ(stored->netInWords, salary().text("DisplaySalaryText"));
    }
    EXPECT_EQ(salary().text("DisplaySalaryText"), "فـقـط  0  درهم لاغـــير");
    // The words of a seven-digit net with dirhams run past a hundred characters and are cut.
    postSalary(Value(9761000.0));
    // The net here is 9761000 × 0.91055 = 8887878.55, so both dinars and dirhams have to be
    // spelled out.
    const std::string whole = common::A1(salary().amount("NET_TOT"));
    const std::string words = salary().text("DisplaySalaryText");
    EXPECT_GT(common::utf8Length(whole), 100u);
    // Counted in characters, not bytes: an Arabic letter takes two bytes in UTF-8, so a byte count
    // would cut much earlier and could split a letter.
    EXPECT_EQ(common::utf8Length(words), 100u);
    // A search limited to position 0, in effect "starts with": the cut keeps the beginning of the
    // text unchanged.
    EXPECT_EQ(whole.rfind(words, 0), 0u);
}

// Salary 365 plus 8 hours at 2.25 gives 365 + 18 = 383. The advance of 500 at a rate of 5 becomes
// 100 dollars and is reported beside the net, not taken off it.
TEST_F(PayrollTest, StatementRowWorksOutOvertimeAdvanceAndNet) {
    employee("أحمد");
    ASSERT_TRUE(month("2026-03-17"));
    statement().setValue("SALARY", Value(365.0));
    statement().setValue("Overtime (Hrs)", Value(8.0));
    statement().setValue("ADVANCE", Value(500.0));
    statement().setValue(kRate, Value(5.0));
    statement().setValue("OVERTIME", Value(1.0)); // overwritten
    ui.answer(Answer::Yes);
    ASSERT_TRUE(pay->saveStatement());
    EXPECT_NEAR(statement().amount("OVERTIME"), 18, kTol);
    EXPECT_NEAR(statement().amount("Net Salary (USD)"), 383, kTol);
    EXPECT_NEAR(statement().amount("Advance (USD)"), 100, kTol);
    // Month and year are derived from the picked date when the row is posted or begun; the test
    // does not type them.
    EXPECT_EQ(statement().integer("month121"), 3);
    EXPECT_EQ(statement().integer("year121"), 2026);
    const auto rows = payroll::listStatement(c(), employees().integer("id"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].month, "2026-03-17");
    EXPECT_NEAR(rows[0].net, 383, kTol);
    EXPECT_NEAR(rows[0].advanceUsd, 100, kTol);
}

TEST_F(PayrollTest, RateEmptyOrNotAboveZeroIsRefusedAndTheRowStaysTyped) {
    employee("أحمد");
    // An empty rate, zero and a negative one are separate cases, since an empty value is not the
    // same as 0.
    for (const Value& rate : {Value(), Value(0.0), Value(-2.0)}) {
        ASSERT_TRUE(month("2026-05-01"));
        statement().setValue("SALARY", Value(100.0));
        statement().setValue("ADVANCE", Value(50.0));
        statement().setValue(kRate, rate);
        // Drops the warning of the previous pass, so the list can be compared with exactly one
        // entry.
        ui.clear();
        ui.answer(Answer::Yes);
        EXPECT_FALSE(pay->saveStatement());
        EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{payroll::kBadDollarRate});
        EXPECT_EQ(statement().state(), DatasetState::Insert);
        EXPECT_EQ(countOf("Employee_Salary"), 0);
        // The refused row is still being inserted; cancelling it lets the next pass begin with a
        // fresh one.
        pay->cancelStatement();
    }
    // Enter posts too, and is refused alike.
    ASSERT_TRUE(month("2026-05-01"));
    // No rate has been typed in this new row, which is what gets it refused.
    EXPECT_FALSE(pay->fillWorkingDays());
    EXPECT_EQ(statement().state(), DatasetState::Insert);
    // The same row posts once the rate is corrected, so a refusal loses nothing that was typed.
    statement().setValue(kRate, Value(4.0));
    EXPECT_TRUE(pay->fillWorkingDays());
    EXPECT_EQ(countOf("Employee_Salary"), 1);
}

TEST_F(PayrollTest, EnterFillsTheDaysOfTheRowsMonth) {
    employee("أحمد");
    struct Case {
        const char* date;
        int days;
    };
    // A leap February, an ordinary one and a 30-day month.
    for (const Case& k : {Case{"2024-02-10", 29}, Case{"2023-02-10", 28}, Case{"2026-04-30", 30}}) {
        ASSERT_TRUE(month(k.date));
        // Without a rate above zero the post would be refused before the days could be checked.
        statement().setValue(kRate, Value(1.0));
        ASSERT_TRUE(pay->fillWorkingDays());
        EXPECT_EQ(statement().state(), DatasetState::Browse);
        EXPECT_EQ(statement().integer("WORKING DAYS"), k.days) << k.date;
    }
    // A stored row is put into edit and posted again.
    ASSERT_TRUE(statement().locate("MONTHS", Value("2024-02-10")));
    ASSERT_TRUE(pay->editStatement());
    // A wrong count typed by hand, which the fill replaces with 29.
    statement().setValue("WORKING DAYS", Value(3));
    ASSERT_TRUE(pay->fillWorkingDays());
    EXPECT_EQ(statement().state(), DatasetState::Browse);
    // Asked of the table itself, to show that the second post reached the database.
    EXPECT_EQ(data::queryScalar(
                  c(), "SELECT \"WORKING DAYS\" FROM Employee_Salary WHERE MONTHS = '2024-02-10'")
                  .toInt(),
              29);
}

TEST_F(PayrollTest, EnterOnARowWithoutAMonthIsRefused) {
    employee("أحمد");
    EXPECT_FALSE(pay->fillWorkingDays()); // no row at all
    EXPECT_EQ(statement().state(), DatasetState::Browse);
    ASSERT_TRUE(pay->insertStatement());
    // With a valid rate in place, the missing month is the only reason left for the refusal.
    statement().setValue(kRate, Value(1.0));
    EXPECT_FALSE(pay->fillWorkingDays());
    // The script is not cleared between the two attempts, so both warnings are listed: one for no
    // row, one for a row without a month.
    EXPECT_EQ(ui.texts("warn"),
              (std::vector<std::string>{payroll::kMonthFirst, payroll::kMonthFirst}));
    EXPECT_EQ(statement().state(), DatasetState::Insert);
    EXPECT_TRUE(statement().isNull("WORKING DAYS"));
}

TEST_F(PayrollTest, AMonthIsRefusedOnlyForTheEmployeeWhoHasIt) {
    // Both dates used below fall in March 2026. The 5th and the 28th collide for one employee, so
    // the rule compares month and year and ignores the day.
    const auto first = employee("أحمد");
    ASSERT_TRUE(month("2026-03-05"));
    statement().setValue(kRate, Value(1.0));
    ASSERT_TRUE(pay->fillWorkingDays());

    ui.clear();
    EXPECT_FALSE(month("2026-03-28"));
    EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{payroll::kMonthTaken});
    // Refused before any row is begun, so there is nothing to cancel.
    EXPECT_EQ(statement().state(), DatasetState::Browse);
    EXPECT_EQ(countOf("Employee_Salary"), 1);

    // Storing a second employee makes that one current, and the statement then belongs to the new
    // id.
    const auto second = employee("سالم");
    ui.clear();
    ASSERT_TRUE(month("2026-03-28"));
    EXPECT_TRUE(ui.texts("warn").empty());
    // id_m is the link from the statement row to its employee.
    EXPECT_EQ(statement().integer("id_m"), second);
    EXPECT_EQ(statement().text("MONTHS"), "2026-03-28");
    statement().setValue(kRate, Value(1.0));
    ASSERT_TRUE(pay->fillWorkingDays());
    EXPECT_EQ(payroll::listStatement(c(), first).size(), 1u);
    EXPECT_EQ(payroll::listStatement(c(), second).size(), 1u);

    // Cancelled picker: nothing happens.
    ui.onModal("F_Date", [] { return Answer::Cancel; });
    EXPECT_FALSE(month("2026-04-01"));
    EXPECT_EQ(statement().state(), DatasetState::Browse);
}

// New, then the month: the row begun takes the month (an empty statement's first row is made so).
TEST_F(PayrollTest, ARowBegunWithNewTakesTheMonthPicked) {
    const auto emp = employee("أحمد");
    ASSERT_TRUE(pay->insertStatement());
    statement().setValue("SALARY", Value(365.0));
    ASSERT_TRUE(month("2024-02-10"));
    // Picking a month fills the row but does not post it.
    EXPECT_EQ(statement().state(), DatasetState::Insert);
    EXPECT_EQ(statement().amount("SALARY"), 365.0) << "the same row";
    statement().setValue(kRate, Value(5.0));
    ASSERT_TRUE(pay->fillWorkingDays());
    const auto rows = payroll::listStatement(c(), emp);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].month, "2024-02-10");
    // The 29 days come from February 2024, so the fill uses the month picked after the row was
    // begun.
    EXPECT_EQ(rows[0].workingDays, 29);
}

// Each case makes a row, refuses the question once, then accepts it, and compares the table's
// count after both.
TEST_F(PayrollTest, DeletesAskFirst) {
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<bool()> remove;
        const char* table;
        const char* question;
    };
    // The order of the cases matters. The statement case stores the first employee if there is
    // none; the employee case then stores another one, which has no statement rows and so may be
    // deleted.
    const Case cases[] = {
        {"salary", [this] { postSalary(Value(100.0)); }, [this] { return pay->deleteSalary(); },
         "salary", payroll::kDeleteSalaryQuestion},
        {"statement",
         [this] {
             // A statement row needs a current employee, and one is made only when the table has
             // none.
             if (employees().isEmpty()) employee("أحمد");
             ASSERT_TRUE(month("2026-01-01"));
             statement().setValue(kRate, Value(1.0));
             ASSERT_TRUE(pay->fillWorkingDays());
         },
         [this] { return pay->deleteStatement(); }, "Employee_Salary",
         payroll::kDeleteStatementQuestion},
        {"employee", [this] { employee("سالم"); }, [this] { return pay->deleteEmployee(); },
         "Employee", payroll::kDeleteEmployeeQuestion},
    };
    pay->salariesShowing();
    pay->employeesShowing();
    ui.clear();
    // With no row to delete the user gets a warning and a false result.
    EXPECT_FALSE(pay->deleteSalary());
    EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{payroll::kNothingToDelete});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.make();
        // Counted after the row is made, so the expected drop is exactly one.
        const auto before = countOf(k.table);
        ui.clear();
        ui.answer(Answer::No);
        EXPECT_FALSE(k.remove());
        // One question per attempt, checked before the second attempt adds its own.
        EXPECT_EQ(ui.texts("confirm"), std::vector<std::string>{k.question});
        EXPECT_EQ(countOf(k.table), before);
        ui.answer(Answer::Yes);
        EXPECT_TRUE(k.remove());
        EXPECT_EQ(countOf(k.table), before - 1);
    }
}

TEST_F(PayrollTest, AnEmployeeWithStatementRowsIsNotDeleted) {
    const auto id = employee("أحمد");
    ASSERT_TRUE(month("2026-01-01"));
    statement().setValue(kRate, Value(1.0));
    ASSERT_TRUE(pay->fillWorkingDays());
    ui.clear();
    EXPECT_FALSE(pay->deleteEmployee());
    EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{payroll::kEmployeeHasStatement});
    // The refusal comes before the question: the user is not asked to confirm something that
    // cannot be done.
    EXPECT_TRUE(ui.texts("confirm").empty());
    // Every other path (a grid's navigator) is refused by the rule.
    EXPECT_THROW(employees().remove(), data::AbortOperation);
    EXPECT_EQ(countOf("Employee"), 1);
    EXPECT_EQ(employees().integer("id"), id);
}

TEST_F(PayrollTest, SaveAsksAndNoLeavesTheRowTyped) {
    pay->employeesShowing();
    ASSERT_TRUE(pay->appendEmployee());
    employees().setValue("NameEmp", Value("أحمد"));
    ui.answer(Answer::No);
    EXPECT_FALSE(pay->saveEmployee());
    // Answering No does not cancel the row; it stays in Insert and can be saved again, as the next
    // lines do.
    EXPECT_EQ(employees().state(), DatasetState::Insert);
    EXPECT_EQ(countOf("Employee"), 0);
    ui.answer(Answer::Yes);
    EXPECT_TRUE(pay->saveEmployee());
    EXPECT_EQ(countOf("Employee"), 1);
    EXPECT_EQ(ui.texts("confirm"),
              (std::vector<std::string>{payroll::kSaveQuestion, payroll::kSaveQuestion}));

    // A statement row needs a stored employee above it.
    ASSERT_TRUE(pay->appendEmployee());
    ui.clear();
    // The employee above is only being typed and has no stored record to attach a statement to.
    EXPECT_FALSE(pay->insertStatement());
    EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{payroll::kNoSuchEmployee});
}

TEST_F(PayrollTest, PayrollDatasetsCarryTheirLabelsFormatsAndQuery) {
    pay->salariesShowing();
    pay->employeesShowing();
    EXPECT_EQ(salary().fieldDef("BASIC").displayLabel, "المرتب الاساسي");
    EXPECT_EQ(salary().fieldDef("RAAUISAHUA").displayLabel, "رعاية الصحية");
    EXPECT_EQ(salary().fieldDef("DisplaySalaryText").displayLabel, "المرتب بالحروف");
    EXPECT_EQ(statement().fieldDef("Net Salary (USD)").displayFormat, "#,##0.00");
    EXPECT_EQ(statement().fieldDef("Advance (USD)").displayFormat, "#,##0.00");
    // The query is registered in the data module under its name; comparing addresses proves it is
    // the same object, not a copy.
    EXPECT_EQ(dm->dataset("ABSQuery_Find_Salary_month"), &pay->findSalaryMonth());
    // A second payroll over the same module shares the query; the last one gone leaves the rules
    // off.
    auto other = std::make_unique<payroll::Payroll>(*dm, ui);
    EXPECT_EQ(&other->findSalaryMonth(), &pay->findSalaryMonth());
    // Two objects share the module, so the hooks are checked only after both are gone. From here
    // on pay is null and the helpers that use it must not be called.
    other.reset();
    pay.reset();
    // The datasets belong to the module and outlive Payroll. An empty hook means nothing is left
    // behind that could call into a destroyed object.
    EXPECT_FALSE(salary().beforePost);
    EXPECT_FALSE(statement().beforePost);
    EXPECT_FALSE(employees().beforeDelete);
}

TEST_F(PayrollTest, JobsAndNations) {
    using Add = std::int64_t (*)(data::Connection&, const std::string&);
    using List = std::vector<payroll::NamedRow> (*)(data::Connection&);
    // Jobs and nations have matching function signatures, so one body checks both through function
    // pointers.
    for (auto [add, list] : {std::pair<Add, List>{payroll::addJob, payroll::listJobs},
                             std::pair<Add, List>{payroll::addNation, payroll::listNations}}) {
        // Measured rather than assumed to be zero, so the test holds whether or not the list
        // starts with rows.
        const auto before = list(c()).size();
        const auto id = add(c(), "  محاسب ");
        const auto rows = list(c());
        ASSERT_EQ(rows.size(), before + 1);
        EXPECT_EQ(rows.back().id, id);
        // The spaces around the name are trimmed before storing.
        EXPECT_EQ(rows.back().name, "محاسب");
        // Refused: a name of blanks only, one of 46 characters, and one with a control character.
        for (const std::string& bad :
             {std::string("   "), std::string(46, 'x'), std::string("a\x01")})
            EXPECT_THROW(add(c(), bad), std::invalid_argument);
        EXPECT_EQ(list(c()).size(), before + 1);
    }
}

TEST_F(PayrollTest, CommandLineAddersStoreThroughTheRules) {
    // The last value, the date, is left empty and is filled from the injected clock.
    payroll::SalaryInput s{"خالد", "E7", "119", "ACC-1", "الجمهورية", 1000, 3, 2026, ""};
    const auto sid = pay->addSalary(s);
    ASSERT_TRUE(sid);
    const auto row = payroll::readSalary(c(), *sid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->date, kToday);
    EXPECT_NEAR(row->deductions.net, 910.55, kTol);
    // Found under month 3 although the row's date is in December: the list filters by the salary's
    // own month and year, not by its date.
    EXPECT_EQ(payroll::listSalaries(c(), 3, 2026).size(), 1u);
    EXPECT_TRUE(payroll::listSalaries(c(), 4, 2026).empty());

    const auto job = payroll::addJob(c(), "سائق");
    const auto nation = payroll::addNation(c(), "ليبي");
    const auto eid = pay->addEmployee({"خالد", 7, job, nation, 365.0});
    ASSERT_TRUE(eid);
    const auto list = payroll::listEmployees(c());
    ASSERT_EQ(list.size(), 1u);
    // The list gives the names behind the job and nation ids that were stored.
    EXPECT_EQ(list[0].job, "سائق");
    EXPECT_EQ(list[0].nation, "ليبي");

    // Same figures as the typed statement row, so both routes must reach an overtime of 18 and an
    // advance of 100 dollars.
    payroll::StatementInput in;
    in.year = 2026;
    in.month = 2;
    in.salary = 365;
    in.overtimeHours = 8;
    in.rate = 5;
    in.advance = 500;
    const auto st = pay->addStatement(*eid, in);
    ASSERT_TRUE(st);
    const auto rows = payroll::listStatement(c(), *eid);
    ASSERT_EQ(rows.size(), 1u);
    // The input has no day, so the month is stored as its first day, and the working days are
    // filled with the 28 of February 2026.
    EXPECT_EQ(rows[0].month, "2026-02-01");
    EXPECT_EQ(rows[0].workingDays, 28);
    EXPECT_NEAR(rows[0].overtime, 18, kTol);
    EXPECT_NEAR(rows[0].advanceUsd, 100, kTol);

    EXPECT_TRUE(pay->deleteSalary(*sid));
    // The id is gone after the first delete, so the second reports an unknown salary instead of
    // succeeding silently.
    EXPECT_FALSE(pay->deleteSalary(*sid));
    EXPECT_TRUE(ui.saw(payroll::kNoSuchSalary));
}

TEST_F(PayrollTest, CommandLineAddersRefuseBadInput) {
    // Valid in every field; each case spoils one field of a copy, so a refusal has a single cause.
    const payroll::SalaryInput good{"خالد", "E7", "119", "ACC-1",     "الجمهورية",
                                    1000,   3,    2026,  "2026-03-31"};
    struct SalaryCase {
        std::function<void(payroll::SalaryInput&)> spoil;
        std::string warned; // empty: some text of the field's problem
    };
    // Among the bad values are a tab, bytes that are not valid UTF-8, months on both sides of 1 to
    // 12, and 30 February, which has the right form but does not exist.
    const SalaryCase salaryCases[] = {
        {[](auto& s) { s.name = "  "; }, payroll::kNameRequired},
        {[](auto& s) { s.name = std::string(101, 'x'); }, ""},
        {[](auto& s) { s.name = "a\tb"; }, ""},
        {[](auto& s) { s.bank = "\xff\xfe"; }, ""},
        {[](auto& s) { s.empId = std::string(21, '1'); }, ""},
        {[](auto& s) { s.month = 13; }, payroll::kBadMonth},
        {[](auto& s) { s.month = 0; }, payroll::kBadMonth},
        {[](auto& s) { s.year = 0; }, payroll::kBadYear},
        {[](auto& s) { s.basic = -1; }, ""},
        {[](auto& s) { s.date = "2026-02-30"; }, payroll::kBadDate},
    };
    for (const auto& k : salaryCases) {
        auto in = good;
        k.spoil(in);
        ui.clear();
        EXPECT_FALSE(pay->addSalary(in));
        // Exactly one warning: the first problem is reported and the adder stops there.
        ASSERT_EQ(ui.texts("warn").size(), 1u);
        if (!k.warned.empty()) {
            EXPECT_EQ(ui.texts("warn")[0], k.warned);
        }
    }
    EXPECT_EQ(countOf("salary"), 0);

    struct EmployeeCase {
        payroll::EmployeeInput in;
        std::string warned;
    };
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows;
    // joined, \x01b would be one character.
    const EmployeeCase employeeCases[] = {
        {{"", {}, {}, {}, {}}, payroll::kNameRequired},
        {{"a\x01"
          "b",
          {},
          {},
          {},
          {}},
         ""},
        {{"خالد", {}, 999, {}, {}}, payroll::kNoSuchJob},
        {{"خالد", {}, {}, 999, {}}, payroll::kNoSuchNation},
        {{"خالد", {}, {}, {}, -5.0}, ""},
    };
    for (const auto& k : employeeCases) {
        ui.clear();
        EXPECT_FALSE(pay->addEmployee(k.in));
        ASSERT_EQ(ui.texts("warn").size(), 1u);
        if (!k.warned.empty()) {
            EXPECT_EQ(ui.texts("warn")[0], k.warned);
        }
    }
    EXPECT_EQ(countOf("Employee"), 0);

    // A name alone is enough; the other employee fields are optional.
    const auto eid = pay->addEmployee({"خالد", {}, {}, {}, {}});
    ASSERT_TRUE(eid);
    payroll::StatementInput ok;
    ok.year = 2026;
    ok.month = 3;
    ok.salary = 100;
    ok.rate = 4;
    // Stores March 2026, which the later cases rely on as the month already taken.
    ASSERT_TRUE(pay->addStatement(*eid, ok));
    struct StatementCase {
        std::int64_t employee;
        std::function<void(payroll::StatementInput&)> spoil;
        std::string warned;
    };
    // Cases that test the rate or the salary move to month 4, so they cannot be refused for a
    // taken month instead. The last case repeats the stored input unchanged to get that refusal.
    // Only one employee exists, so its id plus one is unknown.
    const StatementCase statementCases[] = {
        {*eid + 1, [](auto&) {}, payroll::kNoSuchEmployee},
        {*eid,
         [](auto& s) {
             s.month = 4;
             s.rate.reset();
         },
         payroll::kBadDollarRate},
        {*eid,
         [](auto& s) {
             s.month = 4;
             s.rate = 0;
         },
         payroll::kBadDollarRate},
        {*eid, [](auto& s) { s.month = 0; }, payroll::kBadMonth},
        {*eid,
         [](auto& s) {
             s.month = 4;
             s.salary = -1;
         },
         ""},
        {*eid, [](auto&) {}, payroll::kMonthTaken},
    };
    for (const auto& k : statementCases) {
        auto in = ok;
        k.spoil(in);
        ui.clear();
        EXPECT_FALSE(pay->addStatement(k.employee, in));
        ASSERT_EQ(ui.texts("warn").size(), 1u);
        if (!k.warned.empty()) {
            EXPECT_EQ(ui.texts("warn")[0], k.warned);
        }
    }
    EXPECT_EQ(countOf("Employee_Salary"), 1);
    // A refused adder leaves no half-typed row behind on the shared dataset.
    EXPECT_EQ(statement().state(), DatasetState::Browse);
}

} // namespace
