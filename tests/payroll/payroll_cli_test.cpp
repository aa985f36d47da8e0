// The command line's salaries register, employees file, statements and their prints, run
// through the real program on a real database.
#include "common/amount_words.h"
#include "common/text.h"
#include "payroll/payroll.h"
#include "shell/database_setup.h"
#include "shell/session.h"
#include "support/cli_support.h"
#include "support/test_support.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zumraqa;
using nlohmann::json;
using test::has;
using test::str;

namespace {

// Amounts are doubles and values such as 28.2 have no exact binary form, so they are compared to
// within a millionth.
constexpr double kTol = 1e-6;

// The text of a PDF as a reader sees it, without blanks (pdftotext may part a letter from its
// mark): shaped Arabic letters unshaped, and no direction marks.
std::string pdfLetters(const std::string& pdf) {
    std::string out = test::pdfUnshapedText(pdf);
    // The cast is needed because isspace is undefined for negative values, and the bytes of Arabic
    // letters in UTF-8 are negative where char is signed.
    std::erase_if(out, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    return out;
}

// Every word of `words`, in its order, in the letters of a print.
void expectWordsInOrder(const std::string& letters, const std::string& words) {
    // at is where the last found word ended and begin is where the next word of the phrase starts.
    // Searching from at forces the order, and makes a repeated word appear twice in the print.
    std::size_t at = 0, begin = 0;
    while (begin < words.size()) {
        // The last word has no blank after it; min turns the resulting npos into the end of the
        // text.
        const std::size_t end = std::min(words.find(' ', begin), words.size());
        const std::string w = words.substr(begin, end - begin);
        begin = end + 1;
        // Two blanks in a row give an empty word, which find would report as present anywhere.
        if (w.empty()) continue;
        const std::size_t found = letters.find(w, at);
        EXPECT_NE(found, std::string::npos) << "\"" << w << "\" of \"" << words << "\" in\n"
                                            << letters;
        // After a miss the position stays where it was, so the remaining words are still looked
        // for and reported one by one.
        if (found != std::string::npos) at = found + w.size();
    }
}

// A shop with two added users who hold one right each, so each can show that its right is enough
// for its own commands and that the other's commands are refused. Both passwords are the user name
// followed by "-pw", a pattern RightsAndUsage relies on.
struct Office : test::CliShop {
    Office() {
        auto c = db.connect();
        shell::addUser(*c, "clerk", "clerk-pw", {"B_Salary"});
        shell::addUser(*c, "hr", "hr-pw", {"B_emp"});
    }
    // Adds a salary through the program and returns the row it printed. Further options go after
    // the required ones, so a test names only what it cares about.
    json salary(const std::string& name, const std::string& basic, int month, int year,
                std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"salary",  "add",
                                         "--name",  name,
                                         "--basic", basic,
                                         "--month", std::to_string(month),
                                         "--year",  std::to_string(year)};
        args.insert(args.end(), more.begin(), more.end());
        return ok(args);
    }
};

// want follows the order of fields: four deductions, their total, then the net. Taking the array
// by reference makes the compiler refuse one that doesn't have exactly six numbers.
void expectDeductions(const json& row, const double (&want)[6]) {
    const char* const fields[] = {"TAMAN", "TATHAMAN", "JAHAD", "RAAUISAHUA", "TOT_CUT", "NET_TOT"};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(row[fields[i]].get<double>(), want[i], kTol) << fields[i] << " " << row.dump();
}

} // namespace

