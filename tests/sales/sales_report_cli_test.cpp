// The sales movement report on the command line, run through the real program on a real
// database.
#include "shell/database_setup.h"
#include "support/cli_support.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

using namespace zumraqa;
using nlohmann::json;
using test::has;

namespace {

// Amounts are doubles, so they are compared within a thousandth, far finer than the quarter that
// is the smallest fraction used in the amounts here.
constexpr double kTol = 1e-3;

// Invoices by cash, cheque and on account on 2026-05-10 to 2026-05-12 and one on each day
// round them; a reporter who holds the reports right and a seller who does not.
struct Shop : test::CliShop {
    std::int64_t customer = 0;
    // Ids of the four invoices inside the period. Those of the days on either side are not kept,
    // since no expected list may contain them.
    std::int64_t cashFrom = 0, chequeMid = 0, accountTo = 0, cashMid = 0;

    Shop() {
        auto c = db.connect();
        customer = test::addAccount(*c, "زبون الحساب", 8);
        shell::addUser(*c, "reporter", "reporter-pw", {"B_Reports"});
        shell::addUser(*c, "seller", "seller-pw", {"B_Sales"});
        // The days just outside the period carry small amounts of their own. If a bound slipped by
        // one day, the total of 1500.75 would become 1507.75 with this invoice or 1509.75 with the
        // one of the 13th.
        invoice(*c, "2026-05-09", 1, 7);
        cashFrom = invoice(*c, "2026-05-10", 1, 1200.25, "بيع نقدي");
        chequeMid = invoice(*c, "2026-05-11", 2, 250);
        accountTo = invoice(*c, "2026-05-12", 4, 40.5, "", customer);
        // Stored after the invoice of the 12th although its date is earlier. The expected lists
        // put it last, so they show that the rows follow the order of storing and not the date.
        cashMid = invoice(*c, "2026-05-11", 1, 10);
        invoice(*c, "2026-05-13", 2, 9);
    }
    // Writes the row straight into the table, so date, time and total are exactly those given. The
    // payment method goes into idDisplay; without an account StNo is NULL and the name is that of
    // a cash customer.
    static std::int64_t invoice(data::Connection& c, const char* date, int pay, double tot,
                                const std::string& notes = "",
                                std::optional<std::int64_t> account = {}) {
        test::exec(c,
                   "INSERT INTO Looksys (id_master, idDisplay, dateTran, TimeTran, StNo, NameSt, "
                   "notes, user_id, Tot) VALUES (1, :p, :d, '11:05:00', :a, :n, :notes, 1, :t)",
                   {{"p", data::Value(pay)},
                    {"d", data::Value(date)},
                    {"a", account ? data::Value(static_cast<long long>(*account)) : data::Value()},
                    {"n", data::Value(account ? "زبون الحساب" : "زبون نقدي")},
                    {"notes", notes.empty() ? data::Value() : data::Value(notes)},
                    {"t", data::Value(tot)}});
        // Read before the connection inserts anything else, because a later insert would replace
        // the value.
        return c.lastInsertId();
    }
};

// Keeps the order of the rows, so comparing the result with a list checks the order as well as the
// members.
std::vector<std::int64_t> ids(const json& report) {
    std::vector<std::int64_t> out;
    for (const auto& r : report["rows"])
        out.push_back(r["id"].get<std::int64_t>());
    return out;
}

// No expected value means that the report must give null. A total of 0 would fail, since nothing
// to add up and a sum of zero are reported differently.
void expectTotal(const json& v, std::optional<double> want) {
    if (!want) {
        EXPECT_TRUE(v.is_null()) << v;
        return;
    }
    // Stops here when the value is no number, because get<double>() would throw. The ASSERT leaves
    // this helper alone and the calling test goes on with its next check.
    ASSERT_TRUE(v.is_number()) << v;
    EXPECT_NEAR(v.get<double>(), *want, kTol);
}

// The value of a total printed under the rows ("KEY  VALUE"), empty when it is not printed.
std::optional<std::string> total(const std::string& out, const std::string& key) {
    // The line break before the key and the blank after it make the match whole: "Sum_tot " is not
    // found inside "Sum_tot_Type_Pay", so the two totals cannot be mixed up.
    const std::size_t at = out.find("\n" + key + " ");
    if (at == std::string::npos) return std::nullopt;
    // Skips the padding between key and value, then takes the text up to the end of the line. On a
    // last line without a break, find gives npos and substr takes the rest.
    const std::size_t start = out.find_first_not_of(' ', at + key.size() + 1);
    return out.substr(start, out.find('\n', start) - start);
}

// Builds the arguments with both dates first and the further options behind them, in the order
// given.
std::vector<std::string> period(const char* from, const char* to,
                                const std::vector<std::string>& more = {}) {
    std::vector<std::string> a = {"sales-report", "--from", from, "--to", to};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

TEST(SalesReportCli, ListsThePeriodByMethodWithThePeriodAndMethodTotals) {
    Shop shop;
    const double all = 1200.25 + 250 + 40.5 + 10;
    // In a case, an empty total stands for null in the report. The options are either empty or
    // "--pay" followed by its number, because the loop below reads the method from options[1].
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        std::vector<std::string> options;
        std::vector<std::int64_t> expected;
        std::optional<double> periodTotal, methodTotal;
    };
    // The period's total ignores the method: with cash chosen it stays 1500.75, while the method's
    // own is 1200.25 + 10 = 1210.25. A method without invoices still has the period's total but no
    // total of its own, and a reversed period is an empty report, not an error.
    const Case cases[] = {
        {"every method",
         "2026-05-10",
         "2026-05-12",
         {},
         {shop.cashFrom, shop.chequeMid, shop.accountTo, shop.cashMid},
         all,
         {}},
        {"cash",
         "2026-05-10",
         "2026-05-12",
         {"--pay", "1"},
         {shop.cashFrom, shop.cashMid},
         all,
         1210.25},
        {"cheque", "2026-05-10", "2026-05-12", {"--pay", "2"}, {shop.chequeMid}, all, 250},
        {"a method with none", "2026-05-10", "2026-05-12", {"--pay", "5"}, {}, all, {}},
        {"to before from", "2026-05-12", "2026-05-10", {"--pay", "1"}, {}, {}, {}},
        {"a period without invoices", "2027-01-01", "2027-01-31", {}, {}, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const json r = shop.ok(period(k.from, k.to, k.options));
        EXPECT_EQ(r["from"], k.from);
        EXPECT_EQ(r["to"], k.to);
        EXPECT_EQ(ids(r), k.expected);
        expectTotal(r["Sum_tot"], k.periodTotal);
        expectTotal(r["Sum_tot_Type_Pay"], k.methodTotal);
        if (k.options.empty())
            EXPECT_TRUE(r["Type_Pay"].is_null());
        else
            EXPECT_EQ(r["Type_Pay"], std::stoll(k.options[1]));
    }

    // The rows under the stored field names, with the method's name.
    const json r = shop.ok(period("2026-05-10", "2026-05-12"));
    // The first row is the cash invoice of the 10th, stored with a note and without an account, so
    // it shows both a filled and a null field.
    const json& first = r["rows"][0];
    EXPECT_EQ(first["dateTran"], "2026-05-10");
    EXPECT_EQ(first["TimeTran"], "11:05:00");
    EXPECT_TRUE(first["StNo"].is_null());
    EXPECT_EQ(first["NameSt"], "زبون نقدي");
    EXPECT_EQ(first["idDisplay"], 1);
    EXPECT_EQ(first["Lookup_Type_Pay"], "نقداً");
    EXPECT_EQ(first["notes"], "بيع نقدي");
    EXPECT_NEAR(first["Tot"].get<double>(), 1200.25, kTol);
    // The third row is the invoice on account. Its empty note was stored as NULL and must come out
    // as null, not as an empty text.
    const json& onAccount = r["rows"][2];
    EXPECT_EQ(onAccount["StNo"], shop.customer);
    EXPECT_EQ(onAccount["Lookup_Type_Pay"], "حساب زبون");
    EXPECT_TRUE(onAccount["notes"].is_null());
}

TEST(SalesReportCli, TheTextGivesTheRowsThenTheTotals) {
    Shop shop;
    const auto all = shop.cli(period("2026-05-10", "2026-05-12"));
    ASSERT_EQ(all.status, 0) << all.err;
    for (const std::string& s :
         {std::string("Lookup_Type_Pay"), std::string("صكوك"), std::string("بيع نقدي"),
          std::to_string(shop.accountTo), std::string("1200.25")})
        EXPECT_TRUE(has(all.out, s)) << s << "\n" << all.out;
    // The totals follow the rows: the count, the period's total, and no method total unasked.
    EXPECT_GT(all.out.find("\ninvoices"), all.out.find("1200.25")) << all.out;
    // Four invoices lie in the period, and the text must give the same 1500.75 as the JSON report.
    // The missing method total shows that the line is left out rather than printed empty.
    EXPECT_EQ(total(all.out, "invoices"), "4") << all.out;
    EXPECT_EQ(total(all.out, "Sum_tot"), "1500.75") << all.out;
    EXPECT_EQ(total(all.out, "Sum_tot_Type_Pay"), std::nullopt) << all.out;

    const auto cash = shop.cli(period("2026-05-10", "2026-05-12", {"--pay", "1"}));
    ASSERT_EQ(cash.status, 0) << cash.err;
    // The cheque method's name appeared in the full report, so its absence here shows that the
    // rows were filtered. The period's total below still counts the cheque.
    EXPECT_FALSE(has(cash.out, "صكوك")) << cash.out;
    EXPECT_EQ(total(cash.out, "invoices"), "2") << cash.out;
    EXPECT_EQ(total(cash.out, "Sum_tot"), "1500.75") << cash.out;
    EXPECT_EQ(total(cash.out, "Sum_tot_Type_Pay"), "1210.25") << cash.out;
}

TEST(SalesReportCli, RefusesBadUsageAnEmptyPrintAndAUserWithoutTheReportsRight) {
    Shop shop;
    // Both paths lie in the test's own directory, so a file found there later can only come from
    // these runs.
    const std::string pdf = shop.dir.file("sales.pdf");
    const std::string xlsx = shop.dir.file("sales.xlsx");
    struct Bad {
        const char* what;
        std::vector<std::string> args;
    };
    // Each entry breaks one rule of usage. 2026-02-30 has the right form but is no day, and "1 or
    // 1=1" begins with a digit, so the whole value has to be a number. Two forms of output exclude
    // each other in whichever order they are given.
    const Bad bad[] = {
        {"no to", {"sales-report", "--from", "2026-05-10"}},
        {"no from", {"sales-report", "--to", "2026-05-10"}},
        {"not a calendar date", period("2026-02-30", "2026-05-10")},
        {"a date written otherwise", period("10/05/2026", "2026-05-10")},
        {"a method that is not a number",
         period("2026-05-10", "2026-05-12", {"--pay", "1 or 1=1"})},
        {"json and pdf", period("2026-05-10", "2026-05-12", {"--json", "--pdf", pdf})},
        {"pdf and xlsx", period("2026-05-10", "2026-05-12", {"--pdf", pdf, "--xlsx", xlsx})},
        {"json and xlsx", period("2026-05-10", "2026-05-12", {"--xlsx", xlsx, "--json"})},
        {"an option it does not take", period("2026-05-10", "2026-05-12", {"--account", "1"})},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        const auto r = shop.cli(b.args);
        // Status 2 stands for wrong usage. The well-formed commands further down that cannot be
        // carried out end with 1.
        EXPECT_EQ(r.status, 2) << r.err;
    }
    // Some of the refused commands named these files, so the refusal has to come before any output
    // is opened.
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(std::filesystem::exists(xlsx));

    // An empty list prints nothing, and says so.
    const auto empty = shop.cli(period("2027-01-01", "2027-01-31", {"--pdf", pdf}));
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(has(empty.err, "nothing was printed")) << empty.err;
    EXPECT_FALSE(std::filesystem::exists(pdf));

    // This user holds B_Sales alone. The message has to name the right that is missing, and the
    // output has to stay empty so that no row gets out before the check.
    const auto seller = shop.as("seller", "seller-pw", period("2026-05-10", "2026-05-12"));
    EXPECT_EQ(seller.status, 1);
    EXPECT_TRUE(has(seller.err, "B_Reports")) << seller.err;
    EXPECT_TRUE(seller.out.empty()) << seller.out;
    // Here --json stands before the command's name, where it is accepted too. The one cheque of
    // the period is the expected row.
    const auto reporter = shop.as(
        "reporter", "reporter-pw",
        {"--json", "sales-report", "--from", "2026-05-10", "--to", "2026-05-12", "--pay", "2"});
    ASSERT_EQ(reporter.status, 0) << reporter.err;
    EXPECT_EQ(ids(json::parse(reporter.out)), std::vector<std::int64_t>{shop.chequeMid});
}

} // namespace
