// One line added to a supply invoice: the item read, the line priced and posted and the
// invoice's total rewritten, through the supply invoice's operations; against the same item
// read, line insert and total update done by bare SQL in one transaction. Both write into a
// copy of $ZUMRAQA_BENCH_DB made beside it and removed afterwards, so the file measured stays
// as it was. Every 40 lines a new invoice is started (not measured), as a buyer's would be.
#include "bench_registry.h"
#include "bench_support.h"
#include "data/data_module.h"
#include "sales/supply.h"
#include "shell/interaction.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zumraqa::bench {
namespace {

using data::Value;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 300;          // the items bought, in turn
constexpr int kLinesPerInvoice = 40; // lines before the next invoice is started

std::vector<std::int64_t> someItems(data::Connection& c) {
    std::vector<std::int64_t> out;
    auto st = c.prepare("SELECT ID FROM ITEMS ORDER BY ID LIMIT :n");
    st->bind("n", Value(kItems));
    while (st->step())
        out.push_back(st->column(0).toInt());
    return out;
}

// The buying price typed for a line: a few prices in turn, in the invoice's currency.
double priceOf(std::size_t i) {
    return 1.25 + static_cast<double>(i % 7);
}

void supplyLineDataModule(benchmark::State& state) {
    DatabaseCopy copy(".supply-bench");
    data::DataModule dm(copy.open());
    dm.create();
    shell::ScriptedInteraction ui;
    sales::Supply supply(dm, ui, [] { return std::int64_t{1}; });
    supply.created();
    supply.showing();
    const auto items = someItems(dm.connection());
    if (items.empty()) {
        state.SkipWithError("no items");
        return;
    }
    std::vector<double> ms;
    std::size_t i = 0;
    for (auto _ : state) {
        if (i % kLinesPerInvoice == 0) {
            supply.create();
            supply.setRate("3.5");
            supply.save();
        }
        const std::int64_t item = items[i % items.size()];
        const double price = priceOf(i);
        ++i;
        const auto t0 = Clock::now();
        const bool ok = supply.addLine(item, 2, price, 0);
        const double d = millisecondsSince(t0);
        if (!ok) {
            const std::string why = ui.shown().empty() ? std::string() : ui.shown().back().text;
            state.SkipWithError(("supply line refused: " + why).c_str());
            break;
        }
        benchmark::DoNotOptimize(supply.header().value("Tot"));
        state.SetIterationTime(d / 1e3);
        ms.push_back(d);
    }
    percentiles(state, ms);
}

void supplyLineBareSql(benchmark::State& state) {
    DatabaseCopy copy(".supply-bench");
    auto conn = copy.open();
    auto& c = *conn;
    const auto items = someItems(c);
    if (items.empty()) {
        state.SkipWithError("no items");
        return;
    }
    auto header = c.prepare("INSERT INTO Looksys1 (idDisplay, dateTran, TimeTran, user_id, Rate) "
                            "VALUES (1, date('now'), time('now'), 1, 3.5)");
    auto item = c.prepare("SELECT ITEM, PRICE_ONE, UNIT_ONE, CAP FROM ITEMS WHERE ID = :i");
    auto insert =
        c.prepare("INSERT INTO d_z1 (id_m, items, id_item, Qty, Price, Amount, ID_uNIT, CAP) "
                  "VALUES (:m, :n, :i, :q, :p, :a, :u, :c)");
    auto total = c.prepare(
        "UPDATE Looksys1 SET Tot = (SELECT total(Amount) FROM d_z1 WHERE id_m = :m) WHERE id = :m");
    std::vector<double> ms;
    std::size_t i = 0;
    std::int64_t invoice = 0;
    for (auto _ : state) {
        if (i % kLinesPerInvoice == 0) {
            data::Transaction tx(c);
            header->step();
            header->reset();
            invoice = c.lastInsertId();
            tx.commit();
        }
        const std::int64_t id = items[i % items.size()];
        const double price = priceOf(i);
        ++i;
        const auto t0 = Clock::now();
        {
            data::Transaction tx(c);
            item->bind("i", integer(id));
            item->step();
            const data::Row row = readRow(*item);
            item->reset();
            const double qty = 2;
            insert->bind("m", integer(invoice));
            insert->bind("n", row[0]);
            insert->bind("i", integer(id));
            insert->bind("q", Value(qty));
            insert->bind("p", Value(price));
            insert->bind("a", Value(qty * price));
            insert->bind("u", row[2]);
            insert->bind("c", row[3]);
            insert->step();
            insert->reset();
            total->bind("m", integer(invoice));
            total->step();
            total->reset();
            tx.commit();
        }
        const double d = millisecondsSince(t0);
        state.SetIterationTime(d / 1e3);
        ms.push_back(d);
    }
    percentiles(state, ms);
}

void registerSupplyBenchmarks() {
    registerManualTime("SupplyLine/dm", supplyLineDataModule, 500);
    registerManualTime("SupplyLine/bare_sql", supplyLineBareSql, 500);
}

const bool registered = addBenchmarks(
    registerSupplyBenchmarks,
    {{"A supply line with the invoice's total", "SupplyLine/dm", "SupplyLine/bare_sql", 5, 0}});

} // namespace
} // namespace zumraqa::bench
