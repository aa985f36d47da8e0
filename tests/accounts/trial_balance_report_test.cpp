// The trial balance's print, rendered to PDF and read back.
// (The Qt application and the font substitutions come from the environment of this test
// program's account report tests.)
#include "accounts/trial_balance.h"
#include "accounts/trial_balance_report.h"
#include "printed_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zumraqa;
using test::expectAmounts;
using test::lines;
using test::printed;

namespace {

const char* const kCompany = "شركة الواحة للتجارة";

struct Shop {
    test::TestDatabase db;
    test::TempDir dir;
    bool named = name(db);
    std::unique_ptr<data::DataModule> dm = db.dataModule();

    static bool name(const test::TestDatabase& db) {
        auto c = db.connect();
        test::exec(*c, "UPDATE infoCompany SET CompanyName = :n, Logo = :l",
                   {{"n", kCompany}, {"l", test::logoPng()}});
        return true;
    }
};

accounts::TrialRow row(const char* path, const char* name, double debit, double credit) {
    accounts::TrialRow r;
    r.path = path;
    r.name = name;
    r.debit = debit;
    r.credit = credit;
    return r;
}

} // namespace

// Rows right to left: path, name, debit, credit, balance; so read left to right a row's amounts
// are its balance, credit and debit.
TEST(PrintedTrialBalance, RowsAndTotalsWithThePeriodAndLevel) {
    Shop s;
    accounts::TrialBalance trial;
    trial.from = "2026-01-01";
    trial.to = "2026-06-30";
    trial.level = 2;
    trial.rows = {row("3/12", "الاصول / النقدية", 2500.25, 400),
                  row("3/14", "الاصول / المدينون", 1200, 0),
                  row("5/21", "الخصوم / الدائنون", 0, 3300.25)};
    trial.debits = 3700.25;
    trial.credits = 3700.25;
    const auto doc = accounts::layoutTrialBalance(*s.dm, trial);
    ASSERT_EQ(doc.pages.size(), 1u);
    // A4 portrait.
    EXPECT_NEAR(doc.pages[0].size.width(), 210, 1);
    EXPECT_NEAR(doc.pages[0].size.height(), 297, 1);
    const QString text = printed(doc, s.dir, "trial-balance");

    for (const char* fixed :
         {"ميزان المراجعة", "من", "الى", "المستوى", "الحساب الرئيسي", "رقم الحساب", "مدين", "دائن",
          "الرصيد", "المجموع", kCompany, "01/01/2026", "30/06/2026", "1 of 1"})
        EXPECT_FALSE(lines(text, fixed).isEmpty()) << fixed << "\n" << text.toStdString();

    const struct {
        const char* path;
        const char* name;
        std::vector<double> amounts;
    } want[] = {{"3/12", "النقدية", {2100.25, 400, 2500.25}},
                {"3/14", "المدينون", {1200, 0, 1200}},
                {"5/21", "الدائنون", {-3300.25, 3300.25, 0}}};
    for (const auto& w : want) {
        const auto found = lines(text, w.path);
        ASSERT_EQ(found.size(), 1) << w.path << "\n" << text.toStdString();
        EXPECT_FALSE(lines(found[0], w.name).isEmpty()) << found[0].toStdString();
        expectAmounts(found[0], w.amounts);
    }
    const auto totals = lines(text, "المجموع");
    ASSERT_EQ(totals.size(), 1) << text.toStdString();
    expectAmounts(totals[0], {0, 3700.25, 3700.25});
    EXPECT_TRUE(totals[0].contains(QStringLiteral("3,700.250"))) << totals[0].toStdString();
}

// A long chart runs over pages: each page has the column titles and its number of the whole;
// the totals print once, at the end.
TEST(PrintedTrialBalance, ALongBalanceOverPages) {
    Shop s;
    accounts::TrialBalance trial;
    trial.from = trial.to = "2026-02-01";
    trial.level = 3;
    for (int i = 1; i <= 70; ++i) {
        const std::string path = "1/2/" + std::to_string(i);
        trial.rows.push_back(row(path.c_str(), "حساب", 10, 0));
    }
    trial.rows.push_back(row("2/1/1", "حساب", 0, 700));
    trial.debits = trial.credits = 700;
    const auto doc = accounts::layoutTrialBalance(*s.dm, trial);
    ASSERT_GE(doc.pages.size(), 2u);
    const QString text = printed(doc, s.dir, "trial-balance-long");
    const QString total = QString::number(doc.pages.size());
    for (std::size_t p = 1; p <= doc.pages.size(); ++p)
        EXPECT_EQ(lines(text, QString::number(p) + QStringLiteral(" of ") + total).size(), 1) << p;
    EXPECT_EQ(lines(text, "رقم الحساب").size(), doc.pages.size());
    EXPECT_EQ(lines(text, "المجموع").size(), 1);
    EXPECT_EQ(lines(text, "2/1/1").size(), 1);
}
