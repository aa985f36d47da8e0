// The data module and its datasets against the same reads done by bare SQL through the
// same Connection, on the database $ZUMRAQA_BENCH_DB.
#include "data_module_bench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/data_module.h"

namespace zumraqa::bench {

namespace {

using data::Connection;
using data::Dataset;
using data::DataModule;
using data::TableDataset;
using data::Value;

constexpr int kMoveRows = 1000;

// --- Opening DM --------------------------------------------------------------------------

// The rows DM reads while it opens: the first page of each table dataset in its order (a
// detail restricted to its master's first row) and the first row of each query, in the
// order create() opens them together with their lookup sources.
void readStartupRows(Connection& c) {
    auto page = [&](const std::string& table, const std::string& order, const std::string& where = {},
                    const std::vector<std::pair<std::string, Value>>& params = {}) {
        std::string sql = "SELECT * FROM " + Connection::quote(table);
        if (!where.empty()) sql += " WHERE " + where;
        sql += " ORDER BY " + order + " LIMIT " + std::to_string(kPageRows);
        return readFirst(c, sql, kPageRows, params);
    };
    auto firstRow = [&](const std::string& sql) { return readFirst(c, sql, 1); };

    page("Type_Pay", "id");
    firstRow("SELECT * FROM users");
    page("car", "id");
    page("YEAR_DIPLOMA", "ID");
    const FirstRow sale = page("Looksys", "id");
    page("Type_Currency", "ID");
    const FirstRow supply = page("Looksys1", "id");
    page("Diplomas", "id");
    firstRow("SELECT * FROM STUDENT");
    const FirstRow account = page("STUDENT", "no_st");
    page("in_money", "id");
    page("users", "id");
    page("Unit_Item", "id");
    for (const char* lines : {"d_z", "d_z1", "d_z2", "d_z3"})
        firstRow(std::string("SELECT id_item, sum(Qty) FROM ") + lines + " GROUP BY id_item");
    const FirstRow item = page("ITEMS", "ID");
    firstRow("SELECT * FROM ITEMS");
    firstRow("SELECT ID, ID_ITEM FROM ITEMS");
    page("LEVEL", "ID");
    const FirstRow line = page("d_z", "id_m, id", "id_m = :m", {{"m", sale["id"]}});
    page("d_z_details_db", "id_m, id_d_z, id", "id_m = :m AND id_d_z = :d", {{"m", line["id_m"]}, {"d", line["id"]}});
    page("infoCompany", "id");
    page("d_z1", "id_m, id", "id_m = :m", {{"m", supply["id"]}});
    page("barcode", "id_item, id", "id_item = :m", {{"m", item["ID"]}});
    page("out_money", "id");
    for (const char* headers : {"Looksys", "Looksys1", "Looksys2", "Looksys3"})
        firstRow(std::string("SELECT StNo, idDisplay, sum(Tot) FROM ") + headers +
                 " WHERE idDisplay = 4 GROUP BY StNo, idDisplay");
    for (const char* vouchers : {"in_money", "out_money"})
        firstRow(std::string("SELECT no_st, sum(value1) FROM ") + vouchers + " GROUP BY no_st");
    firstRow("SELECT D2.id, D2.Diploma, S1.no_st, S1.name_st FROM Diplomas D2 "
             "INNER JOIN STUDENT S1 ON D2.id = S1.type_class");
    page("Child", "id_M, id", "id_M = :m", {{"m", account["no_st"]}});
    page("pic", "id");
    const FirstRow returned = page("Looksys2", "ID_Master, id");
    page("d_z2", "id_m, id", "id_m = :m", {{"m", returned["id"]}});
    const FirstRow acc1 = page("Acc1", "id1");
    const FirstRow acc2 = page("Acc2", "id1, id2", "id1 = :a", {{"a", acc1["id1"]}});
    page("Acc3", "id1, id2, id3", "id1 = :a AND id2 = :b", {{"a", acc2["id1"]}, {"b", acc2["id2"]}});
    for (const char* chart : {"Acc1", "Acc2", "Acc3"}) firstRow(std::string("SELECT * FROM ") + chart);
    page("TranDetails", "id");
    page("TranMaster", "id");
}

void openDataModule(benchmark::State& state) {
    for (auto _ : state) {
        auto dm = std::make_unique<DataModule>(openDatabase());
        const auto failures = dm->create();
        if (!failures.empty()) {
            state.SkipWithError((failures.front().dataset + ": " + failures.front().message).c_str());
            break;
        }
        benchmark::DoNotOptimize(dm->ABSTable1_Looksys->value("id"));
        state.PauseTiming();
        dm.reset();
        state.ResumeTiming();
    }
}

void openDataModuleBare(benchmark::State& state) {
    for (auto _ : state) {
        auto c = openDatabase();
        readStartupRows(*c);
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
}

// The resident memory once DM is open, the first thing the process does.
void memoryAfterOpening(benchmark::State& state) {
    const double before = residentMegabytes();
    std::unique_ptr<DataModule> dm;
    for (auto _ : state) {
        dm = std::make_unique<DataModule>(openDatabase());
        dm->create();
    }
    state.counters["VmRSS_MB"] = residentMegabytes();
    state.counters["growth_MB"] = residentMegabytes() - before;
}

// --- Sales headers: open and go to the last row ---------------------------------------------

void readDataFields(const Dataset& ds) {
    for (const auto& f : ds.fields())
        if (f.kind == data::FieldKind::Data) benchmark::DoNotOptimize(ds.value(f.name));
}

void salesHeadersLast(benchmark::State& state) {
    DataModule dm(openDatabase());
    Dataset& ds = *dm.ABSTable1_Looksys;
    for (auto _ : state) {
        ds.open();
        ds.last();
        readDataFields(ds);
        state.PauseTiming();
        ds.close();
        state.ResumeTiming();
    }
}

void salesHeadersLastBare(benchmark::State& state) {
    auto c = openDatabase();
    const ReadTransaction reading(*c);
    std::int64_t rows = 0;
    for (auto _ : state) {
        auto st = c->prepare("SELECT * FROM Looksys ORDER BY id DESC LIMIT " + std::to_string(kPageRows));
        rows = readRows(*st, kPageRows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// --- Moving through 1,000 rows with their lookups -------------------------------------------

// Opens the dataset at its last row and moves back through the latest rows, reading every
// stored field and `fields` on each. Ten years on, the latest rows are the ones screens show,
// and they refer to the widest range of items. With `coldLookups` the lookup datasets start
// every pass with empty caches, as on the first showing after start-up; otherwise they keep
// what earlier passes found, as they do for the rest of a session.
void moveThrough(benchmark::State& state, Dataset& ds, const std::vector<std::string>& fields, bool coldLookups) {
    std::int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ds.close();
        if (coldLookups)
            for (Dataset* l : ds.lookupSources())
                if (l->active()) l->refresh();
        state.ResumeTiming();
        ds.open();
        ds.last();
        for (rows = 0; rows < kMoveRows && !ds.bof(); ++rows) {
            readDataFields(ds);
            for (const auto& f : fields) benchmark::DoNotOptimize(ds.value(f));
            ds.prior();
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void readThrough(benchmark::State& state, const std::string& sql) {
    auto c = openDatabase();
    const ReadTransaction reading(*c);
    std::int64_t rows = 0;
    for (auto _ : state) {
        auto st = c->prepare(sql);
        rows = readRows(*st, kMoveRows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Walks through the latest rows of a dataset with its lookups, and the join that reads the
// same values. A detail's master stays closed, so nothing restricts it.
struct Walk {
    const char* name;
    TableDataset* DataModule::*dataset;
    std::vector<std::string> lookups;
    std::string sql;
};

const std::vector<Walk>& walks() {
    static const std::vector<Walk> list = {
        {"SalesLines1000", &DataModule::ABSTable2_d_z, {"Lookup_item", "Lookup_Unit", "Lookup_id_item"},
         "SELECT d.*, i.ITEM, u.unit, i.ID_ITEM FROM d_z d "
         "LEFT JOIN ITEMS i ON i.ID = d.id_item LEFT JOIN Unit_Item u ON u.id = d.ID_uNIT "
         "ORDER BY d.id_m DESC, d.id DESC LIMIT " + std::to_string(kMoveRows)},
        {"SalesHeaders1000", &DataModule::ABSTable1_Looksys, {"Lookup_type_pay", "Lookup_User", "Lookup_Retail"},
         "SELECT L.*, t.Type_Pay, u.UserName, y.YEAR_STUDY FROM Looksys L "
         "LEFT JOIN Type_Pay t ON t.id = L.idDisplay LEFT JOIN users u ON u.id = L.user_id "
         "LEFT JOIN YEAR_DIPLOMA y ON y.ID = L.id_master ORDER BY L.id DESC LIMIT " + std::to_string(kMoveRows)},
    };
    return list;
}

// --- An item by its code ------------------------------------------------------------------

// Codes spread over the whole catalogue, taken in turn: each pass looks up another item.
std::vector<Value> itemCodes(Connection& c) {
    auto st = c.prepare("SELECT ID_ITEM FROM ITEMS WHERE ID_ITEM IS NOT NULL ORDER BY ID");
    std::vector<Value> all;
    while (st->step()) all.push_back(st->column(0));
    std::vector<Value> sample;
    const std::size_t step = all.size() / 512 + 1;
    for (std::size_t i = 0; i < all.size(); i += step) sample.push_back(all[i]);
    return sample;
}

template <typename Find> void findItems(benchmark::State& state, Connection& c, Find find) {
    const std::vector<Value> codes = itemCodes(c);
    if (codes.empty()) {
        state.SkipWithError("the database holds no items");
        return;
    }
    std::size_t next = 0;
    std::int64_t found = 0;
    for (auto _ : state) found += find(codes[next++ % codes.size()]) ? 1 : 0;
    state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

// As the sales screens do it: in the opened DM, where the item's barcodes follow it.
void itemLocate(benchmark::State& state) {
    DataModule dm(openDatabase());
    dm.create();
    Dataset& items = *dm.iTEMS;
    findItems(state, dm.connection(), [&](const Value& code) {
        const bool found = items.locate("ID_ITEM", code);
        readDataFields(items);
        return found;
    });
}

void itemFindBarcode(benchmark::State& state) {
    DataModule dm(openDatabase());
    dm.create();
    data::QueryDataset& q = *dm.ABSQuery_find_barcode;
    findItems(state, dm.connection(), [&](const Value& code) {
        q.close();
        q.setParam("id121", code);
        q.open();
        readDataFields(q);
        return !q.isEmpty();
    });
}

// The item's row; with `barcodes`, its barcodes too, as the detail of DM.iTEMS reads them.
void itemByCodeBare(benchmark::State& state, bool barcodes) {
    auto c = openDatabase();
    const ReadTransaction reading(*c);
    auto item = c->prepare("SELECT * FROM ITEMS WHERE ID_ITEM = :code");
    auto codes = c->prepare("SELECT * FROM barcode WHERE id_item = :id ORDER BY id_item, id LIMIT " +
                            std::to_string(kPageRows));
    findItems(state, *c, [&](const Value& code) {
        item->reset();
        item->bind("code", code);
        if (!item->step()) return false;
        const Value id = item->column(0);
        benchmark::DoNotOptimize(readRow(*item));
        item->reset();
        if (barcodes) {
            codes->reset();
            codes->bind("id", id);
            readRows(*codes, kPageRows);
        }
        return true;
    });
}

} // namespace

const std::vector<Comparison>& comparisons() {
    static const std::vector<Comparison> list = {
        {"Opening DM (connection, DataModule, create)", "OpenDM/data_module", "OpenDM/bare_sql", 300, 0},
        {"Sales headers: open, go to the last row", "SalesHeadersLast/dataset", "SalesHeadersLast/bare_sql", 20, 3},
        {"1,000 sales lines, item and unit lookups (first time)", "SalesLines1000/dataset",
         "SalesLines1000/bare_sql", 20, 3},
        {"1,000 sales lines, item and unit lookups (cached)", "SalesLines1000/dataset_cached_lookups",
         "SalesLines1000/bare_sql", 20, 3},
        {"1,000 sales headers, payment, user, type lookups", "SalesHeaders1000/dataset",
         "SalesHeaders1000/bare_sql", 20, 3},
        {"Item by code: DM.iTEMS locate (barcodes follow)", "ItemByCode/iTEMS_locate",
         "ItemByCode/bare_sql_with_barcodes", 20, 3},
        {"Item by code: ABSQuery_find_barcode (id121)", "ItemByCode/find_barcode", "ItemByCode/bare_sql", 20, 3},
    };
    return list;
}

void registerDataModuleBenchmarks() {
    using benchmark::RegisterBenchmark;
    // First, so that nothing else has grown the process yet.
    RegisterBenchmark(kMemoryBenchmark, memoryAfterOpening)->Iterations(1)->Unit(benchmark::kMillisecond);
    const std::pair<const char*, void (*)(benchmark::State&)> timed[] = {
        {"OpenDM/data_module", openDataModule},
        {"OpenDM/bare_sql", openDataModuleBare},
        {"SalesHeadersLast/dataset", salesHeadersLast},
        {"SalesHeadersLast/bare_sql", salesHeadersLastBare},
        {"ItemByCode/iTEMS_locate", itemLocate},
        {"ItemByCode/find_barcode", itemFindBarcode},
    };
    for (auto [name, fn] : timed) RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (bool barcodes : {false, true})
        RegisterBenchmark(barcodes ? "ItemByCode/bare_sql_with_barcodes" : "ItemByCode/bare_sql", itemByCodeBare,
                          barcodes)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    for (const Walk& w : walks()) {
        for (bool cold : {true, false}) {
            const std::string name = std::string(w.name) + (cold ? "/dataset" : "/dataset_cached_lookups");
            RegisterBenchmark(name.c_str(), [&w, cold](benchmark::State& state) {
                DataModule dm(openDatabase());
                moveThrough(state, *(dm.*w.dataset), w.lookups, cold);
            })->Unit(benchmark::kMillisecond)->UseRealTime();
        }
        RegisterBenchmark((std::string(w.name) + "/bare_sql").c_str(), [&w](benchmark::State& state) {
            readThrough(state, w.sql);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

} // namespace zumraqa::bench
