/*
 * Computes and stores two kinds of payroll record: monthly salary rows with their deductions, and
 * per-employee statements with overtime and an advance converted at a dollar rate. The Payroll
 * constructor hooks its rules into the dataset events, so derived amounts are recalculated
 * whichever path posts a row. A rule refuses by warning and throwing AbortOperation, which the
 * methods here turn into false or an empty optional. The screen methods work on the current rows
 * of datasets shared through the DataModule; the methods without dialogs check their input first
 * and then move those same rows. The list functions need only a connection.
 */
#include "payroll.h"

#include "common/amount_words.h"
#include "common/dates.h"
#include "common/limits.h"
#include "common/text.h"
#include "data/data_module.h"
#include "shell/interaction.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace zumraqa::payroll {

using data::Dataset;
using data::DatasetState;
using data::QueryDataset;
using data::Value;
using shell::Answer;
using shell::Buttons;

namespace {

constexpr const char* kFindMonthName = "ABSQuery_Find_Salary_month";
// The three parameters are set by name in monthTaken, so a rename has to be made in both places.
constexpr const char* kFindMonthSql =
    "Select *\nfrom Employee_Salary\nwhere (month121=:m121)and(year121=:y121)and(id_m=:emp)";
constexpr std::size_t kWordsChars = 100;
// Longest job or nation name addNamed accepts, counted after trimming.
constexpr std::size_t kNamedChars = 45;

// Stored field names of a statement row.
constexpr const char* kRate = "$ Rate(1USD =)";
constexpr const char* kHours = "Overtime (Hrs)";
constexpr const char* kAdvanceUsd = "Advance (USD)";
constexpr const char* kNetUsd = "Net Salary (USD)";
constexpr const char* kWorkingDays = "WORKING DAYS";

Value integer(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

// True while the current row holds unsaved input, whether it is a stored row being changed or a
// new one.
bool editing(const Dataset& d) {
    return d.state() == DatasetState::Edit || d.state() == DatasetState::Insert;
}

// The year and month of a stored date ("YYYY-MM-DD"); none when it is empty or no date.
std::optional<std::pair<int, int>> yearMonth(const Value& v) {
    if (v.isNull()) return std::nullopt;
    // Only the first ten characters count, so a time after the date does no harm: "2024-02-15
    // 08:30" gives 2024 and 2.
    const std::string s = v.toString().substr(0, 10);
    if (!common::isDate(s)) return std::nullopt;
    return std::pair{std::stoi(s.substr(0, 4)), std::stoi(s.substr(5, 2))};
}

// Year 2024 and month 3 give "2024-03-01". Callers check the ranges first; a year up to 9999 fits
// the buffer with room to spare.
std::string firstOfMonth(int year, int month) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-01", year, month);
    return buf;
}

// Both the calculated field on the screen and the salary lists take their wording from here, so
// the two agree and keep to the same length limit.
std::string salaryWords(double net) {
    return std::string(common::utf8Prefix(common::A1(net), kWordsChars));
}

// Rules attached beside whatever a slot already held, and taken off again when the payroll goes.
class Hooks {
public:
    using Handler = Dataset::Handler;
    Hooks() = default;
    // A copy would put the saved handlers back twice, the second time over whatever had been
    // attached since.
    Hooks(const Hooks&) = delete;
    Hooks& operator=(const Hooks&) = delete;
    ~Hooks() {
        // Undone in reverse order, so that a slot hooked twice ends with the handler it held
        // before the first add. The slots are written through raw pointers and must still exist at
        // this point.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            *it->first = std::move(it->second);
    }
    // The earlier handler runs first and the new rule after it. If the earlier one throws, the
    // rule does not run, so a refusal there stands.
    void add(Handler& slot, Handler rule) {
        // The slot is copied before it is changed; this copy is what the destructor puts back.
        m_saved.emplace_back(&slot, slot);
        if (Handler previous = slot)
            slot = [previous, rule](Dataset& d) {
                previous(d);
                rule(d);
            };
        else
            slot = std::move(rule);
    }

private:
    // Each slot's address with the handler it held before the rule was added, in the order of the
    // add calls.
    std::vector<std::pair<Handler*, Handler>> m_saved;
};

// Keeps a null column apart from a stored zero.
std::optional<std::int64_t> optInt(const Value& v) {
    if (v.isNull()) return std::nullopt;
    return v.toInt();
}

// The query must select the number first and the text second, since the columns are read by
// position.
std::vector<NamedRow> namedRows(data::Connection& c, const char* sql) {
    auto st = c.prepare(sql);
    std::vector<NamedRow> out;
    while (st->step())
        out.push_back({st->column(0).toInt(), st->column(1).toString()});
    return out;
}

// Stores a trimmed name and returns its new row number. It has no Interaction to warn through, so
// a bad name is reported by throwing invalid_argument. The statement passed in must have a
// parameter called n.
std::int64_t addNamed(data::Connection& c, const char* sql, const std::string& name) {
    const std::string clean = common::trimmed(name);
    // An empty name and one that is too long give the same message; other problems with the text
    // get their own from textProblem.
    if (clean.empty() || common::utf8Length(clean) > kNamedChars)
        throw std::invalid_argument(kNameRequired);
    if (auto p = common::textProblem(clean, kNamedChars); !p.empty())
        throw std::invalid_argument(p);
    auto st = c.prepare(sql);
    st->bind("n", Value(clean));
    st->step();
    // Read straight after the insert on the same connection, because a later insert would change
    // it.
    return c.lastInsertId();
}

} // namespace

