/*
 * Keeps the state of a record set (position, edit buffer, calculated values, caches) and leaves
 * storage to the do... hooks it calls. A move first posts unfinished detail rows and the row being
 * edited, then calls its hook, sets the two end flags and tells the observers. Reads go through
 * value(), which picks the row to read from and works out lookup and calculated fields on demand.
 * Writes go into the buffer, which only post() hands to the storage hooks. Whatever changes rows
 * must drop the lookup caches and the calculated values before anyone is notified, because
 * observers read straight back. Details follow their master through an observer on it.
 */
#include "dataset.h"

#include <algorithm>

#include "errors.h"

namespace zumraqa::data {

namespace {

// Field names match without regard to case. Names are compared on every value read and at
// every open: those of another length are passed over at once, and most come spelt as declared.
bool sameName(std::string_view a, std::string_view b) { return a.size() == b.size() && (a == b || iequals(a, b)); }

// Cuts a UTF-8 text to at most n characters.
std::string cutToChars(const std::string& s, int n) {
    int chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only the others are counted and the
        // cut falls just before a character's first byte. With n = 2, the bytes 61 C3 A9 62 count
        // 61 and C3, pass over A9, and stop at 62: the result is the first three bytes.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == n) return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

// Brings a value to the field's type before it is stored or used as a key, so both sides of a
// comparison have the same form. Null stays null for every type. Empty text becomes null for
// numbers, dates and times but stays empty text in a Text field, where a size above 0 also limits
// the number of characters.
Value coerce(const FieldDef& f, const Value& v) {
    if (v.isNull()) return v;
    switch (f.type) {
    case FieldType::AutoInc:
    case FieldType::Integer:
    case FieldType::SmallInt:
        if (v.isText() && v.textPtr()->empty()) return Value();
        return Value(static_cast<long long>(v.toInt()));
    case FieldType::Boolean: return Value(v.toBool());
    case FieldType::Amount:
    case FieldType::Float:
        if (v.isText() && v.textPtr()->empty()) return Value();
        return Value(v.toDouble());
    case FieldType::Text: return f.size > 0 ? Value(cutToChars(v.toString(), f.size)) : Value(v.toString());
    case FieldType::Date:
    case FieldType::Time:
        if (v.isText() && v.textPtr()->empty()) return Value();
        return Value(v.toString());
    case FieldType::Blob: return v;
    }
    return v;
}

} // namespace

// Passes the master's events on to the detail. Typing in the master, its state changes and the
// request to deliver pending input are left out, since the stored master row is still the same;
// opening, closing, scrolling and changed data make the detail check its restriction again.
class Dataset::MasterObserver : public DatasetObserver {
public:
    explicit MasterObserver(Dataset& detail) : m_detail(detail) {}
    void datasetChanged(Dataset&, DatasetEvent ev) override {
        if (ev == DatasetEvent::FieldChanged) return;
        if (ev == DatasetEvent::StateChanged) return;
        if (ev == DatasetEvent::UpdateRecord) return;
        m_detail.masterChanged();
    }

private:
    Dataset& m_detail;
};

Dataset::Dataset(std::string name) : m_name(std::move(name)) {}

// Undoes the master link from both ends. The master source, when set, is dereferenced here and so
// must still exist.
Dataset::~Dataset() {
    if (m_masterSource && m_masterSource->dataset() && m_masterObserver)
        m_masterSource->dataset()->removeObserver(m_masterObserver.get());
    if (m_masterDataset) {
        auto& d = m_masterDataset->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    // Details that outlive this dataset lose their pointer to it; otherwise their own destructor
    // would reach into a freed list.
    for (Dataset* d : m_details) d->m_masterDataset = nullptr;
}

// The definition is kept in m_extraFields, from which each opening adds it again, and an open
// dataset also gets a live copy at once. The returned reference points into a vector, so it holds
// only until fields are next added or rebuilt. The lookup dataset is kept by address and must
// outlive the field's use.
FieldDef& Dataset::addLookupField(std::string name, FieldType type, int size, std::vector<std::string> keyFields,
                                  Dataset& lookupDataset, std::vector<std::string> lookupKeyFields,
                                  std::string resultField) {
    FieldDef f;
    f.name = std::move(name);
    f.kind = FieldKind::Lookup;
    f.type = type;
    f.size = size;
    f.keyFields = std::move(keyFields);
    f.lookupDataset = &lookupDataset;
    f.lookupKeyFields = std::move(lookupKeyFields);
    f.lookupResultField = std::move(resultField);
    if (m_defaultAlignment) f.alignment = *m_defaultAlignment;
    m_extraFields.push_back(f);
    if (active()) m_fields.push_back(f);
    else m_fieldsStale = true;
    m_fieldPositionsValid = false;
    return active() ? m_fields.back() : m_extraFields.back();
}

FieldDef& Dataset::addCalculatedField(std::string name, FieldType type, int size) {
    FieldDef f;
    f.name = std::move(name);
    f.kind = FieldKind::Calculated;
    f.type = type;
    f.size = size;
    if (m_defaultAlignment) f.alignment = *m_defaultAlignment;
    m_extraFields.push_back(f);
    if (active()) {
        m_fields.push_back(f);
        // m_calc is indexed by field position, so it has to grow along with m_fields.
        m_calc.resize(m_fields.size());
    } else {
        m_fieldsStale = true;
    }
    m_fieldPositionsValid = false;
    return active() ? m_fields.back() : m_extraFields.back();
}

// Finds a field in order to change its display attributes. On an open dataset an unknown name is
// an error; on a closed one it creates a pending entry, which setDataFields matches by name at the
// next opening, so a misspelt name goes unnoticed here. The reference lasts only until the list
// holding it changes.
FieldDef& Dataset::fieldDef(std::string_view name) {
    for (auto& f : m_fields)
        if (iequals(f.name, name)) return f;
    for (auto& f : m_extraFields)
        if (iequals(f.name, name)) return f;
    if (active()) throw DatasetError(m_name + ": field '" + std::string(name) + "' not found");
    for (auto& f : m_pendingAttrs)
        if (iequals(f.name, name)) return f;
    FieldDef f;
    f.name = std::string(name);
    if (m_defaultAlignment) f.alignment = *m_defaultAlignment;
    m_pendingAttrs.push_back(f);
    m_fieldsStale = true;
    return m_pendingAttrs.back();
}

int Dataset::fieldIndex(std::string_view name) const {
    // The name map is rebuilt on the first search after a change. Code that adds, removes or
    // reorders m_fields must clear this flag, or names would lead to old positions.
    if (!m_fieldPositionsValid) {
        m_fieldPositions.clear();
        for (std::size_t i = 0; i < m_fields.size(); ++i) m_fieldPositions.emplace(m_fields[i].name, static_cast<int>(i));
        m_fieldPositionsValid = true;
    }
    if (auto it = m_fieldPositions.find(name); it != m_fieldPositions.end()) return it->second;
    // Reached when the map has no entry for this spelling; the scan ignores case, so a differently
    // spelt name is still found, only more slowly.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (sameName(m_fields[i].name, name)) return static_cast<int>(i);
    return -1;
}

// Turns a field name into the column number used inside a Row. The two numberings differ when
// m_declared picks or reorders columns: with only the third column declared, the field is at
// position 0 but still reads the column number it was given by the opener. Lookup and calculated
// fields have no column and are refused.
int Dataset::columnOf(std::string_view field) const {
    const int i = fieldIndex(field);
    if (i < 0 || m_fields[i].kind != FieldKind::Data)
        throw DatasetError(m_name + ": field '" + std::string(field) + "' not found");
    return m_fields[i].column;
}

// Rebuilds the field list at opening: data fields first (all columns, or just the declared ones in
// declared order), then the lookup and calculated fields.
void Dataset::setDataFields(const std::vector<FieldDef>& columnFields) {
    // Display attributes set before opening survive a close and reopen.
    std::vector<FieldDef> previous = std::move(m_fields);
    m_fields.clear();
    m_fieldPositionsValid = false;
    m_fieldsStale = false;
    // A pending entry counts only when the last opening left no field of that name, so attributes
    // set on an existing field win.
    for (auto& p : m_pendingAttrs)
        if (std::none_of(previous.begin(), previous.end(), [&](auto& q) { return sameName(q.name, p.name); }))
            previous.push_back(p);
    m_columnCount = static_cast<int>(columnFields.size());
    auto keepAttributes = [&](FieldDef& f) {
        // The default alignment goes in first and is then overwritten by a remembered field's own,
        // so a default set after the first opening does not touch fields already known.
        if (m_defaultAlignment) f.alignment = *m_defaultAlignment;
        for (auto& p : previous)
            if (sameName(p.name, f.name)) {
                f.displayLabel = p.displayLabel;
                f.displayFormat = p.displayFormat;
                f.alignment = p.alignment;
                f.visible = p.visible;
            }
    };
    if (m_declared.empty()) {
        for (auto f : columnFields) {
            keepAttributes(f);
            m_fields.push_back(std::move(f));
        }
    } else {
        for (const auto& d : m_declared) {
            auto it = std::find_if(columnFields.begin(), columnFields.end(),
                                   [&](const FieldDef& c) { return sameName(c.name, d); });
            if (it == columnFields.end()) throw DatasetError(m_name + ": Field '" + d + "' not found");
            FieldDef f = *it;
            keepAttributes(f);
            m_fields.push_back(std::move(f));
        }
    }
    for (auto& e : m_extraFields) {
        auto it = std::find_if(previous.begin(), previous.end(), [&](auto& p) { return sameName(p.name, e.name); });
        // Copied back into the stored definition as well, because changes made while open went to
        // the live copy in m_fields.
        if (it != previous.end()) e = *it;
        m_fields.push_back(e);
    }
    m_calc.assign(m_fields.size(), Value());
}

std::vector<Dataset*> Dataset::lookupSources() const {
    std::vector<Dataset*> out;
    for (auto& f : m_extraFields)
        if (f.kind == FieldKind::Lookup && f.lookupDataset &&
            std::find(out.begin(), out.end(), f.lookupDataset) == out.end())
            out.push_back(f.lookupDataset);
    return out;
}

void Dataset::open() {
    if (active()) return;
    // Lookup sources are opened first because a lookup into a closed dataset gives null. A dataset
    // that looks up in itself is skipped: it is not active yet, so opening it here would recurse
    // without end.
    for (Dataset* src : lookupSources())
        if (src != this) src->open();
    doOpen();
    // Set only after doOpen returns, so a failed opening leaves the dataset inactive. An empty
    // result ends up with both m_bof and m_eof true.
    m_state = DatasetState::Browse;
    m_bof = true;
    m_eof = doCurrent() == nullptr;
    m_calcValid = false;
    invalidateLookupCache();
    notify(DatasetEvent::Opened);
    if (afterOpen) afterOpen(*this);
    scrolled();
}

// A row still being edited is dropped, not posted; callers who want it kept must post first.
// m_fields stays filled so that the next opening can take over its display attributes.
void Dataset::close() {
    if (!active()) return;
    doClose();
    m_state = DatasetState::Inactive;
    m_bof = m_eof = true;
    m_buffer.clear();
    invalidateLookupCache();
    m_calcValid = false;
    notify(DatasetEvent::Closed);
}

void Dataset::refresh() {
    requireActive("refresh");
    postDetails();
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) post();
    invalidateLookupCache();
    doRefresh();
    m_eof = doCurrent() == nullptr;
    m_bof = m_eof;
    m_calcValid = false;
    notify(DatasetEvent::DataChanged);
    scrolled();
}

void Dataset::requireActive(const char* what) const {
    if (!active()) throw DatasetError(m_name + ": Cannot perform this operation on a closed dataset (" + what + ")");
}

// Moving away from a row that is being edited posts it first, as data-aware record sets do.
void Dataset::requireBrowse(const char* what) {
    requireActive(what);
    // Details are posted while this dataset is still on their master row. After the move
    // masterChanged would cancel a detail row belonging to another key and lose what was typed. If
    // a post throws, the move does not take place.
    postDetails();
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) post();
}

// The calculated values are dropped before the event so that observers get those of the new row.
// The afterScroll handler runs last, when active details have already followed.
void Dataset::scrolled() {
    m_calcValid = false;
    notify(DatasetEvent::Scrolled);
    if (afterScroll) afterScroll(*this);
}

void Dataset::first() {
    requireBrowse("first");
    doFirst();
    m_bof = true;
    m_eof = doCurrent() == nullptr;
    scrolled();
}

void Dataset::last() {
    requireBrowse("last");
    doLast();
    m_eof = true;
    m_bof = doCurrent() == nullptr;
    scrolled();
}

void Dataset::next() {
    requireBrowse("next");
    if (m_eof) return;
    if (doNext()) {
        m_bof = false;
        scrolled();
    } else {
        // Running off the end sets only the flag and sends no event. Starting on the first of
        // three rows, two calls scroll and the third just sets m_eof.
        m_eof = true;
    }
}

void Dataset::prior() {
    requireBrowse("prior");
    if (m_bof) return;
    if (doPrior()) {
        m_eof = false;
        scrolled();
    } else {
        m_bof = true;
    }
}

// A closed dataset counts as empty, while a new row being typed makes an otherwise empty one count
// as not empty.
bool Dataset::isEmpty() const { return !active() || (doCurrent() == nullptr && m_state != DatasetState::Insert); }

std::int64_t Dataset::recordCount() {
    if (!active()) return 0;
    return doCount();
}

std::int64_t Dataset::recNo() {
    if (!active() || doCurrent() == nullptr) return -1;
    if (m_state == DatasetState::Insert) return -1;
    return doRecNo();
}

// A negative position is taken as 0. When the position cannot be reached, the cursor goes to the
// last row with m_eof set, and m_bof is set too if there is no row at all.
void Dataset::moveTo(std::int64_t n) {
    requireBrowse("move");
    if (doMoveTo(n < 0 ? 0 : n)) {
        m_bof = m_eof = false;
    } else {
        doLast();
        m_eof = true;
        m_bof = doCurrent() == nullptr;
    }
    scrolled();
}

// Reads fields of row n without moving the cursor or sending events. The result has one entry per
// index asked for; a missing row or an index out of range leaves its entries null.
std::vector<Value> Dataset::valuesAt(std::int64_t n, const std::vector<int>& fieldIndexes) {
    std::vector<Value> out(fieldIndexes.size());
    if (!active()) return out;
    auto row = doRowAt(n);
    if (!row) return out;
    // Evaluate the fields against that row as if it were current, then put everything back.
    Row savedCalc = m_calc;
    const bool savedValid = m_calcValid;
    // activeRow() prefers this row to any other, so value() works unchanged, lookups and
    // calculated fields included, even while another row is being edited.
    m_peekRow = &*row;
    m_calcValid = false;
    try {
        for (std::size_t i = 0; i < fieldIndexes.size(); ++i)
            if (fieldIndexes[i] >= 0 && fieldIndexes[i] < static_cast<int>(m_fields.size()))
                out[i] = value(m_fields[fieldIndexes[i]].name);
    } catch (...) {
        // Must be cleared on this path too: it points to a local row, and later reads would follow
        // it after it is gone.
        m_peekRow = nullptr;
        m_calc = std::move(savedCalc);
        m_calcValid = savedValid;
        throw;
    }
    m_peekRow = nullptr;
    m_calc = std::move(savedCalc);
    m_calcValid = savedValid;
    return out;
}

bool Dataset::locate(std::string_view field, const Value& value) {
    return locate(std::vector<std::string>{std::string(field)}, std::vector<Value>{value});
}

// Both lists are paired by position, so there must be a value for each field. Keys are coerced to
// their field's type before the search. Only data fields can be searched, and a row being edited
// is posted even if nothing is found afterwards.
bool Dataset::locate(const std::vector<std::string>& fields, const std::vector<Value>& values) {
    requireBrowse("locate");
    std::vector<int> cols;
    std::vector<Value> vals;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int c = columnOf(fields[i]);
        cols.push_back(c);
        vals.push_back(coerce(m_fields[fieldIndex(fields[i])], values[i]));
    }
    if (!doLocate(cols, vals)) return false;
    m_bof = m_eof = false;
    scrolled();
    return true;
}

