#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zumraqa::data {
class Connection;
class DataModule;
class QueryDataset;
class TableDataset;
} // namespace zumraqa::data
namespace zumraqa::shell {
class Interaction;
}

namespace zumraqa::payroll {

// Texts of the salaries and employees screens.
inline constexpr const char* kNothingToDelete = "عفواً ... لايوجد بيانات للحذف";
inline constexpr const char* kMonthTaken = "Sorry Enter Data of this Month Please check Your Date Tran !";
inline constexpr const char* kSaveQuestion = "Do You Want to Save ?";
// Our own texts.
inline constexpr const char* kBadDollarRate = "سعر الصرف يجب ان يكون اكبر من صفر / the dollar rate must be above zero";
inline constexpr const char* kMonthFirst =
    "عفواً يجب اختيار شهر الكشف اولاً / choose the statement's month first (the ... button of MONTHS)";
inline constexpr const char* kDeleteSalaryQuestion = "هل تريد حذف المرتب ؟ / delete this salary?";
inline constexpr const char* kDeleteEmployeeQuestion = "هل تريد حذف الموظف ؟ / delete this employee?";
inline constexpr const char* kDeleteStatementQuestion = "هل تريد حذف سطر الكشف ؟ / delete this statement row?";
inline constexpr const char* kEmployeeHasStatement =
    "عفواً لا يمكن حذف موظف له كشف مرتبات / the employee has salary statement rows and cannot be deleted";
inline constexpr const char* kNoSuchEmployee = "عفواً الموظف غير موجود / there is no such employee";
inline constexpr const char* kNoSuchSalary = "عفواً المرتب غير موجود / there is no such salary";
inline constexpr const char* kBadMonth = "عفواً الشهر من 1 الى 12 / the month is a number from 1 to 12";
inline constexpr const char* kBadYear = "عفواً السنة غير صحيحة / the year must be a year such as 2026";
inline constexpr const char* kNameRequired = "عفواً يجب ادخال الاسم / the name is required";
inline constexpr const char* kBadDate = "عفواً التاريخ غير صحيح / the date must be a calendar date written YYYY-MM-DD";
inline constexpr const char* kNoSuchJob = "عفواً الوظيفة غير موجودة / there is no such job";
inline constexpr const char* kNoSuchNation = "عفواً الجنسية غير موجودة / there is no such nation";

// The statutory deductions of a basic salary, unrounded: social security 4.1 %, social
// solidarity 1.4 %, jihad tax 2.82 %, health care 0.625 %, their total and the net.
struct Deductions {
    double taman = 0, tathaman = 0, jahad = 0, health = 0, total = 0, net = 0;
};
Deductions salaryDeductions(double basic);

// Overtime pay per hour for a monthly salary in dollars: salary x 12 / 365 / 8 x 1.5.
double overtimeRate(double monthlySalary);
// Days of a month (28 to 31, leap years counted).
int daysInMonth(int year, int month);

// What the command line gives for a salary row, a statement row and an employee.
struct SalaryInput {
    std::string name, empId, nationalId, bank, bankAccount;
    double basic = 0;
    int month = 0, year = 0;
    std::string date; // "YYYY-MM-DD"; empty: today
};
struct EmployeeInput {
    std::string name;
    std::optional<std::int64_t> empId, job, nation;
    std::optional<double> salary;
};
struct StatementInput {
    int year = 0, month = 0; // MONTHS becomes the first day of the month
    double salary = 0;       // SALARY, dollars
    std::optional<double> overtimeHours, rate, advance; // Overtime (Hrs), $ Rate(1USD =), ADVANCE (L.D)
    std::optional<double> deduction, sickLeave, holidayPayment, funds, transactions, remarks;
};

// The payroll's rules on the data module (attached when one is made, removed with it) and the
// operations of its two screens:
// - DM.ABSTable_salary: before every post the four deductions, their total and the net are
//   worked out from BASIC (typed values in them are overwritten); `DisplaySalaryText` is the net
//   salary in words (common::A1), cut to 100 characters, on every fetch;
// - DM.Employee_Salary (the current employee's statement): before every post the overtime pay,
//   month121 / year121, Advance (USD) and Net Salary (USD) (SALARY + OVERTIME) are worked out;
//   a row whose dollar rate is empty or not above zero is refused (kBadDollarRate) and stays
//   being typed;
// - ABSQuery_Find_Salary_month is added to the module (statements of one month and year, of
//   one employee: parameters m121, y121 and emp).
class Payroll {
public:
    Payroll(data::DataModule& dm, shell::Interaction& ui, std::function<std::string()> today = {});
    ~Payroll();
    Payroll(const Payroll&) = delete;
    Payroll& operator=(const Payroll&) = delete;