// Each deduction is a fixed share of the basic salary and nothing is rounded. A basic of 1000
// gives 41, 14, 28.2 and 6.25, so the total is 89.45 and the net 910.55.
Deductions salaryDeductions(double basic) {
    Deductions d;
    d.taman = basic * 0.041;
    d.tathaman = basic * 0.014;
    d.jahad = basic * 0.0282;
    d.health = basic * 0.00625;
    d.total = d.taman + d.tathaman + d.jahad + d.health;
    d.net = basic - d.total;
    return d;
}

// Spreads a year's salary over 365 days of 8 hours and pays one and a half times the result. A
// salary of 3650 makes 43800 a year, 120 a day and 15 an hour, so an overtime hour is worth 22.5.
double overtimeRate(double monthlySalary) {
    return monthlySalary * 12 / 365 / 8 * 1.5;
}

// Returns 0 for a month outside 1 to 12, which also keeps the table index in range. February
// follows the Gregorian rule: 29 days in 2000 and 2024, 28 in 1900.
int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return kDays[month - 1];
}

// Has to stay at one address for its whole life, since the default dateChoice and the attached
// rules point back to it. Payroll holds it through a unique_ptr for that reason among others.
class Payroll::Impl {
public:
    Impl(data::DataModule& dm, shell::Interaction& ui, std::function<std::string()> today)
        : dm(dm), ui(ui), today(std::move(today)) {
        // The parameter hides the member of the same name and has already been moved from, so the
        // member must be reached through this->.
        if (!this->today) this->today = [] { return common::today(); };
        dateChoice = [this] { return this->today(); };
    }

    data::DataModule& dm;
    shell::Interaction& ui;
    std::function<std::string()> today;
    // Gives the date newMonth uses once its dialog is accepted. Until setDateChoice replaces it,
    // that is the current day.
    std::function<std::string()> dateChoice;
    QueryDataset* findMonth = nullptr;
    // Declared last and so destroyed first: the rules come off the datasets while the members they
    // use still exist. The DataModule must outlive this object, because the slots belong to its
    // datasets.
    Hooks hooks;

    data::Connection& conn() { return dm.connection(); }
    Dataset& salary() { return *dm.ABSTable_salary; }
    Dataset& employee() { return *dm.Employee; }
    Dataset& statement() { return *dm.Employee_Salary; }

    // Returns false so that a check can warn and fail in a single return statement or && chain.
    bool warned(const std::string& text) {
        ui.warn(text);
        return false;
    }
    // Stops the dataset operation in progress from inside an event rule. The exception is caught
    // by run or post; code that works on the datasets directly has to expect it.
    [[noreturn]] void refuse(const std::string& text) {
        ui.warn(text);
        throw data::AbortOperation();
    }

