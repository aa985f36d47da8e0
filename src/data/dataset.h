#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "schema.h"
#include "value.h"

namespace zumraqa::data {

class Connection;
class Dataset;
class DataSource;

enum class DatasetState { Inactive, Browse, Edit, Insert };
enum class FieldKind { Data, Lookup, Calculated };
enum class Alignment { Left, Right, Center };

struct FieldDef {
    std::string name;
    FieldKind kind = FieldKind::Data;
    FieldType type = FieldType::Text;
    int size = 0;
    std::string displayLabel;
    std::string displayFormat;
    Alignment alignment = Alignment::Left;
    bool visible = true;
    int column = -1; // index into the row, for data fields
    // Lookup fields: this dataset's key fields matched against the lookup dataset's keys.
    std::vector<std::string> keyFields;
    Dataset* lookupDataset = nullptr;
    std::vector<std::string> lookupKeyFields;
    std::string lookupResultField;
};

// UpdateRecord comes at the start of a post: bound controls store what is still being typed.
enum class DatasetEvent { Opened, Closed, Scrolled, StateChanged, FieldChanged, DataChanged, UpdateRecord };

class DatasetObserver {
public:
    virtual ~DatasetObserver() = default;
    virtual void datasetChanged(Dataset& ds, DatasetEvent ev) = 0;
};

// Thrown by a rule to stop the operation in progress after it has told the user why.
class AbortOperation : public std::exception {
public:
    const char* what() const noexcept override { return "operation aborted"; }
};

// A named set of rows with a current row, in the manner of a data-aware record set:
// states Inactive/Browse/Edit/Insert, stored, lookup and calculated fields, events where
// rules attach, master/detail restriction and observers.
class Dataset {
public:
    using Handler = std::function<void(Dataset&)>;

    explicit Dataset(std::string name);
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    const std::string& name() const { return m_name; }

    // --- definition (before open) ---
    // Restricts the stored fields the dataset exposes to these (all when never called).
    void declareFields(std::vector<std::string> names) {
        m_declared = std::move(names);
        m_fieldsStale = true;
    }
    FieldDef& addLookupField(std::string name, FieldType type, int size, std::vector<std::string> keyFields,
                             Dataset& lookupDataset, std::vector<std::string> lookupKeyFields,
                             std::string resultField);
    FieldDef& addCalculatedField(std::string name, FieldType type, int size = 0);
    // A field's definition and display attributes; before the dataset is opened the
    // attributes of a stored field can be set here and are applied when it opens.
    FieldDef& fieldDef(std::string_view name);
    void setDefaultAlignment(Alignment a) { m_defaultAlignment = a; }
    const std::vector<FieldDef>& fields() const { return m_fields; }
    int fieldIndex(std::string_view name) const;
    bool hasField(std::string_view name) const { return fieldIndex(name) >= 0; }

    // --- lifecycle ---
    void open();
    void close();
    bool active() const { return m_state != DatasetState::Inactive; }
    DatasetState state() const { return m_state; }
    // Re-reads the rows, keeping the current row where it still exists.
    void refresh();

    // --- navigation ---
    void first();
    void last();
    void next();
    void prior();
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const;
    std::int64_t recordCount();
    // Position of the current row from 0 (-1 when empty), and a move to the n-th row.
    std::int64_t recNo();
    void moveTo(std::int64_t n);
    // The values of the n-th row (data, lookup and calculated fields) without moving the
    // cursor, for views that paint many rows; empty values past the end.
    std::vector<Value> valuesAt(std::int64_t n, const std::vector<int>& fieldIndexes);
    bool locate(std::string_view field, const Value& value);
    bool locate(const std::vector<std::string>& fields, const std::vector<Value>& values);
    // Finds a row without moving the cursor and returns one of its fields.
    std::optional<Value> lookup(const std::vector<std::string>& keyFields, const std::vector<Value>& keyValues,
                                std::string_view resultField);

