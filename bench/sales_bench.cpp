// The cashier's path: one scanned code to a posted line with the invoice total rewritten,
// against the same lookup, insert, sum and update done by bare SQL in one transaction; and
// the sales screen's data opening on the last invoice. Writes into $ZUMRAQA_BENCH_DB: run it
// on a copy.
#include "bench_registry.h"
#include "bench_support.h"
#include "data/data_module.h"
#include "sales/sales.h"
#include "shell/interaction.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zumraqa::bench {
namespace {

using data::Value;
using Clock = std::chrono::steady_clock;

constexpr int kLinesPerInvoice = 40; // a new invoice after this many scans, as at a till

// Takes the first n codes by ID, fewer if the table has fewer. The fixed seed gives both scan
// benchmarks the same codes in the same order, while the shuffle keeps the lookups from simply
// following the table.
std::vector<std::string> someCodes(data::Connection& c, int n) {
    std::vector<std::string> codes;
    auto st = c.prepare("SELECT ID_ITEM FROM ITEMS WHERE ID_ITEM IS NOT NULL AND ID_ITEM <> '' "
                        "ORDER BY ID LIMIT :n");
    st->bind("n", Value(n));
    while (st->step())
        codes.push_back(st->column(0).toString());
    std::shuffle(codes.begin(), codes.end(), std::mt19937(7));
    return codes;
}

// Commits on its own, so the transaction of the first scan holds only that scan's work. The id is
// read before anything else is inserted.
std::int64_t newInvoiceBare(data::Connection& c) {
    data::Transaction tx(c);
    auto st = c.prepare("INSERT INTO Looksys (id_master, idDisplay, dateTran, TimeTran, user_id) "
                        "VALUES (1, 1, date('now'), time('now'), 1)");
    st->step();
    const auto id = c.lastInsertId();
    tx.commit();
    return id;
}

void scanDataModule(benchmark::State& state) {
    data::DataModule dm(openDatabase());
    dm.create();
    shell::ScriptedInteraction ui;
    // The dialogs are answered in advance: Ok for the voucher type and the payment method, Cancel
    // for the item search, so no pass waits for a user.
    ui.onModal("F_Type_of_voucher", [] { return shell::Answer::Ok; });
    ui.onModal("F_type_pay", [] { return shell::Answer::Ok; });
    ui.onModal("F_QUERY_FIND_ITEM", [] { return shell::Answer::Cancel; });
    sales::Sales sales(dm, ui, [] { return std::int64_t{1}; });
    sales.showing();
    const auto codes = someCodes(dm.connection(), 500);
    std::vector<double> ms;
    std::size_t i = 0;
    for (auto _ : state) {
        // True at scans 0, 40, 80 and so on, since i moves on only in the scan below. The new
        // invoice is made before the clock starts and is not in the time.
        if (i % kLinesPerInvoice == 0) sales.create();
        const auto t0 = Clock::now();
        const bool ok = sales.scan(codes[i++ % codes.size()], 1, true);
        const double d = millisecondsSince(t0);
        if (!ok) state.SkipWithError("scan refused");
        // d is in milliseconds and the library expects seconds.
        state.SetIterationTime(d / 1e3);
        ms.push_back(d);
    }
    percentiles(state, ms);
}

void scanBareSql(benchmark::State& state) {
    auto conn = openDatabase();
    auto& c = *conn;
    const auto codes = someCodes(c, 500);
    std::vector<double> ms;
    std::size_t i = 0;
    std::int64_t invoice = 0;
    // Prepared once for the whole run, so the bare time covers binding and stepping but no parsing
    // of SQL.
    auto byCode = c.prepare("SELECT ID FROM ITEMS WHERE ID_ITEM = :code ORDER BY ID LIMIT 1");
    // A second lookup by the same code, this time for the whole row; the id itself comes from
    // byCode.
    auto item = c.prepare("SELECT * FROM items WHERE id_item = :c");
    auto insert = c.prepare("INSERT INTO d_z (id_m, id_item, items, Qty, Price, ID_uNIT, Amount) "
                            "VALUES (:m, :i, :n, :q, :p, :u, :a)");
    auto sum = c.prepare("SELECT sum(amount) AS s FROM d_z WHERE id_m = :id");
    auto update = c.prepare("UPDATE Looksys SET Tot = :t WHERE id = :id");
    for (auto _ : state) {
        // Uses the same rhythm of 40 lines as the data module's benchmark, so the sum runs over
        // invoices of the same length in both.
        if (i % kLinesPerInvoice == 0) invoice = newInvoiceBare(c);
        const auto t0 = Clock::now();
        {
            data::Transaction tx(c);
            const std::string code = codes[i++ % codes.size()];
            byCode->bind("code", Value(code));
            byCode->step();
            // Taken before the reset, which gives up the current row.
            const Value id = byCode->column(0);
            byCode->reset();
            item->bind("c", Value(code));
            item->step();
            const data::Row row = readRow(*item);
            item->reset();
            (void)row;
            // Columns as the table has them: ID, ID_ITEM, ITEM, COST, PRICE_ONE, PRICE_BOX,
            // UNIT_ONE.
            const Value name = row[2], price = row[4], unit = row[6];
            insert->bind("m", integer(invoice));
            insert->bind("i", id);
            insert->bind("n", name);
            insert->bind("q", Value(1.0));
            insert->bind("p", price);
            insert->bind("u", unit);
            // The quantity is fixed at 1, so the amount is the price itself.
            insert->bind("a", Value(price.toDouble()));
            insert->step();
            insert->reset();
            // Runs in the same transaction and so already sees the line just inserted: lines of 10
            // and 5 with a new one of 2 give 17.
            sum->bind("id", integer(invoice));
            sum->step();
            const double total = sum->column(0).toDouble();
            sum->reset();
            update->bind("t", Value(total));
            update->bind("id", integer(invoice));
            update->step();
            update->reset();
            // Inside the timed span, so the cost of making the scan durable is part of the result.
            tx.commit();
        }
        const double d = millisecondsSince(t0);
        state.SetIterationTime(d / 1e3);
        ms.push_back(d);
    }
    percentiles(state, ms);
}

// The data the sales screen shows when it opens: the last invoice, its lines and their sum.
void showLastInvoice(benchmark::State& state) {
    for (auto _ : state) {
        // Built anew on each pass but before the clock starts, so every opening begins with a
        // fresh data module and its creation is not counted.
        data::DataModule dm(openDatabase());
        dm.create();
        shell::ScriptedInteraction ui;
        sales::Sales sales(dm, ui, [] { return std::int64_t{1}; });
        const auto t0 = Clock::now();
        sales.showing();
        auto& l = sales.lines();
        std::int64_t n = 0;
        // Reads the looked-up item name of each line, so the time includes the lookups and not
        // just the opening.
        for (l.first(); !l.eof(); l.next()) {
            benchmark::DoNotOptimize(l.text("Lookup_item"));
            ++n;
        }
        benchmark::DoNotOptimize(sales.sum().text("display_DL"));
        // Already in seconds, so there is no division as in the scan benchmarks.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        state.counters["lines"] = static_cast<double>(n);
    }
}

void registerSalesBenchmarks() {
    registerManualTime("SaleScan/dm", scanDataModule, 2000);
    registerManualTime("SaleScan/bare_sql", scanBareSql, 2000);
    registerManualTime("SalesScreenData/last_invoice", showLastInvoice, 5);
}

// Only the scan has a bare SQL partner; the screen opening is registered above but not compared.
// The goals are 5 ms and a ratio of 3.
const bool registered = addBenchmarks(
    registerSalesBenchmarks,
    {{"One scan to a posted line and its total", "SaleScan/dm", "SaleScan/bare_sql", 5, 3}});

} // namespace
} // namespace zumraqa::bench
