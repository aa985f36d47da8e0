/*
 * Builds demo shop databases and reads them back through SQL to see that their rows agree with
 * each other. One fixture makes the small shop once for its whole suite and gives each test its
 * own connection to that file, so a change made to the file by one test would be seen by those
 * after it. The consistency checks count rows that break a rule and expect zero, and counts above
 * zero beside them show there was something to check. The remaining tests build files of their
 * own, to try a two-year history, a repeated seed, progress reports and failed creation.
 */
#include "data/data_module.h"
#include "data/errors.h"
#include "data/schema.h"
#include "data/sqlcipher_connection.h"
#include "shell/auth.h"
#include "demo/demo_database.h"
#include "shell/interaction.h"
#include "stock/stock.h"
#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace zumraqa;
using data::Value;

namespace {

std::int64_t count(data::Connection& c, const std::string& sql) {
    return data::queryScalar(c, sql).toInt();
}

// Every row of a table as text, in key order, to compare two files.
std::vector<std::string> dump(data::Connection& c, const std::string& table) {
    // The sort is on the table's first column, so tables compared this way need distinct values
    // there; SQL promises no order among ties, and equal tables could then look different.
    auto st = c.prepare("SELECT * FROM " + data::Connection::quote(table) + " ORDER BY 1");
    std::vector<std::string> rows;
    while (st->step()) {
        std::string r;
        // Each value ends in a bar so that neighbouring columns can't run together: 1 and 23 give
        // "1|23|", while 12 and 3 give "12|3|".
        for (int i = 0; i < st->columnCount(); ++i)
            r += st->column(i).keyString() + "|";
        rows.push_back(r);
    }
    return rows;
}

// Keeps each progress report in the order it arrives, so a test can look at the whole sequence
// after the run. Everything else an interaction does is left to the scripted base class.
class ProgressLog : public shell::ScriptedInteraction {
public:
    void progress(const std::string& caption, long long done, long long total) override {
        calls.push_back({caption, done, total});
    }
    struct Call {
        std::string caption;
        long long done, total;
    };
    std::vector<Call> calls;
};

// Documents: header table, line table, the account type their StNo names.
struct DocKind {
    const char *header, *lines;
    // The type_class that the STUDENT row named by a header's StNo must have.
    int accountType;
};
// Each return table takes the account type of the documents it reverses: Looksys2 shares 8 with
// Looksys, and Looksys3 shares 7 with Looksys1. The document tests loop over this table, so a new
// kind of document added here is checked by both.
const DocKind kDocs[] = {{"Looksys", "d_z", 8},
                         {"Looksys1", "d_z1", 7},
                         {"Looksys2", "d_z2", 8},
                         {"Looksys3", "d_z3", 7}};

// The small demo is made once: hashing the users' passwords is the slow part.
class SmallDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Held by pointer so that the directory lives only from suite set-up to tear-down. It has
        // to exist before s_path can be taken from it.
        s_dir = new test::TempDir;
        s_path = s_dir->file("demo.db");
        // The summary is kept because it holds the plain passwords and the generator's own row
        // counts, which the login and count tests compare with the file.
        s_summary = demo::createDemoDatabase(s_path, test::kKey, demo::DemoScale::Small);
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    // A new connection for each test lets one test give its connection away without leaving the
    // next one with none.
    void SetUp() override { c = data::SqlCipherConnection::open(s_path, test::kKey); }

    std::unique_ptr<data::Connection> c;
    static inline test::TempDir* s_dir = nullptr;
    static inline std::string s_path;
    static inline demo::DemoSummary s_summary;
};

TEST_F(SmallDemo, OpensOnlyWithItsKeyAndEveryStartUpDatasetOpens) {
    // The wrong key must be refused by open itself, not by the first query after it. That the
    // right key works was already shown by SetUp.
    EXPECT_THROW(data::SqlCipherConnection::open(s_path, "another key"), data::OpenError);
    // The module takes over the connection, so c is null from here on and must not be used again
    // in this test.
    data::DataModule dm(std::move(c));
    // Failures come back as a list, so each broken dataset is reported by name instead of the test
    // stopping at the first.
    const auto failures = dm.create();
    for (const auto& f : failures)
        ADD_FAILURE() << f.dataset << ": " << f.message;
}

