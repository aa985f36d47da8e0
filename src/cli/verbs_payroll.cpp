// Payroll: the salaries register (salary), the employees file with each employee's monthly
// statement (employee), and the small lists behind the employee's drop-downs (job, nation),
// through the same operations as their screens.
#include "cli.h"
#include "common/text.h"
#include "payroll/payroll.h"

#ifndef ZUMRAQA_WITHOUT_REPORTS
#include "payroll/payroll_reports.h"
#include "report_app.h"
#endif

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zumraqa::cli {
namespace {

using data::Value;

// --- what the options hold ---------------------------------------------------------------

std::optional<double> amountOption(const Context& ctx, const std::string& name) {
    // An absent option and a bad one are kept apart: the first gives an empty result, the second a
    // usage error. Callers can therefore pass the result on as "not given" without mistaking a
    // typing error for it.
    const auto text = ctx.args.option(name);
    if (!text) return std::nullopt;
    const auto v = common::parseNumber(*text);
    if (!v) throw UsageError("--" + name + " takes a number, not '" + *text + "'");
    return v;
}

double requiredAmount(const Context& ctx, const std::string& verb, const std::string& name,
                      const char* what) {
    // Presence is tested first, which makes the dereference below sound: with the option there,
    // amountOption either holds a value or has thrown.
    if (!ctx.args.option(name)) throw UsageError(verb + " needs --" + name + " " + what);
    return *amountOption(ctx, name);
}

// As amountOption, but for whole numbers: documentNumber does the parsing and gets the option's
// name to use in its message.
std::optional<std::int64_t> wholeOption(const Context& ctx, const std::string& name) {
    const auto text = ctx.args.option(name);
    if (!text) return std::nullopt;
    const std::string what = "--" + name;
    return documentNumber(*text, what.c_str());
}

// A month or a year; one far outside any is left to the register's own checks to refuse.
int asInt(std::int64_t v) {
    // Clamping keeps a far too large number far too large. A plain cast could wrap it into a
    // believable one: 4294967297 would typically become 1 and pass for January, whereas here it
    // becomes 2147483647.
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

int requiredWhole(const Context& ctx, const std::string& verb, const std::string& name,
                  const char* what) {
    // The same order as in requiredAmount: the test for presence comes first, so the optional is
    // known to hold a value when it is dereferenced.
    if (!ctx.args.option(name)) throw UsageError(verb + " needs --" + name + " " + what);
    return asInt(*wholeOption(ctx, name));
}

// The month of a statement, YYYY-MM.
std::pair<int, int> monthOption(const Context& ctx, const std::string& verb) {
    const auto text = ctx.args.option("month");
    if (!text) throw UsageError(verb + " needs --month YYYY-MM");
    // Static, so the pattern is compiled once. It fixes the shape only, four digits, a dash and
    // two digits; whether the month lies between 1 and 12 is not decided here.
    static const std::regex form(R"(([0-9]{4})-([0-9]{2}))");
    std::smatch m;
    // The pattern knows only the digits 0 to 9, so the text goes through asciiDigits first; the
    // message below quotes it as it was typed.
    const std::string t = common::asciiDigits(*text);
    // The whole text has to match: 2024-05 passes, while 2024-5 and 2024-05-01 are refused.
    if (!std::regex_match(t, m, form))
        throw UsageError("--month takes a month YYYY-MM, not '" + *text + "'");
    // Year first, then month: 2024-05 gives {2024, 5}. stoi cannot fail here, as the groups hold
    // four and two digits.
    return {std::stoi(m[1].str()), std::stoi(m[2].str())};
}

// The same wording names the argument when it is missing and when it is not a valid number.
std::int64_t idArgument(const Context& ctx, std::size_t at, const char* what) {
    return documentNumber(ctx.args.at(at, what), what);
}

// The sub-command of a verb and the options it takes; any other option is a usage error.
std::string subCommand(Context& ctx, const std::map<std::string, std::set<std::string>>& subs,
                       const char* which, std::size_t at = 0) {
    // The position is a parameter because the statement's sub-command is the second word after
    // employee, while the others come first. The name handed back is certain to be a key of subs,
    // which lets callers treat their last branch as the only one left.
    const std::string sub = ctx.args.at(at, which);
    const auto known = subs.find(sub);
    if (known == subs.end()) throw UsageError("unknown sub-command " + sub);
    // A copy, so that the common options do not pile up in the caller's static map.
    std::set<std::string> options = known->second;
    options.insert({"user", "database", "key-file"});
    ctx.args.checkKnown(options, {"json", "yes"});
    return sub;
}

void noMoreArguments(const Context& ctx, std::size_t count) {
    // The count includes the sub-command. For "salary list extra" the count is 1 and the size 2,
    // so the first surplus word is at index 1, which is the one named in the message.
    if (ctx.args.positional().size() > count)
        throw UsageError("unexpected argument '" + ctx.args.positional()[count] + "'");
}

// A template so that builds without reports can pass a plain 0 where the others pass the function
// that lays out the document; make is not touched in that case, and the layout functions need not
// exist.
template <typename Make>
int writePdf(Context& ctx, [[maybe_unused]] const std::string& verb,
             [[maybe_unused]] const Make& make) {
#ifdef ZUMRAQA_WITHOUT_REPORTS
    throw UsageError("this build has no reports: --pdf is not available");
#else
    const auto pdf = ctx.args.option("pdf");
    // Asked for here and not left to a default: a print has no other place to go than the file
    // named.
    if (!pdf) throw UsageError(verb + " needs --pdf FILE");
    return writeDocumentPdf(ctx, *pdf, make);
#endif
}

// --- salary ------------------------------------------------------------------------------

const std::vector<std::string> kSalaryColumns = {
    "id",       "emp_id", "emp_name", "idnation", "idaccbank", "bank",       "m",       "y",
    "datetran", "BASIC",  "TAMAN",    "TATHAMAN", "JAHAD",     "RAAUISAHUA", "TOT_CUT", "NET_TOT"};

// Sixteen values in the order of kSalaryColumns. The headings do not follow the field names
// everywhere: health goes under RAAUISAHUA, total under TOT_CUT and net under NET_TOT.
std::vector<Value> salaryValues(const payroll::SalaryRow& r) {
    const auto& d = r.deductions;
    return {integer(r.id),        Value(r.empId),  Value(r.name),    Value(r.nationalId),
            Value(r.bankAccount), Value(r.bank),   integer(r.month), integer(r.year),
            Value(r.date),        Value(r.basic),  Value(d.taman),   Value(d.tathaman),
            Value(d.jahad),       Value(d.health), Value(d.total),   Value(d.net)};
}

void printSalary(Context& ctx, const payroll::SalaryRow& r) {
    std::vector<std::pair<std::string, Value>> fields;
    const auto values = salaryValues(r);
    // Headings and values are paired by index, so the two lists must have the same length.
    for (std::size_t i = 0; i < kSalaryColumns.size(); ++i)
        fields.emplace_back(kSalaryColumns[i], values[i]);
    // The net in words is added only for a single salary; salary list has no column for it.
    fields.emplace_back("DisplaySalaryText", Value(r.netInWords));
    ctx.printObject(fields);
}

const std::map<std::string, std::set<std::string>>& salaryOptions() {
    // The options each sub-command takes; month and year are required by add but only narrow the
    // rows for list.
    static const std::map<std::string, std::set<std::string>> m = {
        {"add",
         {"name", "basic", "month", "year", "emp-id", "national-id", "bank", "bank-account",
          "date"}},
        {"list", {"month", "year"}},
        {"show", {}},
        {"delete", {}},
        {"certificate", {"pdf"}},
    };
    return m;
}

int runSalary(Context& ctx) {
    // The sub-command and its options are checked before the right is asked for, so a mistyped
    // command is reported as such first.
    const std::string sub =
        subCommand(ctx, salaryOptions(), "the sub-command (add, list, show, delete, certificate)");
    // Asked once here, ahead of all branches, so reading a salary needs the same right as adding
    // or deleting one.
    ctx.requireRight("B_Salary");
    auto& dm = ctx.dm();
    auto& c = dm.connection();

    if (sub == "add") {
        noMoreArguments(ctx, 1);
        const auto name = ctx.args.option("name");
        if (!name) throw UsageError("salary add needs --name NAME");
        payroll::SalaryInput in;
        in.name = *name;
        in.basic = requiredAmount(ctx, "salary add", "basic", "AMOUNT");
        // Month and year are only parsed here; whether they make sense is for addSalary to decide,
        // which is why asInt keeps absurd numbers absurd.
        in.month = requiredWhole(ctx, "salary add", "month", "M");
        in.year = requiredWhole(ctx, "salary add", "year", "Y");
        // The four texts below are optional and become empty when not given.
        in.empId = ctx.args.option("emp-id", "");
        in.nationalId = ctx.args.option("national-id", "");
        in.bank = ctx.args.option("bank", "");
        in.bankAccount = ctx.args.option("bank-account", "");
        // An empty date means none was given; today's date is not filled in here.
        in.date = dateOption(ctx, "date").value_or("");
        payroll::Payroll salaries(dm, *ctx.ui);
        // An empty result is a refusal, and any message about it comes through the ui given to
        // Payroll.
        const auto id = salaries.addSalary(in);
        if (!id) return kExitRefused;
        // The new row is read back because the input holds only the basic salary; the deductions,
        // the net and its words come with the stored row.
        const auto row = payroll::readSalary(c, *id);
        // Not a refusal: addSalary has reported success by now, so a missing row is an internal
        // error and must not look like a rejected input.
        if (!row) throw std::runtime_error("the salary just added cannot be read back");
        printSalary(ctx, *row);
        return kExitOk;
    }
    if (sub == "list") {
        noMoreArguments(ctx, 1);
        // Each filter works alone or with the other. One not given is passed as empty, which is
        // not the same as a month or year of 0.
        const auto month = wholeOption(ctx, "month"), year = wholeOption(ctx, "year");
        std::vector<std::vector<Value>> rows;
        for (const auto& r :
             payroll::listSalaries(c, month ? std::optional<int>(asInt(*month)) : std::nullopt,
                                   year ? std::optional<int>(asInt(*year)) : std::nullopt))
            rows.push_back(salaryValues(r));
        ctx.printRows(kSalaryColumns, rows);
        return kExitOk;
    }

    // show, delete and certificate all name one salary, so its number is read and its existence
    // checked once for the three of them.
    const std::int64_t id = idArgument(ctx, 1, "the salary number");
    noMoreArguments(ctx, 2);
    const auto row = payroll::readSalary(c, id);
    if (!row) {
        ctx.ui->warn(payroll::kNoSuchSalary);
        return kExitRefused;
    }
    if (sub == "delete") {
        // The screen's question, answered by --yes.
        if (ctx.ui->confirm(payroll::kDeleteSalaryQuestion, shell::Buttons::YesNo) !=
            shell::Answer::Yes)
            return kExitRefused;
        payroll::Payroll salaries(dm, *ctx.ui);
        // The row was found above, but the deletion itself can still be refused, and the success
        // message must wait for its result.
        if (!salaries.deleteSalary(id)) return kExitRefused;
        ctx.ui->inform("تم حذف المرتب / salary deleted: " + std::to_string(id));
        return kExitOk;
    }
    if (sub == "show") {
        printSalary(ctx, *row);
        return kExitOk;
    }
    // certificate
#ifndef ZUMRAQA_WITHOUT_REPORTS
    return writePdf(ctx, "salary certificate",
                    [&] { return payroll::layoutSalaryCertificate(dm, id); });
#else
    // The 0 only fills the parameter: in this build writePdf throws before it would use it.
    return writePdf(ctx, "salary certificate", 0);
#endif
}

// By the rates in the help text, a basic salary of 1000 loses 41 + 14 + 28.2 + 6.25 = 89.45 and
// leaves a net of 910.55. The text only repeats these rates, so it has to be changed along with
// the calculation.
const Registrar salaryVerb{
    {"salary",
     "the salaries register: add, list, show, delete, certificate",
     "salary add --name NAME --basic AMOUNT --month M --year Y [--emp-id T] [--national-id T]\n"
     "      [--bank T] [--bank-account T] [--date YYYY-MM-DD]\n"
     "  salary list [--month M] [--year Y]\n"
     "  salary show ID\n"
     "  salary delete ID --yes\n"
     "  salary certificate ID --pdf FILE\n"
     "The deductions are worked out from the basic salary: social security 4.1 %, social\n"
     "solidarity 1.4 %, jihad tax 2.82 %, health care 0.625 %; the net is the basic less them,\n"
     "also written out in words. A salary is dated today unless --date says otherwise. Needs\n"
     "the salaries right.",
     {"name", "basic", "month", "year", "emp-id", "national-id", "bank", "bank-account", "date",
      "pdf"},
     {},
     runSalary}};

// --- employee ----------------------------------------------------------------------------

const std::vector<std::string> kEmployeeColumns = {"id",         "Emp_ID",        "NameEmp",
                                                   "Lookup_job", "Lookup_Nation", "Salary_Basic"};

// Six values in the order of kEmployeeColumns. The employee number and the salary may be missing
// and are then shown as empty, not as 0.
std::vector<Value> employeeValues(const payroll::EmployeeRow& e) {
    return {integer(e.id), orNull(e.empId), Value(e.name),
            Value(e.job),  Value(e.nation), orNull(e.salary)};
}

// Goes through the whole employee list, so the row carries the job and nation names just as the
// list shows them. An unknown id gives an empty result.
std::optional<payroll::EmployeeRow> findEmployee(data::Connection& c, std::int64_t id) {
    for (auto& e : payroll::listEmployees(c))
        if (e.id == id) return e;
    return std::nullopt;
}

const std::vector<std::string> kStatementColumns = {
    "id",       "id_m",           "MONTHS",  "WORKING DAYS",  "SALARY",          "Overtime (Hrs)",
    "OVERTIME", "$ Rate(1USD =)", "ADVANCE", "Advance (USD)", "Net Salary (USD)"};

// Eleven values in the order of kStatementColumns. The advance appears twice: under ADVANCE as
// entered, in local currency, and under "Advance (USD)" in dollars.
std::vector<Value> statementValues(const payroll::StatementRow& r) {
    return {integer(r.id),    integer(r.employee),    Value(r.month),    orNull(r.workingDays),
            Value(r.salary),  Value(r.overtimeHours), Value(r.overtime), Value(r.rate),
            Value(r.advance), Value(r.advanceUsd),    Value(r.net)};
}

const std::map<std::string, std::set<std::string>>& employeeOptions() {
    // The statement set must hold the options of all of the statement's sub-commands together,
    // since runEmployee checks against it before runStatement checks again. An option added only
    // to statementOptions would be refused at the first check.
    static const std::map<std::string, std::set<std::string>> m = {
        {"add", {"name", "emp-id", "job", "nation", "salary"}},
        {"list", {}},
        {"statement",
         {"month", "salary", "overtime-hours", "rate", "advance", "deduction", "sick-leave",
          "holiday-payment", "funds", "transactions", "remarks", "pdf"}},
    };
    return m;
}

const std::map<std::string, std::set<std::string>>& statementOptions() {
    // The narrower second check: --pdf passes for print but not for add, though employeeOptions
    // lets both through.
    static const std::map<std::string, std::set<std::string>> m = {
        {"add",
         {"month", "salary", "overtime-hours", "rate", "advance", "deduction", "sick-leave",
          "holiday-payment", "funds", "transactions", "remarks"}},
        {"list", {}},
        {"print", {"pdf"}},
    };
    return m;
}

int runStatement(Context& ctx) {
    // Position 0 holds the word statement, so the sub-command is read at 1 and the employee at 2,
    // with three arguments in all.
    const std::string sub =
        subCommand(ctx, statementOptions(), "the statement's sub-command (add, list, print)", 1);
    ctx.requireRight("B_emp");
    const std::int64_t employee = idArgument(ctx, 2, "the employee number");
    noMoreArguments(ctx, 3);
    auto& dm = ctx.dm();
    auto& c = dm.connection();
    // Checked for all three sub-commands, so an unknown employee gets a message and not an empty
    // list or print.
    if (!findEmployee(c, employee)) {
        ctx.ui->warn(payroll::kNoSuchEmployee);
        return kExitRefused;
    }
    if (sub == "add") {
        payroll::StatementInput in;
        // The order matters: monthOption gives the year first, so the two targets must be tied as
        // year, then month.
        std::tie(in.year, in.month) = monthOption(ctx, "employee statement add");
        in.salary = requiredAmount(ctx, "employee statement add", "salary", "USD");
        // From here on the amounts are optional. One not given stays empty, so addStatement can
        // tell it from a 0 typed by the user.
        in.overtimeHours = amountOption(ctx, "overtime-hours");
        in.rate = amountOption(ctx, "rate");
        in.advance = amountOption(ctx, "advance");
        in.deduction = amountOption(ctx, "deduction");
        in.sickLeave = amountOption(ctx, "sick-leave");
        in.holidayPayment = amountOption(ctx, "holiday-payment");
        in.funds = amountOption(ctx, "funds");
        in.transactions = amountOption(ctx, "transactions");
        in.remarks = amountOption(ctx, "remarks");
        payroll::Payroll file(dm, *ctx.ui);
        const auto id = file.addStatement(employee, in);
        if (!id) return kExitRefused;
        // The new row is picked out of the employee's whole statement by its id, so it is printed
        // with the same worked-out figures as in the list.
        for (const auto& r : payroll::listStatement(c, employee))
            if (r.id == *id) {
                std::vector<std::pair<std::string, Value>> fields;
                const auto values = statementValues(r);
                for (std::size_t i = 0; i < kStatementColumns.size(); ++i)
                    fields.emplace_back(kStatementColumns[i], values[i]);
                ctx.printObject(fields);
                return kExitOk;
            }
        // Reached only when the id just handed out is not among the employee's rows; the row was
        // reported as added, so this is an error and not a refusal.
        throw std::runtime_error("the statement row just added cannot be read back");
    }
    if (sub == "list") {
        std::vector<std::vector<Value>> rows;
        for (const auto& r : payroll::listStatement(c, employee))
            rows.push_back(statementValues(r));
        ctx.printRows(kStatementColumns, rows);
        return kExitOk;
    }
    // print
#ifndef ZUMRAQA_WITHOUT_REPORTS
    return writePdf(ctx, "employee statement print",
                    [&] { return payroll::layoutSalaryStatement(dm, employee); });
#else
    return writePdf(ctx, "employee statement print", 0);
#endif
}

int runEmployee(Context& ctx) {
    const std::string sub =
        subCommand(ctx, employeeOptions(), "the sub-command (add, list, statement)");
    // Handed over before the argument count below, which allows only the sub-command and would
    // refuse the statement's further words. runStatement asks for the same right itself.
    if (sub == "statement") return runStatement(ctx);
    ctx.requireRight("B_emp");
    noMoreArguments(ctx, 1);
    auto& dm = ctx.dm();
    auto& c = dm.connection();
    if (sub == "add") {
        const auto name = ctx.args.option("name");
        if (!name) throw UsageError("employee add needs --name NAME");
        payroll::EmployeeInput in;
        in.name = *name;
        // The number, job and nation are whole numbers, the latter two being ids and not names;
        // "job list" and "nation list" print them.
        in.empId = wholeOption(ctx, "emp-id");
        in.job = wholeOption(ctx, "job");
        in.nation = wholeOption(ctx, "nation");
        in.salary = amountOption(ctx, "salary");
        payroll::Payroll file(dm, *ctx.ui);
        const auto id = file.addEmployee(in);
        if (!id) return kExitRefused;
        // Read back through the list, because the input has only the ids of job and nation while
        // the output shows their names.
        const auto e = findEmployee(c, *id);
        if (!e) throw std::runtime_error("the employee just added cannot be read back");
        std::vector<std::pair<std::string, Value>> fields;
        const auto values = employeeValues(*e);
        for (std::size_t i = 0; i < kEmployeeColumns.size(); ++i)
            fields.emplace_back(kEmployeeColumns[i], values[i]);
        ctx.printObject(fields);
        return kExitOk;
    }
    // list
    std::vector<std::vector<Value>> rows;
    // The last branch needs no test: subCommand lets through only add, list and statement, and the
    // other two have returned by now.
    for (const auto& e : payroll::listEmployees(c))
        rows.push_back(employeeValues(e));
    ctx.printRows(kEmployeeColumns, rows);
    return kExitOk;
}

// By the formula in the help text, 10 overtime hours on a salary of 1460 give 1460 x 12 / 365 = 48
// a day, 48 / 8 = 6 an hour, 6 x 1.5 = 9 with the supplement, so 90 in all and a net of 1550.
const Registrar employeeVerb{
    {"employee",
     "the employees file and each employee's salary statement: add, list, statement",
     "employee add --name NAME [--emp-id N] [--job ID] [--nation ID] [--salary AMOUNT]\n"
     "  employee list\n"
     "  employee statement add EMP --month YYYY-MM --salary USD [--overtime-hours H] [--rate R]\n"
     "      [--advance LD] [--deduction A] [--sick-leave A] [--holiday-payment A] [--funds A]\n"
     "      [--transactions A] [--remarks A]\n"
     "  employee statement list EMP\n"
     "  employee statement print EMP --pdf FILE\n"
     "A statement row is in dollars: --rate is the local currency per dollar (above zero) and\n"
     "--advance is in local currency. The overtime pay is hours x salary x 12 / 365 / 8 x 1.5;\n"
     "the net is the salary plus the overtime. An employee has one row per month. Needs the\n"
     "employees right.",
     {"name", "emp-id", "job", "nation", "salary", "month", "overtime-hours", "rate", "advance",
      "deduction", "sick-leave", "holiday-payment", "funds", "transactions", "remarks", "pdf"},
     {},
     runEmployee}};

// --- job, nation -------------------------------------------------------------------------

struct NamedList {
    const char* verb;
    const char* column; // the name's field in its table
    // The two function pointers are all that differs in behaviour between the lists, so a further
    // list of this kind needs only another NamedList and its Registrar.
    std::vector<payroll::NamedRow> (*list)(data::Connection&);
    std::int64_t (*add)(data::Connection&, const std::string&);
};

// Serves both verbs: the sub-commands, the right and the output are the same, and what varies is
// taken from l.
int runNamedList(Context& ctx, const NamedList& l) {
    static const std::map<std::string, std::set<std::string>> subs = {{"list", {}}, {"add", {}}};
    const std::string sub = subCommand(ctx, subs, "the sub-command (list, add)");
    ctx.requireRight("B_emp");
    auto& c = ctx.dm().connection();
    if (sub == "add") {
        const std::string name = ctx.args.at(1, "the NAME");
        noMoreArguments(ctx, 2);
        std::int64_t id = 0;
        // Only invalid_argument is taken as an answer to the user and turned into a refusal; any
        // other exception passes through as a real failure.
        try {
            id = l.add(c, name);
        } catch (const std::invalid_argument& e) {
            ctx.ui->warn(e.what());
            return kExitRefused;
        }
        // The name's key is the list's own column, so the object has the same field names as the
        // rows that list prints.
        ctx.printObject({{"id", integer(id)}, {l.column, Value(name)}});
        return kExitOk;
    }
    noMoreArguments(ctx, 1);
    std::vector<std::vector<Value>> rows;
    for (const auto& r : l.list(c))
        rows.push_back({integer(r.id), Value(r.name)});
    ctx.printRows({"id", l.column}, rows);
    return kExitOk;
}

// Jobs and nations differ only in these constants; they stand at namespace scope, so the lambdas
// below can use them without capturing anything.
const NamedList kJobs{"job", "job", payroll::listJobs, payroll::addJob};
const NamedList kNations{"nation", "nation", payroll::listNations, payroll::addNation};

// The lambda supplies the list that runNamedList needs, since a verb's function receives only the
// context.
const Registrar jobVerb{{"job",
                         "the jobs an employee may hold: list, add",
                         "job list\n  job add NAME\nNeeds the employees right.",
                         {},
                         {},
                         [](Context& ctx) { return runNamedList(ctx, kJobs); }}};

// Takes no options of its own, as with job: the name is a positional argument, and one with blanks
// has to be quoted or its second word is refused.
const Registrar nationVerb{{"nation",
                            "the nationalities an employee may have: list, add",
                            "nation list\n  nation add NAME\nNeeds the employees right.",
                            {},
                            {},
                            [](Context& ctx) { return runNamedList(ctx, kNations); }}};

} // namespace
} // namespace zumraqa::cli
