// The salary certificate and the salary statement, laid out, rendered to PDF and read back.
#include "common/amount_words.h"
#include "payroll/payroll.h"
#include "payroll/payroll_reports.h"
#include "shell/interaction.h"
#include "support/gui_environment.h"
#include "support/test_support.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

// The prints are kept beside this program's other artefacts.
#include "accounts/printed_text.h"

using namespace zumraqa;
using reports::PageItem;
using test::printed;

namespace {

// Millimetres of play allowed when a laid-out position or size is compared with its expected
// value, since both are doubles.
constexpr double kMm = 0.05;

// The call has to run before RUN_ALL_TESTS, so it sits in the initialiser of a namespace-scope
// variable. GoogleTest takes ownership of the environment and deletes it; the pointer here is not
// to be deleted and exists to make the call happen.
[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test::GuiEnvironment("payroll_reports_tests"));

// One payroll over its own database. The order of the members matters: dm is made from db, and
// payroll is built from *dm and ui, so those must be declared first. Destruction runs backwards,
// taking payroll down before what it was built from.
struct Office {
    test::TestDatabase db;
    test::TempDir dir;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction ui;
    payroll::Payroll payroll{*dm, ui};
};

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// The page's texts equal to `text`.
std::vector<const PageItem*> textItems(const reports::Page& page, const QString& text) {
    // The pointers lead into page.items, so they are good as long as the page's document lives and
    // its items are not changed.
    std::vector<const PageItem*> out;
    for (const PageItem& i : page.items)
        if (i.kind == PageItem::Kind::Text && i.text == text) out.push_back(&i);
    return out;
}

// Whether `text` holds `s`, blanks aside: pdftotext may part an Arabic letter from its mark.
bool has(const QString& text, const QString& s) {
    // Both strings lose their blanks before the search, so a match may run across a word gap or a
    // line break in the extracted text.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString(text).remove(space).contains(QString(s).remove(space));
}

} // namespace