TEST_F(SmallDemo, UsersLogInWithTheirPasswordsAndHoldDifferentRights) {
    struct Case {
        const char* user;
        // Samples of the rights, not full lists: a right in neither list goes unchecked, such as
        // B_out_money for the cashier.
        std::vector<std::string> has, hasNot;
    };
    const Case cases[] = {
        {"admin", {"ADMIN", "B_Sales", "B_Accounts", "B_items", "B_buy", "B_Setting"}, {}},
        {"cashier",
         {"B_Sales"},
         {"ADMIN", "B_Accounts", "B_in_money", "B_items", "B_buy", "B_Setting"}},
        {"accountant",
         {"B_Accounts", "B_in_money", "B_out_money", "B_Account_Sheet"},
         {"ADMIN", "B_Sales", "B_items", "B_buy"}},
        {"storekeeper", {"B_items", "B_buy"}, {"ADMIN", "B_Sales", "B_Accounts", "B_in_money"}},
    };
    // Together with finding each name below, equal sizes mean the summary holds exactly these
    // users. Stopping here on a mismatch also protects the two indexes on the next line.
    ASSERT_EQ(s_summary.users.size(), std::size(cases));
    EXPECT_NE(s_summary.users[0].password, s_summary.users[1].password);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.user);
        auto it = std::find_if(s_summary.users.begin(), s_summary.users.end(),
                               [&](auto& u) { return u.name == k.user; });
        ASSERT_NE(it, s_summary.users.end());
        EXPECT_GE(it->password.size(), 8u);
        shell::LoggedInUser u;
        // Uses the program's own login with the plain password from the summary, which proves the
        // stored hash belongs to it. The call also fills u, so the rights below mean nothing
        // unless it succeeded.
        ASSERT_EQ(shell::checkLogin(*c, k.user, it->password, &u), shell::LoginResult::Ok);
        for (auto& r : k.has)
            EXPECT_TRUE(u.has(r)) << r;
        for (auto& r : k.hasNot)
            EXPECT_FALSE(u.has(r)) << r;
    }
}

// Three figures must agree for each kind of row: what the file holds, what the generator reported,
// and what was planned. The first two must match exactly, the plan only roughly.
TEST_F(SmallDemo, CountsMatchTheSummaryAndTheSmallShop) {
    const auto v = demo::demoVolumes(demo::DemoScale::Small);
    struct Case {
        const char* sql;
        std::int64_t summary, planned;
    };
    const Case cases[] = {
        {"SELECT count(*) FROM ITEMS", s_summary.items, v.items},
        {"SELECT count(*) FROM STUDENT", s_summary.accounts,
         v.customers + v.suppliers + v.expenseAccounts},
        {"SELECT count(*) FROM Looksys", s_summary.salesInvoices, v.salesInvoices},
        {"SELECT count(*) FROM d_z", s_summary.salesLines, v.salesLines},
        {"SELECT count(*) FROM Looksys1", s_summary.supplyInvoices, v.supplyInvoices},
        {"SELECT (SELECT count(*) FROM Looksys2) + (SELECT count(*) FROM Looksys3)",
         s_summary.returns, v.salesReturns + v.purchaseReturns},
        {"SELECT count(*) FROM in_money", s_summary.receipts, v.receipts},
        {"SELECT count(*) FROM out_money", s_summary.payments,
         v.supplierPayments + v.expensePayments},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sql);
        EXPECT_EQ(count(*c, k.sql), k.summary);
        // The plan may be missed by 5 percent either way: with 200 rows planned, 190 to 210 pass.
        EXPECT_NEAR(double(k.summary), double(k.planned), 0.05 * double(k.planned));
        // A planned count of 0 would make the tolerance 0 as well, and an empty table would then
        // pass both checks above.
        EXPECT_GT(k.summary, 0);
    }
    // The STUDENT total could be reached with accounts of one kind alone, so each kind is looked
    // for separately.
    for (int type : {7, 8, 9})
        EXPECT_GT(
            count(*c, "SELECT count(*) FROM STUDENT WHERE type_class = " + std::to_string(type)),
            0);
    EXPECT_GT(count(*c, "SELECT count(*) FROM STUDENT WHERE bal <> 0"), 0);
    EXPECT_GT(count(*c, "SELECT count(*) FROM barcode"), 0);
    // More than one employee must have both a job and a nation that exist in their lookup tables.
    EXPECT_GT(
        count(*c,
              "SELECT count(*) FROM Employee WHERE ID_JOB IN (SELECT id FROM job) AND ID_Nation IN "
              "(SELECT id FROM nation)"),
        1);
    // The company must have a name of its own, not the bare Arabic word for "the company".
    EXPECT_NE(data::queryScalar(*c, "SELECT CompanyName FROM infoCompany").toString(), "الشركة");
}

