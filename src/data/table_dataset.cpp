/*
 * Presents one database table as a scrollable, editable set of rows while holding only small parts
 * of it in memory. Opening resolves the columns, key and sort order, and the reading and writing
 * below depends on that having succeeded. Cursor moves work on m_page and fetch the next stretch
 * by comparing order values with an edge row, not by counting offsets; access by row number uses a
 * separate block, or a full list when a filter callback is active. SQL goes through a cache of
 * prepared statements keyed by its text. Inserts, updates and deletes drop the cached count, block
 * and filtered list.
 */
#include "table_dataset.h"

#include <algorithm>

#include "errors.h"

namespace zumraqa::data {

// The connection is held by reference and the cached statements are prepared on it, so it must
// outlive the dataset.
TableDataset::TableDataset(Connection& c, std::string name, std::string table)
    : Dataset(std::move(name)), m_conn(c), m_table(std::move(table)) {}

TableDataset::~TableDataset() = default;

// Returns the cached statement for this exact SQL text, preparing it on first use. The cache keeps
// ownership, and asking again for the same text rewinds the same object, so a caller must finish
// reading before anything else can request that SQL. Bindings are cleared separately because a
// reset in SQLite leaves them in place.
Statement& TableDataset::statement(const std::string& sql) {
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) it = m_statements.emplace(sql, m_conn.prepare(sql)).first;
    it->second->reset();
    it->second->clearBindings();
    return *it->second;
}

void TableDataset::doOpen() {
    m_def = findTable(m_table);
    // Only a positive answer is remembered, so a table that was missing is looked for again at the
    // next open.
    if (m_def && !m_tableFound) m_tableFound = m_conn.tableExists(m_table);
    if (!m_def || !m_tableFound) throw DatabaseError("no such table: " + m_table);
    std::vector<FieldDef> cols;
    m_selectList.clear();
    for (const auto& c : m_def->columns) {
        FieldDef f;
        f.name = c.name;
        f.type = c.type;
        f.size = c.size;
        // The field's column number, its position in the select list and its index in
        // m_def->columns are the same number; readRow and the write methods rely on that.
        f.column = static_cast<int>(cols.size());
        cols.push_back(f);
        m_selectList += (m_selectList.empty() ? "" : ", ") + Connection::quote(c.name);
    }
    m_keyCol = -1;
    for (std::size_t i = 0; i < m_def->columns.size(); ++i)
        if (m_def->columns[i].type == FieldType::AutoInc) m_keyCol = static_cast<int>(i);
    if (m_keyCol < 0) throw DatabaseError("table " + m_table + " has no key");
    m_orderCols.clear();
    for (auto& n : m_orderNames) {
        const ColumnDef* c = m_def->findColumn(n);
        if (!c) throw DatabaseError(name() + ": no such column in the order: " + n);
        // The subtraction gives the column's index, which requires findColumn to return a pointer
        // into m_def->columns itself.
        m_orderCols.push_back(static_cast<int>(c - m_def->columns.data()));
    }
    // The key ends the order as a tie-breaker unless it is already part of it. Without it, rows
    // with equal order values would have no fixed sequence, and moving on from an anchor row could
    // skip some of them.
    if (std::find(m_orderCols.begin(), m_orderCols.end(), m_keyCol) == m_orderCols.end())
        m_orderCols.push_back(m_keyCol);
    // The descending text reverses every column, key included, so a backward read is the exact
    // mirror of a forward one and can simply be turned round afterwards.
    m_orderAsc.clear();
    m_orderDesc.clear();
    for (int c : m_orderCols) {
        const std::string q = Connection::quote(m_def->columns[c].name);
        m_orderAsc += (m_orderAsc.empty() ? "" : ", ") + q;
        m_orderDesc += (m_orderDesc.empty() ? "" : ", ") + q + " DESC";
    }
    setDataFields(cols);
    invalidateCaches();
    // Fails here, with the engine's message, when a column is missing from the file.
    statement("SELECT " + m_selectList + " FROM " + Connection::quote(m_table) + " LIMIT 0").step();
    doFirst();
}