// Builds the key of the general lookup cache. A control character sets the parts apart: the result
// field Name with column 2 gives Name, the separator, then 2= and the value's key text. The result
// field is used as spelt, so another spelling makes its own entry.
std::string Dataset::lookupKey(const std::vector<int>& cols, const std::vector<Value>& vals,
                               std::string_view res) const {
    std::string k(res);
    for (std::size_t i = 0; i < cols.size(); ++i) k += '\x1f' + std::to_string(cols[i]) + '=' + vals[i].keyString();
    return k;
}

// Caches whole rows by integer key, so several lookup fields that share a key cost one read; a key
// with no row is remembered as well. Keys that are not integers after coercion go to
// lookupGeneral, which never comes back here.
std::optional<Value> Dataset::lookupByOneKey(std::string_view keyField, const Value& keyValue,
                                             std::string_view resultField) {
    if (!active() || keyValue.isNull()) return std::nullopt;
    const int fi = fieldIndex(keyField);
    if (fi < 0 || m_fields[fi].kind != FieldKind::Data) return std::nullopt;
    Value key = coerce(m_fields[fi], keyValue);
    if (!key.isInt()) return lookupGeneral({std::string(keyField)}, {keyValue}, resultField);
    const int col = m_fields[fi].column;
    // The cache is indexed by key value alone, so it can serve one key column at a time; entries
    // for another column would answer with wrong rows.
    if (m_rowCacheColumn != col) {
        m_rowCache.clear();
        m_rowCacheColumn = col;
    }
    const std::int64_t k = key.toInt();
    auto it = m_rowCache.find(k);
    if (it == m_rowCache.end()) {
        if (m_rowCache.size() > 50000) m_rowCache.clear();
        it = m_rowCache.emplace(k, doLookupRow({col}, {std::move(key)})).first;
    }
    if (!it->second) return std::nullopt;
    return (*it->second)[columnOf(resultField)];
}