TEST_F(SmallDemo, DocumentTotalsEqualTheirLinesAndEveryLineNamesItsItem) {
    for (const auto& d : kDocs) {
        SCOPED_TRACE(d.header);
        const std::string h = d.header, l = d.lines;
        // total() gives 0 where sum() would give NULL for a header without lines. With sum() the
        // comparison would be NULL and such a header would slip through uncounted. The 0.001
        // absorbs floating-point rounding.
        EXPECT_EQ(count(*c, "SELECT count(*) FROM " + h +
                                " x WHERE abs(Tot - (SELECT total(Amount) FROM " + l +
                                " WHERE id_m = x.id)) > 0.001"),
                  0);
        // A header with no lines and a Tot of 0 satisfies the query above, so it is looked for
        // here.
        EXPECT_EQ(count(*c, "SELECT count(*) FROM " + h + " x WHERE NOT EXISTS (SELECT 1 FROM " +
                                l + " WHERE id_m = x.id)"),
                  0);
        // The opposite direction: lines whose header doesn't exist, which the queries above can't
        // find because they start from the headers.
        EXPECT_EQ(count(*c, "SELECT count(*) FROM " + l + " WHERE id_m NOT IN (SELECT id FROM " +
                                h + ")"),
                  0);
        // Three pieces at 2.5 must have an Amount of 7.5.
        EXPECT_EQ(count(*c, "SELECT count(*) FROM " + l +
                                " WHERE abs(Amount - Qty * Price) > 0.001 OR Qty <= 0"),
                  0);
        // The left join keeps lines whose item is gone, so they can be counted. A line carries its
        // own copy of the item's name cut to 35, and substr counts characters, not bytes, so
        // Arabic names are cut at the same place.
        EXPECT_EQ(count(*c, "SELECT count(*) FROM " + l +
                                " d LEFT JOIN ITEMS i ON i.ID = d.id_item WHERE i.ID IS NULL "
                                "OR d.items <> substr(i.ITEM, 1, 35) OR d.ID_uNIT NOT IN (SELECT "
                                "id FROM Unit_Item)"),
                  0);
    }
}

