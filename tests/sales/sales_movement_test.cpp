// The sales movement report over a real database: the invoices of a period, the method filter
// and the two totals.
#include "sales/sales_movement.h"
#include "shell/interaction.h"
#include "support/test_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace zumraqa;
using data::Value;

namespace {

constexpr double kTol = 1e-3;

// Invoices by cash (1), cheque (2) and on account (4) from 2026-05-09 to 2026-05-16, stored out
// of date order so that the list's number order shows.
class SalesMovementTest : public ::testing::Test {
protected:
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction ui;
    std::int64_t customer = 0;
    std::int64_t before = 0, cashFrom = 0, accountMid = 0, chequeMid = 0, cashTo = 0, after = 0,
                 noTotal = 0;

    void SetUp() override {
        customer = test::addAccount(c(), "زبون الحساب", 8);
        cashTo = invoice("2026-05-15", 1, 40.5);
        before = invoice("2026-05-09", 1, 7);
        cashFrom = invoice("2026-05-10", 1, 100.25, "بيع نقدي");
        accountMid = invoice("2026-05-12", 4, 300, "", customer);
        after = invoice("2026-05-16", 2, 9);
        chequeMid = invoice("2026-05-13", 2, 250);
        noTotal = invoice("2026-05-14", 2, std::nullopt);
    }

    data::Connection& c() { return dm->connection(); }

    std::int64_t invoice(const char* date, int pay, std::optional<double> tot,
                         const std::string& notes = "", std::optional<std::int64_t> account = {}) {
        test::exec(c(),
                   "INSERT INTO Looksys (id_master, idDisplay, dateTran, TimeTran, StNo, NameSt, "
                   "notes, user_id, Tot) VALUES (1, :p, :d, '09:15:00', :a, :n, :notes, 1, :t)",
                   {{"p", Value(pay)},
                    {"d", Value(date)},
                    {"a", account ? Value(static_cast<long long>(*account)) : Value()},
                    {"n", Value(account ? "زبون الحساب" : "زبون نقدي")},
                    {"notes", notes.empty() ? Value() : Value(notes)},
                    {"t", tot ? Value(*tot) : Value()}});
        return c().lastInsertId();
    }

    // The numbers the list shows, walked to its end as the grid does.
    static std::vector<std::int64_t> shown(sales::SalesMovement& m) {
        std::vector<std::int64_t> out;
        auto& list = m.list();
        for (list.first(); !list.eof(); list.next())
            out.push_back(list.integer("id"));
        return out;
    }
    static std::vector<std::int64_t> printed(sales::SalesMovement& m) {
        std::vector<std::int64_t> out;
        for (const auto& r : m.rows())
            out.push_back(r.id);
        return out;
    }
};

void expectTotal(const std::optional<double>& got, const std::optional<double>& want) {
    ASSERT_EQ(got.has_value(), want.has_value());
    if (want) {
        EXPECT_NEAR(*got, *want, kTol);
    }
}

TEST_F(SalesMovementTest, ListsThePeriodBothDaysIncludedWithItsTotal) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        std::vector<std::int64_t> ids;
        std::optional<double> total;
    };
    const Case cases[] = {
        {"from and to days included",
         "2026-05-10",
         "2026-05-15",
         {cashTo, cashFrom, accountMid, chequeMid, noTotal},
         40.5 + 100.25 + 300 + 250},
        {"one day", "2026-05-13", "2026-05-13", {chequeMid}, 250},
        {"a day with an invoice without a total", "2026-05-14", "2026-05-14", {noTotal}, {}},
        {"to before from", "2026-05-15", "2026-05-10", {}, {}},
        {"no invoice in the period", "2026-06-01", "2026-06-30", {}, {}},
    };
    sales::SalesMovement m(*dm, ui);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(m.apply(k.from, k.to));
        EXPECT_EQ(shown(m), k.ids);
        EXPECT_EQ(printed(m), k.ids);
        expectTotal(m.periodTotal(), k.total);
        EXPECT_FALSE(m.methodTotalShown());
        EXPECT_FALSE(m.methodTotal());
        EXPECT_EQ(m.applied().from, k.from);
        EXPECT_EQ(m.applied().to, k.to);
        EXPECT_FALSE(m.applied().payType);
    }
    EXPECT_TRUE(ui.shown().empty());

    // A row as the list shows it and as it prints: the stored fields and the method's name.
    ASSERT_TRUE(m.apply("2026-05-10", "2026-05-12"));
    auto& list = m.list();
    ASSERT_TRUE(list.locate("id", Value(static_cast<long long>(accountMid))));
    EXPECT_EQ(list.text("Lookup_Type_Pay"), "حساب زبون");
    EXPECT_EQ(list.text("NameSt"), "زبون الحساب");
    EXPECT_EQ(list.integer("StNo"), customer);
    const auto rows = m.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, cashFrom);
    EXPECT_EQ(rows[0].date, "2026-05-10");
    EXPECT_EQ(rows[0].time, "09:15:00");
    EXPECT_FALSE(rows[0].account);
    EXPECT_EQ(rows[0].payType, 1);
    EXPECT_EQ(rows[0].payTypeName, "نقداً");
    EXPECT_EQ(rows[0].notes, "بيع نقدي");
    EXPECT_NEAR(rows[0].total, 100.25, kTol);
    EXPECT_EQ(rows[1].account, customer);
    EXPECT_EQ(rows[1].accountName, "زبون الحساب");
}