// Appends to the list without clearing it, and a row held in both the page and the block appears
// twice. The pointers last only until either container is refilled.
void TableDataset::nearbyRows(std::vector<const Row*>& out) const {
    for (const Row& r : m_page) out.push_back(&r);
    for (const Row& r : m_block) out.push_back(&r); // what a view reads by position
}

void TableDataset::doClose() {
    m_page.clear();
    m_pos = -1;
    invalidateCaches();
    // Kept prepared for the next open; reset, they hold no lock.
    for (auto& [sql, st] : m_statements) st->reset();
}

// Builds the master-detail condition without the word WHERE, or an empty string when there is
// none, and appends its values to params. The names m0, m1 and so on differ from those used by the
// callers, so both sets fit in one statement. A null master value matches no rows, since "= NULL"
// is never true in SQL.
std::string TableDataset::restrictionSql(std::vector<Param>& params) const {
    std::string where;
    int i = 0;
    for (auto& [col, val] : masterRestriction()) {
        const std::string p = "m" + std::to_string(i++);
        where += (where.empty() ? "" : " AND ") + Connection::quote(m_def->columns[col].name) + " = :" + p;
        params.push_back({p, val});
    }
    return where;
}

Row TableDataset::readRow(Statement& st) const {
    Row r;
    const int n = st.columnCount();
    r.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) r.push_back(st.column(i));
    return r;
}

// The column names, order and limit are part of the SQL text, so each combination gets its own
// cached statement; only the values are bound. A backward read returns its rows in descending
// order.
std::vector<Row> TableDataset::runSelect(const std::string& where, const std::vector<Param>& params, bool forward,
                                         int limit) {
    std::string sql = "SELECT " + m_selectList + " FROM " + Connection::quote(m_table);
    if (!where.empty()) sql += " WHERE " + where;
    sql += " ORDER BY " + (forward ? m_orderAsc : m_orderDesc) + " LIMIT " + std::to_string(limit);
    Statement& st = statement(sql);
    for (auto& p : params) st.bind(p.name, p.value);
    std::vector<Row> out;
    while (st.step()) out.push_back(readRow(st));
    st.reset();
    return out;
}

// Reads up to limit rows strictly after the anchor, or before it when going backward, nearest
// first; with no anchor it starts at that end of the table. For the order (Name, key) and the
// anchor ("B", 5), going forward first asks for Name IS 'B' AND key > 5, then, if rows are still
// wanted, for Name > 'B'.
std::vector<Row> TableDataset::fetchRaw(bool forward, const Row* anchor, int limit) {
    std::vector<Param> base;
    const std::string restriction = restrictionSql(base);
    if (!anchor) return runSelect(restriction, base, forward, limit);

    // The rows after the anchor in a lexicographic order are found level by level: those
    // sharing the longest prefix of order values first. Each level is one index range.
    std::vector<Row> out;
    const int n = static_cast<int>(m_orderCols.size());
    for (int k = n - 1; k >= 0 && static_cast<int>(out.size()) < limit; --k) {
        std::vector<Param> params = base;
        std::string prefix = restriction;
        for (int i = 0; i < k; ++i) {
            const std::string p = "a" + std::to_string(i);
            // IS is used instead of = so that a null in the anchor matches rows that are null
            // there too.
            prefix += (prefix.empty() ? "" : " AND ") + Connection::quote(m_def->columns[m_orderCols[i]].name) +
                      " IS :" + p;
            params.push_back({p, (*anchor)[m_orderCols[i]]});
        }
        const std::string col = Connection::quote(m_def->columns[m_orderCols[k]].name);
        const Value& av = (*anchor)[m_orderCols[k]];
        std::vector<std::string> ranges;
        if (forward) {
            // Nulls sort first, so every non-null value follows a null anchor. Going backward from
            // a null nothing can precede it, and this level adds no range.
            ranges.push_back(av.isNull() ? col + " IS NOT NULL" : col + " > :ak");
        } else if (!av.isNull()) {
            ranges.push_back(col + " < :ak");
            ranges.push_back(col + " IS NULL"); // empty values sort before every other
        }
        for (const auto& range : ranges) {
            if (static_cast<int>(out.size()) >= limit) break;
            std::vector<Param> ps = params;
            if (range.find(":ak") != std::string::npos) ps.push_back({"ak", av});
            auto rows = runSelect(prefix.empty() ? range : prefix + " AND " + range, ps, forward,
                                  limit - static_cast<int>(out.size()));
            for (auto& r : rows) out.push_back(std::move(r));
        }
    }
    return out;
}

