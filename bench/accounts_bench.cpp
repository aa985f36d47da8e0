// The account statement and the balance list against the same documents read by bare SQL,
// on the database $ZUMRAQA_BENCH_DB.
#include <benchmark/benchmark.h>

#include <string>

#include "accounts/account_balances.h"
#include "accounts/account_rules.h"
#include "common/dates.h"
#include "common/text.h"
#include "accounts/account_statement.h"
#include "bench_registry.h"
#include "bench_support.h"
#include "data/data_module.h"

namespace zumraqa::bench {
namespace {

using data::Value;

// The customer with the most invoices on account, and the last year of the data.
struct Busiest {
    // The StNo of Looksys, which is also STUDENT's no_st: one value binds to both columns in the
    // queries below.
    std::int64_t account = 0;
    double bal = 0;
    std::string from, to;
};

// The lambda runs on the first call only, and its result serves both statement benchmarks, so they
// measure the same account and dates. Callers fetch it before their timing loop, which keeps these
// searches out of the figures.
const Busiest& busiest() {
    static const Busiest b = [] {
        auto c = openDatabase();
        Busiest out;
        // Only documents with idDisplay 4 count, the same filter the bare queries use. When
        // accounts tie for the highest count, LIMIT 1 keeps one of them.
        out.account = data::queryScalar(*c, "SELECT StNo FROM Looksys WHERE idDisplay = 4 GROUP BY StNo "
                                            "ORDER BY count(*) DESC LIMIT 1")
                          .toInt();
        out.bal = data::queryScalar(*c, "SELECT bal FROM STUDENT WHERE no_st = :a", {{"a", Value(out.account)}})
                      .toDouble();
        // The latest date over all of Looksys, not just this account's documents, so the range may
        // end after the customer's own last one.
        out.to = data::queryScalar(*c, "SELECT max(dateTran) FROM Looksys").toString();
        // Both ends belong to the range, so going back 364 days gives 365 days: a last date of
        // 2023-12-31 starts the range at 2023-01-01.
        out.from = common::addDays(out.to, -364);
        return out;
    }();
    return b;
}

// The connection, the read transaction and the busiest account are ready before the loop, so the
// time covers run() alone. One statement object serves every pass, and the row counter is taken
// from it after the last.
void statement(benchmark::State& state) {
    const Busiest& b = busiest();
    auto c = openDatabase();
    const ReadTransaction reading(*c);
    accounts::AccountStatement st;
    for (auto _ : state) {
        st.run(*c, b.account, b.bal, b.from, b.to);
        benchmark::DoNotOptimize(st.bal121_now());
    }
    state.counters["rows"] = static_cast<double>(st.rows().size());
}

// The same documents, one plain query per kind, each row read whole, and the sums before.
// The sums test the date through ifnull() as the statement does (a document without a date
// counts before the range). Without the (StNo, idDisplay, dateTran, Tot) index a bare
// "dateTran < :d1" walks the (idDisplay, dateTran) index over every earlier year.
void statementBare(benchmark::State& state) {
    const Busiest& b = busiest();
    auto c = openDatabase();
    const ReadTransaction reading(*c);
    const char* range[] = {
        "SELECT * FROM Looksys WHERE StNo = :a AND idDisplay = 4 AND dateTran >= :d1 AND dateTran <= :d2",
        "SELECT * FROM Looksys1 WHERE StNo = :a AND idDisplay = 4 AND dateTran >= :d1 AND dateTran <= :d2",
        "SELECT * FROM Looksys2 WHERE StNo = :a AND idDisplay = 4 AND dateTran >= :d1 AND dateTran <= :d2",
        "SELECT * FROM Looksys3 WHERE StNo = :a AND idDisplay = 4 AND dateTran >= :d1 AND dateTran <= :d2",
        "SELECT * FROM in_money WHERE no_st = :a AND TranDate >= :d1 AND TranDate <= :d2",
        "SELECT * FROM out_money WHERE no_st = :a AND TranDate >= :d1 AND TranDate <= :d2",
        "SELECT sum(Tot) FROM Looksys WHERE StNo = :a AND idDisplay = 4 AND ifnull(dateTran, '') < :d1",
        "SELECT sum(Tot) FROM Looksys1 WHERE StNo = :a AND idDisplay = 4 AND ifnull(dateTran, '') < :d1",
        "SELECT sum(Tot) FROM Looksys2 WHERE StNo = :a AND idDisplay = 4 AND ifnull(dateTran, '') < :d1",
        "SELECT sum(Tot) FROM Looksys3 WHERE StNo = :a AND idDisplay = 4 AND ifnull(dateTran, '') < :d1",
        "SELECT sum(value1) FROM in_money WHERE no_st = :a AND ifnull(TranDate, '') < :d1",
        "SELECT sum(value1) FROM out_money WHERE no_st = :a AND ifnull(TranDate, '') < :d1",
    };
    std::int64_t rows = 0;
    for (auto _ : state) {
        // Starts again on each pass, so that the counter shows the rows of one pass and not the
        // total of all.
        rows = 0;
        for (const char* sql : range) {
            // Preparing is inside the timed loop, so each pass pays for compiling all twelve
            // statements as well as for reading them.
            auto st = c->prepare(sql);
            st->bind("a", Value(b.account));
            st->bind("d1", Value(b.from));
            // The six sums stop before :d1 and have no :d2, so only the range queries get the end
            // date.
            if (std::string(sql).find(":d2") != std::string::npos) st->bind("d2", Value(b.to));
            // The limit of 1,073,741,824 rows stands for no limit. A sum without GROUP BY gives
            // one row even when nothing matches, so 40 documents in the range count as 46 rows.
            rows += readRows(*st, 1 << 30);
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// "تحديث" on the statement screen, then every balance read, as the list prints them.
void balanceList(benchmark::State& state) {
    // Opening the module and installing the rules happen once, before the timing. The loop then
    // measures the refresh together with the reading of the list.
    data::DataModule dm(openDatabase());
    dm.create();
    accounts::installAccountRules(dm);
    std::size_t n = 0;
    for (auto _ : state) {
        accounts::refreshBalances(dm, false);
        n = accounts::balanceRows(dm).size();
    }
    state.counters["rows"] = static_cast<double>(n);
}

void balanceListBare(benchmark::State& state) {
    auto c = openDatabase();
    const ReadTransaction reading(*c);
    std::int64_t rows = 0;
    for (auto _ : state) {
        // Each sum is a subquery run for the account of the current row, and an account without
        // documents gets NULL there but keeps its row. The inner join leaves out accounts whose
        // type_class matches no Diplomas id.
        auto st = c->prepare(
            "SELECT D2.id, D2.Diploma, S1.no_st, S1.name_st, S1.bal,"
            " (SELECT sum(Tot) FROM Looksys WHERE idDisplay = 4 AND StNo = S1.no_st),"
            " (SELECT sum(Tot) FROM Looksys1 WHERE idDisplay = 4 AND StNo = S1.no_st),"
            " (SELECT sum(Tot) FROM Looksys2 WHERE idDisplay = 4 AND StNo = S1.no_st),"
            " (SELECT sum(Tot) FROM Looksys3 WHERE idDisplay = 4 AND StNo = S1.no_st),"
            " (SELECT sum(value1) FROM in_money WHERE no_st = S1.no_st),"
            " (SELECT sum(value1) FROM out_money WHERE no_st = S1.no_st)"
            " FROM Diplomas D2 INNER JOIN STUDENT S1 ON D2.id = S1.type_class");
        rows = readRows(*st, 1 << 30);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void registerAccountsBenchmarks() {
    using benchmark::RegisterBenchmark;
    // These names must equal the ones given to addBenchmarks() below: the summary finds its
    // figures by name and leaves out a line when either is absent. UseRealTime() makes wall time
    // decide the number of iterations, the time the goals are set for.
    RegisterBenchmark("AccountStatement/statement", statement)->Unit(benchmark::kMillisecond)->UseRealTime();
    RegisterBenchmark("AccountStatement/bare_sql", statementBare)->Unit(benchmark::kMillisecond)->UseRealTime();
    RegisterBenchmark("BalanceList/data_module", balanceList)->Unit(benchmark::kMillisecond)->UseRealTime();
    RegisterBenchmark("BalanceList/bare_sql", balanceListBare)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Initialised before main() runs, which only stores the function and the comparisons; main() calls
// the function later. The numbers are the goals: 20, 3 asks for less than 20 ms and at most 3
// times the bare SQL, while a ratio of 0 sets no ratio goal.
const bool registered = addBenchmarks(
    registerAccountsBenchmarks,
    {{"Statement of the busiest customer over one year", "AccountStatement/statement", "AccountStatement/bare_sql",
      20, 3},
     {"Balance list of every account (refresh, read all)", "BalanceList/data_module", "BalanceList/bare_sql", 300,
      0}});

} // namespace
} // namespace zumraqa::bench
