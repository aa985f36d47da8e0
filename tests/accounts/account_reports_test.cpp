// The accounts' printed statement and balance list, rendered to PDF and read back.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include "accounts/account_balances.h"
#include "accounts/account_reports.h"
#include "accounts/account_rules.h"
#include "accounts/account_statement.h"
#include "reports/report_output.h"
#include "support/gui_environment.h"
#include "support/test_support.h"
#include "printed_text.h"

using namespace zumraqa;
using test::amounts;
using test::printed;

namespace {

// Tight enough to check the third decimal: 12345.678 printed as 12345.68 would be 0.002 off and
// fail.
constexpr double kTol = 1e-3;

// Registered during static initialization, before the tests run. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test::GuiEnvironment("accounts_reports_tests"));

// Money received from the account; the tests expect it to lower the balance and to print as
// credit.
void addReceipt(data::Connection& c, std::int64_t account, const std::string& date, double amount) {
    test::exec(c, "INSERT INTO in_money (no_st, value1, TranDate, Type_Pay) VALUES (:a, :v, :d, 1)",
               {{"a", account}, {"v", amount}, {"d", date}});
}
// Money paid out to the account; the balance list is expected to count it as debit, together with
// sales.
void addPayment(data::Connection& c, std::int64_t account, const std::string& date, double amount) {
    test::exec(c, "INSERT INTO out_money (no_st, value1, TranDate, Type_Pay) VALUES (:a, :v, :d, 1)",
               {{"a", account}, {"v", amount}, {"d", date}});
}

// Gives the first matching line, or an empty string when there is none, so the search text must
// not also occur on an earlier line.
QString line(const QString& text, const QString& containing) {
    for (const QString& l : text.split(u'\n'))
        if (l.contains(containing)) return l;
    return {};
}

} // namespace

// The previous-balance box is the balance the running balance starts from, so the first
// printed row follows from it: opening balance plus every document before the period.
TEST(PrintedStatement, PreviousBalanceIsWhereTheRunningBalanceStarts) {
    // Each box value is the opening balance plus the earlier sales less the earlier receipts: 100
    // + 40 + 60 - 30 = 170 in the first case, and 1000 - 1250 = -250 in the last, which shows that
    // the box may go negative.
    const struct {
        const char* name;
        double opening;
        std::vector<double> salesBefore, receiptsBefore;
        double firstSale; // the first row of the period
        double box;       // what the previous-balance box prints
    } cases[] = {
        {"opening and documents", 100, {40, 60}, {30}, 50, 170},
        {"documents only", 0, {}, {30}, 10, -30},
        {"opening only", 25.5, {}, {}, 4.5, 25.5},
        {"opening cancelled out", 1000, {}, {1250}, 100, -250},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        test::TestDatabase db;
        test::TempDir dir;
        auto dm = db.dataModule();
        auto& c = dm->connection();
        const auto a = test::addAccount(c, k.name, 8, k.opening);
        // These documents are dated before the period's start on 2026-01-20, so they may only
        // count towards the previous balance.
        for (double v : k.salesBefore) test::addSale(c, a, "2026-01-05", 4, v);
        for (double v : k.receiptsBefore) addReceipt(c, a, "2026-01-07", v);
        test::addSale(c, a, "2026-02-01", 4, k.firstSale);
        accounts::AccountStatement st;
        st.run(c, a, k.opening, "2026-01-20", "2026-02-28");
        // Only the February sale lies in the period. A second row would mean that an earlier
        // document had leaked into the list.
        ASSERT_EQ(st.rows().size(), 1u);
        // Checks the computed statement before the printed one, so a wrong sum can be told from a
        // wrong layout. The first case gives 170 + 50 = 220.
        EXPECT_NEAR(st.rows()[0].Balance, k.box + k.firstSale, kTol);

        // &k - cases is the index of the case, so the outputs are named statement-0 to
        // statement-3.
        const QString text = printed(
            accounts::layoutAccountsReport(accounts::kStatementTemplate,
                                           accounts::statementData(*dm, st, a, QString::fromUtf8(k.name), k.opening)),
            dir, std::string("statement-") + std::to_string(&k - cases));
        const QString boxLine = line(text, QStringLiteral("الرصيد السابق"));
        ASSERT_FALSE(boxLine.isEmpty()) << text.toStdString();
        const auto shown = amounts(boxLine);
        // With exactly one amount on the line, shown[0] cannot be some other figure.
        ASSERT_EQ(shown.size(), 1u) << boxLine.toStdString();
        EXPECT_NEAR(shown[0], k.box, kTol) << boxLine.toStdString();
        // The row's running balance is the box plus the row's debit.
        const auto row = amounts(line(text, QStringLiteral("01/02/2026")));
        ASSERT_EQ(row.size(), 2u) << text.toStdString(); // balance, debit (left to right)
        // Compares printed figures with each other, so the page has to add up for its reader: 220
        // = 170 + 50 in the first case.
        EXPECT_NEAR(row[0], shown[0] + row[1], kTol);
    }
}