    void openEmployees() {
        for (Dataset* d : {static_cast<Dataset*>(dm.job), static_cast<Dataset*>(dm.nation),
                           &employee(), &statement()})
            if (!d->active()) d->open();
    }

    // The stored employee the statement stands under; none while the employees are empty or a
    // new one is being typed (it has no number yet).
    std::optional<std::int64_t> currentEmployee() {
        Dataset& e = employee();
        if (!e.active() || e.state() == DatasetState::Insert || e.isEmpty() || e.isNull("id"))
            return std::nullopt;
        return e.integer("id");
    }

    std::int64_t count(const char* sql, const std::vector<std::pair<std::string, Value>>& params) {
        return data::queryScalar(conn(), sql, params).toInt();
    }
    bool hasStatement(std::int64_t employeeId) {
        return count("SELECT count(*) FROM Employee_Salary WHERE id_m = :e",
                     {{"e", integer(employeeId)}}) > 0;
    }
    // Looks for a statement by the month121 and year121 fields that statementBeforePost fills in.
    // A row without a month has nulls there and never matches. The query stays open afterwards,
    // with its result available through findSalaryMonth.
    bool monthTaken(std::int64_t employeeId, int year, int month) {
        QueryDataset& q = *findMonth;
        // Closed first so that the open below runs with the new parameters and not on the previous
        // result.
        q.close();
        q.setParam("m121", Value(month));
        q.setParam("y121", Value(year));
        q.setParam("emp", integer(employeeId));
        q.open();
        return !q.isEmpty();
    }

    // --- the rules ---

    void salaryBeforePost(Dataset& d) {
        const Deductions x = salaryDeductions(d.amount("BASIC"));
        d.setValue("TAMAN", Value(x.taman));
        d.setValue("TATHAMAN", Value(x.tathaman));
        d.setValue("JAHAD", Value(x.jahad));
        d.setValue("RAAUISAHUA", Value(x.health));
        d.setValue("TOT_CUT", Value(x.total));
        d.setValue("NET_TOT", Value(x.net));
    }

    void statementBeforeInsert(Dataset&) {
        if (!currentEmployee()) refuse(kNoSuchEmployee);
    }

    void statementBeforePost(Dataset& d) {
        const Value rateValue = d.value(kRate);
        const double rate = rateValue.toDouble();
        // The test is written as !(rate > 0) so that a NaN is refused too. It has to come before
        // the division of the advance further down.
        if (rateValue.isNull() || !(rate > 0) || !std::isfinite(rate)) refuse(kBadDollarRate);
        // With a salary of 3650 and 10 overtime hours this is 10 times 22.5, or 225.
        const double overtime = d.amount(kHours) * overtimeRate(d.amount("SALARY"));
        d.setValue("OVERTIME", Value(overtime));
        // A row without a month has neither month nor year.
        const auto ym = yearMonth(d.value("MONTHS"));
        // These two fields are what monthTaken searches by, so they must follow MONTHS on each
        // post.
        d.setValue("month121", ym ? Value(ym->second) : Value());
        d.setValue("year121", ym ? Value(ym->first) : Value());
        // An advance of 500 at a rate of 5 is stored as 100. The division relies on the rate check
        // above.
        d.setValue(kAdvanceUsd, Value(d.amount("ADVANCE") / rate));
        d.setValue(kNetUsd, Value(d.amount("SALARY") + overtime));
    }

    void employeeBeforeDelete(Dataset& d) {
        // A row that has no number yet cannot have statements, so it passes without a query.
        if (!d.isNull("id") && hasStatement(d.integer("id"))) refuse(kEmployeeHasStatement);
    }

    // --- shared steps of the operations ---

    // Posts `d`; false (and still being typed) when a rule refused it.
    bool post(Dataset& d) {
        try {
            d.post();
        } catch (const data::AbortOperation&) {
            return false;
        }
        return true;
    }
    // Only a refusal becomes false; other exceptions, such as a database error, go on to the
    // caller.
    bool run(const std::function<void()>& f) {
        try {
            f();
        } catch (const data::AbortOperation&) {
            return false;
        }
        return true;
    }