// Every particular where the form has room for it, each deduction beside its label, the basic
// salary beside both salary labels, and the net in words under the table.
TEST(PrintedSalaryCertificate, CarriesTheValuesBesideTheirLabels) {
    // The deductions are fixed shares of the basic salary: for 2000, 4.1% is 82, 1.4% is 28, 2.82%
    // is 56.4 and 0.625% is 12.5. Together that is 8.945%, or 178.9, leaving 1,821.1 net. The zero
    // case prints the same text in seven places, and the large one checks thousands separators and
    // rounding to three decimals.
    const struct {
        const char* file;
        double basic;
        const char* name;
        // Printed: basic, social security, solidarity, jihad, health, total, net.
        const char* amounts[7];
    } cases[] = {
        {"certificate-2000",
         2000,
         "خالد محمود الترهوني",
         {"2,000.000", "82.000", "28.000", "56.400", "12.500", "178.900", "1,821.100"}},
        {"certificate-0",
         0,
         "سالم",
         {"0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000"}},
        {"certificate-large",
         1234567.891,
         "عبد الرحمن مصطفى عبد الله الشريف الورفلي",
         {"1,234,567.891", "50,617.284", "17,283.950", "34,814.815", "7,716.049", "110,432.098",
          "1,124,135.793"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        // A new Office for each case gives it an empty database, so one case's salary can't reach
        // the next one's certificate.
        Office o;
        payroll::SalaryInput in;
        in.name = k.name;
        in.basic = k.basic;
        in.month = 11;
        in.year = 2026;
        in.nationalId = "119900054321";
        in.bankAccount = "778-55-1020";
        in.bank = "مصرف الوحدة";
        in.date = "2026-11-25";
        const auto id = o.payroll.addSalary(in);
        // The id is dereferenced below, so a refused salary has to end the test here. An ASSERT in
        // the test body also skips the cases still to come.
        ASSERT_TRUE(id);
        const auto doc = payroll::layoutSalaryCertificate(*o.dm, *id);
        ASSERT_EQ(doc.pages.size(), 1u);
        // A reference into doc, which therefore has to outlive the checks below.
        const reports::Page& page = doc.pages[0];
        EXPECT_NEAR(page.size.width(), 210, kMm);
        EXPECT_NEAR(page.size.height(), 297, kMm);

        // Where each value stands on the page (mm from its corner: a margin of 10).
        const struct {
            QString text;
            double x, y, w;
        } placed[] = {
            {q(k.name), 61, 27, 106},
            {q("119900054321"), 61, 35, 42},
            {q("778-55-1020"), 64, 42, 42},
            {q("مصرف الوحدة"), 59, 51, 47},
            {q("11"), 121, 60, 21},
            {q("2026"), 79, 60, 21},
            {q(k.amounts[0]), 113, 72, 21},
            {q(k.amounts[0]), 113, 112, 21},
            {q("المرتب الاساسي"), 148, 72, 25},
            {q("اجمالي المرتب"), 148, 112, 25},
            {q(k.amounts[1]), 33, 71, 35},
            {q("ضمان الاجتماعي"), 72, 71, 32},
            {q(k.amounts[2]), 33, 80, 35},
            {q("التضامن اجتماعي"), 73, 80, 31},
            {q(k.amounts[3]), 33, 91, 35},
            {q("ضريبة الجهاد"), 74, 91, 30},
            {q(k.amounts[4]), 33, 102, 35},
            {q("رعاية الصحية"), 75, 102, 29},
            {q(k.amounts[5]), 33, 112, 35},
            {q("اجمالي الخصميات"), 76, 112, 28},
            {q(k.amounts[6]), 33, 123, 35},
            {q("صافي المرتب"), 76, 123, 28},
            {QString::fromStdString(common::A1(k.basic * (1 - 0.08945))), 31, 163, 109},
        };
        for (const auto& p : placed) {
            bool found = false;
            // The same text may stand in several places, so it is enough that one of its items has
            // the expected corner and width. In the zero case this is what tells the seven "0.000"
            // amounts apart.
            for (const PageItem* i : textItems(page, p.text))
                found = found ||
                        (std::abs(i->rect.x() - p.x) < kMm && std::abs(i->rect.y() - p.y) < kMm &&
                         std::abs(i->rect.width() - p.w) < kMm);
            EXPECT_TRUE(found) << p.text.toStdString() << " at " << p.x << ", " << p.y;
        }
        // The table's frame and its three rules.
        int frames = 0, rules = 0;
        // The frame spans x 31 to 181 and y 70 to 160. The rules are as long as the frame is high
        // and must start at its top edge, so a line drawn from the bottom up would not be counted.
        // Each comparison adds 0 or 1 to rules.
        for (const PageItem& i : page.items) {
            if (i.kind == PageItem::Kind::Box && std::abs(i.rect.x() - 31) < kMm &&
                std::abs(i.rect.y() - 70) < kMm && std::abs(i.rect.width() - 150) < kMm &&
                std::abs(i.rect.height() - 90) < kMm)
                ++frames;
            if (i.kind == PageItem::Kind::Line && std::abs(i.line.length() - 90) < kMm &&
                std::abs(i.line.y1() - 70) < kMm)
                for (double x : {70.0, 106.0, 140.0})
                    rules += std::abs(i.line.x1() - x) < kMm;
        }
        // Exact counts, so a frame or rule drawn twice fails as well as a missing one.
        EXPECT_EQ(frames, 1);
        EXPECT_EQ(rules, 3);

        // Read back from the PDF: the values and every word of the net in words, in order.
        const QString text = printed(doc, o.dir, k.file);
        // Amounts hold no blanks or Arabic letters, so they are looked for in the text as
        // extracted; the Arabic values go through has() instead.
        for (const char* a : k.amounts)
            EXPECT_TRUE(text.contains(q(a))) << a << " in\n" << text.toStdString();
        EXPECT_TRUE(has(text, q(k.name))) << text.toStdString();
        EXPECT_TRUE(has(text, q("مصرف الوحدة"))) << text.toStdString();
        static const QRegularExpression space(QStringLiteral("\\s+"));
        const QString flat = QString(text).remove(space);
        // Where the next search starts. Moving it past each word found is what checks the order: a
        // word that stands only before its predecessor is not found. A missing word leaves it
        // where it was, so the words after it are still checked.
        qsizetype at = 0;
        for (const QString& w : QString::fromStdString(common::A1(k.basic * (1 - 0.08945)))
                                    .split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype found = flat.indexOf(w, at);
            EXPECT_GE(found, 0) << w.toStdString() << " in\n" << text.toStdString();
            if (found >= 0) at = found + w.size();
        }
    }
}

// The database is new and holds no salaries, so 404 can't be an id in it. The layout has to throw
// rather than return an empty certificate.
TEST(PrintedSalaryCertificate, NoSuchSalaryIsRefused) {
    Office o;
    EXPECT_THROW(payroll::layoutSalaryCertificate(*o.dm, 404), std::invalid_argument);
}

// A line per month of this employee only: the month by name, the working days and the dollar
// amounts in their columns; the employee's name at the head.
TEST(PrintedSalaryStatement, ALinePerMonthOfTheEmployee) {
    Office o;
    payroll::EmployeeInput omar, hind;
    omar.name = "Omar Saleh";
    hind.name = "هند علي";
    const auto a = o.payroll.addEmployee(omar), b = o.payroll.addEmployee(hind);
    ASSERT_TRUE(a && b);
    // An hour of overtime is worth salary * 12 / 365 / 8 * 1.5. For 365 that is 12 a day and 1.5
    // an hour, so 8 hours give 12 * 1.5 = 18. The advance is divided by the rate, 500 / 5 = 100,
    // and is printed without lowering the net: 365 + 18 = 383. One employee's rows are listed in
    // date order, which the check of rising lines below relies on.
    const struct {
        std::int64_t employee;
        int year, month;
        double salary, hours, rate, advance;
        // Printed: salary, overtime, advance (USD), net.
        const char* amounts[4];
    } rows[] = {
        {*a, 2024, 2, 365, 8, 5, 500, {"365.00", "18.00", "100.00", "383.00"}},
        {*a, 2026, 3, 1460, 0, 4.8, 0, {"1,460.00", "0.00", "0.00", "1,460.00"}},
        {*a, 2026, 12, 2000.5, 10, 5.25, 1050, {"2,000.50", "123.32", "200.00", "2,123.82"}},
        {*b, 2026, 3, 777, 0, 5, 0, {"777.00", "0.00", "0.00", "777.00"}},
    };
    for (const auto& r : rows) {
        payroll::StatementInput in;
        in.year = r.year;
        in.month = r.month;
        in.salary = r.salary;
        in.overtimeHours = r.hours;
        in.rate = r.rate;
        in.advance = r.advance;
        ASSERT_TRUE(o.payroll.addStatement(r.employee, in)) << r.year << "-" << r.month;
    }
    const auto doc = payroll::layoutSalaryStatement(*o.dm, *a);
    ASSERT_EQ(doc.pages.size(), 1u);
    const reports::Page& page = doc.pages[0];
    // Letter paper, where the certificate is on A4.
    EXPECT_NEAR(page.size.width(), 215.9, kMm);
    EXPECT_NEAR(page.size.height(), 279.4, kMm);
    EXPECT_EQ(textItems(page, q("Omar Saleh")).size(), 1u);
    for (const char* title : {"Month", "Working Days", "Basic Salary (USD)", "Overtime (USD)",
                              "Advance (USD)", "Net Salary (USD)"})
        EXPECT_EQ(textItems(page, q(title)).size(), 1u) << title;

    const QLocale arabic(QLocale::Arabic, QLocale::Libya);
    // The bottom-most line met so far; the rows of this employee must stand lower and lower on the
    // page.
    double lastY = 0;
    for (const auto& r : rows) {
        const QString month =
            arabic.monthName(r.month) + QStringLiteral(", ") + QString::number(r.year);
        const auto months = textItems(page, month);
        if (r.employee != *a) {
            // The other employee shares March 2026 with this one, so the month can't tell the rows
            // apart. The salary of 777.00 can, since no other row has it.
            EXPECT_TRUE(textItems(page, q(r.amounts[0])).empty()) << "the other employee's row";
            continue;
        }
        ASSERT_EQ(months.size(), 1u) << month.toStdString();
        const QRectF at = months[0]->rect;
        EXPECT_NEAR(at.x(), 36, kMm);
        EXPECT_NEAR(at.width(), 21, kMm);
        EXPECT_GT(at.y(), lastY) << "in the order of the months";
        lastY = at.y();
        // The row's working days (the whole month) and amounts on the month's line, left to
        // right.
        std::vector<std::pair<double, QString>> line;
        // A row is recognised by its height on the page: texts level with the month and to the
        // right of it belong to it. Sorting the pairs orders them by x first, so the result
        // doesn't depend on the order in which the layout emitted them.
        for (const PageItem& i : page.items)
            if (i.kind == PageItem::Kind::Text && std::abs(i.rect.y() - at.y()) < kMm &&
                i.rect.x() > at.x())
                line.emplace_back(i.rect.x(), i.text);
        std::sort(line.begin(), line.end());
        // The working days and the four amounts. The size must hold before the entries are read by
        // index below.
        ASSERT_EQ(line.size(), 5u);
        // The days come from the calendar, leap years included: 29 for February 2024 and 31 for
        // March 2026.
        EXPECT_EQ(line[0].second, QString::number(QDate(r.year, r.month, 1).daysInMonth()));
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_EQ(line[c + 1].second.toStdString(), r.amounts[c]) << c;
    }

    const QString text = printed(doc, o.dir, "salary-statement");
    for (const char* want : {"Omar Saleh", "2,123.82", "123.32", "383.00"})
        EXPECT_TRUE(text.contains(q(want))) << want << " in\n" << text.toStdString();
    EXPECT_TRUE(has(text, arabic.monthName(12))) << text.toStdString();
    EXPECT_FALSE(text.contains(q("777.00"))) << text.toStdString();

    // The other employee's statement: the name in Arabic, the one line.
    const auto other = payroll::layoutSalaryStatement(*o.dm, *b);
    EXPECT_EQ(textItems(other.pages[0], q("هند علي")).size(), 1u);
    // With no overtime the net equals the salary, so the one row prints the amount twice.
    EXPECT_EQ(textItems(other.pages[0], q("777.00")).size(), 2u) << "salary and net";
    EXPECT_THROW(payroll::layoutSalaryStatement(*o.dm, 404), std::invalid_argument);
}
