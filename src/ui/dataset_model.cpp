/*
 * Shows a dataset as table rows and sends the user's changes back through the data source. Dataset
 * events arrive in onEvent, which rebuilds everything, moves the current-row marker or repaints
 * one row. Painting goes from data() through valueAt to the edit buffer for the row being edited
 * and to the row cache for the others. m_rows, m_inserting and m_current must change together,
 * because row numbers are read against all three; m_changingRows tells views that such a change is
 * under way.
 */
#include "dataset_model.h"

#include <QTimer>

#include "conversions.h"
#include "guard.h"
#include "lookup_list.h"

namespace zumraqa::ui {

using data::DatasetEvent;
using data::DatasetState;
using data::FieldType;

namespace {
// When this many rows are cached the whole cache is dropped, which bounds memory without tracking
// which rows were used last.
constexpr std::size_t kCachedRows = 1024;

bool editingState(const data::Dataset* ds) {
    return ds && (ds->state() == DatasetState::Edit || ds->state() == DatasetState::Insert);
}
} // namespace

DatasetModel::DatasetModel(data::DataSource* source, QObject* parent)
    : QAbstractTableModel(parent), m_source(nullptr), m_watch([this](DatasetEvent ev) { onEvent(ev); }) {
    setDataSource(source);
}

void DatasetModel::setDataSource(data::DataSource* source) {
    m_source = source;
    // The watch is on the dataset the source has at this moment, so m_source must be set first.
    // reset() then reads the new dataset from the start.
    m_watch.watch(dataset());
    reset();
}

void DatasetModel::setColumns(std::vector<Column> columns) {
    m_given = std::move(columns);
    reset();
}

bool DatasetModel::changeColumn(const QString& field, const std::function<void(Column&)>& change) {
    // Default columns become given ones, so that their options outlive a reopen.
    if (m_given.empty()) m_given = m_columns;
    bool found = false;
    for (auto& c : m_given)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0) {
            // The change must leave `field` alone: m_fieldIndexes is not rebuilt here, so a
            // renamed column would go on reading the old field.
            change(c);
            found = true;
        }
    // With no columns shown, as while the dataset is closed, the change waits in m_given until
    // reset() copies it.
    if (!found || m_columns.empty()) return found;
    m_columns = m_given;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    repaintAll();
    return true;
}

int DatasetModel::columnOf(const QString& field) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// m_fieldIndexes runs parallel to m_columns and holds a negative index for a name the dataset does
// not know. Such a column gives nullptr, which callers treat as blank and not editable.
const data::FieldDef* DatasetModel::fieldAt(int column) const {
    const data::Dataset* ds = dataset();
    if (!ds || !ds->active() || column < 0 || column >= static_cast<int>(m_fieldIndexes.size())) return nullptr;
    const int fi = m_fieldIndexes[static_cast<std::size_t>(column)];
    return fi < 0 ? nullptr : &ds->fields()[static_cast<std::size_t>(fi)];
}

QString DatasetModel::titleOf(int column) const {
    const Column& c = m_columns[static_cast<std::size_t>(column)];
    if (!c.title.isEmpty()) return c.title;
    const data::FieldDef* f = fieldAt(column);
    return f && !f->displayLabel.empty() ? qs(f->displayLabel) : c.field;
}

void DatasetModel::setReadOnly(bool on) {
    m_readOnly = on;
    repaintAll();
}

bool DatasetModel::isEditable(int column) const {
    const data::FieldDef* f = fieldAt(column);
    const data::Dataset* ds = dataset();
    if (!f || m_readOnly || m_columns[static_cast<std::size_t>(column)].readOnly || ds->readOnly()) return false;
    // A lookup field stores nothing itself, but it can be edited when its list is valid, because
    // setData then writes the list's target field.
    return f->kind == data::FieldKind::Data || LookupList::of(*f).valid();
}

bool DatasetModel::canModify() const {
    const data::Dataset* ds = dataset();
    // A dataset that is already editing takes changes even with auto-edit off.
    return ds && ds->active() && !ds->readOnly() && !m_readOnly && (editingState(ds) || m_source->autoEdit());
}

bool DatasetModel::beginEdit() {
    bool started = false;
    // A data source must be set. If starting the edit throws, `started` stays false.
    guarded(nullptr, [&] { started = m_source->beginControlEdit(); });
    return started;
}

void DatasetModel::setMarkerDirection(Qt::LayoutDirection d) {
    m_markerDirection = d;
    if (m_current >= 0) emit headerDataChanged(Qt::Vertical, m_current, m_current);
}

// --- following the dataset ---