// Applies the filter callback on top of fetchRaw. Since SQL cannot evaluate it, raw rows are read
// in batches of at least 256 until enough are accepted or the table ends: a limit of 50 reads 256
// at a time.
std::vector<Row> TableDataset::fetch(bool forward, const Row* anchor, int limit) {
    if (!filtered() || !onFilterRecord) return fetchRaw(forward, anchor, limit);
    std::vector<Row> out;
    std::optional<Row> last;
    if (anchor) last = *anchor;
    while (static_cast<int>(out.size()) < limit) {
        auto raw = fetchRaw(forward, last ? &*last : nullptr, std::max(limit, 256));
        if (raw.empty()) break;
        for (auto& r : raw) {
            if (acceptRow(r) && static_cast<int>(out.size()) < limit) out.push_back(r);
        }
        // Continues from the last raw row, not the last accepted one; otherwise a batch with no
        // accepted row would be read again forever. Accepted rows beyond the limit are dropped
        // here and found again when the caller anchors on the last row it received.
        last = raw.back();
        if (static_cast<int>(out.size()) >= limit) break;
    }
    return out;
}

void TableDataset::doFirst() {
    m_page = fetch(true, nullptr, m_pageSize);
    m_pos = m_page.empty() ? -1 : 0;
}

void TableDataset::doLast() {
    m_page = fetch(false, nullptr, m_pageSize);
    // The page is kept in ascending order whichever way it was read, because m_pos counts forward
    // through it.
    std::reverse(m_page.begin(), m_page.end());
    m_pos = static_cast<int>(m_page.size()) - 1;
}

bool TableDataset::doNext() {
    if (m_page.empty()) return false;
    if (m_pos + 1 < static_cast<int>(m_page.size())) {
        ++m_pos;
        return true;
    }
    // The page is replaced only when more rows exist. At the end of the table the cursor therefore
    // stays on its last row.
    auto more = fetch(true, &m_page.back(), m_pageSize);
    if (more.empty()) return false;
    m_page = std::move(more);
    m_pos = 0;
    return true;
}

bool TableDataset::doPrior() {
    if (m_page.empty()) return false;
    if (m_pos > 0) {
        --m_pos;
        return true;
    }
    auto more = fetch(false, &m_page.front(), m_pageSize);
    if (more.empty()) return false;
    std::reverse(more.begin(), more.end());
    m_page = std::move(more);
    // The row just before the old page is now the last one in the new page.
    m_pos = static_cast<int>(m_page.size()) - 1;
    return true;
}

// The pointer refers into m_page and is valid only until the page is replaced.
const Row* TableDataset::doCurrent() const {
    if (m_pos < 0 || m_pos >= static_cast<int>(m_page.size())) return nullptr;
    return &m_page[m_pos];
}

// The count is kept until invalidateCaches. With a filter callback the whole restricted table is
// walked in batches of 1024, as only the callback can tell which rows count.
std::int64_t TableDataset::doCount() {
    if (m_count) return *m_count;
    if (filtered() && onFilterRecord) {
        std::int64_t n = 0;
        std::optional<Row> last;
        for (;;) {
            auto raw = fetchRaw(true, last ? &*last : nullptr, 1024);
            if (raw.empty()) break;
            for (auto& r : raw) n += acceptRow(r) ? 1 : 0;
            last = raw.back();
        }
        m_count = n;
        return n;
    }
    std::vector<Param> params;
    const std::string where = restrictionSql(params);
    std::string sql = "SELECT COUNT(*) FROM " + Connection::quote(m_table);
    if (!where.empty()) sql += " WHERE " + where;
    Statement& st = statement(sql);
    for (auto& p : params) st.bind(p.name, p.value);
    m_count = st.step() ? st.column(0).toInt() : 0;
    st.reset();
    return *m_count;
}

