/*
 * Runs an SQL query and serves its rows through the Dataset cursor, with m_rows holding the part
 * of the result read so far. execute() binds the parameters and empties m_rows; fetchOne() then
 * extends it in batches, and ensure() asks for as many batches as a given row index needs. Cursor
 * moves search m_rows for rows the record filter accepts and leave the index in m_pos, or -1 when
 * there is none. Lookups leave the cursor alone: they use separate keyed statements where these
 * apply, and otherwise an index over the whole result.
 */
#include "query_dataset.h"

#include <algorithm>
#include <cstdint>
#include <regex>

#include "errors.h"

namespace zumraqa::data {

QueryDataset::QueryDataset(Connection& c, std::string name, std::string sql)
    : Dataset(std::move(name)), m_conn(c), m_sql(std::move(sql)) {}

QueryDataset::~QueryDataset() = default;

// execute() reuses an existing statement without comparing its text, so the old one must be
// dropped here or the old query would run again. The keyed lookup has its own text and is left as
// it is.
void QueryDataset::setSql(std::string sql) {
    close();
    m_stmt.reset();
    m_fieldsForStatement = false;
    m_sql = std::move(sql);
}

// Only stores the value, one entry per name; it reaches the statement at the next execute(), that
// is on open, refresh or a change of the master row.
void QueryDataset::setParam(std::string_view name, const Value& v) {
    for (auto& [n, val] : m_params)
        if (iequals(n, name)) {
            val = v;
            return;
        }
    m_params.emplace_back(std::string(name), v);
}

Value QueryDataset::param(std::string_view name) const {
    for (auto& [n, val] : m_params)
        if (iequals(n, name)) return val;
    return {};
}

void QueryDataset::setFieldType(std::string name, FieldType type, int size) {
    // The next doOpen() must build the fields again to pick up this type.
    m_types[std::move(name)] = {type, size};
    m_fieldsForStatement = false;
}

void QueryDataset::setParamSource(DataSource* src) {
    m_paramSource = src;
    // The empty field lists add no column restriction: the source's row acts through the bound
    // parameters, and this registration serves to have the query run again when that row moves.
    setMasterSource(src, {}, {});
}

namespace {
constexpr int kBatchKeys = 32;
constexpr std::size_t kFirstBatch = 256;

// "select ... where ID = :k0" -> "select ... where ID IN (:k0, ..., :k31)"; empty when the
// keyed query has another form.
std::string batchForm(const std::string& sql) {
    static const std::regex tail(R"(\s*=\s*:k0\s*$)");
    std::smatch m;
    // The colon of :k0 must be the first in the text. A query with an earlier parameter, such as
    // "where A = :x and ID = :k0", is refused, because doLookupRows() binds nothing but the k
    // names.
    if (!std::regex_search(sql, m, tail) || sql.find(':') != static_cast<std::size_t>(m.position(0) + m.str(0).find(':')))
        return {};
    std::string out = sql.substr(0, static_cast<std::size_t>(m.position(0))) + " IN (";
    for (int i = 0; i < kBatchKeys; ++i) out += (i ? ", :k" : ":k") + std::to_string(i);
    return out + ")";
}
} // namespace

void QueryDataset::setKeyedLookup(std::vector<std::string> keyFields, std::string sql) {
    m_keyedFields = std::move(keyFields);
    m_keyedSql = std::move(sql);
    m_keyedStmt.reset();
    // A batch form exists for a single key field only, which is why doLookupRows() may read
    // m_keyedFields[0] once m_batchSql is not empty.
    m_batchSql = m_keyedFields.size() == 1 ? batchForm(m_keyedSql) : std::string();
    m_batchStmt.reset();
}

// Appends the rows found in the order the engine returns them; a key without a row adds nothing.
// An active record filter makes it decline, since the batch query knows nothing of the filter.
bool QueryDataset::doLookupRows(int column, const std::vector<std::int64_t>& keys, std::vector<Row>& found) {
    if (m_batchSql.empty() || (filtered() && onFilterRecord) || !iequals(fields()[column].name, m_keyedFields[0]))
        return false;
    if (!m_batchStmt) m_batchStmt = m_conn.prepare(m_batchSql);
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < kBatchKeys; ++i) n.push_back("k" + std::to_string(i));
        return n;
    }();
    Statement& st = *m_batchStmt;
    try {
        for (std::size_t from = 0; from < keys.size(); from += kBatchKeys) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(kBatchKeys); ++i)
                st.bind(names[i], from + i < keys.size() ? Value(keys[from + i]) : Value());
            while (st.step()) {
                Row r;
                r.reserve(static_cast<std::size_t>(st.columnCount()));
                for (int c = 0; c < st.columnCount(); ++c) r.push_back(st.column(c));
                found.push_back(std::move(r));
            }
            st.reset();
        }
    } catch (...) {
        st.reset();
        throw;
    }
    return true;
}

