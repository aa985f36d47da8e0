#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/database.h"

namespace benchmark {
class State;
}

namespace zumraqa::bench {

// Rows a table dataset holds around its cursor; the bare-SQL reads fetch pages of the same size.
inline constexpr int kPageRows = 64;

// The database under measurement: $ZUMRAQA_BENCH_DB, opened with the default key.
const std::string& databasePath();
std::unique_ptr<data::Connection> openDatabase();
// The database at `path`, opened as openDatabase() opens the one under measurement.
std::unique_ptr<data::Connection> openDatabaseAt(const std::string& path);

// A copy of the benchmark database made beside it (its name and `suffix`), for benchmarks that
// write; removed with this object, journal and WAL files too.
class DatabaseCopy {
public:
    explicit DatabaseCopy(const std::string& suffix);
    ~DatabaseCopy();
    DatabaseCopy(const DatabaseCopy&) = delete;
    DatabaseCopy& operator=(const DatabaseCopy&) = delete;
    std::unique_ptr<data::Connection> open() const { return openDatabaseAt(m_path); }

private:
    std::string m_path;
};

// Latency percentiles of the timed iterations (milliseconds), as counters p50_ms and p99_ms of
// the run; nothing when none was timed.
void percentiles(benchmark::State& state, std::vector<double> ms);

// Registers a benchmark that times its own iterations (SetIterationTime), in milliseconds, run
// a fixed number of times.
void registerManualTime(const char* name, void (*fn)(benchmark::State&), int iterations);

// Milliseconds of wall time since `start`.
inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline data::Value integer(std::int64_t v) {
    return data::Value(static_cast<long long>(v));
}

// Reads every column of the current result row, as a dataset does.
data::Row readRow(const data::Statement& st);

// Steps through at most `limit` rows, reading every column; returns how many were read.
std::int64_t readRows(data::Statement& st, std::int64_t limit);

// The first row of a result with its column names, so that a detail can be bound to it.
struct FirstRow {
    std::vector<std::string> names;
    data::Row row;
    data::Value operator[](std::string_view column) const;
};

// Prepares, binds and reads at most `limit` rows of `sql`; returns the first of them.
FirstRow readFirst(data::Connection& c, const std::string& sql, std::int64_t limit,
                   const std::vector<std::pair<std::string, data::Value>>& params = {});

// Holds a read transaction while it lives. The data module's connection reads in bursts, as
// the desktop program's does (one lock for the statements of one action), so the bare-SQL side
// gets the same: no file lock taken for every statement.
class ReadTransaction {
public:
    explicit ReadTransaction(data::Connection& c);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    data::Connection& m_conn;
};

// The process's resident memory (VmRSS of /proc/self/status), in megabytes.
double residentMegabytes();

} // namespace zumraqa::bench
