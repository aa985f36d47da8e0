/*
 * Tests the list of receipts between two dates on a test database, without any window. SetUp
 * stores two accounts and six receipts with plain SQL and keeps their ids; the tests then apply a
 * range and filters and compare the ids listed and printed with those kept. The data module
 * outlives the objects under test, so a range or filter can carry over from one object to the
 * next: one test relies on that, another clears the filters after each case. The scripted
 * interaction records messages, so that refusals can be checked.
 */
#include "accounts/account_rules.h"
#include "accounts/receipts_by_period.h"
#include "shell/interaction.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace zumraqa;
using data::Value;

namespace {

constexpr double kTol = 1e-3;
const std::string kDay = "2026-05-10";

// A shop with two accounts and receipts by several methods on one day and the days round it.
class ReceiptsByPeriodTest : public ::testing::Test {
protected:
    // Declared before dm, which is made from it, so it is built first and destroyed after dm.
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction ui;
    std::int64_t ali = 0, omar = 0;
    // Receipt numbers of the day by method: cash 1, cheque 2, e-pay 3, other 42.
    std::int64_t cashAli = 0, chequeOmar = 0, ePayAli = 0, otherOmar = 0, dayBefore = 0,
                 dayAfter = 0;

    void SetUp() override {
        accounts::installAccountRules(*dm);
        ali = test::addAccount(c(), "علي المشتري", accounts::kCustomersType);
        omar = test::addAccount(c(), "عمر التاجر", accounts::kCustomersType);
        // Ids rise in the order stored, and the tests expect the lists in that order. The day
        // after's receipt goes in between the day's second and third, so the day's ids are not one
        // unbroken run.
        dayBefore = receipt(ali, "2026-05-09", 1, 7);
        cashAli = receipt(ali, kDay, 1, 100.25, "دفعة نقدية");
        chequeOmar = receipt(omar, kDay, 2, 250);
        dayAfter = receipt(omar, "2026-05-11", 2, 9);
        ePayAli = receipt(ali, kDay, 3, 40.5);
        otherOmar = receipt(omar, kDay, 42, -3);
    }

    data::Connection& c() { return dm->connection(); }

    // Stores the row directly, past the class under test, and takes the highest id in the table as
    // the new one; that holds as long as nothing else inserts between the two statements.
    std::int64_t receipt(std::int64_t account, const std::string& date, int method, double amount,
                         const std::string& notes = "") {
        test::exec(c(),
                   "INSERT INTO in_money (no_st, value1, notes, TranDate, Type_Pay, USer_id) "
                   "VALUES (:a, :v, :n, :d, :p, 1)",
                   {{"a", Value(static_cast<long long>(account))},
                    {"v", Value(amount)},
                    {"n", Value(notes)},
                    {"d", Value(date)},
                    {"p", Value(method)}});
        return data::queryScalar(c(), "SELECT max(id) FROM in_money").toInt();
    }

