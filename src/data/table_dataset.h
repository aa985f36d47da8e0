#pragma once

#include <map>
#include <memory>
#include <optional>

#include "database.h"
#include "dataset.h"

namespace zumraqa::data {

// A read-write dataset over one table. It never loads the whole table: it keeps a page of
// rows around the cursor and moves by the order's key values (keyset paging), so opening
// and going to the last row of a table of millions reads a few dozen rows.
class TableDataset : public Dataset {
public:
    TableDataset(Connection& c, std::string name, std::string table);
    ~TableDataset() override;

    const std::string& tableName() const { return m_table; }
    // Order fields; the table's key is added as the last one so that the order is total.
    void setOrder(std::vector<std::string> fields) { m_orderNames = std::move(fields); }
    void setPageSize(int n) { m_pageSize = n < 2 ? 2 : n; }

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
    void doRefresh() override;
    void doRestrictionChanged() override;
    std::int64_t doRecNo() override;
    std::optional<Row> doRowAt(std::int64_t n) override;
    bool doMoveTo(std::int64_t n) override;
    void doInsert(Row& row) override;
    void doUpdate(const Row& original, const Row& row) override;
    void doDelete(const Row& row) override;
    void nearbyRows(std::vector<const Row*>& out) const override;

private:
    struct Param {
        std::string name;
        Value value;
    };
    Statement& statement(const std::string& sql);
    std::string restrictionSql(std::vector<Param>& params) const;
    // Rows strictly after (forward) or before the anchor in the order, nearest first.
    std::vector<Row> fetch(bool forward, const Row* anchor, int limit);
    std::vector<Row> fetchRaw(bool forward, const Row* anchor, int limit);
    std::vector<Row> runSelect(const std::string& where, const std::vector<Param>& params, bool forward, int limit);
    std::optional<Row> rowByKey(const Value& key, bool restricted);
    void pageFrom(Row row);
    Row readRow(Statement& st) const;

    Connection& m_conn;
    std::string m_table;
    const TableDef* m_def = nullptr;
    bool m_tableFound = false; // the file has the table: asked once, tables do not vanish
    std::vector<std::string> m_orderNames;
    std::vector<int> m_orderCols;
    int m_keyCol = 0;
    std::string m_selectList;
    std::string m_orderAsc, m_orderDesc;
    std::vector<Row> m_page;
    int m_pos = -1;
    int m_pageSize = 64;
    std::optional<std::int64_t> m_count;
    // Rows read by position for views: one block by offset, or every accepted row while a
    // record filter is on. Dropped whenever the rows may have changed.
    std::int64_t m_blockStart = -1;
    std::vector<Row> m_block;
    std::optional<std::vector<Row>> m_filteredRows;
    void invalidateCaches();
    const std::vector<Row>& filteredRows();
    static constexpr int kBlock = 128;
    std::map<std::string, std::unique_ptr<Statement>> m_statements;
};

} // namespace zumraqa::data