    // Asks before deleting the current row of `d`; an empty dataset has nothing to delete.
    bool deleteCurrent(Dataset& d, const char* question) {
        if (!d.active()) d.open();
        // A new row still being typed counts as something to delete, even when no row is stored
        // yet.
        if (d.state() != DatasetState::Insert && d.isEmpty()) return warned(kNothingToDelete);
        if (ui.confirm(question, Buttons::YesNo) != Answer::Yes) return false;
        return run([&] { d.remove(); });
    }

    // Returns false without asking when nothing is being typed. After a No, or a refusal by a
    // rule, the row stays open with its contents so the user can go on.
    bool askAndPost(Dataset& d) {
        if (!d.active() || !editing(d)) return false;
        if (ui.confirm(kSaveQuestion, Buttons::YesNo) != Answer::Yes) return false;
        return post(d);
    }

    // Text for a text field of the command line; false (warned) when it cannot be stored.
    bool checkText(const std::string& label, const std::string& s, std::size_t chars) {
        if (auto p = common::textProblem(s, chars); !p.empty()) return warned(label + ": " + p);
        return true;
    }
    bool checkNumber(common::NumberKind kind, double v) {
        if (auto p = common::numberProblem(kind, v); !p.empty()) return warned(p);
        return true;
    }
    // Keeps month and year in the range that firstOfMonth and daysInMonth need.
    bool checkMonthYear(int month, int year) {
        if (month < 1 || month > 12) return warned(kBadMonth);
        if (year < 1 || year > 9999) return warned(kBadYear);
        return true;
    }
    bool employeeExists(std::int64_t id) {
        return count("SELECT count(*) FROM Employee WHERE id = :e", {{"e", integer(id)}}) > 0;
    }

    // A new row of `d` filled by `fill` and stored; its number, or none (nothing left typed).
    std::optional<std::int64_t> store(Dataset& d, const std::function<void()>& fill) {
        const bool ok = run([&] {
            // Input left over from the screen is dropped first, so the new row starts from a
            // settled dataset.
            if (editing(d)) d.cancel();
            d.append();
            fill();
            d.post();
        });
        if (!ok) {
            // A refused row is cancelled here, unlike in post, because a caller without a screen
            // could not go on typing in it.
            if (editing(d)) d.cancel();
            return std::nullopt;
        }
        // After the post the new row is still the current one, so its number can be read from the
        // dataset.
        return d.integer("id");
    }
};

Payroll::Payroll(data::DataModule& dm, shell::Interaction& ui, std::function<std::string()> today)
    : m_impl(std::make_unique<Impl>(dm, ui, std::move(today))) {
    Impl& im = *m_impl;
    // The query may already be registered in the DataModule, and then it is reused. The cast gives
    // null both when there is no such dataset and when it is of another kind.
    im.findMonth = dynamic_cast<QueryDataset*>(dm.dataset(kFindMonthName));
    if (!im.findMonth) {
        im.findMonth = dm.addQuery(kFindMonthName, kFindMonthSql);
        dm.setTypesFrom(*im.findMonth, "Employee_Salary");
        // Gives each parameter a value from the start; monthTaken sets the real ones before it
        // opens the query.
        im.findMonth->setParam("m121", Value(0));
        im.findMonth->setParam("y121", Value(0));
        im.findMonth->setParam("emp", Value(0));
    }

    Dataset& s = im.salary();
    // The rules are added after the query is ready and go through Hooks, so handlers set earlier
    // by other code keep running ahead of them.
    im.hooks.add(s.beforePost, [&im](Dataset& d) { im.salaryBeforePost(d); });
    im.hooks.add(s.onCalcFields, [](Dataset& d) {
        d.setValue("DisplaySalaryText", Value(salaryWords(d.amount("NET_TOT"))));
    });

    Dataset& st = im.statement();
    im.hooks.add(st.beforeInsert, [&im](Dataset& d) { im.statementBeforeInsert(d); });
    im.hooks.add(st.beforePost, [&im](Dataset& d) { im.statementBeforePost(d); });
    im.hooks.add(im.employee().beforeDelete, [&im](Dataset& d) { im.employeeBeforeDelete(d); });
}

// Defined here because the unique_ptr needs the complete Impl type to delete it.
Payroll::~Payroll() = default;