// Finds the first row, in the dataset's order, whose columns equal the given values; both lists
// must have the same length. A null is compared with IS, as = would never match it.
std::optional<Row> TableDataset::doLookupRow(const std::vector<int>& columns, const std::vector<Value>& values) {
    std::vector<Param> params;
    std::string where = restrictionSql(params);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string p = "l" + std::to_string(i);
        where += (where.empty() ? "" : " AND ") + Connection::quote(m_def->columns[columns[i]].name) +
                 (values[i].isNull() ? " IS :" : " = :") + p;
        params.push_back({p, values[i]});
    }
    const bool filtering = filtered() && onFilterRecord;
    // One row is enough without a filter; with one, the callback may reject the first match, so
    // further candidates are read.
    auto rows = runSelect(where, params, true, filtering ? 100000 : 1);
    for (auto& r : rows)
        if (acceptRow(r)) return r;
    return std::nullopt;
}

// The single row serves as the anchor for the next move either way, so it must be complete, with
// its key and order values.
void TableDataset::pageFrom(Row row) {
    // The rows around it are read when the cursor moves on: an item found by its code and only
    // shown costs one row, not a page.
    m_page.clear();
    m_page.push_back(std::move(row));
    m_pos = 0;
}

// When nothing matches, the cursor and its page are left as they were.
bool TableDataset::doLocate(const std::vector<int>& columns, const std::vector<Value>& values) {
    auto row = doLookupRow(columns, values);
    if (!row) return false;
    pageFrom(std::move(*row));
    return true;
}