void DatasetModel::onEvent(DatasetEvent ev) {
    switch (ev) {
    case DatasetEvent::Opened:
    case DatasetEvent::Closed:
    case DatasetEvent::DataChanged: reset(); break;
    case DatasetEvent::Scrolled: moved(); break;
    case DatasetEvent::StateChanged: stateChanged(); break;
    // The event does not say which field changed, so the whole current row is repainted.
    case DatasetEvent::FieldChanged: repaintRow(m_current); break;
    case DatasetEvent::UpdateRecord: emit aboutToPost(); break;
    }
}

void DatasetModel::reset() {
    // Raised before the reset begins, so that a view does not take its own index jumps for moves
    // by the user.
    m_changingRows = true;
    beginResetModel();
    m_cache.clear();
    m_columns.clear();
    m_fieldIndexes.clear();
    m_rows = 0;
    m_inserting = m_editing = false;
    data::Dataset* ds = dataset();
    if (ds && ds->active()) {
        if (m_given.empty()) {
            for (const auto& f : ds->fields())
                if (f.visible) m_columns.push_back({qs(f.name)});
        } else {
            m_columns = m_given;
        }
        // A given column keeps its place even when its field is unknown, so that both vectors stay
        // equally long.
        for (const auto& c : m_columns) m_fieldIndexes.push_back(ds->fieldIndex(str(c.field)));
        guarded(nullptr, [&] { m_rows = static_cast<int>(ds->recordCount()); });
        m_inserting = ds->state() == DatasetState::Insert;
        m_editing = editingState(ds);
        // The row being inserted is added on top of the record count: with 10 records it is row 10
        // and m_rows becomes 11.
        if (m_inserting) ++m_rows;
    }
    // Any row asked for earlier may have another position now. findCurrentRow needs m_rows and
    // m_inserting already set, and still uses the old m_current as a guess.
    m_expected = -1;
    m_current = findCurrentRow();
    endResetModel();
    m_changingRows = false;
    // Sent even when the number is unchanged, because a model reset makes views lose their current
    // index.
    emit currentRowChanged(m_current);
}

void DatasetModel::moved() {
    const int old = m_current;
    m_current = findCurrentRow();
    // The old row may lie past the end by now, so it is checked before its marker is cleared.
    if (old != m_current && old >= 0 && old < m_rows) emit headerDataChanged(Qt::Vertical, old, old);
    if (m_current >= 0) emit headerDataChanged(Qt::Vertical, m_current, m_current);
    emit currentRowChanged(m_current);
}

void DatasetModel::stateChanged() {
    data::Dataset* ds = dataset();
    const bool inserting = ds && ds->state() == DatasetState::Insert;
    m_editing = editingState(ds);
    if (inserting != m_inserting) {
        m_changingRows = true;
        if (inserting) {
            // Qt wants the range announced before the count changes: with 10 rows shown, the new
            // one is announced as 10 and only then does m_rows become 11.
            beginInsertRows({}, m_rows, m_rows);
            m_inserting = true;
            ++m_rows;
            endInsertRows();
        } else {
            beginRemoveRows({}, m_rows - 1, m_rows - 1);
            m_inserting = false;
            --m_rows;
            // The removed row was the current one. No row is current until a Scrolled event or a
            // reset looks for it again.
            m_current = -1;
            endRemoveRows();
        }
        m_changingRows = false;
        // Called only after m_changingRows is lowered, so that views follow the cursor to the new
        // row.
        if (inserting) moved();
    } else {
        repaintRow(m_current);
        // Entering or leaving an edit changes the marker as well as the cells.
        if (m_current >= 0) emit headerDataChanged(Qt::Vertical, m_current, m_current);
    }
}

