#include "db_grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

#include <utility>
#include <vector>

#include "common/dates.h"
#include "conversions.h"
#include "db_date_edit.h"
#include "guard.h"
#include "lookup_list.h"

namespace zumraqa::ui {

using data::DatasetState;

namespace {

constexpr auto kEditTriggers =
    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
const char* const kLoaded = "zumraqaLoaded";
const char* const kChanged = "zumraqaChanged";
// Rows measured for a column sized to its contents while the grid is not laid out: a screenful.
constexpr int kFitRows = 40;

// The ellipsis button sits at the end of the cell, on the left in a right-to-left grid.
QRect buttonRect(const QRect& cell, Qt::LayoutDirection dir) {
    const int w = qMin(cell.height(), 24);
    return dir == Qt::RightToLeft ? QRect(cell.left(), cell.top(), w, cell.height())
                                  : QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

QRect withoutButton(const QRect& cell, Qt::LayoutDirection dir) {
    const int w = buttonRect(cell, dir).width();
    return dir == Qt::RightToLeft ? cell.adjusted(w, 0, 0, 0) : cell.adjusted(0, 0, -w, 0);
}

bool editing(const data::Dataset* ds) {
    return ds && (ds->state() == DatasetState::Edit || ds->state() == DatasetState::Insert);
}

} // namespace

// Editors by field: a list for lookup fields, a date box for dates, a text box otherwise.
// An editor is loaded once: the dataset's notices while it is open must not undo typing.
//
// What an editor asks of the dataset (starting the edit, storing its value) runs while the
// editor is still inside its own key or focus handler, and a rule may refuse it with a modal
// message box. Until that call is over the editor is only hidden, never deleted (the box's
// event loop would delete it under the handler), and it stores nothing more: the box taking
// the focus must not make it ask again.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* openEditor() const { return m_open; }

    template <typename F>
    void fromEditor(F&& call) const {
        {
            const QScopedValueRollback busy(m_busy, m_busy + 1);
            call();
        }
        if (m_busy > 0) return;
        for (const QPointer<QWidget>& editor : std::exchange(m_closed, {}))
            if (editor) editor->deleteLater();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        DatasetModel* model = m_grid->m_model;
        const data::FieldDef* f = model->fieldAt(index.column());
        if (!f || !model->isEditable(index.column()) || !model->canModify()) return nullptr;
        QWidget* editor = nullptr;
        if (const LookupList list = LookupList::of(*f); list.valid()) {
            auto* box = new QComboBox(parent);
            guarded(m_grid, [&] { list.fill(*box); });
            editor = box;
        } else if (f->type == data::FieldType::Date) {
            auto* box = new QDateEdit(parent);
            DBDateEdit::useShortFormat(*box);
            box->setCalendarPopup(true);
            connect(box, &QDateEdit::dateChanged, box, [box] {
                if (box->property(kLoaded).toBool()) box->setProperty(kChanged, true);
            });
            editor = box;
        } else {
            auto* line = new QLineEdit(parent);
            line->setFrame(false);
            line->setValidator(inputValidator(*f, line));
            if (f->type == data::FieldType::Text && f->size > 0) line->setMaxLength(f->size);
            line->setAlignment(alignmentOf(*f));
            // A change starts the edit, as in a bound text box (typing into a closed cell has
            // started it already); when the row refuses it, the editor goes.
            connect(line, &QLineEdit::textEdited, line, [this, model, line] {
                if (editing(model->dataset())) return;
                bool started = false;
                fromEditor([&] { started = model->beginEdit(); });
                if (!started) m_grid->closeRefused(line);
            });
            editor = line;
        }
        m_open = editor;
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        if (editor == m_open) m_open = nullptr;
        if (m_busy > 0) m_closed.push_back(editor);
        else QStyledItemDelegate::destroyEditor(editor, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (editor->property(kLoaded).toBool()) return;
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const data::FieldDef* f = m_grid->m_model->fieldAt(index.column());
            const LookupList list = LookupList::of(*f);
            data::Dataset* ds = m_grid->m_model->dataset();
            const std::string target = str(list.targetField);
            box->setCurrentIndex(box->findData(editText(ds->fieldDef(target), ds->value(target))));
        } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
            const QDate d = QDate::fromString(qs(common::storedDate(str(text))), Qt::ISODate);
            date->setDate(d.isValid() ? d : QDate::currentDate());
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(text);
        }
        editor->setProperty(kLoaded, true);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (m_busy > 0) return;
        fromEditor([&] { storeValue(editor, model, index); });
    }