// Fills the row cache for many keys with one read. Nulls, repeats and keys already cached are left
// out: for 7, 7, 9, 12 with 9 cached, it asks for 7 and 12.
void Dataset::readAhead(std::string_view keyField, const std::vector<Value>& keys) {
    const int fi = fieldIndex(keyField);
    if (fi < 0 || m_fields[fi].kind != FieldKind::Data) return;
    const int col = m_fields[fi].column;
    if (m_rowCacheColumn != col) {
        m_rowCache.clear();
        m_rowCacheColumn = col;
    }
    std::vector<std::int64_t> missing;
    for (const Value& v : keys) {
        if (v.isNull()) continue;
        const Value k = coerce(m_fields[fi], v);
        if (!k.isInt() || m_rowCache.count(k.toInt())) continue;
        if (std::find(missing.begin(), missing.end(), k.toInt()) == missing.end()) missing.push_back(k.toInt());
    }
    // A single missing key gains nothing from a joint read; lookupByOneKey fetches it itself.
    if (missing.size() < 2) return;
    if (m_rowCache.size() + missing.size() > 50000) m_rowCache.clear();
    std::vector<Row> found;
    if (!doLookupRows(col, missing, found)) return;
    // Every key asked for is first entered as not found, and the rows that came back then fill
    // their slots. Keys without a row are thus not read again, and of several rows with the same
    // key the first one is kept.
    for (std::int64_t k : missing) m_rowCache.emplace(k, std::nullopt);
    for (Row& r : found) {
        if (!r[col].isInt()) continue;
        auto& slot = m_rowCache[r[col].toInt()];
        if (!slot) slot = std::move(r);
    }
}