TEST_F(SmallDemo, DocumentsAndVouchersNameExistingAccountsOfTheRightKind) {
    for (const auto& d : kDocs) {
        SCOPED_TRACE(d.header);
        const std::string h = d.header;
        // StNo may be empty, but once set it must lead to an account of the right type whose name
        // equals the copy kept on the document.
        EXPECT_EQ(
            count(*c, "SELECT count(*) FROM " + h +
                          " x LEFT JOIN STUDENT s ON s.no_st = x.StNo WHERE x.StNo IS NOT NULL"
                          " AND (s.no_st IS NULL OR s.type_class <> " +
                          std::to_string(d.accountType) + " OR x.NameSt <> s.name_st)"),
            0);
        // The query above lets a document go without an account; those with idDisplay 4 may not.
        EXPECT_EQ(count(*c, "SELECT count(*) FROM " + h + " WHERE idDisplay = 4 AND StNo IS NULL"),
                  0);
        EXPECT_EQ(
            count(*c, "SELECT count(*) FROM " + h +
                          " WHERE idDisplay NOT IN (SELECT id FROM Type_Pay) OR user_id NOT IN "
                          "(SELECT id FROM users)"),
            0);
    }
    EXPECT_EQ(
        count(*c,
              "SELECT count(*) FROM Looksys WHERE id_master NOT IN (SELECT ID FROM YEAR_DIPLOMA)"),
        0);
    // Without such an invoice, the idDisplay 4 rule would pass for sales with nothing to test.
    EXPECT_GT(count(*c, "SELECT count(*) FROM Looksys WHERE idDisplay = 4"), 0);
    struct Voucher {
        const char* table;
        const char* types;
    };
    // The types are written as an SQL list and pasted after NOT IN. Receipts may come from type 8
    // only, while payments may go to type 7 or 9.
    for (const Voucher& v : {Voucher{"in_money", "(8)"}, Voucher{"out_money", "(7, 9)"}}) {
        SCOPED_TRACE(v.table);
        const std::string t = v.table;
        // Unlike a document, a voucher always needs an account: an empty no_st joins to nothing
        // and is counted as wrong.
        EXPECT_EQ(count(*c, "SELECT count(*) FROM " + t +
                                " x LEFT JOIN STUDENT s ON s.no_st = x.no_st WHERE s.no_st IS NULL"
                                " OR s.type_class NOT IN " +
                                v.types),
                  0);
        EXPECT_EQ(count(*c, "SELECT count(*) FROM " + t +
                                " WHERE value1 <= 0 OR Type_Pay NOT IN (SELECT id FROM Type_Pay)"
                                " OR USer_id NOT IN (SELECT id FROM users)"),
                  0);
    }
}