    void storeValue(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            if (box->currentIndex() >= 0) model->setData(index, box->currentData());
        } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
            // An empty date opens on today; it is stored only when the user changed it.
            if (date->property(kChanged).toBool() || !index.data(Qt::EditRole).toString().isEmpty())
                model->setData(index, date->date().toString(Qt::ISODate));
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            model->setData(index, line->text());
        }
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        if (m_grid->hasEllipsis(index.column()))
            editor->setGeometry(withoutButton(editor->geometry(), m_grid->layoutDirection()));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool button = m_grid->hasEllipsis(index.column()) && index.row() == m_grid->m_model->currentRow();
        if (!button) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem text = option;
        text.rect = withoutButton(option.rect, option.direction);
        QStyledItemDelegate::paint(painter, text, index);
        QStyleOptionButton b;
        b.rect = buttonRect(option.rect, option.direction);
        b.text = QStringLiteral("\u2026");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        b.direction = option.direction;
        m_grid->style()->drawControl(QStyle::CE_PushButton, &b, painter, m_grid);
    }

private:
    DBGrid* m_grid;
    mutable QPointer<QWidget> m_open;
    mutable int m_busy = 0;
    mutable std::vector<QPointer<QWidget>> m_closed; // closed during a call from an editor
};

DBGrid::DBGrid(QWidget* parent) : DBGrid(nullptr, parent) {}

DBGrid::DBGrid(data::DataSource* source, QWidget* parent)
    : QTableView(parent), m_model(new DatasetModel(nullptr, this)), m_delegate(new GridDelegate(this)) {
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(SingleSelection);
    setEditTriggers(kEditTriggers);
    setWordWrap(false);
    setAlternatingRowColors(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setFixedWidth(fontMetrics().height() + 4);
    connect(m_model, &DatasetModel::currentRowChanged, this, &DBGrid::followDataset);
    connect(m_model, &DatasetModel::aboutToPost, this, &DBGrid::commitOpenEditor);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::fitColumns);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &DBGrid::dropEditor);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &DBGrid::dropEditor);
    m_model->setMarkerDirection(layoutDirection());
    setDataSource(source);
}

DBGrid::~DBGrid() = default;

void DBGrid::setDataSource(data::DataSource* source) { m_model->setDataSource(source); }

void DBGrid::setColumns(std::vector<DatasetModel::Column> columns) { m_model->setColumns(std::move(columns)); }

void DBGrid::setColumnReadOnly(const QString& field, bool on) {
    m_model->changeColumn(field, [on](DatasetModel::Column& c) { c.readOnly = on; });
}

void DBGrid::setEllipsis(const QString& field, bool on) {
    m_model->changeColumn(field, [on](DatasetModel::Column& c) { c.ellipsis = on; });
}

void DBGrid::setFitToContents(const QString& field, bool on) {
    m_fitContents.removeAll(field);
    if (on) m_fitContents << field;
    fitToContents();
}

bool DBGrid::hasEllipsis(int column) const {
    const auto& cols = m_model->columns();
    return column >= 0 && column < static_cast<int>(cols.size()) && cols[static_cast<std::size_t>(column)].ellipsis;
}

QString DBGrid::currentField() const {
    const int c = currentIndex().column();
    const auto& cols = m_model->columns();
    return c >= 0 && c < static_cast<int>(cols.size()) ? cols[static_cast<std::size_t>(c)].field : QString();
}

void DBGrid::setRowSelect(bool on) {
    setSelectionBehavior(on ? SelectRows : SelectItems);
    followDataset(m_model->currentRow());
}

void DBGrid::setReadOnly(bool on) {
    m_model->setReadOnly(on);
    setEditTriggers(on ? NoEditTriggers : kEditTriggers);
}