// Offers up to 64 rows already read, starting 32 before the cursor: at m_pos 100 these are rows 68
// to 131. The pointers go into m_rows and hold only until it grows or is cleared.
void QueryDataset::nearbyRows(std::vector<const Row*>& out) const {
    if (m_pos < 0) return;
    const std::size_t from = m_pos > 32 ? static_cast<std::size_t>(m_pos - 32) : 0;
    for (std::size_t i = from; i < m_rows.size() && i < from + 64; ++i) out.push_back(&m_rows[i]);
}

FieldType QueryDataset::inferType(const Value& v) const {
    if (v.isInt()) return FieldType::Integer;
    if (v.isReal()) return FieldType::Float;
    if (v.isBlob()) return FieldType::Blob;
    return FieldType::Text;
}

void QueryDataset::execute() {
    // The statement stays prepared while its text is the same: a search opened again with
    // another value is not compiled again.
    if (m_stmt) {
        m_stmt->reset();
        m_stmt->clearBindings();
    } else {
        m_stmt = m_conn.prepare(m_sql);
    }
    // A value given through setParam() wins over the parameter source, even when it is null. A
    // name found in neither stays unbound, as clearBindings() above removed what an earlier run
    // had set.
    for (const auto& name : m_stmt->parameterNames()) {
        bool assigned = false;
        for (auto& [n, val] : m_params)
            if (iequals(n, name)) {
                m_stmt->bind(name, val);
                assigned = true;
            }
        if (!assigned && m_paramSource && m_paramSource->dataset() && m_paramSource->dataset()->active() &&
            m_paramSource->dataset()->hasField(name)) {
            m_stmt->bind(name, m_paramSource->dataset()->value(name));
        }
    }
    m_rows.clear();
    // The index stores positions in m_rows, so it cannot outlive the rows.
    m_index.clear();
    m_indexColumns.clear();
    m_done = false;
    m_parked = false;
    m_pos = -1;
}

bool QueryDataset::fetchOne(bool whole) {
    if (m_done) return false;
    // Rows are read a batch at a time and the statement is reset after each batch: a
    // statement left in the middle of its result keeps a read transaction open, and a
    // screen idle on a long list would lock every other program out of the file. A parked
    // result resumes by running the query again and stepping past the rows already read;
    // batches double, so reading a result whole costs at most twice its rows.
    const std::size_t before = m_rows.size();
    try {
        if (m_parked) {
            m_parked = false;
            // Steps past the rows already held without storing them; this relies on the bindings
            // from execute() surviving the reset after the last batch.
            for (std::size_t i = 0; i < before; ++i)
                if (!m_stmt->step()) {
                    // The result shrank since the last batch (another program deleted rows).
                    m_done = true;
                    m_stmt->reset();
                    return false;
                }
        }
        // Without `whole`, m_rows grows to 256 rows, then 512, then 1024.
        const std::size_t target = whole ? SIZE_MAX : std::max<std::size_t>(kFirstBatch, before * 2);
        while (m_rows.size() < target) {
            if (!m_stmt->step()) {
                m_done = true;
                break;
            }
            Row r;
            const int n = m_stmt->columnCount();
            r.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) r.push_back(m_stmt->column(i));
            m_rows.push_back(std::move(r));
        }
    } catch (...) {
        m_stmt->reset();
        // After a failure no more rows are fetched until execute() starts the query afresh.
        m_done = true;
        throw;
    }
    m_stmt->reset(); // releases the engine's read lock
    m_parked = !m_done;
    // A result of exactly 256 rows fills the first batch before its end is seen. The next call
    // steps past those rows, finds the end and returns false.
    return m_rows.size() > before;
}

