// Stock figures and the item search against the same reads done by bare SQL, on the
// database $ZUMRAQA_BENCH_DB.
#include "bench_registry.h"
#include "bench_support.h"
#include "data/data_module.h"
#include "shell/interaction.h"
#include "stock/item_search.h"
#include "stock/stock.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace zumraqa::bench {
namespace {

using data::DataModule;
using data::Value;

constexpr const char* kLineTables[] = {"d_z", "d_z1", "d_z2", "d_z3"};

// Rules that never ask: nothing here deletes or posts.
shell::ScriptedInteraction& quietUi() {
    static shell::ScriptedInteraction ui;
    return ui;
}

std::unique_ptr<DataModule> stockModule() {
    auto dm = std::make_unique<DataModule>(openDatabase());
    stock::installStockRules(*dm, quietUi());
    stock::installItemSearch(*dm);
    dm->create();
    return dm;
}

// --- The stock of every item -------------------------------------------------------------

void stockListAll(benchmark::State& state) {
    auto c = openDatabase();
    const ReadTransaction reading(*c);
    std::size_t rows =
        stock::stockList(*c).size(); // a first pass brings the pages in, as for the others
    for (auto _ : state)
        rows = stock::stockList(*c).size();
    state.counters["items"] = static_cast<double>(rows);
}

// As the stock screen's grid and reports read it: every row of DM.iTEMS with its balance.
void itemsWalkAll(benchmark::State& state) {
    auto dm = stockModule();
    data::Dataset& items = *dm->iTEMS;
    for (items.first(); !items.eof(); items.next())
        benchmark::DoNotOptimize(items.value("Balance"));
    std::int64_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (items.first(); !items.eof(); items.next(), ++rows)
            benchmark::DoNotOptimize(items.value("Balance"));
    }
    state.counters["items"] = static_cast<double>(rows);
}

// The four per-item sums over the same lines, as plain grouped SQL (no boxes, no items).
void stockAllBare(benchmark::State& state) {
    auto c = openDatabase();
    const ReadTransaction reading(*c);
    auto pass = [&] {
        std::int64_t rows = 0;
        for (const char* t : kLineTables) {
            auto st =
                c->prepare(std::string("SELECT id_item, SUM(Qty) FROM ") + t + " GROUP BY id_item");
            rows += readRows(*st, 1 << 30);
        }
        return rows;
    };
    std::int64_t rows = pass();
    for (auto _ : state)
        rows = pass();
    state.counters["groups"] = static_cast<double>(rows);
}

// --- One item's stock ----------------------------------------------------------------------

std::vector<std::int64_t> itemIds(data::Connection& c) {
    auto st = c.prepare("SELECT ID FROM ITEMS ORDER BY ID");
    std::vector<std::int64_t> all;
    while (st->step())
        all.push_back(st->column(0).toInt());
    std::vector<std::int64_t> sample;
    const std::size_t step = all.size() / 512 + 1;
    for (std::size_t i = 0; i < all.size(); i += step)
        sample.push_back(all[i]);
    return sample;
}

// As a screen shows it: DM.iTEMS moved to the item, its balance read.
void oneItemInDm(benchmark::State& state) {
    auto dm = stockModule();
    const auto ids = itemIds(dm->connection());
    std::size_t next = 0;
    for (auto _ : state) {
        dm->iTEMS->locate("ID", Value(static_cast<long long>(ids[next++ % ids.size()])));
        benchmark::DoNotOptimize(dm->iTEMS->value("Balance"));
    }
}

void oneItemReader(benchmark::State& state) {
    auto c = openDatabase();
    const ReadTransaction reading(*c);
    stock::MovementReader reader(*c);
    const auto ids = itemIds(*c);
    std::size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.read(ids[next++ % ids.size()]));
}

void oneItemBare(benchmark::State& state) {
    auto c = openDatabase();
    const ReadTransaction reading(*c);
    std::vector<std::unique_ptr<data::Statement>> sums;
    for (const char* t : kLineTables)
        sums.push_back(
            c->prepare(std::string("SELECT SUM(Qty) FROM ") + t + " WHERE id_item = :i"));
    auto item = c->prepare("SELECT * FROM ITEMS WHERE ID = :i");
    const auto ids = itemIds(*c);
    std::size_t next = 0;
    for (auto _ : state) {
        const Value id(static_cast<long long>(ids[next++ % ids.size()]));
        item->reset();
        item->bind("i", id);
        readRows(*item, 1);
        for (auto& s : sums) {
            s->reset();
            s->bind("i", id);
            readRows(*s, 1);
        }
    }
}

// --- One keystroke in the item search --------------------------------------------------------

// The texts a user types, one character more each time, then back to empty.
const std::vector<std::string>& keystrokes() {
    static const std::vector<std::string> texts = {"ز", "زي", "زيت", "زيت ", "زيت ز",
                                                   "6", "62", "624", ""};
    return texts;
}

// The search run again and the grid's rows counted, as the dialog does on each change.
void searchKeystroke(benchmark::State& state) {
    auto dm = stockModule();
    std::size_t next = 0;
    std::int64_t found = 0;
    for (auto _ : state) {
        stock::searchItems(*dm, keystrokes()[next++ % keystrokes().size()]);
        found += dm->ABSQuery_FIND_ITEM_byname->recordCount();
    }
    state.counters["found"] =
        benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

void searchKeystrokeBare(benchmark::State& state) {
    auto c = openDatabase();
    const ReadTransaction reading(*c);
    auto st = c->prepare("SELECT * FROM ITEMS WHERE ITEM LIKE :p OR ID_ITEM LIKE :p");
    std::size_t next = 0;
    for (auto _ : state) {
        st->reset();
        st->bind("p", Value("%" + keystrokes()[next++ % keystrokes().size()] + "%"));
        readRows(*st, 1 << 30);
    }
}

void registerStockBenchmarks() {
    using benchmark::RegisterBenchmark;
    const std::pair<const char*, void (*)(benchmark::State&)> timed[] = {
        {"StockAll/stock_list", stockListAll},     {"StockAll/iTEMS_walk", itemsWalkAll},
        {"StockAll/bare_sql", stockAllBare},       {"StockOne/iTEMS_locate", oneItemInDm},
        {"StockOne/reader", oneItemReader},        {"StockOne/bare_sql", oneItemBare},
        {"ItemSearch/keystroke", searchKeystroke}, {"ItemSearch/bare_sql", searchKeystrokeBare},
    };
    for (auto [name, fn] : timed)
        RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime();
}

const bool registered = addBenchmarks(
    registerStockBenchmarks,
    {
        {"Stock of all items: stock list (boxes in pieces)", "StockAll/stock_list",
         "StockAll/bare_sql", 500, 1.5},
        {"Stock of all items: DM.iTEMS walk with balances", "StockAll/iTEMS_walk",
         "StockAll/bare_sql", 500, 1.5},
        {"One item's stock: DM.iTEMS locate and balance", "StockOne/iTEMS_locate",
         "StockOne/bare_sql", 2, 0},
        {"One item's stock: movement reader", "StockOne/reader", "StockOne/bare_sql", 2, 0},
        {"Item search: one keystroke (name, code, barcodes)", "ItemSearch/keystroke",
         "ItemSearch/bare_sql", 30, 0},
    });

} // namespace
} // namespace zumraqa::bench