// --- the cursor and the selection in step ---

void DBGrid::followDataset(int row) {
    if (m_following) return;
    const QScopedValueRollback following(m_following, true);
    const QModelIndex at = m_model->index(row, qBound(0, m_column, qMax(0, m_model->columnCount() - 1)));
    if (!at.isValid()) {
        selectionModel()->clear();
        return;
    }
    const auto rows = selectionBehavior() == SelectRows ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate;
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | rows);
    scrollTo(at);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (m_following || m_model->changingRows() || !current.isValid()) return;
    m_column = current.column();
    if (current.row() == m_model->currentRow() || m_model->isInsertRow(current.row())) return;
    const int row = current.row();
    {
        const QScopedValueRollback following(m_following, true);
        m_model->expectRow(row);
        act([row](data::Dataset& ds) { ds.moveTo(row); });
    }
    // Where the dataset is now, even when the move was refused (a post that failed).
    followDataset(m_model->currentRow());
}

void DBGrid::fitColumns() {
    QStringList key;
    for (const auto& c : m_model->columns()) key << c.field;
    if (m_model->dataset() && m_model->dataset()->active()) key << QStringLiteral("\n");
    if (key != m_fittedFor) {
        m_fittedFor = key;
        const QFontMetrics fm = fontMetrics();
        for (int i = 0; i < m_model->columnCount(); ++i) {
            int w = m_model->columns()[static_cast<std::size_t>(i)].width;
            if (w <= 0) {
                const data::FieldDef* f = m_model->fieldAt(i);
                const int chars = f ? typicalChars(*f) : 10;
                w = qMax(fm.averageCharWidth() * chars, fm.horizontalAdvance(m_model->titleOf(i))) + 16;
            }
            setColumnWidth(i, w);
        }
    }
    fitToContents();
}

// Only the rows in sight are measured (a screenful while the grid is not laid out yet): a
// large table is never read through to size a column.
void DBGrid::fitToContents() {
    const data::Dataset* ds = m_model->dataset();
    const int rows = m_model->rowCount();
    if (m_fitContents.isEmpty() || !ds || !ds->active() || rows == 0) return;
    const int step = qMax(1, verticalHeader()->defaultSectionSize());
    const int first = qMax(0, rowAt(0));
    const int last = qMin(rows, first + qMax(viewport()->height() / step + 1, kFitRows));
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (!m_fitContents.contains(m_model->columns()[static_cast<std::size_t>(c)].field)) continue;
        int w = 0;
        for (int r = first; r < last; ++r) w = qMax(w, m_delegate->sizeHint(option, m_model->index(r, c)).width());
        if (hasEllipsis(c)) w += qMin(step, 24);
        if (showGrid()) ++w; // the grid line is drawn inside the column
        setColumnWidth(c, qMax(horizontalHeader()->sectionSizeHint(c), qMin(w, kMaxFitWidth)));
    }
}

// --- editing ---

bool DBGrid::act(const std::function<void(data::Dataset&)>& action) {
    data::Dataset* ds = m_model->dataset();
    if (!ds || !ds->active()) return false;
    return guarded(this, [&] { action(*ds); });
}

void DBGrid::commitOpenEditor() {
    if (QWidget* editor = m_delegate->openEditor()) commitData(editor);
}