TEST(PayrollCli, SalariesCarryTheirDeductionsAndNetInWords) {
    Office office;
    // Each deduction is a fixed share of the basic. For 1000 they are 41, 14, 28.2 and 6.25,
    // together 89.45, which leaves 910.55; for 2500 each is two and a half times as large. A basic
    // of 0 is accepted and gives zeros throughout.
    const struct {
        const char* basic;
        int month, year;
        double want[6]; // social security, solidarity, jihad, health, total, net
    } cases[] = {
        {"1000", 3, 2026, {41, 14, 28.2, 6.25, 89.45, 910.55}},
        {"0", 3, 2026, {0, 0, 0, 0, 0, 0}},
        {"2500", 4, 2026, {102.5, 35, 70.5, 15.625, 223.625, 2276.375}},
        {"١٠٠٠", 3, 2025, {41, 14, 28.2, 6.25, 89.45, 910.55}}, // typed in Arabic digits
    };
    // Filled in the order of cases, so ids[2] belongs to the third case; the list and delete
    // checks below count on that.
    std::vector<std::string> ids;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.basic);
        const json added = office.salary("سالم علي", k.basic, k.month, k.year,
                                         {"--emp-id", "E-17", "--national-id", "119870012345",
                                          "--bank", "مصرف الجمهورية", "--bank-account",
                                          "001-22-3344", "--date", "2026-03-28"});
        ids.push_back(str(added["id"]));
        // The same checks run on the row that add printed and on the row read back by show, so
        // what was reported is also what was stored.
        for (const json& row : {added, office.ok({"salary", "show", ids.back()})}) {
            expectDeductions(row, k.want);
            EXPECT_EQ(row["emp_name"], "سالم علي");
            EXPECT_EQ(row["emp_id"], "E-17");
            EXPECT_EQ(row["idnation"], "119870012345");
            EXPECT_EQ(row["bank"], "مصرف الجمهورية");
            EXPECT_EQ(row["idaccbank"], "001-22-3344");
            EXPECT_EQ(row["m"], k.month);
            EXPECT_EQ(row["y"], k.year);
            EXPECT_EQ(row["datetran"], "2026-03-28");
            // Cut, as the screen's field is, at 100 characters.
            EXPECT_EQ(row["DisplaySalaryText"],
                      std::string(common::utf8Prefix(common::A1(k.want[5]), 100)));
        }
    }
    // A salary without a date is today's.
    EXPECT_FALSE(office.salary("x", "1", 1, 2026)["datetran"].get<std::string>().empty());

    // Month and year must both match: ids[3] is also from March, but of 2025, and has to stay out
    // of the 2026 list. May 2026 has no salaries and must give an empty list, not an error.
    const struct {
        std::vector<std::string> filter;
        std::vector<std::string> ids;
    } lists[] = {{{"--month", "3", "--year", "2026"}, {ids[0], ids[1]}},
                 {{"--month", "4", "--year", "2026"}, {ids[2]}},
                 {{"--month", "3", "--year", "2025"}, {ids[3]}},
                 {{"--month", "5", "--year", "2026"}, {}}};
    for (const auto& l : lists) {
        std::vector<std::string> args = {"salary", "list"};
        args.insert(args.end(), l.filter.begin(), l.filter.end());
        std::vector<std::string> got;
        for (const json& row : office.ok(args))
            got.push_back(str(row["id"]));
        // Compares whole vectors, so the rows must also come in the order they were added.
        EXPECT_EQ(got, l.ids) << json(l.filter).dump();
    }
    const json all = office.ok({"salary", "list"});
    // The four cases and the salary added without a date. Stopping on a wrong size protects the
    // index below.
    ASSERT_EQ(all.size(), 5u);
    expectDeductions(all[2], cases[2].want);
    // As a table, with the staff's right alone.
    const auto table = office.as("clerk", "clerk-pw", {"salary", "list"});
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_TRUE(has(table.out, "NET_TOT")) << table.out;
    // The net of the third case, 2500 less 223.625.
    EXPECT_TRUE(has(table.out, "2276.375")) << table.out;

    // Delete asks first; unanswered it deletes nothing.
    auto r = office.cli({"salary", "delete", ids[0]});
    // Without --yes the command ends with the usage status 2 and names the option it needs, and
    // the count that follows shows the row is still there.
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(has(r.err, "--yes")) << r.err;
    EXPECT_EQ(office.ok({"salary", "list"}).size(), 5u);
    r = office.cli({"salary", "delete", ids[0], "--yes"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(office.ok({"salary", "list"}).size(), 4u);
    // Once deleted, the salary is unknown to show and to a second delete alike. The second delete
    // carries --yes so that it gets past the confirmation and reaches the search for the row.
    for (const auto& args : {std::vector<std::string>{"salary", "show", ids[0]},
                             std::vector<std::string>{"salary", "delete", ids[0], "--yes"}}) {
        r = office.cli(args);
        EXPECT_EQ(r.status, 1) << args[1];
        EXPECT_TRUE(has(r.err, payroll::kNoSuchSalary)) << r.err;
    }
}

// The certificate: the person's particulars, every deduction beside its label, the total, the net
// and the net in words, with three decimals and thousands separators.
TEST(PayrollCli, CertificatePdfCarriesTheValuesAndTheNetInWords) {
    Office office;
    const json added = office.salary("خالد محمود الترهوني", "2000", 7, 2026,
                                     {"--national-id", "119900054321", "--bank", "مصرف الوحدة",
                                      "--bank-account", "778-55-1020"});
    const std::string pdf = office.dir.file("certificate.pdf");
    // Run as clerk, to show that B_Salary alone is enough to print a certificate.
    const auto r =
        office.as("clerk", "clerk-pw", {"salary", "certificate", str(added["id"]), "--pdf", pdf});
    // The PDF is read next, so the test can't go on if the print failed.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, pdf)) << r.out;
    const std::string letters = pdfLetters(pdf);
    // For a basic of 2000 the deductions are 82, 28, 56.4 and 12.5, together 178.9, which leaves
    // 1821.1. The Arabic names and labels are written without blanks here because pdfLetters
    // removes them from the print.
    for (const char* want :
         {"2,000.000", "82.000", "28.000", "56.400", "12.500", "178.900", "1,821.100",
          "119900054321", "778-55-1020", "2026", "خالدمحمودالترهوني", "مصرفالوحدة", "صافيالمرتب",
          "اجماليالخصميات", "المرتبالاساسي"})
        EXPECT_TRUE(has(letters, want)) << want << " in\n" << letters;
    // Checked word by word because other text of the page may stand between the words when the PDF
    // is read back, for example where the sentence wraps.
    expectWordsInOrder(letters, common::A1(1821.1));

    // No such salary, no file; without --pdf, a usage error.
    const std::string none = office.dir.file("none.pdf");
    const auto missing = office.cli({"salary", "certificate", "999", "--pdf", none});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(has(missing.err, payroll::kNoSuchSalary)) << missing.err;
    // The salary must be found before the output is created, or a mistyped number would leave a
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(none));
    EXPECT_EQ(office.cli({"salary", "certificate", str(added["id"])}).status, 2);
}