void QueryDataset::fetchAll() {
    fetchOne(true);
}

bool QueryDataset::ensure(std::size_t index) {
    while (m_rows.size() <= index)
        if (!fetchOne()) return false;
    return true;
}

void QueryDataset::doOpen() {
    execute();
    const bool hasFirst = fetchOne();
    // Opened again with other parameters (a search, a code): the fields are those of last time.
    if (m_fieldsForStatement && fieldsCurrent()) {
        doFirst();
        return;
    }
    std::vector<FieldDef> cols;
    const int n = m_stmt->columnCount();
    bool allDeclared = true;
    for (int i = 0; i < n; ++i) {
        FieldDef f;
        f.name = m_stmt->columnName(i);
        f.column = i;
        auto t = m_types.find(f.name);
        if (t != m_types.end()) {
            f.type = t->second.first;
            f.size = t->second.second;
        } else {
            f.type = hasFirst ? inferType(m_rows[0][i]) : FieldType::Text;
            allDeclared = false;
        }
        cols.push_back(f);
    }
    setDataFields(cols);
    // An inferred type depends on the first row, which other parameters may change, so one
    // undeclared column makes each open build the fields again.
    m_fieldsForStatement = allDeclared;
    // Comes after setDataFields() because moving to the first row may run the filter, which can
    // ask for fields by name.
    doFirst();
}

void QueryDataset::doClose() {
    // The main statement stays prepared for the next open.
    if (m_stmt) m_stmt->reset(); // releases the engine's read lock
    m_keyedStmt.reset();
    m_rows.clear();
    m_index.clear();
    m_pos = -1;
    // Keeps fetchOne() from stepping the statement while the dataset is closed.
    m_done = true;
}

// Fetches as it goes, so a filter that rejects every row causes the whole result to be read before
// -1 comes back.
int QueryDataset::nextAccepted(int from) {
    for (int i = from;; ++i) {
        if (!ensure(static_cast<std::size_t>(i))) return -1;
        if (acceptRow(m_rows[i])) return i;
    }
}

// Looks only at rows already read, which is enough because everything before the cursor is in
// m_rows; doLast() fetches the rest first.
int QueryDataset::priorAccepted(int from) {
    for (int i = from; i >= 0; --i)
        if (acceptRow(m_rows[i])) return i;
    return -1;
}

void QueryDataset::doFirst() { m_pos = nextAccepted(0); }

void QueryDataset::doLast() {
    fetchAll();
    m_pos = priorAccepted(static_cast<int>(m_rows.size()) - 1);
}

bool QueryDataset::doNext() {
    if (m_pos < 0) return false;
    const int n = nextAccepted(m_pos + 1);
    if (n < 0) return false;
    m_pos = n;
    return true;
}

bool QueryDataset::doPrior() {
    if (m_pos <= 0) return false;
    const int p = priorAccepted(m_pos - 1);
    if (p < 0) return false;
    m_pos = p;
    return true;
}

const Row* QueryDataset::doCurrent() const {
    if (m_pos < 0 || m_pos >= static_cast<int>(m_rows.size())) return nullptr;
    return &m_rows[m_pos];
}

std::int64_t QueryDataset::doCount() {
    fetchAll();
    if (!filtered() || !onFilterRecord) return static_cast<std::int64_t>(m_rows.size());
    std::int64_t n = 0;
    for (auto& r : m_rows) n += acceptRow(r) ? 1 : 0;
    return n;
}

// Searches from row 0, not from the cursor, and moves m_pos only on a match. A miss reads the
// whole result.
bool QueryDataset::doLocate(const std::vector<int>& columns, const std::vector<Value>& values) {
    for (int i = 0;; ++i) {
        if (!ensure(static_cast<std::size_t>(i))) return false;
        const Row& r = m_rows[i];
        bool match = true;
        for (std::size_t c = 0; c < columns.size() && match; ++c) match = r[columns[c]] == values[c];
        if (match && acceptRow(r)) {
            m_pos = i;
            return true;
        }
    }
}