// Closed by the grid itself before its row goes: an editor hidden by a reset would pass the
// focus on like a Tab, and the grid would move the dataset.
void DBGrid::dropEditor() {
    if (QWidget* editor = m_delegate->openEditor()) QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DBGrid::closeRefused(QWidget* editor) {
    if (editor == m_delegate->openEditor()) QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// A key typed into a closed cell is a change: the row is put into edit before an editor
// opens, so that a refusal and its message come while no editor is handling the key, and
// no editor opens on a row that refused.
bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    m_refused = false;
    if (trigger != AnyKeyPressed || !(editTriggers() & trigger) || state() == EditingState || !index.isValid() ||
        !(m_model->flags(index) & Qt::ItemIsEditable) || editing(m_model->dataset()) || !m_model->canModify())
        return QTableView::edit(index, trigger, event);
    const int row = index.row(), column = index.column();
    if (!m_model->beginEdit()) {
        m_refused = true;
        return false;
    }
    // Starting the edit may have read the row anew.
    return QTableView::edit(m_model->index(row, column), trigger, event);
}

void DBGrid::keyboardSearch(const QString& search) {
    // Not for a key a refused edit has answered: the cursor stays on the row that refused.
    if (std::exchange(m_refused, false)) return;
    QTableView::keyboardSearch(search);
}

void DBGrid::nextCell() {
    const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
    if (next.isValid()) setCurrentIndex(next);
}

void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    using H = QAbstractItemDelegate;
    QTableView::closeEditor(editor, hint == H::SubmitModelCache || hint == H::RevertModelCache ? H::NoHint : hint);
    if (hint == H::SubmitModelCache) {
        if (m_enterKey == EnterKey::NextCell) nextCell();
        else if (editing(m_model->dataset())) act([](data::Dataset& ds) { ds.post(); });
    } else if (hint == H::RevertModelCache) {
        if (editing(m_model->dataset())) act([](data::Dataset& ds) { ds.cancel(); });
    }
}

void DBGrid::keyPressEvent(QKeyEvent* e) {
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    data::Dataset* ds = m_model->dataset();
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_delegate->openEditor()) {
            e->accept(); // the editor's own Enter: the delegate stores the cell, then closeEditor()
            return;
        }
        if (mods == Qt::ControlModifier && hasEllipsis(currentIndex().column())) {
            emit ellipsisClicked(currentField());
            return;
        }
        if (mods != Qt::NoModifier) break;
        if (m_enterKey == EnterKey::NextCell) {
            nextCell();
            return;
        }
        if (editing(ds)) {
            act([](data::Dataset& d) { d.post(); });
            return;
        }
        break; // to the dialog's default button
    case Qt::Key_Escape:
        if (editing(ds)) {
            act([](data::Dataset& d) { d.cancel(); });
            return;
        }
        break; // to the dialog's cancel button
    case Qt::Key_Home:
    case Qt::Key_End:
        if (mods == Qt::NoModifier || mods == Qt::ControlModifier) {
            const bool home = e->key() == Qt::Key_Home;
            act([home](data::Dataset& d) { home ? d.first() : d.last(); });
            return;
        }
        break;
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier && !isReadOnly() && ds && !ds->readOnly()) {
            act([](data::Dataset& d) { d.append(); });
            return;
        }
        break;
    case Qt::Key_Delete:
        if (mods == Qt::ControlModifier && !isReadOnly() && m_deleteAllowed && ds && !ds->readOnly() &&
            !ds->isEmpty()) {
            if (m_confirmDelete ? m_confirmDelete() : askDeleteRecord(this))
                act([](data::Dataset& d) { d.remove(); });
            return;
        }
        break;
    default: break;
    }
    QTableView::keyPressEvent(e);
}

// --- the ellipsis button ---

QRect DBGrid::ellipsisRect(const QModelIndex& index) const { return buttonRect(visualRect(index), layoutDirection()); }

bool DBGrid::onEllipsis(const QPoint& pos) const {
    const QModelIndex at = indexAt(pos);
    return at.isValid() && at.row() == m_model->currentRow() && hasEllipsis(at.column()) &&
           ellipsisRect(at).contains(pos);
}

void DBGrid::mousePressEvent(QMouseEvent* e) {
    if (onEllipsis(e->position().toPoint())) return;
    QTableView::mousePressEvent(e);
}

void DBGrid::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (!onEllipsis(pos)) {
        QTableView::mouseReleaseEvent(e);
        return;
    }
    if (QWidget* editor = m_delegate->openEditor()) {
        commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    const QModelIndex at = indexAt(pos);
    setCurrentIndex(at);
    emit ellipsisClicked(m_model->columns()[static_cast<std::size_t>(at.column())].field);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!onEllipsis(e->position().toPoint())) QTableView::mouseDoubleClickEvent(e);
}

void DBGrid::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LayoutDirectionChange) m_model->setMarkerDirection(layoutDirection());
    QTableView::changeEvent(e);
}

} // namespace zumraqa::ui