// Every printed row of the balance list adds up: opening balance + debit − credit = balance.
TEST(PrintedBalanceList, EachRowAddsUpWithItsOpeningBalance) {
    test::TestDatabase db;
    test::TempDir dir;
    auto dm = db.dataModule();
    auto& c = dm->connection();
    // The cases cover a positive, a negative and a zero opening balance, and one account with
    // every kind of document, whose balance is 12345.678 + 2000 + 75.25 - 15000 = -579.072.
    const struct {
        const char* name;
        double opening, sale, receipt, payment;
    } cases[] = {
        {"زبون برصيد افتتاحي", 100, 1234.5, 200, 0},
        {"زبون له رصيد سالب", -50, 0, 0, 0},
        {"مورد بلا رصيد افتتاحي", 0, 0, 0, 30},
        {"حساب بكل شيء", 12345.678, 2000, 15000, 75.25},
    };
    for (const auto& k : cases) {
        const auto a = test::addAccount(c, k.name, 8, k.opening);
        // A zero adds no document at all, so the second account has only its opening balance and
        // must still get a row.
        if (k.sale) test::addSale(c, a, "2026-01-10", 4, k.sale);
        if (k.receipt) addReceipt(c, a, "2026-01-11", k.receipt);
        if (k.payment) addPayment(c, a, "2026-01-12", k.payment);
    }
    // Runs once all documents are in and before the list's data is taken, so that the balances
    // cover every one of them.
    accounts::refreshBalances(*dm, false);
    const QString text = printed(
        accounts::layoutAccountsReport(accounts::kBalanceListTemplate, accounts::balanceListData(*dm)), dir,
        "balance-list");
    EXPECT_TRUE(text.contains(QStringLiteral("رصيد اول المدة"))) << text.toStdString();
    // A second pass over the cases, because all the accounts are printed together in one list.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // No case's name is contained in another's, so the first match is the right row.
        const QString l = line(text, QString::fromUtf8(k.name));
        ASSERT_FALSE(l.isEmpty()) << text.toStdString();
        // Left to right: balance, credit, debit, opening balance.
        const auto v = amounts(l);
        // Zero amounts must be printed too: a blank cell would leave fewer than four figures and
        // shift the indexes used below.
        ASSERT_EQ(v.size(), 4u) << l.toStdString();
        EXPECT_NEAR(v[3], k.opening, kTol);
        // Sales and payments share the debit column: 2000 + 75.25 = 2075.25 for the last account.
        EXPECT_NEAR(v[2], k.sale + k.payment, kTol);
        EXPECT_NEAR(v[1], k.receipt, kTol);
        EXPECT_NEAR(v[0], v[3] + v[2] - v[1], kTol) << l.toStdString();
    }
}