std::optional<Row> QueryDataset::doLookupRow(const std::vector<int>& columns, const std::vector<Value>& values) {
    const bool filtering = filtered() && onFilterRecord;
    if (!m_keyedSql.empty() && !filtering && columns.size() == m_keyedFields.size()) {
        bool same = true;
        // The key fields must also come in the order given to setKeyedLookup(), as values are
        // bound to k0, k1 and so on by position.
        for (std::size_t i = 0; i < columns.size() && same; ++i) same = iequals(fields()[columns[i]].name, m_keyedFields[i]);
        // Rows already read answer without a round trip.
        if (same) {
            if (!m_keyedStmt) m_keyedStmt = m_conn.prepare(m_keyedSql);
            static const std::string names[] = {"k0", "k1", "k2", "k3"};
            for (std::size_t i = 0; i < values.size(); ++i)
                m_keyedStmt->bind(i < std::size(names) ? names[i] : "k" + std::to_string(i), values[i]);
            // The statement is always left reset, also when reading fails, so the next
            // lookup starts clean without a reset of its own.
            std::optional<Row> out;
            try {
                if (m_keyedStmt->step()) {
                    Row r;
                    r.reserve(static_cast<std::size_t>(m_keyedStmt->columnCount()));
                    for (int c = 0; c < m_keyedStmt->columnCount(); ++c) r.push_back(m_keyedStmt->column(c));
                    out = std::move(r);
                }
            } catch (...) {
                m_keyedStmt->reset();
                throw;
            }
            m_keyedStmt->reset();
            return out;
        }
    }
    fetchAll();
    auto keyOf = [&](const Row& r) {
        std::string k;
        // The separator keeps composite keys apart: "1","23" and "12","3" would otherwise both
        // become "123".
        for (int c : columns) k += r[c].keyString() + '\x1f';
        return k;
    };
    // One index is held, for the last column list asked for; another list replaces it.
    if (m_indexColumns != columns || m_index.size() == 0) {
        m_index.clear();
        m_indexColumns = columns;
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (acceptRow(m_rows[i])) m_index.emplace(keyOf(m_rows[i]), i);
    }
    std::string k;
    for (auto& v : values) k += v.keyString() + '\x1f';
    auto it = m_index.find(k);
    if (it == m_index.end()) return std::nullopt;
    return m_rows[it->second];
}

// Keeps the position, not the row's identity. If the cursor was at 10 and 8 rows remain, nothing
// follows and doLast() moves to the last accepted row, 7 without a filter.
void QueryDataset::doRefresh() {
    const int keep = m_pos;
    execute();
    if (keep < 0) {
        doFirst();
        return;
    }
    ensure(static_cast<std::size_t>(keep));
    if (keep < static_cast<int>(m_rows.size()) && acceptRow(m_rows[keep])) m_pos = keep;
    else {
        m_pos = nextAccepted(keep);
        if (m_pos < 0) doLast();
    }
}

int QueryDataset::indexOfAccepted(std::int64_t n) {
    if (n < 0) return -1;
    if (!filtered() || !onFilterRecord) return ensure(static_cast<std::size_t>(n)) ? static_cast<int>(n) : -1;
    // Starts at -1 so that the first accepted row counts as 0. If the filter accepts rows 1, 4 and
    // 6, n = 1 gives index 4.
    std::int64_t seen = -1;
    for (int i = 0;; ++i) {
        if (!ensure(static_cast<std::size_t>(i))) return -1;
        if (acceptRow(m_rows[i]) && ++seen == n) return i;
    }
}

std::optional<Row> QueryDataset::doRowAt(std::int64_t n) {
    const int i = indexOfAccepted(n);
    if (i < 0) return std::nullopt;
    return m_rows[i];
}

bool QueryDataset::doMoveTo(std::int64_t n) {
    const int i = indexOfAccepted(n);
    if (i < 0) return false;
    m_pos = i;
    return true;
}

// The inverse of indexOfAccepted(): counts the accepted rows before the cursor.
std::int64_t QueryDataset::doRecNo() {
    if (m_pos < 0) return -1;
    if (!filtered() || !onFilterRecord) return m_pos;
    std::int64_t n = 0;
    for (int i = 0; i < m_pos; ++i) n += acceptRow(m_rows[i]) ? 1 : 0;
    return n;
}

void QueryDataset::doRestrictionChanged() {
    // Binds the master's new values before any row is read; the fields stay as they were built.
    execute();
    doFirst();
}

} // namespace zumraqa::data