std::optional<Value> Dataset::lookup(const std::vector<std::string>& keyFields, const std::vector<Value>& keyValues,
                                     std::string_view resultField) {
    if (!active()) return std::nullopt;
    if (keyFields.size() == 1 && keyValues.size() == 1 && keyValues[0].isInt())
        return lookupByOneKey(keyFields[0], keyValues[0], resultField);
    return lookupGeneral(keyFields, keyValues, resultField);
}

// Handles keys of several fields or of other types and caches single result values, misses
// included. A null in any key part means no match, without a read.
std::optional<Value> Dataset::lookupGeneral(const std::vector<std::string>& keyFields,
                                            const std::vector<Value>& keyValues, std::string_view resultField) {
    if (!active()) return std::nullopt;
    for (auto& v : keyValues)
        if (v.isNull()) return std::nullopt;
    std::vector<int> cols;
    std::vector<Value> vals;
    for (std::size_t i = 0; i < keyFields.size(); ++i) {
        const int fi = fieldIndex(keyFields[i]);
        if (fi < 0 || m_fields[fi].kind != FieldKind::Data) return std::nullopt;
        cols.push_back(m_fields[fi].column);
        vals.push_back(coerce(m_fields[fi], keyValues[i]));
    }
    const std::string key = lookupKey(cols, vals, resultField);
    if (auto it = m_lookupCache.find(key); it != m_lookupCache.end()) return it->second;
    std::optional<Value> result;
    if (auto row = doLookupRow(cols, vals)) {
        const int rc = columnOf(resultField);
        result = (*row)[rc];
    }
    if (m_lookupCache.size() > 50000) m_lookupCache.clear();
    m_lookupCache.emplace(key, result);
    return result;
}