data::QueryDataset& Payroll::findSalaryMonth() {
    return *m_impl->findMonth;
}

void Payroll::setDateChoice(std::function<std::string()> choice) {
    // An empty function is ignored and the earlier choice kept, since newMonth calls it without a
    // test and an empty std::function would throw.
    if (choice) m_impl->dateChoice = std::move(choice);
}

// --- the salaries screen ---

void Payroll::salariesShowing() {
    if (!m_impl->salary().active()) m_impl->salary().open();
}

bool Payroll::appendSalary() {
    salariesShowing();
    return m_impl->run([&] { m_impl->salary().append(); });
}

bool Payroll::editSalary() {
    salariesShowing();
    return m_impl->run([&] { m_impl->salary().edit(); });
}

// Saves without a question, unlike employees and statements, and returns false when there is
// nothing being typed.
bool Payroll::saveSalary() {
    Dataset& s = m_impl->salary();
    if (!s.active() || !editing(s)) return false;
    return m_impl->post(s);
}

bool Payroll::deleteSalary() {
    return m_impl->deleteCurrent(m_impl->salary(), kDeleteSalaryQuestion);
}

// --- the employees screen ---

void Payroll::employeesShowing() {
    m_impl->openEmployees();
}

bool Payroll::appendEmployee() {
    employeesShowing();
    return m_impl->run([&] { m_impl->employee().append(); });
}

bool Payroll::saveEmployee() {
    return m_impl->askAndPost(m_impl->employee());
}

bool Payroll::deleteEmployee() {
    Impl& im = *m_impl;
    employeesShowing();
    Dataset& e = im.employee();
    // Asked only when it can be done; the rule refuses it again on every other path.
    if (auto id = im.currentEmployee(); id && im.hasStatement(*id))
        return im.warned(kEmployeeHasStatement);
    return im.deleteCurrent(e, kDeleteEmployeeQuestion);
}

// The append sets off statementBeforeInsert, so without a stored current employee this warns and
// returns false.
bool Payroll::insertStatement() {
    employeesShowing();
    return m_impl->run([&] { m_impl->statement().append(); });
}

bool Payroll::editStatement() {
    employeesShowing();
    return m_impl->run([&] { m_impl->statement().edit(); });
}

bool Payroll::saveStatement() {
    return m_impl->askAndPost(m_impl->statement());
}

void Payroll::cancelStatement() {
    Dataset& st = m_impl->statement();
    if (st.active() && editing(st)) st.cancel();
}

bool Payroll::deleteStatement() {
    employeesShowing();
    return m_impl->deleteCurrent(m_impl->statement(), kDeleteStatementQuestion);
}

// Starts a statement for the chosen month under the current employee and leaves it unsaved for the
// user to complete. Nothing is touched until the dialog is accepted, the date is valid and the
// month is free.
bool Payroll::newMonth() {
    Impl& im = *m_impl;
    employeesShowing();
    if (im.ui.showModal("F_Date") != Answer::Ok) return false;
    // Read only after the dialog has closed with Ok, because the choice is made while it is open.
    const std::string date = im.dateChoice();
    const auto ym = yearMonth(Value(date));
    if (!ym) return im.warned(kBadDate);
    const auto emp = im.currentEmployee();
    if (!emp) return im.warned(kNoSuchEmployee);
    if (im.monthTaken(*emp, ym->first, ym->second)) return im.warned(kMonthTaken);
    Dataset& st = im.statement();
    return im.run([&] {
        // A row just begun with New and still without its month takes it; otherwise a new row.
        if (!(st.state() == DatasetState::Insert && st.isNull("MONTHS"))) st.append();
        st.setValue("MONTHS", Value(date.substr(0, 10)));
    });
}

// Fills in the full length of the row's month, 29 for February 2024, and saves at once. The post
// runs statementBeforePost, so a row without a valid dollar rate is refused and stays open for
// editing.
bool Payroll::fillWorkingDays() {
    Impl& im = *m_impl;
    Dataset& st = im.statement();
    if (!st.active()) return false;
    // An empty statement has no row, and so no month, to fill.
    const bool noRow = st.state() != DatasetState::Insert && st.isEmpty();
    const auto ym = noRow ? std::nullopt : yearMonth(st.value("MONTHS"));
    if (!ym) return im.warned(kMonthFirst);
    return im.run([&] {
        if (!editing(st)) st.edit();
        st.setValue(kWorkingDays, Value(daysInMonth(ym->first, ym->second)));
        st.post();
    });
}