void DatasetModel::repaintAll() {
    if (m_rows > 0 && !m_columns.empty()) emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

void DatasetModel::repaintRow(int row) {
    if (row >= 0 && row < m_rows && !m_columns.empty()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DatasetModel::findCurrentRow() {
    data::Dataset* ds = dataset();
    // The expected row is used up by this one search, even when the search ends early.
    const int expected = std::exchange(m_expected, -1);
    if (!ds || !ds->active() || ds->isEmpty()) return -1;
    if (m_inserting) return m_rows - 1;
    // Counting the rows before the cursor costs a pass over them; the rows a move usually
    // lands on (the one asked for, the neighbours, the first) are checked first, so that
    // code walking a shown dataset row by row does not count at every step.
    std::int64_t row = -1;
    guarded(nullptr, [&] {
        std::vector<int> dataFields;
        for (std::size_t i = 0; i < ds->fields().size(); ++i)
            if (ds->fields()[i].kind == data::FieldKind::Data) dataFields.push_back(static_cast<int>(i));
        // A candidate is the current row when all its Data fields equal the cursor's values;
        // lookup and other derived fields are left out of the comparison.
        auto isCurrent = [&](int candidate) {
            if (candidate < 0 || candidate >= m_rows) return false;
            const auto there = ds->valuesAt(candidate, dataFields);
            for (std::size_t i = 0; i < dataFields.size(); ++i)
                if (there[i] != ds->value(ds->fields()[static_cast<std::size_t>(dataFields[i])].name)) return false;
            return true;
        };
        // After a step from row 5 to row 6, m_current + 1 matches at once when no row was
        // announced.
        for (int candidate : {expected, m_current + 1, m_current - 1, m_current, 0})
            if (candidate >= 0 && isCurrent(candidate)) {
                row = candidate;
                return;
            }
        row = ds->recNo();
    });
    return static_cast<int>(row);
}

// --- reading ---

const std::vector<data::Value>& DatasetModel::rowValues(int row) const {
    // The reference points into the cache and is good only until the cache is next cleared, which
    // another call may do. valueAt copies its value out at once.
    if (auto it = m_cache.find(row); it != m_cache.end()) return it->second;
    if (m_cache.size() >= kCachedRows) m_cache.clear();
    // Sized in advance so that a failed read still has one empty value per column. That blank row
    // is cached too, so repainting does not repeat the error.
    std::vector<data::Value> values(m_fieldIndexes.size());
    try {
        values = dataset()->valuesAt(row, m_fieldIndexes);
    } catch (const std::exception& e) {
        // Not from inside a paint: the error box comes once the painting is over.
        QTimer::singleShot(0, [m = QString::fromUtf8(e.what())] { reportError(nullptr, m); });
    }
    return m_cache.emplace(row, std::move(values)).first->second;
}

data::Value DatasetModel::valueAt(int row, int column) const {
    const data::FieldDef* f = fieldAt(column);
    if (!f) return {};
    // The edit buffer comes before the cache, which would show the values from before the edit. It
    // also covers the inserted row while that is current.
    if (row == m_current && m_editing) return dataset()->value(f->name);
    if (isInsertRow(row)) return {};
    return rowValues(row)[static_cast<std::size_t>(column)];
}

int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    const data::FieldDef* f = fieldAt(index.column());
    if (!index.isValid() || !f) return {};
    const bool flag = f->type == FieldType::Boolean;
    switch (role) {
    // A boolean gives no text, so that only its tick box is drawn.
    case Qt::DisplayRole: return flag ? QVariant() : displayText(*f, valueAt(index.row(), index.column()));
    case Qt::EditRole: return editText(*f, valueAt(index.row(), index.column()));
    case Qt::CheckStateRole:
        if (!flag) return {};
        return valueAt(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: return flag ? int(Qt::AlignCenter) : int(alignmentOf(*f));
    default: return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) return {};
        if (role == Qt::DisplayRole) return titleOf(section);
        return {};
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    // Rows other than the current one get an empty header instead of Qt's row numbers.
    if (role != Qt::DisplayRole || section != m_current) return {};
    // Inserting also counts as editing, so it has to be tested first.
    if (m_inserting) return QStringLiteral("\u2731");
    if (m_editing) return QStringLiteral("\u270E");
    return m_markerDirection == Qt::RightToLeft ? QStringLiteral("\u25C2") : QStringLiteral("\u25B8");
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const data::FieldDef* f = fieldAt(index.column());
    if (!f || !isEditable(index.column())) return fl;
    return fl | (f->type == FieldType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const data::FieldDef* f = fieldAt(index.column());
    // Writes go to the dataset's cursor, so a cell in another row is refused rather than written
    // into the wrong record.
    if (!f || !isEditable(index.column()) || index.row() != m_current) return false;
    data::Dataset* ds = dataset();
    std::string target = f->name;
    const data::FieldDef* typed = nullptr;
    if (role == Qt::EditRole) {
        // For a lookup column the incoming text is the value of the target field, and it is parsed
        // by that field's type.
        if (const LookupList l = LookupList::of(*f); l.valid()) target = str(l.targetField);
        const int ti = ds->fieldIndex(target);
        if (ti < 0) return false;
        typed = &ds->fields()[static_cast<std::size_t>(ti)];
    } else if (role != Qt::CheckStateRole || f->type != FieldType::Boolean) {
        return false;
    }
    bool ok = false;
    guarded(nullptr, [&] {
        // What was typed is read here: a text that is no value of the field is refused.
        const data::Value v =
            typed ? valueFromText(*typed, value.toString()) : data::Value(value.toInt() == Qt::Checked);
        // An unchanged value counts as success without starting an edit, so merely opening and
        // closing an editor does not put the dataset into Edit.
        if (ds->value(target) == v) {
            ok = true;
            return;
        }
        // Asked for only after the text has been parsed, so invalid input never starts an edit. A
        // refusal leaves `ok` false.
        if (!m_source->beginControlEdit()) return;
        ds->setValue(target, v);
        ok = true;
    });
    return ok;
}

} // namespace zumraqa::ui