    // The numbers the list shows, in its order.
    static std::vector<std::int64_t> listed(accounts::ReceiptsByPeriod& r) {
        std::vector<std::int64_t> ids;
        auto& l = r.list();
        // A list that is not open counts as empty. The walk below leaves the cursor at the end, so
        // a test that reads fields afterwards has to locate a row first.
        if (!l.active()) return ids;
        for (l.first(); !l.eof(); l.next())
            ids.push_back(l.integer("id"));
        return ids;
    }
};

TEST_F(ReceiptsByPeriodTest, OneDayListsEveryMethodOfThatDayWithNamesAndPrintsTheSame) {
    accounts::ReceiptsByPeriod r(*dm, ui);
    r.showing();
    EXPECT_TRUE(listed(r).empty()) << "nothing before a range is applied";
    EXPECT_TRUE(r.printRows().empty());

    ASSERT_TRUE(r.apply(kDay, kDay));
    const std::vector<std::int64_t> day = {cashAli, chequeOmar, ePayAli, otherOmar};
    EXPECT_EQ(listed(r), day);

    auto& l = r.list();
    ASSERT_TRUE(l.locate("id", Value(static_cast<long long>(cashAli))));
    EXPECT_EQ(l.text("Lookup_Type"), "نقداً");
    EXPECT_EQ(l.text("Lookup_AccName"), "علي المشتري");
    EXPECT_EQ(l.text("TranDate"), kDay);
    EXPECT_NEAR(l.amount("value1"), 100.25, kTol);
    ASSERT_TRUE(l.locate("id", Value(static_cast<long long>(chequeOmar))));
    EXPECT_EQ(l.text("Lookup_Type"), "صكوك");
    EXPECT_EQ(l.text("Lookup_AccName"), "عمر التاجر");

    // The print takes exactly what the list shows, with the names, amounts and notes.
    const auto rows = r.printRows();
    std::vector<std::int64_t> printed;
    double total = 0;
    for (const auto& row : rows) {
        printed.push_back(row.id);
        total += row.amount;
    }
    EXPECT_EQ(printed, day);
    // 100.25 + 250 + 40.5 - 3 = 387.75: the negative receipt must be neither dropped nor taken
    // without its sign.
    EXPECT_NEAR(total, 100.25 + 250 + 40.5 - 3, kTol);
    EXPECT_EQ(rows[0].payTypeName, "نقداً");
    EXPECT_EQ(rows[0].accountName, "علي المشتري");
    EXPECT_EQ(rows[0].notes, "دفعة نقدية");

    // A wider range takes both ends; a range the wrong way round takes nothing.
    ASSERT_TRUE(r.apply("2026-05-09", "2026-05-11"));
    EXPECT_EQ(listed(r).size(), 6u);
    // Both dates are valid, so apply succeeds; their order is no reason to refuse.
    ASSERT_TRUE(r.apply("2026-05-11", "2026-05-09"));
    EXPECT_TRUE(listed(r).empty());
    EXPECT_TRUE(r.printRows().empty()) << "an empty list prints nothing";
}

TEST_F(ReceiptsByPeriodTest, MethodAndAccountFilters) {
    // Expected receipts by their place among the day's: 0 cash (ali), 1 cheque (omar),
    // 2 e-pay (ali), 3 other (omar).
    struct Case {
        const char* what;
        std::optional<std::int64_t> method;
        // The chosen method counts only while this is set; the first two cases differ in nothing
        // else.
        bool ticked;
        int account; // 0: every account, 1: ali, 2: omar
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"method chosen, not ticked", 2, false, 0, {0, 1, 2, 3}},
        {"method chosen and ticked", 2, true, 0, {1}},
        {"ticked without a method", {}, true, 0, {0, 1, 2, 3}},
        {"account", {}, false, 1, {0, 2}},
        {"account and method", 1, true, 1, {0}},
        {"other account, unticked", 1, false, 2, {1, 3}},
        {"a method with no receipt", 5, true, 0, {}},
    };
    // Same order as the indexes in the cases: {0, 2} under "account" becomes the ids of ali's cash
    // and e-pay receipts.
    const std::int64_t day[] = {cashAli, chequeOmar, ePayAli, otherOmar};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        accounts::ReceiptsByPeriod r(*dm, ui);
        r.showing();
        r.chooseMethod(k.method);
        r.setMethodFilter(k.ticked);
        // The explicit optional gives both branches a common type; a bare integer beside nullopt
        // would not compile.
        r.setAccount(k.account == 0 ? std::nullopt
                                    : std::optional<std::int64_t>(k.account == 1 ? ali : omar));
        ASSERT_TRUE(r.apply(kDay, kDay));
        std::vector<std::int64_t> want;
        for (int i : k.expected)
            want.push_back(day[i]);
        EXPECT_EQ(listed(r), want);
        std::vector<std::int64_t> printed;
        for (const auto& row : r.printRows())
            printed.push_back(row.id);
        EXPECT_EQ(printed, want);
        // Back to every method and account for the next case (the module keeps its queries).
        r.setMethodFilter(false);
        r.setAccount(std::nullopt);
    }

    // Ticking and unticking reads the list again at once, over the range applied.
    accounts::ReceiptsByPeriod r(*dm, ui);
    ASSERT_TRUE(r.apply(kDay, kDay));
    // Unticked, the choice changes nothing and four stay listed. Ticking leaves the e-pay receipt,
    // and choosing 42 while ticked swaps it for the other one without a new apply.
    r.chooseMethod(3);
    EXPECT_EQ(listed(r).size(), 4u);
    r.setMethodFilter(true);
    EXPECT_EQ(listed(r), std::vector<std::int64_t>{ePayAli});
    r.chooseMethod(42);
    EXPECT_EQ(listed(r), std::vector<std::int64_t>{otherOmar});
    r.setMethodFilter(false);
    EXPECT_EQ(listed(r).size(), 4u);
}

TEST_F(ReceiptsByPeriodTest, KeepsItsRangeBetweenShowingsAndRefusesBadDates) {
    {
        accounts::ReceiptsByPeriod r(*dm, ui);
        ASSERT_TRUE(r.apply(kDay, kDay));
    }
    // Stored meanwhile (by another screen or program): the next showing lists it.
    const std::int64_t later = receipt(omar, kDay, 5, 12);
    // This object is given no range of its own, yet it lists the day, so the range must be kept
    // outside the first object, which is gone. The day's four and the late one make five; the late
    // one has the highest id and comes last.
    accounts::ReceiptsByPeriod again(*dm, ui);
    again.showing();
    EXPECT_EQ(again.from(), kDay);
    EXPECT_EQ(listed(again).back(), later);
    EXPECT_EQ(listed(again).size(), 5u);

    // A day February does not have, a missing end and a date in another format. With c_str() every
    // pair holds two const char*, the one type a braced list needs to be looped over.
    for (const auto& [from, to] :
         {std::pair{"2026-02-30", kDay.c_str()}, std::pair{kDay.c_str(), ""},
          std::pair{"10/05/2026", kDay.c_str()}}) {
        // Drops the messages of the case before, so that saw() below can only be true through this
        // refusal.
        ui.clear();
        EXPECT_FALSE(again.apply(from, to)) << from << " " << to;
        EXPECT_TRUE(ui.saw(accounts::kBadPeriodDate));
        EXPECT_EQ(listed(again).size(), 5u) << "the list stays";
    }
}

} // namespace