TEST(PayrollCli, EmployeesStatementsOneRowPerMonthOfEachEmployee) {
    Office office;
    // The job and the nation come first because an employee refers to them by id.
    const json job = office.ok({"job", "add", "محاسب"});
    const json nation = office.ok({"nation", "add", "ليبي"});
    EXPECT_EQ(job["job"], "محاسب");
    EXPECT_EQ(nation["nation"], "ليبي");
    const json jobs = office.ok({"job", "list"});
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]["id"], job["id"]);
    EXPECT_EQ(office.ok({"nation", "list"})[0]["nation"], "ليبي");

    const json a = office.ok({"employee", "add", "--name", "Omar Saleh", "--emp-id", "301", "--job",
                              str(job["id"]), "--nation", str(nation["id"]), "--salary", "365"});
    EXPECT_EQ(a["NameEmp"], "Omar Saleh");
    EXPECT_EQ(a["Emp_ID"], 301);
    // The command was given ids, but the row returns the names they stand for.
    EXPECT_EQ(a["Lookup_job"], "محاسب");
    EXPECT_EQ(a["Lookup_Nation"], "ليبي");
    EXPECT_NEAR(a["Salary_Basic"].get<double>(), 365, kTol);
    // The second employee has only a name. The employee number must then stay null instead of
    // becoming 0, and the statements added for this employee later show that rows of two people
    // don't mix.
    const json b = office.ok({"employee", "add", "--name", "Hind Ali"});
    EXPECT_TRUE(b["Emp_ID"].is_null());
    EXPECT_EQ(office.ok({"employee", "list"}).size(), 2u);
    const std::string ea = str(a["id"]), eb = str(b["id"]);

    struct Case {
        const char* what;
        std::string employee;
        std::vector<std::string> args;
        int status;
        std::string message;
        // Compared only when the run succeeds, so the refused cases leave them at zero.
        double overtime = 0, advanceUsd = 0, net = 0;
    };
    // The cases share one database and their order matters: the repeated March needs the first
    // one, and April succeeds only if the refused Aprils before it stored nothing. In the first
    // case 365 plus 18 of overtime gives a net of 383; the advance of 500 at a rate of 5 appears
    // as 100 dollars, and neither it nor the deduction lowers the net. Month 2026-13 has the right
    // form and is refused by the payroll rules with 1, while 2026-5 is already a usage error with
    // 2.
    const std::vector<Case> cases = {
        {"March for the first",
         ea,
         {"--month", "2026-03", "--salary", "365", "--overtime-hours", "8", "--rate", "5",
          "--advance", "500", "--deduction", "10", "--remarks", "2"},
         0,
         "",
         18,
         100,
         383},
        {"the same March for the other",
         eb,
         {"--month", "2026-03", "--salary", "1000", "--rate", "4.8"},
         0,
         "",
         0,
         0,
         1000},
        {"March again for the first",
         ea,
         {"--month", "2026-03", "--salary", "365", "--rate", "5"},
         1,
         payroll::kMonthTaken},
        {"a rate of nothing",
         ea,
         {"--month", "2026-04", "--salary", "365", "--rate", "0"},
         1,
         payroll::kBadDollarRate},
        {"no rate", ea, {"--month", "2026-04", "--salary", "365"}, 1, payroll::kBadDollarRate},
        {"a negative rate",
         ea,
         {"--month", "2026-04", "--salary", "365", "--rate", "-2"},
         1,
         payroll::kBadDollarRate},
        {"April for the first",
         ea,
         {"--month", "2026-04", "--salary", "400", "--rate", "5.5"},
         0,
         "",
         0,
         0,
         400},
        {"a month that is none",
         ea,
         {"--month", "2026-13", "--salary", "1", "--rate", "5"},
         1,
         payroll::kBadMonth},
        {"a month not YYYY-MM",
         ea,
         {"--month", "2026-5", "--salary", "1", "--rate", "5"},
         2,
         "--month"},
        {"no salary", ea, {"--month", "2026-05", "--rate", "5"}, 2, "--salary"},
        {"no such employee",
         "999",
         {"--month", "2026-05", "--salary", "1", "--rate", "5"},
         1,
         payroll::kNoSuchEmployee},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--json", "employee", "statement", "add", c.employee};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Run as hr, whose only right is B_emp.
        const auto r = office.as("hr", "hr-pw", args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
        // A refused run has no row to parse.
        if (r.status != 0) continue;
        const json row = json::parse(r.out);
        // The row must belong to the employee named on the command line.
        EXPECT_EQ(str(row["id_m"]), c.employee);
        EXPECT_NEAR(row["OVERTIME"].get<double>(), c.overtime, kTol);
        EXPECT_NEAR(row["Advance (USD)"].get<double>(), c.advanceUsd, kTol);
        EXPECT_NEAR(row["Net Salary (USD)"].get<double>(), c.net, kTol);
    }
    const json first = office.ok({"employee", "statement", "list", ea});
    // Only the accepted March and April remain, which confirms that none of the refusals left a
    // row.
    ASSERT_EQ(first.size(), 2u);
    // A month is stored as the date of its first day.
    EXPECT_EQ(first[0]["MONTHS"], "2026-03-01");
    EXPECT_NEAR(first[0]["Overtime (Hrs)"].get<double>(), 8, kTol);
    EXPECT_NEAR(first[0]["$ Rate(1USD =)"].get<double>(), 5, kTol);
    // The advance is kept as it was typed; its 100 dollars from the case above are a separate
    // column.
    EXPECT_NEAR(first[0]["ADVANCE"].get<double>(), 500, kTol);
    EXPECT_EQ(first[1]["MONTHS"], "2026-04-01");
    EXPECT_EQ(office.ok({"employee", "statement", "list", eb}).size(), 1u);

    // The print: a line per month of this employee, with its amounts in dollars.
    const std::string pdf = office.dir.file("statement.pdf");
    // Printing, too, needs no right beyond B_emp.
    const auto r = office.as("hr", "hr-pw", {"employee", "statement", "print", ea, "--pdf", pdf});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = test::pdfText(pdf);
    for (const char* want : {"Omar Saleh", "Working Days", "Net Salary (USD)", "365.00", "18.00",
                             "100.00", "383.00", "400.00"})
        EXPECT_TRUE(has(text, want)) << want << " in\n" << text;
    // The other employee's salary of 1000 would be printed in this form, so finding it would mean
    // the print was not limited to one person.
    EXPECT_FALSE(has(text, "1,000.00")) << "the other employee's row\n" << text;
    EXPECT_EQ(office.cli({"employee", "statement", "print", "999", "--pdf", pdf}).status, 1);
}