// --- without dialogs ---

std::optional<std::int64_t> Payroll::addSalary(const SalaryInput& in) {
    Impl& im = *m_impl;
    const std::string name = common::trimmed(in.name);
    if (name.empty()) {
        im.ui.warn(kNameRequired);
        return std::nullopt;
    }
    const std::string date = in.date.empty() ? im.today() : common::trimmed(in.date);
    // The && chain stops at the first failure, so the user gets one warning and not a whole
    // series.
    const bool ok = im.checkText("اسم الموظف / name", name, 100) &&
                    im.checkText("الرقم الوظيفي / staff number", in.empId, 20) &&
                    im.checkText("الرقم الوطني / national number", in.nationalId, 20) &&
                    im.checkText("رقم حساب المصرف / bank account", in.bankAccount, 20) &&
                    im.checkText("المصرف / bank", in.bank, 35) &&
                    im.checkMonthYear(in.month, in.year) &&
                    im.checkNumber(common::NumberKind::Amount, in.basic) &&
                    (common::isDate(date) || im.warned(kBadDate));
    if (!ok) return std::nullopt;
    salariesShowing();
    Dataset& s = im.salary();
    // Optional texts left empty are stored as null, not as an empty string.
    const auto text = [](const std::string& t) { return t.empty() ? Value() : Value(t); };
    return im.store(s, [&] {
        s.setValue("emp_id", text(in.empId));
        s.setValue("emp_name", Value(name));
        s.setValue("idnation", text(in.nationalId));
        s.setValue("idaccbank", text(in.bankAccount));
        s.setValue("bank", text(in.bank));
        s.setValue("m", Value(in.month));
        s.setValue("y", Value(in.year));
        s.setValue("datetran", Value(date));
        // Only the basic salary is set; salaryBeforePost works out the deductions and the net when
        // store posts the row.
        s.setValue("BASIC", Value(in.basic));
    });
}

// Deletes by number without asking, unlike the screen's version, and first drops any input in
// progress on the salaries.
bool Payroll::deleteSalary(std::int64_t id) {
    Impl& im = *m_impl;
    salariesShowing();
    Dataset& s = im.salary();
    return im.run([&] {
        if (editing(s)) s.cancel();
        if (!s.locate("id", integer(id))) {
            im.ui.warn(kNoSuchSalary);
            // The warning has already been shown; throwing is how the lambda makes run return
            // false.
            throw data::AbortOperation();
        }
        s.remove();
    });
}

std::optional<std::int64_t> Payroll::addEmployee(const EmployeeInput& in) {
    Impl& im = *m_impl;
    const std::string name = common::trimmed(in.name);
    if (name.empty()) {
        im.ui.warn(kNameRequired);
        return std::nullopt;
    }
    if (!im.checkText("اسم الموظف / name", name, 100)) return std::nullopt;
    if (in.salary && !im.checkNumber(common::NumberKind::Amount, *in.salary)) return std::nullopt;
    // Job and nation are looked up before anything is appended, so an unknown number is reported
    // by name and leaves the datasets as they were.
    if (in.job &&
        im.count("SELECT count(*) FROM job WHERE id = :i", {{"i", integer(*in.job)}}) == 0) {
        im.ui.warn(kNoSuchJob);
        return std::nullopt;
    }
    if (in.nation &&
        im.count("SELECT count(*) FROM nation WHERE id = :i", {{"i", integer(*in.nation)}}) == 0) {
        im.ui.warn(kNoSuchNation);
        return std::nullopt;
    }
    employeesShowing();
    Dataset& e = im.employee();
    return im.store(e, [&] {
        e.setValue("NameEmp", Value(name));
        if (in.empId) e.setValue("Emp_ID", integer(*in.empId));
        if (in.job) e.setValue("ID_JOB", integer(*in.job));
        if (in.nation) e.setValue("ID_Nation", integer(*in.nation));
        if (in.salary) e.setValue("Salary_Basic", Value(*in.salary));
    });
}