    // --- values of the current row (or of the edit buffer while editing) ---
    Value value(std::string_view field) const;
    void setValue(std::string_view field, const Value& v);
    std::string text(std::string_view field) const { return value(field).toString(); }
    double amount(std::string_view field) const { return value(field).toDouble(); }
    std::int64_t integer(std::string_view field) const { return value(field).toInt(); }
    bool flag(std::string_view field) const { return value(field).toBool(); }
    bool isNull(std::string_view field) const { return value(field).isNull(); }

    // --- editing ---
    virtual bool readOnly() const { return false; }
    void edit();   // on an empty dataset begins an insert
    void append(); // begins an insert
    void post();
    void cancel();
    void remove();

    // --- events where the data module attaches rules ---
    Handler onNewRecord, beforePost, afterPost, beforeDelete, afterDelete, afterScroll, onCalcFields, afterOpen,
        beforeEdit, beforeInsert, afterCancel;
    std::function<bool(Dataset&)> onFilterRecord;
    // Wraps every post of this dataset, whichever path asks for it (an operation, a grid
    // leaving its row, a navigator, the master moving): the rule runs `post` inside its unit
    // of work, so that a row and what its after-post rules write land together. When `post`
    // fails inside it, the row is being typed again as it was and the rows are read anew.
    std::function<void(Dataset&, const std::function<void()>& post)> aroundPost;
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // --- master/detail: restricts this dataset to the master's current row ---
    void setMasterSource(DataSource* master, std::vector<std::string> masterFields,
                         std::vector<std::string> detailFields);
    DataSource* masterSource() const { return m_masterSource; }

    // Lookup datasets are opened before this one.
    std::vector<Dataset*> lookupSources() const;

    void addObserver(DatasetObserver* o);
    void removeObserver(DatasetObserver* o);

protected:
    // Implementations provide the row source.
    virtual void doOpen() = 0; // fills data field defs (via setDataFields) and reads the first row
    virtual void doClose() = 0;
    virtual void doFirst() = 0;
    virtual void doLast() = 0;
    virtual bool doNext() = 0; // false at the end (the cursor stays)
    virtual bool doPrior() = 0;
    virtual const Row* doCurrent() const = 0; // nullptr when empty
    virtual std::int64_t doCount() = 0;
    virtual bool doLocate(const std::vector<int>& columns, const std::vector<Value>& values) = 0;
    virtual std::optional<Row> doLookupRow(const std::vector<int>& columns, const std::vector<Value>& values) = 0;
    virtual void doRefresh() = 0;
    // The master row (or parameter source) moved: read the rows anew from the first.
    virtual void doRestrictionChanged() = 0;
    virtual std::int64_t doRecNo() = 0;
    virtual std::optional<Row> doRowAt(std::int64_t n) = 0;
    virtual bool doMoveTo(std::int64_t n) = 0; // false past the end
    virtual void doInsert(Row& row) { throwReadOnly(); }
    virtual void doUpdate(const Row& original, const Row& row) { throwReadOnly(); }
    virtual void doDelete(const Row& row) { throwReadOnly(); }
    // Rows held near the current one (a page, a block a view reads): a lookup that has to
    // read reads ahead for their keys too.
    virtual void nearbyRows(std::vector<const Row*>& out) const {}
    // Reads the rows of several values of one key column at once; false when this dataset
    // cannot (then each key is read on its own).
    virtual bool doLookupRows(int column, const std::vector<std::int64_t>& keys, std::vector<Row>& found) {
        return false;
    }

