// The cash book of a payment method on a real database file.
#include "accounts/cash_book.h"
#include "common/dates.h"
#include "data/schema.h"
#include "support/test_support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <tuple>

using namespace zumraqa;
using data::Value;

namespace {

constexpr double kTol = 1e-3;

// Each test works on a database file of its own. The connection is declared after the database
// because its initializer calls db.connect(); members are destroyed in reverse order, so it is
// also gone before the database is.
struct Fixture {
    test::TestDatabase db;
    std::unique_ptr<data::Connection> c = db.connect();

    // One document of any kind paid by `pay`; supply invoices and purchase returns may carry a
    // rate.
    std::int64_t add(const std::string& table, const std::string& date, int pay, double amount,
                     std::optional<double> rate = std::nullopt) {
        // The two voucher tables hold the method in Type_Pay, the amount in value1 and the date in
        // TranDate, while the invoice tables use idDisplay, Tot and dateTran. A rate passed for a
        // voucher is not stored, since this branch is taken first. Without a rate the insert
        // leaves the Rate column out, which the tests treat as a separate case from a rate of 0.
        if (table == "in_money" || table == "out_money")
            test::exec(*c,
                       "INSERT INTO " + table +
                           " (no_st, value1, TranDate, Type_Pay) VALUES (1, :v, :d, :p)",
                       {{"v", amount}, {"d", date}, {"p", pay}});
        else if (rate)
            test::exec(*c,
                       "INSERT INTO " + table +
                           " (idDisplay, dateTran, StNo, Tot, Rate) VALUES (:p, :d, 1, :t, :r)",
                       {{"p", pay}, {"d", date}, {"t", amount}, {"r", *rate}});
        else
            test::exec(*c,
                       "INSERT INTO " + table +
                           " (idDisplay, dateTran, StNo, Tot) VALUES (:p, :d, 1, :t)",
                       {{"p", pay}, {"d", date}, {"t", amount}});
        // Read straight after the insert, as the next insert on this connection replaces it. The
        // tests compare it with ID_No of the book's rows.
        return c->lastInsertId();
    }
};

// An expected line of the book: in is compared with Value1 and out with Value2. An empty optional
// means that the book's cell must be empty too, not zero.
struct Row {
    const char* date;
    const char* note;
    std::optional<double> in, out;
    double balance;
};

void expectRows(const accounts::CashBook& book, const std::vector<Row>& want) {
    // A different length ends this helper here, so the loop below never indexes past the end of
    // the book's rows.
    ASSERT_EQ(book.rows().size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& r = book.rows()[i];
        // The book numbers its rows from 1 in the order listed, and the opening row takes number
        // 1.
        EXPECT_EQ(r.id, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(r.DateTran, want[i].date) << i;
        EXPECT_EQ(r.Notes, want[i].note) << i;
        // Presence is checked apart from the amount. The amounts are compared only when both sides
        // have one, so a missing value is reported as a failure and no empty optional is
        // dereferenced.
        EXPECT_EQ(r.Value1.has_value(), want[i].in.has_value()) << i;
        EXPECT_EQ(r.Value2.has_value(), want[i].out.has_value()) << i;
        if (r.Value1 && want[i].in) {
            EXPECT_NEAR(*r.Value1, *want[i].in, kTol) << i;
        }
        if (r.Value2 && want[i].out) {
            EXPECT_NEAR(*r.Value2, *want[i].out, kTol) << i;
        }
        EXPECT_NEAR(r.Balance, want[i].balance, kTol) << i;
    }
}

} // namespace

// Follows one method through a range: the documents before it are folded into one opening row, and
// those inside it are listed one by one with a running balance. The balance goes 300, then 300 +
// 80 = 380, 380 - 30 = 350 and 350 - 20 = 330.
TEST(CashBook, WorkedExampleOfTheCashMethod) {
    Fixture f;
    f.add("Looksys", "2026-03-01", 1, 300);
    f.add("Looksys", "2026-03-09", 1, 200);
    f.add("in_money", "2026-02-15", 1, 200);
    f.add("Looksys1", "2026-03-02", 1, 300);
    f.add("out_money", "2026-03-05", 1, 100);
    const auto sale = f.add("Looksys", "2026-03-10", 1, 80);
    const auto payment = f.add("out_money", "2026-03-10", 1, 30);
    const auto ret = f.add("Looksys2", "2026-03-11", 1, 20);
    // Other methods and later days take no part.
    f.add("Looksys", "2026-03-10", 2, 1000);
    f.add("in_money", "2026-03-01", 3, 1000);
    f.add("Looksys", "2026-03-12", 1, 1000);

    accounts::CashBook book;
    book.run(*f.c, 1, "2026-03-10", "2026-03-11");
    EXPECT_EQ(book.period().FromDate, "2026-03-10");
    EXPECT_EQ(book.period().ToDate, "2026-03-11");
    // v1 is the money in before the range, 300 + 200 + 200 = 700, and v2 the money out, 300 + 100
    // = 400. Balance_before is their difference.
    EXPECT_NEAR(book.period().v1, 700, kTol);
    EXPECT_NEAR(book.period().v2, 400, kTol);
    EXPECT_NEAR(book.period().Balance_before, 300, kTol);
    expectRows(book, {{"2026-03-09", accounts::kNoteOpeningBalance, 300, {}, 300},
                      {"2026-03-10", accounts::kNoteSale, 80, {}, 380},
                      {"2026-03-10", accounts::kNotePayment, {}, 30, 350},
                      {"2026-03-11", accounts::kNoteSalesReturn, {}, 20, 330}});
    // The opening row stands for no single document, so its document number is 0.
    EXPECT_EQ(book.rows()[0].ID_No, 0);
    EXPECT_EQ(book.rows()[1].ID_No, sale);
    EXPECT_EQ(book.rows()[2].ID_No, payment);
    EXPECT_EQ(book.rows()[3].ID_No, ret);
    EXPECT_NEAR(book.closingBalance(), 330, kTol);
}

// Every case must give a single row dated the day before the range, whatever month or year that
// day falls in. With from after to nothing can be listed, yet the opening still counts all
// documents before from: 50 + 80 - 30 = 100 before 11 March, and 100 - 20 + 5 = 85 before 1 April.
TEST(CashBook, OnlyTheOpeningRowWithoutDocumentsOrWithFromAfterTo) {
    Fixture f;
    f.add("Looksys", "2025-12-31", 1, 50);
    f.add("Looksys", "2026-03-10", 1, 80);
    f.add("out_money", "2026-03-10", 1, 30);
    f.add("Looksys2", "2026-03-11", 1, 20); // before the range: goes out
    f.add("Looksys3", "2026-03-11", 1, 5);  // before the range: comes in
    struct Case {
        const char *from, *to, *opening;
        double balance;
    } cases[] = {
        {"2026-01-01", "2026-01-31", "2025-12-31",
         50}, // a range without documents, over a year's end
        {"2026-03-01", "2026-03-09", "2026-02-28", 50},  // over a month's end
        {"2026-03-11", "2026-03-10", "2026-03-10", 100}, // from after to
        {"2026-04-01", "2026-03-01", "2026-03-31", 85},
        {"2025-01-01", "2025-06-30", "2024-12-31", 0}, // before the first document
    };
    // The same book serves all the cases, so each run has to replace the rows and sums of the one
    // before.
    accounts::CashBook book;
    for (const auto& c : cases) {
        book.run(*f.c, 1, c.from, c.to);
        SCOPED_TRACE(c.from);
        // The opening balance stands in the money in column even when it is 0, where the cell
        // holds 0 and is not left empty.
        expectRows(book, {{c.opening, accounts::kNoteOpeningBalance, c.balance, {}, c.balance}});
        EXPECT_NEAR(book.period().Balance_before, c.balance, kTol);
    }
}

// Rows are ordered by date, then by kind, then by document number. The kinds are entered in the
// reverse of the order the book must list them in, so a book that kept the order of entry would
// fail.
TEST(CashBook, OneDateInKindOrderWhateverTheOrderOfEntry) {
    Fixture f;
    const char* entered[] = {"out_money", "in_money", "Looksys3",
                             "Looksys2",  "Looksys1", "Looksys"};
    std::map<std::string, std::int64_t> first;
    for (const char* t : entered)
        first[t] = f.add(t, "2026-05-05", 1, 10);
    // Entered after every other kind, yet it must stand directly below the first sale, because
    // kind counts before number.
    const auto secondSale = f.add("Looksys", "2026-05-05", 1, 1);
    f.add("Looksys", "2026-05-04", 1, 100); // the day before: first
    accounts::CashBook book;
    book.run(*f.c, 1, "2026-05-04", "2026-05-05");
    // The running balance depends on this order. On 5 May it goes 100 + 10 = 110, 111, then 101
    // and 91 after the two kinds going out, and 101, 111 and 101 at the end.
    expectRows(book, {{"2026-05-03", accounts::kNoteOpeningBalance, 0, {}, 0},
                      {"2026-05-04", accounts::kNoteSale, 100, {}, 100},
                      {"2026-05-05", accounts::kNoteSale, 10, {}, 110},
                      {"2026-05-05", accounts::kNoteSale, 1, {}, 111},
                      {"2026-05-05", accounts::kNoteSupply, {}, 10, 101},
                      {"2026-05-05", accounts::kNoteSalesReturn, {}, 10, 91},
                      {"2026-05-05", accounts::kCashNotePurchaseReturn, 10, {}, 101},
                      {"2026-05-05", accounts::kNoteReceipt, 10, {}, 111},
                      {"2026-05-05", accounts::kNotePayment, {}, 10, 101}});
    // Notes alone cannot tell the two sales apart, so the document numbers prove that the one
    // entered first comes first.
    EXPECT_EQ(book.rows()[2].ID_No, first["Looksys"]);
    EXPECT_EQ(book.rows()[3].ID_No, secondSale);
    EXPECT_EQ(book.rows()[6].ID_No, first["Looksys3"]);
}

// Here the book is run from the data module and is passed no method: it takes the one on the
// current record of Type_Pay. Each method has one document before June and one in it, so a mix-up
// would show in the opening as well as in the rows.
TEST(CashBook, ListsOnlyTheChosenMethod) {
    Fixture f;
    const auto sale = f.add("Looksys", "2026-06-01", 1, 70);
    const auto receipt = f.add("in_money", "2026-06-01", 2, 40);
    f.add("Looksys", "2026-05-01", 2, 9);
    f.add("in_money", "2026-05-01", 1, 3);
    auto dm = f.db.dataModule();
    auto& pay = *dm->Type_Pay;
    if (!pay.active()) pay.open();
    struct Case {
        int method;
        const char* note;
        std::int64_t id;
        double before, in;
    } cases[] = {{1, accounts::kNoteSale, sale, 3, 70},
                 {2, accounts::kNoteReceipt, receipt, 9, 40}};
    accounts::CashBook book;
    for (const auto& c : cases) {
        // Moving the current record is what chooses the method for the run below, so it has to
        // succeed before the book is read.
        ASSERT_TRUE(pay.locate("id", Value(c.method)));
        book.run(*dm, "2026-06-01", "2026-06-30");
        SCOPED_TRACE(c.method);
        EXPECT_EQ(book.method(), c.method);
        expectRows(book, {{"2026-05-31", accounts::kNoteOpeningBalance, c.before, {}, c.before},
                          {"2026-06-01", c.note, c.in, {}, c.before + c.in}});
        EXPECT_EQ(book.rows()[1].ID_No, c.id);
    }
    // No method at all: every source is empty.
    book.run(*f.c, std::nullopt, "2026-06-01", "2026-06-30");
    // Even with no method the book has its opening row, with a balance of 0.
    expectRows(book, {{"2026-05-31", accounts::kNoteOpeningBalance, 0, {}, 0}});
}

// A supply invoice or purchase return counts as its amount times its rate, and a rate of 0 or none
// leaves the amount as it is. The opening is 45 - 450 = -405, and the rows then go to -1405,
// -1435, -1442 and, with 20 x 5 = 100 coming in, -1342.
TEST(CashBook, SupplyAndPurchaseReturnsCountInDinarsAtTheirRate) {
    Fixture f;
    f.add("Looksys1", "2026-01-05", 1, 100, 4.5); // before: 450 out
    f.add("Looksys3", "2026-01-06", 1, 10, 4.5);  // before: 45 in
    f.add("Looksys1", "2026-02-01", 1, 200, 5);   // 1000 out
    f.add("Looksys1", "2026-02-01", 1, 30, 0);    // local currency: 30 out
    f.add("Looksys1", "2026-02-01", 1, 7);        // no rate: 7 out
    f.add("Looksys3", "2026-02-02", 1, 20, 5);    // 100 in
    accounts::CashBook book;
    book.run(*f.c, 1, "2026-02-01", "2026-02-28");
    EXPECT_NEAR(book.period().v1, 45, kTol);
    EXPECT_NEAR(book.period().v2, 450, kTol);
    // A negative opening balance stays in the money in column with its sign; it does not move to
    // the money out column.
    expectRows(book, {{"2026-01-31", accounts::kNoteOpeningBalance, -405, {}, -405},
                      {"2026-02-01", accounts::kNoteSupply, {}, 1000, -1405},
                      {"2026-02-01", accounts::kNoteSupply, {}, 30, -1435},
                      {"2026-02-01", accounts::kNoteSupply, {}, 7, -1442},
                      {"2026-02-02", accounts::kCashNotePurchaseReturn, 100, {}, -1342}});
}

// Walks through a year of random documents in ranges that follow each other without a gap, for
// three methods. Each range must open on the closing balance of the one before, and the last must
// close on a total worked out here without the book.
TEST(CashBook, EachRangeOpensOnTheBalanceThePreviousClosedOn) {
    Fixture f;
    // The seed is fixed and the numbers are taken with a plain remainder, so each run builds the
    // same documents.
    std::mt19937 rng(11);
    const char* tables[] = {"Looksys", "Looksys1", "Looksys2", "Looksys3", "in_money", "out_money"};
    // Tells by index whether the table in the list above brings money in, so the two lists must
    // keep the same order.
    const bool in[] = {true, false, false, true, true, false};
    std::map<int, double> total; // by method, worked out here
    // One transaction around all the inserts spares SQLite a separate commit for each document.
    data::Transaction tx(*f.c);
    for (int n = 0; n < 500; ++n) {
        const int k = static_cast<int>(rng() % 6);
        const int method = static_cast<int>(1 + rng() % 3);
        const std::string date = common::addDays("2025-01-01", static_cast<int>(rng() % 365));
        const double amount = (rng() % 100000) / 100.0;
        std::optional<double> rate;
        // Only supply invoices (1) and purchase returns (3) can have a rate. About half of them
        // get one, from 1 to 4.99.
        if ((k == 1 || k == 3) && rng() % 2) rate = 1 + (rng() % 400) / 100.0;
        f.add(tables[k], date, method, amount, rate);
        total[method] += (in[k] ? 1 : -1) * amount * rate.value_or(1);
    }
    tx.commit();
    accounts::CashBook book;
    for (int method = 1; method <= 3; ++method) {
        SCOPED_TRACE(method);
        book.run(*f.c, method, "2024-06-01", "2024-12-31");
        EXPECT_NEAR(book.closingBalance(), 0, kTol) << "nothing before the first document";
        std::string from = "2025-01-01";
        double closing = 0;
        // Dates written year, month, day compare as text in calendar order. The last range may end
        // after 31 December, which changes nothing because the documents fall on the 365 days of
        // 2025.
        while (from <= "2025-12-31") {
            const std::string to = common::addDays(from, static_cast<int>(rng() % 60));
            book.run(*f.c, method, from, to);
            // The opening is given twice, as a sum of the period and as the balance of the first
            // row, and both must agree with the previous closing.
            EXPECT_NEAR(book.period().Balance_before, closing, kTol) << from;
            EXPECT_NEAR(book.rows().front().Balance, closing, kTol) << from;
            closing = book.closingBalance();
            // The next range starts on the day after this one ends, so no day is counted twice or
            // left out.
            from = common::addDays(to, 1);
        }
        EXPECT_NEAR(closing, total[method], kTol);
    }
}

// The amounts fall while the document numbers rise, so reading by amount would give 10, 20, 30 and
// the numbers backwards. The same three sales are asked for through a filter by method and one by
// account, since each may be read through another index.
TEST(CashBook, DocumentsOfOneDateComeByNumberWhateverTheIndexReadsThemBy) {
    Fixture f;
    // Larger amounts first: an index holding the amount after the date reads them the other way.
    std::vector<std::int64_t> ids;
    for (double amount : {30.0, 20.0, 10.0})
        ids.push_back(f.add("Looksys", "2026-07-07", 4, amount));
    // The account that add() writes into every document.
    const std::int64_t account = 1;
    for (const auto& filter :
         {accounts::DocumentFilter{"idDisplay = :p", "Type_Pay = :p", {{"p", Value(4)}}},
          accounts::DocumentFilter{
              "StNo = :a AND idDisplay = 4", "no_st = :a", {{"a", Value(account)}}}}) {
        std::vector<std::int64_t> got;
        for (const auto& d : accounts::documentsBetween(*f.c, filter, "2026-07-01", "2026-07-31"))
            got.push_back(d.id);
        EXPECT_EQ(got, ids) << filter.header;
    }
}

// The undated sale of 25 and receipt of 5 make 30 that belongs to every opening balance. A range
// from 2020 opens on 30 and lists the February sale, which makes two rows; one from March 2026
// opens on 130 and has the opening row alone.
TEST(CashBook, ADocumentWithoutADateCountsBeforeEveryRangeAndIsNeverListed) {
    Fixture f;
    test::exec(*f.c, "INSERT INTO Looksys (idDisplay, StNo, Tot) VALUES (1, 1, 25)");
    test::exec(*f.c, "INSERT INTO in_money (no_st, value1, Type_Pay) VALUES (1, 5, 1)");
    f.add("Looksys", "2026-02-02", 1, 100);
    accounts::CashBook book;
    for (const char* from : {"2020-01-01", "2026-03-01"}) {
        book.run(*f.c, 1, from, "2026-12-31");
        // The fourth character tells the two start dates apart: it is 0 in 2020 and 6 in 2026.
        EXPECT_NEAR(book.period().Balance_before, from[3] == '0' ? 30 : 130, kTol) << from;
        EXPECT_EQ(book.rows().size(), from[3] == '0' ? 2u : 1u) << from;
    }
}

namespace {

// The position in this list is the kind number used in method_month and in the arrays of totals,
// so the order must not change.
const char* const kTables[] = {"Looksys",  "Looksys1", "Looksys2",
                               "Looksys3", "in_money", "out_money"};
// Kinds 4 and 5 are in_money and out_money, which name their method, date and amount columns
// differently from the others.
bool isVoucher(int kind) {
    return kind >= 4;
}

// The sums the file keeps by (method, kind, month), and the same worked out afresh from the
// documents; months without money left are no difference.
using MonthSums = std::map<std::tuple<std::int64_t, int, std::string>, double>;
// The table keeps its totals in units smaller than or equal to nothing but its own scale, so each
// is divided by kMethodMonthUnitsPerMoney to compare as money.
MonthSums keptSums(data::Connection& c) {
    MonthSums out;
    auto st = c.prepare("SELECT method, kind, month, total FROM method_month");
    while (st->step())
        if (st->column(3).toDouble() != 0)
            out[{st->column(0).toInt(), static_cast<int>(st->column(1).toInt()),
                 st->column(2).toString()}] =
                st->column(3).toDouble() / data::kMethodMonthUnitsPerMoney;
    return out;
}
// Groups the documents by method and by the first seven characters of the date, so 2025-03-02
// falls under 2025-03 and an undated document under an empty month. Documents without a method are
// left out. The SQL function total() gives 0 where every amount is null, so such a group is
// skipped below.
MonthSums freshSums(data::Connection& c) {
    MonthSums out;
    for (int k = 0; k < 6; ++k) {
        const std::string method = isVoucher(k) ? "Type_Pay" : "idDisplay",
                          date = isVoucher(k) ? "TranDate" : "dateTran",
                          value = isVoucher(k) ? "value1" : data::bookValueSql(kTables[k]);
        auto st = c.prepare("SELECT " + method + ", ifnull(substr(" + date +
                            ", 1, 7), ''), total(" + value + ") FROM " + kTables[k] + " WHERE " +
                            method + " IS NOT NULL GROUP BY 1, 2");
        while (st->step())
            if (st->column(2).toDouble() != 0)
                out[{st->column(0).toInt(), k, st->column(1).toString()}] =
                    st->column(2).toDouble();
    }
    return out;
}
// Compares over the keys of both maps, so a month that only one side has is compared with 0 and is
// not passed over.
void expectSameSums(const MonthSums& kept, const MonthSums& fresh) {
    std::set<MonthSums::key_type> keys;
    for (const auto& m : {kept, fresh})
        for (const auto& [key, v] : m)
            if (std::abs(v) > 1e-6) keys.insert(key);
    for (const auto& key : keys) {
        const auto k = kept.find(key), f = fresh.find(key);
        EXPECT_NEAR(k == kept.end() ? 0 : k->second, f == fresh.end() ? 0 : f->second, 1e-6)
            << std::get<0>(key) << " " << std::get<1>(key) << " " << std::get<2>(key);
    }
}

// Runs SQL with those of the parameters it takes.
void run(data::Connection& c, const std::string& sql,
         const std::vector<std::pair<std::string, Value>>& p) {
    // Callers hand over one full list of values for statements that use different parts of it, so
    // only the names found in this statement are bound.
    auto st = c.prepare(sql);
    for (auto& [n, v] : p)
        if (st->hasParameter(n)) st->bind(n, v);
    st->step();
}

// The opening sums of a method read the way every document is summed.
void expectOpeningAsSummed(data::Connection& c, std::int64_t method, const std::string& from) {
    // Gets the opening sums by two routes and compares them kind by kind, because errors in two
    // kinds could cancel out in a balance.
    const auto kept = accounts::methodTotalsBefore(c, method, from);
    const auto summed = accounts::totalsBefore(c, accounts::methodDocuments(method), from);
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(kept[k], summed[k], 1e-6) << method << " " << from << " kind " << k;
}

} // namespace

// Whatever is added, changed or deleted, by whatever statement, the file's sums by method and
// month stay those of its documents, and the cash book opens on the balance the documents give.
TEST(CashBookTotals, KeptSumsFollowEveryChangeOfEveryKind) {
    // Makes 1500 random inserts, updates and deletes, then some statements over many rows, and
    // only then compares the kept sums with those worked out from the documents. Missing methods,
    // dates, amounts and rates are mixed in, as are changes from a missing value to a present one
    // and back.
    Fixture f;
    ASSERT_TRUE(data::methodTotalsKept(*f.c));
    std::mt19937 rng(5);
    // Gives a number from 0 to n - 1. The generators below all draw from the same sequence, so
    // adding a draw changes everything after it.
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    auto method = [&]() { return pick(8) ? Value(1 + pick(3)) : Value(); };
    auto date = [&]() {
        return pick(10) ? Value(common::addDays("2024-11-20", pick(120))) : Value();
    };
    // Runs from -200 to 1799.999, so negative amounts are covered, with about one in twelve
    // missing.
    auto amount = [&]() { return pick(12) ? Value((pick(2000000) - 200000) / 1000.0) : Value(); };
    auto rate = [&]() {
        // A quarter of the rates are missing, a quarter are 0 and the rest lie between 1 and 5.99.
        const int r = pick(4);
        return r == 0 ? Value() : r == 1 ? Value(0.0) : Value(1 + pick(500) / 100.0);
    };
    std::vector<std::int64_t> ids[6];
    data::Transaction tx(*f.c);
    for (int n = 0; n < 1500; ++n) {
        const int k = pick(6);
        const std::string t = kTables[k];
        const std::string m = isVoucher(k) ? "Type_Pay" : "idDisplay",
                          d = isVoucher(k) ? "TranDate" : "dateTran",
                          v = isVoucher(k) ? "value1" : "Tot";
        const bool rated = k == 1 || k == 3;
        // A kind without documents always gets an insert, since there is nothing to change or
        // delete. Otherwise 0 and 1 insert, 2 and 3 update and 4 deletes; 3 changes the rate alone
        // in the tables that have one.
        const int action = ids[k].empty() ? 0 : pick(5);
        if (action <= 1) {
            run(*f.c,
                "INSERT INTO " + t + " (" + m + ", " + d + ", " + v + (rated ? ", Rate" : "") +
                    ") VALUES (:m, :d, :v" + (rated ? ", :r" : "") + ")",
                {{"m", method()}, {"d", date()}, {"v", amount()}, {"r", rate()}});
            ids[k].push_back(f.c->lastInsertId());
            continue;
        }
        const std::size_t at = rng() % ids[k].size();
        const Value id(ids[k][at]);
        if (action == 4) {
            test::exec(*f.c, "DELETE FROM " + t + " WHERE id = :id", {{"id", id}});
            // The number leaves the list with its document, so later steps pick only documents
            // that still exist.
            ids[k].erase(ids[k].begin() + static_cast<std::ptrdiff_t>(at));
        } else if (action == 3 && rated) {
            test::exec(*f.c, "UPDATE " + t + " SET Rate = :r WHERE id = :id",
                       {{"r", rate()}, {"id", id}});
        } else {
            // One field or several at once, or one the sums do not read.
            const char* fields[] = {"m", "d", "v", "all", "none"};
            // The choice none writes id = id, an update that must leave the sums as they were.
            const std::string which = fields[pick(5)];
            std::string set = which == "all" ? m + " = :m, " + d + " = :d, " + v + " = :v"
                              : which == "m" ? m + " = :m"
                              : which == "d" ? d + " = :d"
                              : which == "v" ? v + " = :v"
                                             : std::string("id = id");
            run(*f.c, "UPDATE " + t + " SET " + set + " WHERE id = :id",
                {{"m", method()}, {"d", date()}, {"v", amount()}, {"id", id}});
        }
    }
    // A statement over many rows at once.
    test::exec(*f.c, "UPDATE Looksys SET dateTran = date(dateTran, '+1 month') WHERE id % 3 = 0");
    test::exec(*f.c, "DELETE FROM in_money WHERE id % 4 = 0");
    tx.commit();

    expectSameSums(keptSums(*f.c), freshSums(*f.c));
    // The start dates include first days of a month and days within one, where whole months do not
    // suffice and part of a month has to be added. The first lies before all dated documents and
    // leaves only the undated ones.
    for (std::int64_t m = 1; m <= 3; ++m)
        for (const char* from :
             {"2024-11-01", "2024-12-17", "2025-01-01", "2025-02-28", "2025-03-31", "2026-01-01"})
            expectOpeningAsSummed(*f.c, m, from);
}

// A file made before the sums were kept gets them when it is opened, filled from its documents;
// so does one that lost a part of them. Until then its cash book sums the documents.
TEST(CashBookTotals, AFileWithoutTheSumsGetsThemOnOpening) {
    struct Case {
        const char* name;
        const char* damage;
    } cases[] = {{"without the table", "DROP TABLE method_month"},
                 {"without a trigger", "DROP TRIGGER Looksys3_method_month_update"},
                 {"with a trigger of its own under the name",
                  "DROP TRIGGER in_money_method_month_insert; CREATE TRIGGER "
                  "in_money_method_month_insert AFTER INSERT ON in_money BEGIN SELECT 1; END"}};
    // Each case damages a fresh file, adds documents while the sums are incomplete, checks the
    // balance, has the sums rebuilt and checks the same balance again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.add("Looksys", "2025-01-10", 1, 100.125);
        f.add("Looksys1", "2025-02-10", 1, 10, 3.5);
        f.add("in_money", "2025-03-02", 1, 7);
        f.add("out_money", "2025-03-09", 2, 5);
        test::exec(*f.c, "INSERT INTO Looksys2 (idDisplay, Tot) VALUES (1, 2)");
        // The triggers go before the table does; left in place, they would make the inserts below
        // fail on a table that is gone.
        if (std::string(c.damage).rfind("DROP TABLE", 0) == 0) {
            for (const char* t : kTables)
                for (const char* e : {"insert", "delete", "update"})
                    f.c->execute(std::string("DROP TRIGGER ") + t + "_method_month_" + e);
        }
        f.c->execute(c.damage);
        f.add("Looksys3", "2025-03-01", 1, 4, 2); // not counted by a lost trigger
        f.add("in_money", "2025-03-03", 1, 20);
        // In the third case a trigger of the right name exists, so the check cannot rest on names
        // alone.
        EXPECT_FALSE(data::methodTotalsKept(*f.c));
        accounts::CashBook book;
        book.run(*f.c, 1, "2025-03-05", "2025-03-31");
        // With the rates applied this is 100.125 - 10 x 3.5 + 4 x 2 - 2 + 7 + 20 = 98.125. The
        // undated sales return counts as money out, and the payment of 5 belongs to method 2.
        EXPECT_NEAR(book.period().Balance_before, 100.125 - 35 + 8 - 2 + 7 + 20, kTol);

        std::vector<std::pair<int, int>> told;
        // The return value counts the pieces of work done, here the sums as one. The callback
        // hears of done and total, first 0 of 1 and then 1 of 1.
        EXPECT_EQ(data::addMissingIndexes(*f.c, [&](int d, int t) { told.emplace_back(d, t); }), 1);
        EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
        EXPECT_TRUE(data::methodTotalsKept(*f.c));
        expectSameSums(keptSums(*f.c), freshSums(*f.c));
        for (const char* from : {"2025-01-01", "2025-03-05", "2025-04-01"})
            expectOpeningAsSummed(*f.c, 1, from);
        book.run(*f.c, 1, "2025-03-05", "2025-03-31");
        EXPECT_NEAR(book.period().Balance_before, 100.125 - 35 + 8 - 2 + 7 + 20, kTol);
        // A second call finds the sums in place and does nothing.
        EXPECT_EQ(data::addMissingIndexes(*f.c), 0) << "once only";
    }
}
