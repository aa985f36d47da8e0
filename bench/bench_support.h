#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/database.h"

namespace zumraqa::bench {

// Rows a table dataset holds around its cursor; the bare-SQL reads fetch pages of the same size.
inline constexpr int kPageRows = 64;

// The database under measurement: $ZUMRAQA_BENCH_DB, opened with the default key.
const std::string& databasePath();
std::unique_ptr<data::Connection> openDatabase();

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