TEST_F(SalesMovementTest, TheMethodFilterNarrowsTheListAndGivesTheMethodTotal) {
    sales::SalesMovement m(*dm, ui);
    const std::string from = "2026-05-09", to = "2026-05-16";
    const double all = 7 + 100.25 + 300 + 250 + 40.5 + 9;

    // Ticked with no method chosen: the method the list stands on after opening, its first.
    m.setMethodFilter(true);
    ASSERT_TRUE(m.apply(from, to));
    EXPECT_EQ(m.applied().payType, 1);
    EXPECT_EQ(shown(m), (std::vector<std::int64_t>{cashTo, before, cashFrom}));
    EXPECT_EQ(printed(m), shown(m));
    EXPECT_TRUE(m.methodTotalShown());
    expectTotal(m.methodTotal(), 40.5 + 7 + 100.25);
    EXPECT_EQ(m.methodName(), "نقداً");
    // The period's total is of every method, whatever the filter.
    expectTotal(m.periodTotal(), all);

    // Another method chosen: the method total is hidden, the list stays as applied.
    m.chooseMethod(2);
    EXPECT_FALSE(m.methodTotalShown());
    EXPECT_FALSE(m.methodTotal());
    EXPECT_EQ(m.applied().payType, 1);
    EXPECT_EQ(shown(m), (std::vector<std::int64_t>{cashTo, before, cashFrom}));
    expectTotal(m.periodTotal(), all);

    // Applied, the chosen method's invoices and total; one without invoices has none.
    struct Case {
        std::int64_t method;
        std::vector<std::int64_t> ids;
        std::optional<double> total;
        const char* name;
    };
    const Case cases[] = {{2, {after, chequeMid, noTotal}, 259, "صكوك"},
                          {4, {accountMid}, 300, "حساب زبون"},
                          {5, {}, {}, "موبي كاش"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.method);
        m.chooseMethod(k.method);
        ASSERT_TRUE(m.apply(from, to));
        EXPECT_EQ(shown(m), k.ids);
        EXPECT_EQ(printed(m), k.ids);
        EXPECT_TRUE(m.methodTotalShown());
        expectTotal(m.methodTotal(), k.total);
        EXPECT_EQ(m.methodName(), k.name);
        expectTotal(m.periodTotal(), all);
    }

    // Untick: the next apply lists every method and hides the method total.
    m.setMethodFilter(false);
    ASSERT_TRUE(m.apply(from, to));
    EXPECT_EQ(shown(m).size(), 7u);
    EXPECT_FALSE(m.applied().payType);
    EXPECT_FALSE(m.methodTotalShown());
    EXPECT_FALSE(m.methodTotal());

    // Ticked over a "to" before the "from": nothing listed, both totals empty.
    m.setMethodFilter(true);
    m.chooseMethod(1);
    ASSERT_TRUE(m.apply(to, from));
    EXPECT_TRUE(shown(m).empty());
    EXPECT_FALSE(m.periodTotal());
    EXPECT_FALSE(m.methodTotal());

    // On show, only the method total is hidden; the list keeps its result.
    ASSERT_TRUE(m.apply(from, to));
    m.showing();
    EXPECT_FALSE(m.methodTotalShown());
    EXPECT_EQ(shown(m), (std::vector<std::int64_t>{cashTo, before, cashFrom}));
}