// The order matters: a row being peeked at or tested by the filter must win over the edit buffer,
// and the buffer over the stored row, so that edits show before they are posted.
const Row* Dataset::activeRow() const {
    if (m_peekRow) return m_peekRow;
    if (m_filterRow) return m_filterRow;
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) return &m_buffer;
    if (m_state == DatasetState::Inactive) return nullptr;
    return doCurrent();
}

void Dataset::computeCalcFields() const {
    if (m_calcValid || m_calculating) return;
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].kind == FieldKind::Calculated) m_calc[i] = Value();
    // Marked valid before the handler runs, so a handler that reads another calculated field gets
    // its present value instead of starting the calculation again. m_calculating is what lets
    // setValue write to these fields meanwhile.
    m_calcValid = true;
    if (!onCalcFields || activeRow() == nullptr) return;
    m_calculating = true;
    try {
        onCalcFields(const_cast<Dataset&>(*this));
    } catch (...) {
        m_calculating = false;
        throw;
    }
    m_calculating = false;
}

Value Dataset::value(std::string_view field) const {
    const int fi = fieldIndex(field);
    if (fi < 0) throw DatasetError(m_name + ": field '" + std::string(field) + "' not found");
    const FieldDef& f = m_fields[fi];
    const Row* row = activeRow();
    switch (f.kind) {
    case FieldKind::Data: return row ? (*row)[f.column] : Value();
    case FieldKind::Calculated:
        if (!row) return Value();
        // m_calc holds the results of one row and does not record which. Calculating for a row
        // under test would leave its results behind for the current row, so filters see calculated
        // fields as null.
        if (m_filterRow) return Value();
        computeCalcFields();
        return m_calc[fi];
    case FieldKind::Lookup: {
        if (!row || !f.lookupDataset) return Value();
        std::optional<Value> r;
        if (f.keyFields.size() == 1 && f.lookupKeyFields.size() == 1) {
            Dataset& target = *f.lookupDataset;
            const Value key = value(f.keyFields[0]);
            // Showing rows one after another asks for their lookups one by one: on the first
            // miss, read the keys of the rows held nearby in one go.
            if (key.isInt() && target.active() && !m_filterRow &&
                (target.m_rowCacheColumn < 0 || !target.m_rowCache.count(key.toInt()))) {
                const int kf = fieldIndex(f.keyFields[0]);
                if (kf >= 0 && m_fields[kf].kind == FieldKind::Data) {
                    std::vector<const Row*> rows;
                    nearbyRows(rows);
                    if (rows.size() > 1) {
                        std::vector<Value> keys;
                        keys.reserve(rows.size());
                        for (const Row* nr : rows) keys.push_back((*nr)[m_fields[kf].column]);
                        target.readAhead(f.lookupKeyFields[0], keys);
                    }
                }
            }
            // The answer comes from here whether or not the read-ahead took place; that step only
            // warms the cache. A null key or a miss gives null, and a found value is coerced to
            // the lookup field's own type.
            r = target.lookupByOneKey(f.lookupKeyFields[0], key, f.lookupResultField);
        } else {
            std::vector<Value> keys;
            for (auto& k : f.keyFields) keys.push_back(value(k));
            r = f.lookupDataset->lookup(f.lookupKeyFields, keys, f.lookupResultField);
        }
        return r ? coerce(f, *r) : Value();
    }
    }
    return Value();
}

