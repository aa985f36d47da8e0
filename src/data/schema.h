#pragma once

#include <functional>

#include <string>
#include <string_view>
#include <vector>

namespace zumraqa::data {

class Connection;

enum class FieldType { AutoInc, Integer, SmallInt, Text, Boolean, Amount, Float, Date, Time, Blob };

struct ColumnDef {
    std::string name;
    FieldType type;
    int size = 0; // characters, for text
};

struct IndexDef {
    std::vector<std::string> columns;
    bool unique = false;
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes; // the key column is the auto number and needs none
    // The auto-number column: the row's identity (every table has one).
    const ColumnDef& keyColumn() const;
    const ColumnDef* findColumn(std::string_view name) const;
};

// Version of the stored layout, kept in the file's user_version.
inline constexpr int kSchemaVersion = 1;

const std::vector<TableDef>& schemaTables();
// Case-insensitive, as the system names tables in mixed case ("student", "STUDENT").
const TableDef* findTable(std::string_view name);

// Creates every table and index in an empty database (one transaction).
void createSchema(Connection& c);

// Adds the nullable columns a database made by an earlier version lacks (the lines' `CAP`);
// returns them as "table.column". addMissingIndexes() adds them first.
std::vector<std::string> addMissingColumns(Connection& c);

// The speed indexes that a database made by an earlier version lacks, or has with other
// columns (names as created).
std::vector<std::string> missingIndexes(Connection& c);
// Creates them, one transaction each, telling `progress` (done, total) before and after each; returns
// how many were made. Unique indexes are never added afterwards: existing rows might break them.
int addMissingIndexes(Connection& c, const std::function<void(int, int)>& progress = {});

// What a document carries into the books, in local currency (dinars). A supply invoice
// (`Looksys1`) or a purchase return (`Looksys3`) is kept in its own currency: it counts
// Tot x Rate when a rate is set, and Tot when the rate is empty or 0 (local currency). Every
// other document counts Tot. The balances, statements and cash book read documents through
// these two, the first as an SQL expression over `table`'s row (columns qualified by `alias`
// when given), the second for a value already read.
std::string bookValueSql(std::string_view table, std::string_view alias = {});
double bookValue(double tot, double rate);

std::string sqlTypeName(FieldType t, int size);
bool iequals(std::string_view a, std::string_view b);

} // namespace zumraqa::data