    data::QueryDataset& findSalaryMonth();

    // The date the date picker (F_Date) chose when it answered OK, "YYYY-MM-DD".
    void setDateChoice(std::function<std::string()> choice);

    // --- the salaries screen ---
    void salariesShowing();  // the table opened
    bool appendSalary();
    bool editSalary();
    bool saveSalary();       // posts what is being typed, without a question
    bool deleteSalary();     // kNothingToDelete on an empty table; otherwise asks, then deletes

    // --- the employees screen ---
    void employeesShowing(); // DM.Employee and DM.Employee_Salary opened
    bool appendEmployee();
    bool saveEmployee();     // asks kSaveQuestion (Yes posts; No leaves it being typed)
    bool deleteEmployee();   // refused while it has statement rows; asks
    bool insertStatement();
    bool editStatement();
    bool saveStatement();    // asks kSaveQuestion
    void cancelStatement();
    bool deleteStatement();  // asks
    // The ellipsis of MONTHS: the date picker; a month this employee already has is refused
    // (kMonthTaken); otherwise a new row of that month (a row begun with New and still without
    // a month takes it).
    bool newMonth();
    // Enter in the statement grid: WORKING DAYS := the days of the row's month, then posted;
    // refused (kMonthFirst) while MONTHS is empty.
    bool fillWorkingDays();

    // --- without dialogs (command line); refusals are warned and return none / false ---
    std::optional<std::int64_t> addSalary(const SalaryInput& in);
    bool deleteSalary(std::int64_t id);
    std::optional<std::int64_t> addEmployee(const EmployeeInput& in);
    // A statement row of the employee (refused when the employee already has that month), its
    // working days the days of the month.
    std::optional<std::int64_t> addStatement(std::int64_t employee, const StatementInput& in);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// Rows for lists and the command line.
struct SalaryRow {
    std::int64_t id = 0;
    std::string empId, name, nationalId, bankAccount, bank, date;
    int month = 0, year = 0;
    double basic = 0;
    Deductions deductions;
    std::string netInWords;
};
std::vector<SalaryRow> listSalaries(data::Connection& c, std::optional<int> month = {}, std::optional<int> year = {});
std::optional<SalaryRow> readSalary(data::Connection& c, std::int64_t id);

struct EmployeeRow {
    std::int64_t id = 0;
    std::optional<std::int64_t> empId;
    std::string name, job, nation;
    std::optional<double> salary;
};
std::vector<EmployeeRow> listEmployees(data::Connection& c);

struct StatementRow {
    std::int64_t id = 0, employee = 0;
    std::string month; // MONTHS, "YYYY-MM-DD"
    std::optional<std::int64_t> workingDays;
    double salary = 0, overtimeHours = 0, overtime = 0, rate = 0, advance = 0, advanceUsd = 0, net = 0;
};
std::vector<StatementRow> listStatement(data::Connection& c, std::int64_t employee);

// The small lists behind the employee's drop-downs (tables job and nation).
struct NamedRow {
    std::int64_t id = 0;
    std::string name;
};
std::vector<NamedRow> listJobs(data::Connection& c);
std::vector<NamedRow> listNations(data::Connection& c);
// Refused (std::invalid_argument with kNameRequired) for an empty name or one longer than 45.
std::int64_t addJob(data::Connection& c, const std::string& name);
std::int64_t addNation(data::Connection& c, const std::string& name);

} // namespace zumraqa::payroll