// With restricted false the master restriction is ignored, so a row just written is found even
// outside it. The filter callback is not applied here; a caller that needs it tests the row
// itself.
std::optional<Row> TableDataset::rowByKey(const Value& key, bool restricted) {
    std::vector<Param> params;
    std::string where = restricted ? restrictionSql(params) : std::string();
    where += (where.empty() ? "" : " AND ") + Connection::quote(m_def->columns[m_keyCol].name) + " = :k";
    params.push_back({"k", key});
    auto rows = runSelect(where, params, true, 1);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

// Stays on the same row, found by key, if it is still visible. Otherwise the old values mark the
// place: the cursor goes to the next row after it, or to the last row when none follows.
void TableDataset::doRefresh() {
    invalidateCaches();
    const Row* cur = doCurrent();
    if (!cur) {
        doFirst();
        return;
    }
    Row anchor = *cur;
    if (auto row = rowByKey(anchor[m_keyCol], true); row && acceptRow(*row)) {
        pageFrom(std::move(*row));
        return;
    }
    auto after = fetch(true, &anchor, m_pageSize);
    if (!after.empty()) {
        m_page = std::move(after);
        m_pos = 0;
    } else {
        doLast();
    }
}

void TableDataset::doRestrictionChanged() {
    invalidateCaches();
    doFirst();
}

void TableDataset::invalidateCaches() {
    m_count.reset();
    // Block starts are zero or more, so -1 matches none and forces the next doRowAt to read.
    m_blockStart = -1;
    m_block.clear();
    m_filteredRows.reset();
}

// Holds every accepted row in memory, so that row numbers under a filter are plain indexes shared
// by doRowAt and doRecNo. The reference is good until invalidateCaches.
const std::vector<Row>& TableDataset::filteredRows() {
    if (!m_filteredRows) {
        std::vector<Row> all;
        std::optional<Row> last;
        for (;;) {
            auto raw = fetchRaw(true, last ? &*last : nullptr, 1024);
            if (raw.empty()) break;
            // Copied before the loop below moves rows out of raw, since the next batch needs the
            // values intact.
            last = raw.back();
            for (auto& r : raw)
                if (acceptRow(r)) all.push_back(std::move(r));
        }
        m_filteredRows = std::move(all);
    }
    return *m_filteredRows;
}

std::optional<Row> TableDataset::doRowAt(std::int64_t n) {
    if (n < 0) return std::nullopt;
    if (filtered() && onFilterRecord) {
        const auto& rows = filteredRows();
        if (n >= static_cast<std::int64_t>(rows.size())) return std::nullopt;
        return rows[static_cast<std::size_t>(n)];
    }
    // Rounds down to the start of a block: with blocks of 100, row 250 lies in the block starting
    // at 200.
    const std::int64_t start = n / kBlock * kBlock;
    if (start != m_blockStart) {
        std::vector<Param> params;
        const std::string where = restrictionSql(params);
        std::string sql = "SELECT " + m_selectList + " FROM " + Connection::quote(m_table);
        if (!where.empty()) sql += " WHERE " + where;
        // An offset passes over every row it skips: blocks in the later half are read from
        // the end backwards, so the last rows of a large table come as fast as the first.
        const std::int64_t count = doCount();
        if (start >= count) return std::nullopt;
        const std::int64_t end = std::min(start + kBlock, count);
        const bool fromEnd = start > count / 2;
        sql += " ORDER BY " + (fromEnd ? m_orderDesc : m_orderAsc) + " LIMIT :lim OFFSET :off";
        Statement& st = statement(sql);
        for (auto& p : params) st.bind(p.name, p.value);
        st.bind("lim", Value(static_cast<long long>(end - start)));
        // Read backward, the rows to skip are those after the block. With 1050 rows and blocks of
        // 100, the block at 900 ends at 1000, so it skips 50 and takes 100; the block at 1000
        // skips none and takes 50.
        st.bind("off", Value(static_cast<long long>(fromEnd ? count - end : start)));
        m_block.clear();
        while (st.step()) m_block.push_back(readRow(st));
        st.reset();
        if (fromEnd) std::reverse(m_block.begin(), m_block.end());
        m_blockStart = start;
    }
    const std::int64_t i = n - start;
    if (i >= static_cast<std::int64_t>(m_block.size())) return std::nullopt;
    return m_block[static_cast<std::size_t>(i)];
}

bool TableDataset::doMoveTo(std::int64_t n) {
    auto row = doRowAt(n);
    if (!row) return false;
    pageFrom(std::move(*row));
    return true;
}

// Returns the zero-based number that doRowAt takes, or -1 without a current row or when the
// filtered list lacks it.
std::int64_t TableDataset::doRecNo() {
    const Row* cur = doCurrent();
    if (!cur) return -1;
    if (filtered() && onFilterRecord) {
        const auto& rows = filteredRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i][m_keyCol] == (*cur)[m_keyCol]) return static_cast<std::int64_t>(i);
        return -1;
    }
    // Rows before the current one, counted level by level as in the keyset moves.
    std::vector<Param> base;
    const std::string restriction = restrictionSql(base);
    std::int64_t before = 0;
    const int n = static_cast<int>(m_orderCols.size());
    // The levels do not overlap, so their counts add up. With rows (A, 1), (B, 3), (B, 5) and the
    // cursor on the last, the key level counts one and the name level one, giving 2.
    for (int k = n - 1; k >= 0; --k) {
        std::vector<Param> params = base;
        std::string where = restriction;
        for (int i = 0; i < k; ++i) {
            const std::string p = "a" + std::to_string(i);
            where += (where.empty() ? "" : " AND ") + Connection::quote(m_def->columns[m_orderCols[i]].name) + " IS :" + p;
            params.push_back({p, (*cur)[m_orderCols[i]]});
        }
        const std::string col = Connection::quote(m_def->columns[m_orderCols[k]].name);
        const Value& av = (*cur)[m_orderCols[k]];
        // Nothing sorts before a null, so this level adds no rows.
        if (av.isNull()) continue;
        params.push_back({"ak", av});
        // The parentheses are needed because AND binds tighter than OR; without them, null rows
        // outside the prefix or restriction would be counted.
        const std::string range = "(" + col + " < :ak OR " + col + " IS NULL)";
        Statement& st = statement("SELECT COUNT(*) FROM " + Connection::quote(m_table) + " WHERE " +
                                  (where.empty() ? range : where + " AND " + range));
        for (auto& p : params) st.bind(p.name, p.value);
        if (st.step()) before += st.column(0).toInt();
        st.reset();
    }
    return before;
}