TEST_F(SmallDemo, LinesArePricedByTheirUnitAndTheInvoiceType) {
    struct Case {
        const char* what;
        const char* sql;
    };
    // Boxes cost PRICE_BOX on either type of invoice, so that query needs no header; pieces need
    // it, since id_master 1 takes PRICE_ONE and 2 takes Rate. The last query keeps the prices in
    // order: a box of 12 pieces costing 2 each may not be priced under 24.
    const Case cases[] = {
        {"boxes at the box price",
         "SELECT count(*) FROM d_z d JOIN ITEMS i ON i.ID = d.id_item WHERE d.ID_uNIT = 2 AND "
         "d.Price <> i.PRICE_BOX"},
        {"retail pieces at the piece price",
         "SELECT count(*) FROM d_z d JOIN Looksys h ON h.id = d.id_m JOIN ITEMS i ON i.ID = "
         "d.id_item WHERE d.ID_uNIT = 1 "
         "AND h.id_master = 1 AND d.Price <> i.PRICE_ONE"},
        {"wholesale pieces at the wholesale price",
         "SELECT count(*) FROM d_z d JOIN Looksys h ON h.id = d.id_m JOIN ITEMS i ON i.ID = "
         "d.id_item WHERE d.ID_uNIT = 1 "
         "AND h.id_master = 2 AND d.Price <> i.Rate"},
        {"supplies at cost",
         "SELECT count(*) FROM d_z1 d JOIN ITEMS i ON i.ID = d.id_item WHERE d.Price <> i.COST"},
        {"prices ordered",
         "SELECT count(*) FROM ITEMS WHERE NOT (0 < COST AND COST <= Rate AND Rate <= PRICE_ONE "
         "AND "
         "PRICE_BOX >= CAP * COST AND CAP >= 1 AND UNIT_ONE = 1 AND UNIT_BOX = 2)"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(count(*c, k.sql), 0) << k.what;
    EXPECT_GT(count(*c, "SELECT count(*) FROM d_z WHERE ID_uNIT = 2"), 0);
}

TEST_F(SmallDemo, ItemsHaveDistinctCodes) {
    // count(DISTINCT) skips NULL, so equal counts also mean that no item lacks a code.
    EXPECT_EQ(count(*c, "SELECT count(DISTINCT ID_ITEM) FROM ITEMS"),
              count(*c, "SELECT count(*) FROM ITEMS"));
    // The pattern matches a code with a non-digit anywhere in it; with the length test, only codes
    // of exactly 13 digits remain.
    EXPECT_EQ(
        count(*c,
              "SELECT count(*) FROM ITEMS WHERE length(ID_ITEM) <> 13 OR ID_ITEM GLOB '*[^0-9]*'"),
        0);
    // An extra barcode may not repeat an item's main code, or one code would be found in both
    // places.
    EXPECT_EQ(count(*c, "SELECT count(*) FROM barcode WHERE barcode IN (SELECT ID_ITEM FROM ITEMS) "
                        "OR id_item NOT IN "
                        "(SELECT ID FROM ITEMS)"),
              0);
}

// The stock the catalogue shows (boxes counted in pieces, returns on their own side) looks
// like a real shop's: supplies come ahead of sales.
void expectStockedShelves(data::Connection& c) {
    const auto rows = stock::stockList(c);
    // With no rows the loop would check nothing and the share below would be 0 against 0, which
    // passes.
    ASSERT_FALSE(rows.empty());
    std::size_t positive = 0;
    for (const auto& r : rows) {
        EXPECT_GE(r.balance, 0) << r.id << " " << r.name;
        if (r.balance > 0) ++positive;
    }
    // Some items may be sold out, though none may be below zero: of 50 rows at least 40 must have
    // stock.
    EXPECT_GE(double(positive), 0.8 * double(rows.size())) << positive << " of " << rows.size();
}

TEST_F(SmallDemo, MostItemsAreInStockAndNoneBelowZero) {
    expectStockedShelves(*c);
    // A sale of boxes takes its pieces out of the shelf.
    EXPECT_GT(count(*c, "SELECT count(*) FROM d_z WHERE ID_uNIT = 2 AND CAP > 1"), 0);
}

TEST_F(SmallDemo, TextsFitTheirFieldsAndDatesAndTimesAreStoredAsText) {
    // Walks the program's own schema, so a column added there is checked without changing this
    // test.
    for (const auto& t : data::schemaTables()) {
        for (const auto& col : t.columns) {
            const std::string q = data::Connection::quote(col.name),
                              from = " FROM " + data::Connection::quote(t.name);
            // Holds the SQL condition that is true for a wrong value of this column's type. A date
            // must pass twice: 2026-02-30 has the right shape, but date() turns it into
            // 2026-03-02, which no longer equals the stored text. Types other than text, date and
            // time are skipped.
            std::string bad;
            if (col.type == data::FieldType::Text)
                bad = "length(" + q + ") > " + std::to_string(col.size);
            else if (col.type == data::FieldType::Date)
                bad = q + " NOT GLOB '[12][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]' OR date(" + q +
                      ") <> " + q;
            else if (col.type == data::FieldType::Time)
                bad = q + " NOT GLOB '[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'";
            else
                continue;
            EXPECT_EQ(count(*c, "SELECT count(*)" + from + " WHERE " + q + " IS NOT NULL AND (" +
                                    bad + ")"),
                      0)
                << t.name << "." << col.name;
        }
    }
}

TEST_F(SmallDemo, SalesAreOfTheLastWeeksInOpeningHoursAndOnlyTodaysAreOpen) {
    // The window is today and the 20 days before it, 21 dates in all. Comparing as text works
    // because year, month and day have fixed widths.
    EXPECT_EQ(count(*c, "SELECT count(*) FROM Looksys WHERE dateTran < date('now', 'localtime', "
                        "'-20 days') OR dateTran > "
                        "date('now', 'localtime')"),
              0);
    // Day 5 is Friday, when the shop opens at 16:00 instead of 09:00. A sale at exactly 22:00:00
    // is already too late.
    EXPECT_EQ(
        count(
            *c,
            "SELECT count(*) FROM Looksys WHERE TimeTran < '09:00:00' OR TimeTran >= '22:00:00' OR "
            "(strftime('%w', dateTran) = '5' AND TimeTran < '16:00:00')"),
        0);
    // The comparison yields 1 or 0, so ok must be 1 on every earlier day and 0 today.
    EXPECT_EQ(
        count(*c, "SELECT count(*) FROM Looksys WHERE ok <> (dateTran < date('now', 'localtime'))"),
        0);
    // At least 15 of the 21 possible dates must have sales, so they can't all be crowded into a
    // few days.
    EXPECT_GT(count(*c, "SELECT count(DISTINCT dateTran) FROM Looksys"), 14);
}

TEST_F(SmallDemo, TheFileIsANormalDatabaseWithTheIndexesOfANewOne) {
    // WAL mode is stored in the database file and would show up here on a new connection.
    EXPECT_EQ(data::queryScalar(*c, "PRAGMA journal_mode").toString(), "delete");
    test::TestDatabase fresh;
    auto f = fresh.connect();
    const char* indexes = "SELECT name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name";
    // The indexes of a newly made database serve as the reference. Comparing name and definition
    // finds an index that is missing, added or defined differently.
    const auto want = [&] {
        std::vector<std::string> rows;
        auto st = f->prepare(indexes);
        while (st->step())
            rows.push_back(st->column(0).toString() + " " + st->column(1).toString());
        return rows;
    }();
    std::vector<std::string> got;
    auto st = c->prepare(indexes);
    while (st->step())
        got.push_back(st->column(0).toString() + " " + st->column(1).toString());
    EXPECT_EQ(got, want);
    EXPECT_EQ(data::queryScalar(*c, "PRAGMA integrity_check").toString(), "ok");
}

// Years of trade, scaled down: the path the benchmark data takes.
demo::DemoVolumes yearsOfTrade() {
    demo::DemoVolumes v;
    v.items = 300;
    v.customers = 120;
    v.suppliers = 12;
    v.expenseAccounts = 10;
    v.employees = 4;
    v.salesInvoices = 2500;
    // An average of 4.8 lines per invoice.
    v.salesLines = 12000;
    v.supplyInvoices = 150;
    v.salesReturns = 60;
    v.purchaseReturns = 15;
    v.receipts = 400;
    v.supplierPayments = 120;
    v.expensePayments = 80;
    v.days = 730;
    // A fixed day instead of today keeps the result independent of when the test runs. Counting
    // this day, 730 days reach back to 2024-07-01, the first date the test expects.
    v.lastDay = "2026-06-30";
    // In seconds after midnight: 79200, which is 22:00.
    v.lastDayClosesAt = 22 * 3600;
    v.foundingShare = 0.4;
    return v;
}

TEST(DemoDatabase, YearsOfTradeAreChronologicalAndTheSameForTheSameSeed) {
    test::TempDir dir;
    ProgressLog log;
    const auto summary =
        demo::createDemoDatabase(dir.file("a.db"), test::kKey, yearsOfTrade(), &log, 7);
    // The second run has the same seed but no progress log, so reporting progress must not change
    // the data either.
    demo::createDemoDatabase(dir.file("b.db"), test::kKey, yearsOfTrade(), nullptr, 7);
    auto a = data::SqlCipherConnection::open(dir.file("a.db"), test::kKey);
    auto b = data::SqlCipherConnection::open(dir.file("b.db"), test::kKey);

    EXPECT_EQ(summary.salesInvoices, 2500);
    // Much tighter than in the small shop: 60 lines of 12000 is half a percent, and the invoices
    // must match exactly.
    EXPECT_NEAR(double(summary.salesLines), 12000, 60);
    // Rows are compared, not file bytes, since SQLCipher salts each file at random. EXPECT_TRUE
    // keeps a mismatch from printing thousands of rows.
    for (const char* t :
         {"STUDENT", "ITEMS", "barcode", "Looksys", "d_z", "Looksys1", "d_z1", "Looksys2", "d_z2",
          "Looksys3", "d_z3", "in_money", "out_money", "Employee"})
        EXPECT_TRUE(dump(*a, t) == dump(*b, t)) << t;

    EXPECT_EQ(data::queryScalar(*a, "SELECT min(dateTran) || ' ' || max(dateTran) FROM Looksys")
                  .toString(),
              "2024-07-01 2026-06-30");
    // Numbers follow the clock, accounts trade only once opened, returns follow their invoice.
    for (const char* h : {"Looksys", "Looksys1", "Looksys2", "Looksys3"})
        EXPECT_EQ(count(*a, std::string("SELECT count(*) FROM ") + h + " x JOIN " + h +
                                " y ON y.id = x.id + 1 WHERE y.dateTran || y.TimeTran < x.dateTran "
                                "|| x.TimeTran"),
                  0)
            << h;
    EXPECT_EQ(count(*a, "SELECT count(*) FROM Looksys x JOIN STUDENT s ON s.no_st = x.StNo WHERE "
                        "s.DATECREATE > x.dateTran"),
              0);
    // Shows that some accounts were opened after the first day, without which the check above
    // would prove little.
    EXPECT_GT(count(*a, "SELECT count(*) FROM STUDENT WHERE DATECREATE > '2024-07-01'"), 0);
    // A return must point to an earlier or same-day invoice and repeat it in its note as day,
    // month, year and number: invoice 57 of 2025-03-09 ends the note with "09/03/202557". IS is
    // used for StNo because it treats two NULLs as equal, which = does not.
    EXPECT_EQ(count(*a, "SELECT count(*) FROM Looksys2 r WHERE NOT EXISTS (SELECT 1 FROM Looksys x "
                        "WHERE r.no_doc = x.id AND r.notes = 'مردودات فاتورة ' || substr(x.dateTran, 9, 2) || '/' "
                        "|| substr(x.dateTran, 6, 2) || '/' || substr(x.dateTran, 1, 4) || x.id "
                        "AND x.dateTran <= r.dateTran AND "
                        "x.idDisplay = "
                        "r.idDisplay AND x.StNo IS r.StNo)"),
              0);
    expectStockedShelves(*a);
    // The later year sells more than the first.
    EXPECT_GT(count(*a, "SELECT count(*) FROM Looksys WHERE dateTran > '2025-07-01'"),
              count(*a, "SELECT count(*) FROM Looksys WHERE dateTran <= '2025-07-01'"));

    ASSERT_FALSE(log.calls.empty());
    // The run must end with a report whose total is 0; by the loop below, its done can't be above
    // 0 either.
    EXPECT_EQ(log.calls.back().total, 0);
    for (const auto& call : log.calls) {
        EXPECT_FALSE(call.caption.empty());
        EXPECT_LE(call.done, call.total);
    }
}

TEST(DemoDatabase, NeverOverwritesAFileAndLeavesNoHalfMadeOne) {
    test::TempDir dir;
    const std::string existing = dir.file("existing.db");
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // generator meets the file.
    std::ofstream(existing) << "keep";
    EXPECT_THROW(demo::createDemoDatabase(existing, test::kKey, demo::DemoScale::Small),
                 data::OpenError);
    std::string kept;
    std::ifstream(existing) >> kept;
    EXPECT_EQ(kept, "keep");

    auto impossible = yearsOfTrade();
    impossible.expenseAccounts = 1000; // more than the shop has names for
    const std::string failed = dir.file("failed.db");
    // The kind of exception doesn't matter here, only that creation fails and, as checked next,
    // takes its unfinished file away.
    EXPECT_ANY_THROW(demo::createDemoDatabase(failed, test::kKey, impossible));
    EXPECT_FALSE(std::filesystem::exists(failed));
}

} // namespace