std::optional<std::int64_t> Payroll::addStatement(std::int64_t employee, const StatementInput& in) {
    Impl& im = *m_impl;
    using common::NumberKind;
    if (!im.employeeExists(employee)) {
        im.ui.warn(kNoSuchEmployee);
        return std::nullopt;
    }
    if (!im.checkMonthYear(in.month, in.year)) return std::nullopt;
    bool ok = im.checkNumber(NumberKind::Amount, in.salary);
    // Each pointer leads to an optional: an absent value passes and a present one is checked. Once
    // ok is false the remaining checks are skipped, so only one warning appears.
    for (const auto* v : {&in.overtimeHours, &in.advance})
        ok = ok && (!*v || im.checkNumber(NumberKind::Amount, **v));
    for (const auto* v : {&in.deduction, &in.sickLeave, &in.holidayPayment, &in.funds,
                          &in.transactions, &in.remarks})
        ok = ok && (!*v || im.checkNumber(NumberKind::SignedAmount, **v));
    if (!ok) return std::nullopt;
    // The same test as in statementBeforePost, made early so that a bad rate is reported before
    // the screen's rows are moved or cancelled.
    if (!in.rate || !(*in.rate > 0) || !std::isfinite(*in.rate)) {
        im.ui.warn(kBadDollarRate);
        return std::nullopt;
    }
    if (!im.checkNumber(NumberKind::Rate, *in.rate)) return std::nullopt;
    if (im.monthTaken(employee, in.year, in.month)) {
        im.ui.warn(kMonthTaken);
        return std::nullopt;
    }
    employeesShowing();
    Dataset& e = im.employee();
    Dataset& st = im.statement();
    // Both datasets are cleared of unsaved input, the statement before its employee, because the
    // locate below changes which employee is current.
    if (editing(st)) st.cancel();
    if (editing(e)) e.cancel();
    // The new statement belongs to the employee that is current when it is appended; id_m is not
    // set below, so this step decides whose statement it is.
    if (!e.locate("id", integer(employee))) {
        im.ui.warn(kNoSuchEmployee);
        return std::nullopt;
    }
    const auto opt = [](const std::optional<double>& v) { return v ? Value(*v) : Value(); };
    return im.store(st, [&] {
        // The month is stored as its first day, and statementBeforePost takes month121 and year121
        // from it.
        st.setValue("MONTHS", Value(firstOfMonth(in.year, in.month)));
        // As Enter does on the screen: the whole month worked, unless told otherwise later.
        st.setValue("WORKING DAYS", Value(static_cast<long long>(daysInMonth(in.year, in.month))));
        st.setValue("SALARY", Value(in.salary));
        st.setValue(kHours, opt(in.overtimeHours));
        st.setValue(kRate, Value(*in.rate));
        st.setValue("ADVANCE", opt(in.advance));
        st.setValue("DEDUCTION", opt(in.deduction));
        st.setValue("SICK LEAVE", opt(in.sickLeave));
        st.setValue("HOLIDAY PAYMENT", opt(in.holidayPayment));
        st.setValue("FUNDS", opt(in.funds));
        st.setValue("TRANSACTIONS", opt(in.transactions));
        st.setValue("REMARKS", opt(in.remarks));
    });
}

// --- lists ---

namespace {

// salaryRow reads these columns by position, so a change in their order or number has to be made
// there as well.
constexpr const char* kSalarySelect = "SELECT id, emp_id, emp_name, idnation, idaccbank, bank, "
                                      "datetran, m, y, BASIC, TAMAN, TATHAMAN, JAHAD, "
                                      "RAAUISAHUA, TOT_CUT, NET_TOT FROM salary";

SalaryRow salaryRow(data::Statement& st) {
    SalaryRow r;
    r.id = st.column(0).toInt();
    r.empId = st.column(1).toString();
    r.name = st.column(2).toString();
    r.nationalId = st.column(3).toString();
    r.bankAccount = st.column(4).toString();
    r.bank = st.column(5).toString();
    r.date = st.column(6).toString();
    r.month = static_cast<int>(st.column(7).toInt());
    r.year = static_cast<int>(st.column(8).toInt());
    r.basic = st.column(9).toDouble();
    // The braces fill the members of Deductions in their declared order, so columns 10 to 15 must
    // keep to that order, with the net last.
    r.deductions = {st.column(10).toDouble(), st.column(11).toDouble(), st.column(12).toDouble(),
                    st.column(13).toDouble(), st.column(14).toDouble(), st.column(15).toDouble()};
    r.netInWords = salaryWords(r.deductions.net);
    return r;
}

} // namespace