// Calculated fields can be written only from within onCalcFields, lookup fields not at all, and
// data fields only in the edit buffer. Each change to a data field drops the calculated values, as
// they may depend on it.
void Dataset::setValue(std::string_view field, const Value& v) {
    const int fi = fieldIndex(field);
    if (fi < 0) throw DatasetError(m_name + ": field '" + std::string(field) + "' not found");
    const FieldDef& f = m_fields[fi];
    if (f.kind == FieldKind::Calculated) {
        if (!m_calculating) throw DatasetError(m_name + ": cannot modify the calculated field " + f.name);
        m_calc[fi] = coerce(f, v);
        return;
    }
    if (f.kind == FieldKind::Lookup) throw DatasetError(m_name + ": cannot modify the lookup field " + f.name);
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        throw DatasetError(m_name + ": Dataset not in edit or insert mode");
    m_buffer[f.column] = coerce(f, v);
    m_calcValid = false;
    notify(DatasetEvent::FieldChanged);
}

void Dataset::throwReadOnly() const { throw DatasetError(m_name + ": Cannot modify a read-only dataset"); }

// Does nothing if a row is already being edited, and starts a new row when there is none to edit.
// The beforeEdit handler runs before any state changes, so it can refuse by throwing.
void Dataset::edit() {
    requireActive("edit");
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) return;
    if (readOnly()) throwReadOnly();
    if (doCurrent() == nullptr) {
        append();
        return;
    }
    if (beforeEdit) beforeEdit(*this);
    m_original = *doCurrent();
    m_buffer = m_original;
    m_state = DatasetState::Edit;
    // Remembers which master key the row was begun under; masterChanged and postDetails decide by
    // it later.
    m_pendingRestriction = masterRestriction();
    m_calcValid = false;
    notify(DatasetEvent::StateChanged);
}

void Dataset::append() {
    requireBrowse("append");
    if (readOnly()) throwReadOnly();
    if (beforeInsert) beforeInsert(*this);
    m_buffer.assign(static_cast<std::size_t>(m_columnCount), Value());
    m_original = m_buffer;
    m_state = DatasetState::Insert;
    m_pendingRestriction = masterRestriction();
    m_calcValid = false;
    // A new detail row gets its master's key at once: if its column 3 is tied to a master value of
    // 12, m_buffer[3] becomes 12. This comes before onNewRecord, so that handler sees the key.
    for (auto& [col, val] : masterRestriction()) m_buffer[col] = val;
    notify(DatasetEvent::StateChanged);
    if (onNewRecord) {
        try {
            onNewRecord(*this);
        } catch (...) {
            // A failing handler takes the dataset back to browsing, so no half-prepared row is
            // left in the buffer.
            m_state = DatasetState::Browse;
            m_buffer.clear();
            notify(DatasetEvent::StateChanged);
            throw;
        }
    }
}

