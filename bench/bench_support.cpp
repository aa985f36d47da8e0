/*
 * Opens the database named by the environment and gives the benchmarks their shared tools:
 * whole-row reads, a scratch copy, a read transaction, latency and memory figures, and the list of
 * extra benchmarks. Connections are made in openDatabaseAt(), so the measured file and its copies
 * get the same key, indexes and read bursts. Rows go through readRow(), so a bare query pays for
 * fetching its values and not just for stepping. addBenchmarks() fills its lists before main()
 * starts, and main() reads them afterwards.
 */
#include "bench_support.h"
#include "bench_registry.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "data/schema.h"
#include "data/sqlcipher_connection.h"
#include "shell/settings.h"

namespace zumraqa::bench {

const std::string& databasePath() {
    // An unset and an empty variable both throw. The static then stays uninitialised, and the next
    // call tries again.
    static const std::string path = [] {
        const char* p = std::getenv("ZUMRAQA_BENCH_DB");
        if (!p || !*p) throw std::runtime_error("ZUMRAQA_BENCH_DB names no database (scripts/run-bench.sh sets it)");
        return std::string(p);
    }();
    return path;
}

std::unique_ptr<data::Connection> openDatabase() {
    return openDatabaseAt(databasePath());
}

std::unique_ptr<data::Connection> openDatabaseAt(const std::string& path) {
    auto c = data::SqlCipherConnection::open(path, shell::Settings::kDefaultDatabaseKey);
    // A benchmark file made by an earlier version gets what the programs add on opening.
    data::addMissingIndexes(*c);
    // As the desktop program reads: one lock for the statements of one action.
    c->setReadBursts(true);
    return c;
}

DatabaseCopy::DatabaseCopy(const std::string& suffix) : m_path(databasePath() + suffix) {
    // A copy left by an interrupted run would make copy_file() throw, since it doesn't overwrite
    // by default. Removing a file that isn't there is no error.
    std::filesystem::remove(m_path);
    std::filesystem::copy_file(databasePath(), m_path);
}

DatabaseCopy::~DatabaseCopy() {
    std::error_code ec;
    for (const char* end : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(m_path + end, ec);
}

void percentiles(benchmark::State& state, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double p) {
        // The index is p times the count, rounded down: of 10 sorted times, p50 is ms[5] and p99
        // is ms[9], the slowest.
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * ms.size()))];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
}

void registerManualTime(const char* name, void (*fn)(benchmark::State&), int iterations) {
    benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(iterations);
}

data::Row readRow(const data::Statement& st) {
    data::Row r;
    const int n = st.columnCount();
    r.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) r.push_back(st.column(i));
    return r;
}

std::int64_t readRows(data::Statement& st, std::int64_t limit) {
    std::int64_t n = 0;
    // The limit is tested first, so no row beyond it is ever stepped to.
    while (n < limit && st.step()) {
        data::Row r = readRow(st);
        ++n;
    }
    st.reset();
    return n;
}

data::Value FirstRow::operator[](std::string_view column) const {
    for (std::size_t i = 0; i < names.size() && i < row.size(); ++i)
        if (data::iequals(names[i], column)) return row[i];
    return {};
}

FirstRow readFirst(data::Connection& c, const std::string& sql, std::int64_t limit,
                   const std::vector<std::pair<std::string, data::Value>>& params) {
    auto st = c.prepare(sql);
    for (auto& [name, value] : params) st->bind(name, value);
    FirstRow first;
    // Later rows are read in full and dropped, to cost what a page costs. An empty result leaves
    // names and row empty, and operator[] then returns an empty Value.
    for (std::int64_t n = 0; n < limit && st->step(); ++n) {
        data::Row r = readRow(*st);
        if (n == 0) {
            for (int i = 0; i < st->columnCount(); ++i) first.names.push_back(st->columnName(i));
            first.row = std::move(r);
        }
    }
    return first;
}

ReadTransaction::ReadTransaction(data::Connection& c) : m_conn(c) {
    m_conn.execute("BEGIN");
    data::queryScalar(m_conn, "SELECT count(*) FROM Type_Pay"); // the lock is taken by the first read
}

ReadTransaction::~ReadTransaction() {
    // An exception leaving a destructor would end the program, so a failed rollback is ignored.
    // The connection must outlive this object, so callers declare it first.
    try {
        m_conn.execute("ROLLBACK");
    } catch (...) {
    }
}

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0; // kB
    return 0.0;
}

} // namespace zumraqa::bench

namespace zumraqa::bench {

std::vector<RegisterFn>& extraRegistrations() {
    // Built on first use, so static initialisers in other files can add to it in whatever order
    // they run.
    static std::vector<RegisterFn> list;
    return list;
}

std::vector<Comparison>& extraComparisons() {
    static std::vector<Comparison> list;
    return list;
}

bool addBenchmarks(RegisterFn registerFn, std::vector<Comparison> comparisons) {
    extraRegistrations().push_back(registerFn);
    for (auto& c : comparisons) extraComparisons().push_back(c);
    return true;
}

} // namespace zumraqa::bench
