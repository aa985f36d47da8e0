// The sales movement report over the last year of the data, of every payment method and of cash
// alone: applied on the data module, every row of its list read with its method's name, and the
// totals; against the same rows read whole by bare SQL with the method's name joined, and the
// same sums. On the database $ZUMRAQA_BENCH_DB; nothing is written.
#include "bench_registry.h"
#include "bench_support.h"
#include "common/dates.h"
#include "data/data_module.h"
#include "sales/sales_movement.h"
#include "shell/interaction.h"

#include <benchmark/benchmark.h>
#include <string>

namespace zumraqa::bench {
namespace {

using data::Value;

constexpr std::int64_t kCash = 1;

// The last day of the sales and the first day of their last year.
struct Range {
    std::string from, to;
};

const Range& lastYear() {
    static const Range r = [] {
        auto c = openDatabase();
        Range out;
        out.to = data::queryScalar(*c, "SELECT max(dateTran) FROM Looksys").toString();
        out.from = common::addDays(out.to, -364);
        return out;
    }();
    return r;
}

// As the screen does it: Apply, the grid read to its end, the totals shown.
void salesReport(benchmark::State& state, bool cash) {
    data::DataModule dm(openDatabase());
    dm.create();
    shell::ScriptedInteraction ui;
    sales::SalesMovement report(dm, ui);
    if (cash) {
        report.chooseMethod(kCash);
        report.setMethodFilter(true);
    }
    auto pass = [&] {
        if (!report.apply(lastYear().from, lastYear().to)) return std::int64_t{-1};
        auto& list = report.list();
        std::int64_t n = 0;
        for (list.first(); !list.eof(); list.next(), ++n) {
            benchmark::DoNotOptimize(list.value("id"));
            benchmark::DoNotOptimize(list.value("Tot"));
            benchmark::DoNotOptimize(list.value("Lookup_Type_Pay"));
        }
        benchmark::DoNotOptimize(report.periodTotal());
        benchmark::DoNotOptimize(report.methodTotal());
        return n;
    };
    // A first pass brings the pages in, as for the bare reads.
    std::int64_t rows = pass();
    if (rows < 0) {
        state.SkipWithError("period refused");
        return;
    }
    for (auto _ : state)
        rows = pass();
    state.counters["rows"] = static_cast<double>(rows);
}

// The same invoices with their method's name, every column read, and the same sums.
void salesReportBare(benchmark::State& state, bool cash) {
    auto c = openDatabase();
    const ReadTransaction reading(*c);
    const std::string method = cash ? " AND h.idDisplay = :p" : "";
    std::vector<std::string> sql = {
        "SELECT h.*, t.Type_Pay FROM Looksys h LEFT JOIN Type_Pay t ON t.id = h.idDisplay "
        "WHERE h.dateTran >= :d1 AND h.dateTran <= :d2" +
            method + " ORDER BY h.id",
        "SELECT sum(Tot) FROM Looksys WHERE dateTran >= :d1 AND dateTran <= :d2"};
    if (cash)
        sql.push_back("SELECT sum(Tot) FROM Looksys h WHERE dateTran >= :d1 AND dateTran <= :d2" +
                      method);
    auto pass = [&] {
        std::int64_t n = 0;
        for (const auto& text : sql) {
            auto st = c->prepare(text);
            st->bind("d1", Value(lastYear().from));
            st->bind("d2", Value(lastYear().to));
            if (st->hasParameter("p")) st->bind("p", integer(kCash));
            n += readRows(*st, 1 << 30);
        }
        return n;
    };
    std::int64_t rows = pass();
    for (auto _ : state)
        rows = pass();
    state.counters["rows"] = static_cast<double>(rows - static_cast<std::int64_t>(sql.size() - 1));
}

void registerSalesReportBenchmarks() {
    using benchmark::RegisterBenchmark;
    for (const bool cash : {false, true}) {
        const std::string name = cash ? "SalesReport/year_cash" : "SalesReport/year";
        RegisterBenchmark(name.c_str(), salesReport, cash)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        RegisterBenchmark((name + "_bare_sql").c_str(), salesReportBare, cash)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

const bool registered =
    addBenchmarks(registerSalesReportBenchmarks,
                  {{"Sales movement report of the last year, every method", "SalesReport/year",
                    "SalesReport/year_bare_sql", 500, 2},
                   {"Sales movement report of the last year, cash", "SalesReport/year_cash",
                    "SalesReport/year_cash_bare_sql", 500, 2}});

} // namespace
} // namespace zumraqa::bench