TEST_F(SalesMovementTest, ADateThatIsNotACalendarDateIsRefusedAndTheListStays) {
    sales::SalesMovement m(*dm, ui);
    ASSERT_TRUE(m.apply("2026-05-13", "2026-05-13"));
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"2026-02-30", "2026-05-13"}, {"2026-05-01", "13/05/2026"}, {"", "2026-05-13"}}) {
        SCOPED_TRACE(from + " " + to);
        ui.clear();
        EXPECT_FALSE(m.apply(from, to));
        EXPECT_TRUE(ui.saw(sales::kBadReportDate));
        EXPECT_EQ(shown(m), std::vector<std::int64_t>{chequeMid});
        expectTotal(m.periodTotal(), 250);
    }
}

// Invoices entered later under an earlier day: listed with their period, in number order, both
// when they are few among the period's and when many other invoices lie between.
TEST_F(SalesMovementTest, InvoicesEnteredUnderAnEarlierDayAreListedInNumberOrder) {
    test::exec(c(),
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
               "INSERT INTO Looksys (id_master, idDisplay, dateTran, user_id, Tot) "
               "SELECT 1, 1 + i % 2, '2026-06-01', 1, 1 FROM n");
    const auto lateCash = invoice("2026-05-11", 1, 5);
    const auto lateBefore = invoice("2026-05-09", 2, 6);
    sales::SalesMovement m(*dm, ui);
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        std::optional<std::int64_t> method;
        std::vector<std::int64_t> ids;
        std::optional<double> periodTotal, methodTotal;
    };
    const Case cases[] = {
        {"every method",
         "2026-05-10",
         "2026-05-15",
         {},
         {cashTo, cashFrom, accountMid, chequeMid, noTotal, lateCash},
         40.5 + 100.25 + 300 + 250 + 5,
         {}},
        {"cash", "2026-05-10", "2026-05-15", 1, {cashTo, cashFrom, lateCash}, 695.75, 145.75},
        {"the day before", "2026-05-09", "2026-05-09", {}, {before, lateBefore}, 13, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        m.setMethodFilter(k.method.has_value());
        m.chooseMethod(k.method);
        ASSERT_TRUE(m.apply(k.from, k.to));
        EXPECT_EQ(shown(m), k.ids);
        EXPECT_EQ(printed(m), k.ids);
        expectTotal(m.periodTotal(), k.periodTotal);
        expectTotal(m.methodTotal(), k.methodTotal);
    }
    // The invoices of June lie between: a period over May and June lists every one, in order.
    m.setMethodFilter(false);
    ASSERT_TRUE(m.apply("2026-05-01", "2026-06-30"));
    const auto ids = shown(m);
    EXPECT_EQ(ids.size(), 3009u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(ids.front(), cashTo);
    EXPECT_EQ(ids.back(), lateBefore);
    expectTotal(m.periodTotal(), 7 + 100.25 + 300 + 250 + 40.5 + 9 + 3000 + 5 + 6);
}

// The functions the command line and the prints share with the screen.
TEST_F(SalesMovementTest, RowsAndTotalsOfAFilter) {
    const sales::SalesMovementFilter all{"2026-05-10", "2026-05-15", std::nullopt};
    const sales::SalesMovementFilter cheque{"2026-05-10", "2026-05-15", 2};
    EXPECT_EQ(sales::salesMovementRows(c(), all).size(), 5u);
    const auto rows = sales::salesMovementRows(c(), cheque);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, chequeMid);
    EXPECT_EQ(rows[1].id, noTotal);
    EXPECT_EQ(rows[1].total, 0) << "no total reads as 0";
    const auto t = sales::salesMovementTotals(c(), cheque);
    expectTotal(t.period, 40.5 + 100.25 + 300 + 250);
    expectTotal(t.method, 250);
    EXPECT_FALSE(sales::salesMovementTotals(c(), all).method);
    EXPECT_EQ(sales::payTypeName(c(), 42), "تسوية");
    EXPECT_EQ(sales::payTypeName(c(), 99), "");
}

} // namespace
