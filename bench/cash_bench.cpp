// The cash book of the cash method (1) over the last month and the last year of the data,
// against the same documents read by bare SQL, on the database $ZUMRAQA_BENCH_DB.
#include "accounts/cash_book.h"
#include "bench_registry.h"
#include "bench_support.h"
#include "common/dates.h"
#include "data/schema.h"

#include <benchmark/benchmark.h>
#include <string>

namespace zumraqa::bench {
namespace {

using data::Value;

// Bound to :p, which is compared with idDisplay in the document tables and with Type_Pay in the
// two voucher tables.
constexpr std::int64_t kCash = 1;

// The last day of the data and the first days of its last month and year.
struct Range {
    std::string to, month, year;
};

// Worked out once, on the first call, and kept, so the four cash benchmarks share the same dates.
// The callers ask for it before their loops, outside the timing.
const Range& lastRange() {
    static const Range r = [] {
        auto c = openDatabase();
        Range out;
        // The last date of the method's documents in Looksys alone; anything later in the other
        // tables falls outside both ranges.
        out.to = data::queryScalar(*c, "SELECT max(dateTran) FROM Looksys WHERE idDisplay = 1")
                     .toString();
        // Both ends count, so this is 30 days and not a calendar month: 2023-12-31 gives
        // 2023-12-02.
        out.month = common::addDays(out.to, -29);
        out.year = common::addDays(out.to, -364);
        return out;
    }();
    return r;
}

void cashBook(benchmark::State& state, bool year) {
    // A reference into the static range, which lives until the program ends.
    const std::string& from = year ? lastRange().year : lastRange().month;
    auto c = openDatabase();
    const ReadTransaction reading(*c);
    accounts::CashBook book;
    for (auto _ : state) {
        book.run(*c, kCash, from, lastRange().to);
        benchmark::DoNotOptimize(book.closingBalance());
    }
    state.counters["rows"] = static_cast<double>(book.rows().size());
}

// The method's documents of the range, one plain query per kind, each row read whole, and
// their sums before the range.
void cashBookBare(benchmark::State& state, bool year) {
    const std::string& from = year ? lastRange().year : lastRange().month;
    auto c = openDatabase();
    const ReadTransaction reading(*c);
    // The texts are put together before the loop, so only preparing, binding and reading are
    // timed. Four document tables and two voucher tables, with two queries each, make twelve.
    std::vector<std::string> sql;
    for (const char* t : {"Looksys", "Looksys1", "Looksys2", "Looksys3"}) {
        // The same value expression goes into the row query and the sum, so both measure a
        // document alike.
        const std::string v = data::bookValueSql(t);
        sql.push_back(std::string("SELECT id, dateTran, ") + v + " FROM " + t +
                      " WHERE idDisplay = :p AND dateTran >= :d1 AND dateTran <= :d2");
        // A document without a date is in neither query, because comparing NULL with a date is
        // never true.
        sql.push_back("SELECT sum(" + v + ") FROM " + t +
                      " WHERE idDisplay = :p AND dateTran < :d1");
    }
    for (const char* t : {"in_money", "out_money"}) {
        sql.push_back(std::string("SELECT id, TranDate, value1 FROM ") + t +
                      " WHERE Type_Pay = :p AND TranDate >= :d1 AND TranDate <= :d2");
        sql.push_back(std::string("SELECT sum(value1) FROM ") + t +
                      " WHERE Type_Pay = :p AND TranDate < :d1");
    }
    std::int64_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const auto& text : sql) {
            auto st = c->prepare(text);
            st->bind("p", integer(kCash));
            st->bind("d1", Value(from));
            // Only the range queries have :d2; the sums end before :d1.
            if (st->hasParameter("d2")) st->bind("d2", Value(lastRange().to));
            // Each of the six sums adds one row to the count, even with nothing before the range.
            rows += readRows(*st, 1 << 30);
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void registerCashBenchmarks() {
    using benchmark::RegisterBenchmark;
    // The last argument is passed on as `year`: false measures the month, true the year.
    RegisterBenchmark("CashBook/month", cashBook, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    RegisterBenchmark("CashBook/month_bare_sql", cashBookBare, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    RegisterBenchmark("CashBook/year", cashBook, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    RegisterBenchmark("CashBook/year_bare_sql", cashBookBare, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// Both ranges may take at most twice the bare SQL's time; the month must stay under 20 ms and the
// year under 300 ms.
const bool registered =
    addBenchmarks(registerCashBenchmarks, {{"Cash book of the cash method over its last month",
                                            "CashBook/month", "CashBook/month_bare_sql", 20, 2},
                                           {"Cash book of the cash method over its last year",
                                            "CashBook/year", "CashBook/year_bare_sql", 300, 2}});

} // namespace
} // namespace zumraqa::bench