// Tries what the commands must refuse and then checks that nothing was stored. Status 1 means the
// program understood the command but turned it down, for lack of a right or by a payroll rule;
// status 2 means the command line itself was wrong.
TEST(PayrollCli, RightsAndUsage) {
    Office office;
    // Real rows for the cases to name, so that a refusal comes from the missing right and not from
    // an id that doesn't exist.
    const std::string salary = str(office.salary("x", "10", 1, 2026)["id"]);
    const std::string employee = str(office.ok({"employee", "add", "--name", "y"})["id"]);
    // clerk has no right to employees, jobs or nations, and hr none to salaries, so each is used
    // where the right is missing and, further down, where it is held and only the input is wrong.
    // The date 2026-02-30 has the right form but isn't in the calendar and fails as usage, whereas
    // month 13 is a readable number and gets as far as the payroll rule. A nation of 46 letters is
    // refused with the same message as a missing name.
    const struct {
        const char* what;
        const char* user; // its password is the name and "-pw"
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {"salaries without their right",
         "hr",
         {"salary", "list"},
         1,
         shell::noRightMessage("B_Salary")},
        {"a certificate without the right",
         "hr",
         {"salary", "certificate", salary, "--pdf", "x.pdf"},
         1,
         shell::noRightMessage("B_Salary")},
        {"a delete without the right",
         "hr",
         {"salary", "delete", salary, "--yes"},
         1,
         shell::noRightMessage("B_Salary")},
        {"employees without their right",
         "clerk",
         {"employee", "list"},
         1,
         shell::noRightMessage("B_emp")},
        {"a statement without the right",
         "clerk",
         {"employee", "statement", "list", employee},
         1,
         shell::noRightMessage("B_emp")},
        {"jobs without the right", "clerk", {"job", "add", "z"}, 1, shell::noRightMessage("B_emp")},
        {"nations without the right",
         "clerk",
         {"nation", "list"},
         1,
         shell::noRightMessage("B_emp")},
        {"no basic",
         "clerk",
         {"salary", "add", "--name", "a", "--month", "1", "--year", "2026"},
         2,
         "--basic"},
        {"a basic that is no number",
         "clerk",
         {"salary", "add", "--name", "a", "--basic", "ten", "--month", "1", "--year", "2026"},
         2,
         "ten"},
        {"a negative basic",
         "clerk",
         {"salary", "add", "--name", "a", "--basic", "-5", "--month", "1", "--year", "2026"},
         1,
         ""},
        {"month 13",
         "clerk",
         {"salary", "add", "--name", "a", "--basic", "5", "--month", "13", "--year", "2026"},
         1,
         payroll::kBadMonth},
        {"a blank name",
         "clerk",
         {"salary", "add", "--name", " ", "--basic", "5", "--month", "1", "--year", "2026"},
         1,
         payroll::kNameRequired},
        {"not a date",
         "clerk",
         {"salary", "add", "--name", "a", "--basic", "5", "--month", "1", "--year", "2026",
          "--date", "2026-02-30"},
         2,
         "2026-02-30"},
        {"an option of another sub-command",
         "clerk",
         {"salary", "show", salary, "--basic", "5"},
         2,
         "--basic"},
        {"an unknown sub-command", "hr", {"employee", "fire", employee}, 2, "fire"},
        {"an employee without a name", "hr", {"employee", "add", "--salary", "5"}, 2, "--name"},
        {"no such job", "hr", {"employee", "add", "--name", "a", "--job", "77"}, 1, ""},
        {"a job with no name", "hr", {"job", "add", ""}, 1, payroll::kNameRequired},
        {"a nation too long",
         "hr",
         {"nation", "add", std::string(46, 'n')},
         1,
         payroll::kNameRequired},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds the password from the user name, as the Office constructor set it.
        const auto r = office.as(c.user, std::string(c.user) + "-pw", c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
    }
    // Nothing was added by the refusals.
    EXPECT_EQ(office.ok({"salary", "list"}).size(), 1u);
    // Only the employee from the start of the test: the one refused because job 77 doesn't exist
    // must not have been saved without a job.
    EXPECT_EQ(office.ok({"employee", "list"}).size(), 1u);
    // Covers both refused jobs, the one without the right and the one with an empty name.
    EXPECT_EQ(office.ok({"job", "list"}).size(), 0u);
    EXPECT_EQ(office.ok({"nation", "list"}).size(), 0u);
}