// With an aroundPost rule the write runs inside that rule, which may still fail after doPost has
// finished.
void Dataset::post() {
    requireActive("post");
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        throw DatasetError(m_name + ": Dataset not in edit or insert mode");
    if (!aroundPost) {
        doPost();
        return;
    }
    const DatasetState state = m_state;
    // Copied beforehand because a finished doPost has emptied m_buffer. If doPost fails before its
    // state change, the dataset is still in edit mode with its buffer intact and the copies are
    // not needed.
    const Row buffer = m_buffer, original = m_original;
    const auto restriction = m_pendingRestriction;
    try {
        aroundPost(*this, [this] { doPost(); });
    } catch (...) {
        // What was written is undone by the rule's unit of work: the row is typed again.
        if (m_state == DatasetState::Browse) {
            // An error while reading the rows again is swallowed so that the caller gets the one
            // that made the post fail.
            try {
                invalidateLookupCache();
                doRefresh();
            } catch (...) {
            }
            m_state = state;
            m_buffer = buffer;
            m_original = original;
            m_pendingRestriction = restriction;
            m_calcValid = false;
            notify(DatasetEvent::StateChanged);
            notify(DatasetEvent::DataChanged);
        }
        throw;
    }
}

void Dataset::doPost() {
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        throw DatasetError(m_name + ": Dataset not in edit or insert mode");
    // Sent while the dataset is still in edit mode, so observers can deliver pending input through
    // setValue before beforePost checks the row.
    notify(DatasetEvent::UpdateRecord);
    if (beforePost) beforePost(*this);
    if (m_state == DatasetState::Insert) doInsert(m_buffer);
    else doUpdate(m_original, m_buffer);
    // Reached only when the write succeeded; an error from beforePost or from the storage hook
    // leaves the row in edit mode with its values.
    m_state = DatasetState::Browse;
    m_buffer.clear();
    m_bof = m_eof = false;
    invalidateLookupCache();
    m_calcValid = false;
    notify(DatasetEvent::StateChanged);
    notify(DatasetEvent::DataChanged);
    if (afterPost) afterPost(*this);
}

// Sends the scroll event directly rather than through scrolled(), so the afterScroll handler does
// not run. m_eof is worked out again because giving up the only new row leaves an empty set.
void Dataset::cancel() {
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert) return;
    m_state = DatasetState::Browse;
    m_buffer.clear();
    m_calcValid = false;
    m_eof = doCurrent() == nullptr;
    notify(DatasetEvent::StateChanged);
    notify(DatasetEvent::Scrolled);
    if (afterCancel) afterCancel(*this);
}

// A row being inserted is not stored yet, so it is merely cancelled. For a row being edited, the
// changes are dropped first and the stored row is then deleted.
void Dataset::remove() {
    requireActive("delete");
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DatasetState::Edit) cancel();
    if (readOnly()) throwReadOnly();
    const Row* cur = doCurrent();
    if (!cur) throw DatasetError(m_name + ": Cannot perform this operation on an empty dataset");
    if (beforeDelete) beforeDelete(*this);
    // The row is fetched again because beforeDelete may have changed the row set, leaving the
    // earlier pointer out of date.
    doDelete(*doCurrent());
    invalidateLookupCache();
    m_eof = doCurrent() == nullptr;
    m_bof = m_eof;
    m_calcValid = false;
    notify(DatasetEvent::DataChanged);
    if (afterDelete) afterDelete(*this);
    scrolled();
}

void Dataset::setFiltered(bool on) {
    // Switching on a filter that is already on does nothing, even if the values its handler reads
    // have changed since.
    if (m_filtered == on) return;
    if (active()) postDetails();
    m_filtered = on;
    if (active()) {
        invalidateLookupCache();
        doRefresh();
        first();
        notify(DatasetEvent::DataChanged);
    }
}

// Tests one candidate row. While the handler runs, m_filterRow makes value() read the candidate
// instead of the current row; it is cleared on both ways out because the row belongs to the
// caller.
bool Dataset::acceptRow(const Row& r) const {
    if (!m_filtered || !onFilterRecord) return true;
    m_filterRow = &r;
    bool ok = false;
    try {
        ok = onFilterRecord(const_cast<Dataset&>(*this));
    } catch (...) {
        m_filterRow = nullptr;
        throw;
    }
    m_filterRow = nullptr;
    return ok;
}

