#pragma once

#include <map>
#include <memory>
#include <unordered_map>

#include "database.h"
#include "dataset.h"

namespace zumraqa::data {

// A read-only dataset over an SQL query with named parameters. Rows are read from the
// engine as the cursor needs them, so a large result opens without being read whole.
class QueryDataset : public Dataset {
public:
    QueryDataset(Connection& c, std::string name, std::string sql);
    ~QueryDataset() override;

    bool readOnly() const override { return true; }
    const std::string& sql() const { return m_sql; }
    void setSql(std::string sql); // closes the dataset
    void setParam(std::string_view name, const Value& v);
    Value param(std::string_view name) const;
    // Type of a result column (otherwise taken from the first value read).
    void setFieldType(std::string name, FieldType type, int size = 0);
    // Unassigned parameters take the value of the field of the same name of this source's
    // current row, and the query is read anew when that row changes.
    void setParamSource(DataSource* src);
    // A query that returns the same columns for one key (parameters :k0, :k1 ...), used
    // for lookups into this dataset instead of reading the whole result.
    void setKeyedLookup(std::vector<std::string> keyFields, std::string sql);

protected:
    void doOpen() override;
    void doClose() override;
    void doFirst() override;
    void doLast() override;
    bool doNext() override;
    bool doPrior() override;
    const Row* doCurrent() const override;
    std::int64_t doCount() override;
    bool doLocate(const std::vector<int>& columns, const std::vector<Value>& values) override;
    std::optional<Row> doLookupRow(const std::vector<int>& columns, const std::vector<Value>& values) override;
    bool doLookupRows(int column, const std::vector<std::int64_t>& keys, std::vector<Row>& found) override;
    void nearbyRows(std::vector<const Row*>& out) const override;
    void doRefresh() override;
    void doRestrictionChanged() override;
    std::int64_t doRecNo() override;
    std::optional<Row> doRowAt(std::int64_t n) override;
    bool doMoveTo(std::int64_t n) override;
    int indexOfAccepted(std::int64_t n); // row index of the n-th accepted row, -1 if none

private:
    void execute();
    bool fetchOne(bool whole = false); // the next batch of rows (or all); false when none came
    void fetchAll();
    bool ensure(std::size_t index); // true when row `index` exists
    int nextAccepted(int from);     // first accepted row at or after `from`, -1 if none
    int priorAccepted(int from);
    FieldType inferType(const Value& v) const;

    Connection& m_conn;
    std::string m_sql;
    std::vector<std::pair<std::string, Value>> m_params;
    std::map<std::string, std::pair<FieldType, int>> m_types;
    DataSource* m_paramSource = nullptr;
    std::unique_ptr<Statement> m_stmt;
    bool m_done = true;
    bool m_parked = false; // rows remain, the statement reset between batches
    std::vector<Row> m_rows;
    int m_pos = -1;
    std::vector<std::string> m_keyedFields;
    std::string m_keyedSql;
    std::unique_ptr<Statement> m_keyedStmt;
    // The fields built for the prepared statement; kept while it is, when every column's
    // type is declared (nothing is inferred from the first row read).
    bool m_fieldsForStatement = false;
    // The keyed query for many keys at once ("... IN (:k0, ..., :kN)"), when its form allows.
    std::string m_batchSql;
    std::unique_ptr<Statement> m_batchStmt;
    std::vector<int> m_indexColumns;
    std::unordered_map<std::string, std::size_t> m_index;
};

} // namespace zumraqa::data