    // Builds the data fields from the columns of the source; keeps lookup/calculated ones.
    void setDataFields(const std::vector<FieldDef>& columnFields);
    // False once a field or a field's attributes were added while closed: the next open must
    // build the fields again rather than keep those of the last open.
    bool fieldsCurrent() const { return !m_fieldsStale; }
    bool acceptRow(const Row& r) const; // applies the record filter
    std::vector<std::pair<int, Value>> masterRestriction() const; // (column, value) pairs
    bool masterActive() const;
    void notify(DatasetEvent ev);
    void invalidateLookupCache() {
        m_lookupCache.clear();
        m_rowCache.clear();
    }
    [[noreturn]] void throwReadOnly() const;
    int columnOf(std::string_view field) const;

private:
    friend class DataSource;
    void requireActive(const char* what) const;
    void requireBrowse(const char* what);
    void scrolled();
    void computeCalcFields() const;
    void masterChanged();
    void doPost();
    // A detail row being typed is posted before its master moves away from its row.
    void postDetails();
    const Row* activeRow() const;
    std::string lookupKey(const std::vector<int>& cols, const std::vector<Value>& vals, std::string_view res) const;

    class MasterObserver;

    std::string m_name;
    std::vector<std::string> m_declared;
    std::vector<FieldDef> m_fields;      // data fields first, then lookup/calculated
    std::vector<FieldDef> m_extraFields; // lookup and calculated definitions
    std::vector<FieldDef> m_pendingAttrs; // attributes of stored fields set before opening
    std::optional<Alignment> m_defaultAlignment;
    DatasetState m_state = DatasetState::Inactive;
    bool m_bof = true;
    bool m_eof = true;
    bool m_filtered = false;
    Row m_buffer;   // edit/insert buffer (data columns)
    Row m_original; // the row as it was when editing began
    mutable Row m_calc;
    mutable bool m_calcValid = false;
    mutable bool m_calculating = false;
    mutable const Row* m_filterRow = nullptr;
    const Row* m_peekRow = nullptr;
    int m_columnCount = 0;
    DataSource* m_masterSource = nullptr;
    std::vector<std::string> m_masterFields;
    std::vector<std::string> m_detailFields;
    std::unique_ptr<MasterObserver> m_masterObserver;
    Dataset* m_masterDataset = nullptr;  // the dataset this one is registered with as a detail
    std::vector<Dataset*> m_details;      // datasets restricted to this one's current row
    std::vector<std::pair<int, Value>> m_pendingRestriction; // the master row an edit or insert began under
    std::vector<DatasetObserver*> m_observers;
    std::unordered_map<std::string, std::optional<Value>> m_lookupCache;
    // Rows found by one integer key (the usual lookup), whole, so that every lookup field
    // over the same row and every later line naming the same key cost no further read.
    int m_rowCacheColumn = -1;
    std::unordered_map<std::int64_t, std::optional<Row>> m_rowCache;
    // Field positions by exact name, rebuilt when the fields change: every value read asks
    // for a field by name.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    mutable std::unordered_map<std::string, int, NameHash, std::equal_to<>> m_fieldPositions;
    mutable bool m_fieldPositionsValid = false;
    bool m_fieldsStale = true;
    std::optional<Value> lookupByOneKey(std::string_view keyField, const Value& keyValue, std::string_view resultField);
    // Fills the row cache for the integer keys among `keys` that it lacks, in batches.
    void readAhead(std::string_view keyField, const std::vector<Value>& keys);
    std::optional<Value> lookupGeneral(const std::vector<std::string>& keyFields, const std::vector<Value>& keyValues,
                                       std::string_view resultField);
};

// Binds a dataset to controls, to query parameters and to detail datasets.
class DataSource {
public:
    DataSource(std::string name, Dataset* ds, bool autoEdit = true)
        : m_name(std::move(name)), m_dataset(ds), m_autoEdit(autoEdit) {}
    const std::string& name() const { return m_name; }
    Dataset* dataset() const { return m_dataset; }
    void setDataset(Dataset* ds) { m_dataset = ds; }
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }
    // What a bound control does before it changes a field: starts an edit when the
    // auto-edit switch is on; false when the dataset is not in an editing state.
    bool beginControlEdit();

private:
    std::string m_name;
    Dataset* m_dataset;
    bool m_autoEdit;
};

} // namespace zumraqa::data