// Moves the dataset from its old master to a new one, or to none when master is null. The field
// lists are paired by position. The rows are not read again here: the new restriction takes hold
// with the next opening or master event.
void Dataset::setMasterSource(DataSource* master, std::vector<std::string> masterFields,
                              std::vector<std::string> detailFields) {
    if (m_masterSource && m_masterSource->dataset() && m_masterObserver)
        m_masterSource->dataset()->removeObserver(m_masterObserver.get());
    m_masterSource = master;
    m_masterFields = std::move(masterFields);
    m_detailFields = std::move(detailFields);
    if (!m_masterObserver) m_masterObserver = std::make_unique<MasterObserver>(*this);
    if (m_masterSource && m_masterSource->dataset()) m_masterSource->dataset()->addObserver(m_masterObserver.get());
    if (m_masterDataset) {
        auto& d = m_masterDataset->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    m_masterDataset = m_masterSource ? m_masterSource->dataset() : nullptr;
    if (m_masterDataset) m_masterDataset->m_details.push_back(this);
}

void Dataset::postDetails() {
    // Copied: posting may run rules that change the links.
    const auto details = m_details;
    for (Dataset* d : details) {
        if (std::find(m_details.begin(), m_details.end(), d) == m_details.end()) continue;
        if (!d->active() || !d->m_masterSource || d->m_masterSource->dataset() != this) continue;
        if (d->m_state != DatasetState::Edit && d->m_state != DatasetState::Insert) continue;
        // A row begun under a master row not stored yet has no key to belong to.
        const bool keyed = std::none_of(d->m_pendingRestriction.begin(), d->m_pendingRestriction.end(),
                                        [](const auto& r) { return r.second.isNull(); });
        // A restriction of column 3 = 12 lets the row be posted, while column 3 = null leaves it
        // in edit mode, neither stored nor dropped. A row begun without any restriction counts as
        // keyed.
        if (keyed) d->post();
    }
}

bool Dataset::masterActive() const {
    return m_masterSource && m_masterSource->dataset() && m_masterSource->dataset()->active() &&
           !m_masterFields.empty();
}

// Gives the detail columns with the values they must have, such as column 3 with 12. If the lists
// differ in length, the surplus names are ignored. A master being edited supplies the values in
// its buffer, so a key not assigned yet comes out as null.
std::vector<std::pair<int, Value>> Dataset::masterRestriction() const {
    std::vector<std::pair<int, Value>> out;
    if (!masterActive()) return out;
    Dataset* m = m_masterSource->dataset();
    for (std::size_t i = 0; i < m_masterFields.size() && i < m_detailFields.size(); ++i)
        out.emplace_back(columnOf(m_detailFields[i]), m->value(m_masterFields[i]));
    return out;
}

void Dataset::masterChanged() {
    if (!active()) return;
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) {
        // The master posted its own row, still the same one: the row being typed here
        // belongs to it as before and is kept. Only another master row drops it.
        if (masterRestriction() == m_pendingRestriction) return;
        cancel();
    }
    // From here on the detail shows the rows of the new master row, starting at the first. The
    // events sent below reach this dataset's own details in turn, so a change passes down level by
    // level.
    invalidateLookupCache();
    doRestrictionChanged();
    m_bof = true;
    m_eof = doCurrent() == nullptr;
    notify(DatasetEvent::DataChanged);
    scrolled();
}

void Dataset::addObserver(DatasetObserver* o) {
    // Adding the same observer twice has no effect, so each is told once per event.
    if (std::find(m_observers.begin(), m_observers.end(), o) == m_observers.end()) m_observers.push_back(o);
}

void Dataset::removeObserver(DatasetObserver* o) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), o), m_observers.end());
}

void Dataset::notify(DatasetEvent ev) {
    // Observers may detach themselves while being told.
    auto copy = m_observers;
    // The check against the live list skips an observer removed, and perhaps destroyed, by one
    // told before it. One added during the round hears only later events.
    for (auto* o : copy)
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end()) o->datasetChanged(*this, ev);
}

// Tells a control whether it may change the row, starting an edit if needed. Without auto edit
// only the start is refused: a row already being edited can still be changed. On an empty dataset
// edit() begins a new row, and on a read-only one it throws.
bool DataSource::beginControlEdit() {
    if (!m_dataset || !m_dataset->active()) return false;
    const auto st = m_dataset->state();
    if (st == DatasetState::Edit || st == DatasetState::Insert) return true;
    if (!m_autoEdit) return false;
    m_dataset->edit();
    return true;
}

} // namespace zumraqa::data