void TableDataset::doInsert(Row& row) {
    std::string cols, vals;
    std::vector<Param> params;
    for (std::size_t i = 0; i < row.size(); ++i) {
        // Nulls are left out so that the engine fills in column defaults and generates the key.
        if (row[i].isNull()) continue;
        const std::string p = "c" + std::to_string(i);
        cols += (cols.empty() ? "" : ", ") + Connection::quote(m_def->columns[i].name);
        vals += (vals.empty() ? ":" : ", :") + p;
        params.push_back({p, row[i]});
    }
    const std::string sql = cols.empty() ? "INSERT INTO " + Connection::quote(m_table) + " DEFAULT VALUES"
                                         : "INSERT INTO " + Connection::quote(m_table) + " (" + cols +
                                               ") VALUES (" + vals + ")";
    Statement& st = statement(sql);
    for (auto& p : params) st.bind(p.name, p.value);
    st.step();
    st.reset();
    // Must be read before another insert on this connection changes it. Writing it into row also
    // hands the new key to the caller.
    row[m_keyCol] = Value(static_cast<long long>(m_conn.lastInsertId()));
    invalidateCaches();
    // The new row becomes the current one even where the restriction would hide it.
    if (auto fresh = rowByKey(row[m_keyCol], false)) pageFrom(std::move(*fresh));
}

void TableDataset::doUpdate(const Row& original, const Row& row) {
    std::string sets;
    std::vector<Param> params;
    for (std::size_t i = 0; i < row.size(); ++i) {
        // Only changed columns are written. Nullness is compared on its own, so a change between
        // null and a value is kept even if == treats the two as equal.
        if (row[i] == original[i] && row[i].isNull() == original[i].isNull()) continue;
        const std::string p = "c" + std::to_string(i);
        sets += (sets.empty() ? "" : ", ") + Connection::quote(m_def->columns[i].name) + " = :" + p;
        params.push_back({p, row[i]});
    }
    if (!sets.empty()) {
        // The original key locates the stored row; the reread below uses the key from the new
        // values.
        params.push_back({"k", original[m_keyCol]});
        Statement& st = statement("UPDATE " + Connection::quote(m_table) + " SET " + sets + " WHERE " +
                                  Connection::quote(m_def->columns[m_keyCol].name) + " = :k");
        for (auto& p : params) st.bind(p.name, p.value);
        st.step();
        st.reset();
    }
    if (auto fresh = rowByKey(row[m_keyCol], false)) {
        if (m_pos >= 0 && m_pos < static_cast<int>(m_page.size())) m_page[m_pos] = std::move(*fresh);
    }
    // Rows read by position hold the old values (and the order may have changed).
    invalidateCaches();
}

void TableDataset::doDelete(const Row& row) {
    // The deleted row's values still mark its place in the order. The cursor moves to the row
    // after it, else to the one before, else the page is empty and m_pos is -1.
    Row gone = row;
    Statement& st = statement("DELETE FROM " + Connection::quote(m_table) + " WHERE " +
                              Connection::quote(m_def->columns[m_keyCol].name) + " = :k");
    st.bind("k", gone[m_keyCol]);
    st.step();
    st.reset();
    invalidateCaches();
    auto after = fetch(true, &gone, m_pageSize);
    if (!after.empty()) {
        m_page = std::move(after);
        m_pos = 0;
        return;
    }
    auto before = fetch(false, &gone, m_pageSize);
    std::reverse(before.begin(), before.end());
    m_page = std::move(before);
    m_pos = static_cast<int>(m_page.size()) - 1;
}

} // namespace zumraqa::data
