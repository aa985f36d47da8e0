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

// Moves tables an earlier version laid out otherwise to this version's layout, rows kept (the
// chart's fourth level); true when something was moved. addMissingIndexes() does it first.
bool migrateLayouts(Connection& c);

// The speed indexes that a database made by an earlier version lacks, or has with other
// columns (names as created).
std::vector<std::string> missingIndexes(Connection& c);
// Creates them, one transaction each, telling `progress` (done, total) before and after each;
// returns how many were made. Unique indexes are never added afterwards: existing rows might break
// them. The running totals by method and month (methodTotalsKept) count as one more step, made last
// when the file lacks them.
int addMissingIndexes(Connection& c, const std::function<void(int, int)>& progress = {});

// The money documents' running totals by payment method and month, kept by the file itself:
// `method_month` holds, for each payment method, kind of document and month ("YYYY-MM"; "" for a
// document without a date), the sum of the documents' book values (bookValueSql) in millionths of
// a money unit, as an integer. Triggers on the six document tables keep it as rows are added,
// changed and deleted, whatever program writes them; a document without a method is not kept.
// Each document counts its value rounded to the millionth, so adding and taking away are exact
// integer sums that never drift from a fresh sum, whatever the order of the changes (up to
// 9 x 10^12 a method, kind and month).
// Kinds, by position: sales invoices (Looksys), supply invoices (Looksys1), sales returns
// (Looksys2), purchase returns (Looksys3), receipts (in_money), payments (out_money).
inline constexpr const char* kMethodMonthTable = "method_month";
inline constexpr double kMethodMonthUnitsPerMoney = 1000000.0;
// Whether the file has the table and every trigger of this version, so that the totals are
// right. A file open for reading only may lack them; its readers sum the documents.
bool methodTotalsKept(Connection& c);
// Makes the table and its triggers anew and fills it from the stored documents, in one
// transaction.
void rebuildMethodTotals(Connection& c);
// Drops the table and its triggers: a bulk load of documents then rebuilds them in one pass.
void dropMethodTotals(Connection& c);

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