std::vector<SalaryRow> listSalaries(data::Connection& c, std::optional<int> month,
                                    std::optional<int> year) {
    // A null parameter switches its condition off. Month 3 without a year therefore lists March of
    // every year, and neither of them lists all salaries.
    auto st = c.prepare(std::string(kSalarySelect) +
                        " WHERE (:m IS NULL OR m = :m) AND (:y IS NULL OR y = :y) ORDER BY id");
    st->bind("m", month ? Value(*month) : Value());
    st->bind("y", year ? Value(*year) : Value());
    std::vector<SalaryRow> out;
    while (st->step())
        out.push_back(salaryRow(*st));
    return out;
}

std::optional<SalaryRow> readSalary(data::Connection& c, std::int64_t id) {
    auto st = c.prepare(std::string(kSalarySelect) + " WHERE id = :id");
    st->bind("id", integer(id));
    if (!st->step()) return std::nullopt;
    return salaryRow(*st);
}

std::vector<EmployeeRow> listEmployees(data::Connection& c) {
    // The left joins keep employees who have no job or nation; an inner join would drop them from
    // the list.
    auto st = c.prepare(
        "SELECT e.id, e.Emp_ID, e.NameEmp, j.job, n.nation, e.Salary_Basic FROM Employee e"
        " LEFT JOIN job j ON j.id = e.ID_JOB LEFT JOIN nation n ON n.id = e.ID_Nation"
        " ORDER BY e.id");
    std::vector<EmployeeRow> out;
    while (st->step()) {
        EmployeeRow r;
        r.id = st->column(0).toInt();
        r.empId = optInt(st->column(1));
        r.name = st->column(2).toString();
        r.job = st->column(3).toString();
        r.nation = st->column(4).toString();
        // The salary stays unset when the column is null, so an employee without one can be told
        // from one with zero.
        if (const Value v = st->column(5); !v.isNull()) r.salary = v.toDouble();
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<StatementRow> listStatement(data::Connection& c, std::int64_t employee) {
    auto st =
        c.prepare("SELECT id, id_m, MONTHS, \"WORKING DAYS\", SALARY, \"Overtime (Hrs)\", OVERTIME,"
                  " \"$ Rate(1USD =)\", ADVANCE, \"Advance (USD)\", \"Net Salary (USD)\""
                  " FROM Employee_Salary WHERE id_m = :e ORDER BY id");
    st->bind("e", integer(employee));
    std::vector<StatementRow> out;
    while (st->step()) {
        StatementRow r;
        r.id = st->column(0).toInt();
        r.employee = st->column(1).toInt();
        r.month = st->column(2).toString();
        // Goes through optInt so that days not yet filled in stay absent.
        r.workingDays = optInt(st->column(3));
        r.salary = st->column(4).toDouble();
        r.overtimeHours = st->column(5).toDouble();
        r.overtime = st->column(6).toDouble();
        r.rate = st->column(7).toDouble();
        r.advance = st->column(8).toDouble();
        r.advanceUsd = st->column(9).toDouble();
        r.net = st->column(10).toDouble();
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<NamedRow> listJobs(data::Connection& c) {
    return namedRows(c, "SELECT id, job FROM job ORDER BY id");
}

std::vector<NamedRow> listNations(data::Connection& c) {
    return namedRows(c, "SELECT id, nation FROM nation ORDER BY id");
}

std::int64_t addJob(data::Connection& c, const std::string& name) {
    return addNamed(c, "INSERT INTO job (job) VALUES (:n)", name);
}

std::int64_t addNation(data::Connection& c, const std::string& name) {
    return addNamed(c, "INSERT INTO nation (nation) VALUES (:n)", name);
}

} // namespace zumraqa::payroll
