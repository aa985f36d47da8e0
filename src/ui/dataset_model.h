#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <unordered_map>
#include <vector>

#include "data/dataset.h"
#include "dataset_watch.h"

namespace zumraqa::ui {

// A table model over the dataset of a data source; it holds no business data of its own.
// Rows are read by position as the view paints them (a few at a time, so a table of
// hundreds of thousands of rows opens at once) and kept in a small cache that every
// change of the dataset drops. The current row shows the edit buffer while it is edited;
// a row being inserted is shown after the last one. Edits go through the data source: a
// change starts an edit only when its auto-edit switch allows it.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Column {
        Column(QString field, QString title = {}, int width = 0)
            : field(std::move(field)), title(std::move(title)), width(width) {}
        QString field;
        QString title; // empty: the field's display label, or its name
        int width = 0; // pixels; 0: from the field's size
        bool readOnly = false;
        bool ellipsis = false;
    };

    explicit DatasetModel(data::DataSource* source, QObject* parent = nullptr);

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const { return m_source; }
    data::Dataset* dataset() const { return m_source ? m_source->dataset() : nullptr; }

    // The columns shown; without any, every visible field of the dataset.
    void setColumns(std::vector<Column> columns);
    const std::vector<Column>& columns() const { return m_columns; }
    // Changes the options of the column of a field; false when no column shows it.
    bool changeColumn(const QString& field, const std::function<void(Column&)>& change);
    int columnOf(const QString& field) const;
    // The field of a column while the dataset is open (nullptr otherwise).
    const data::FieldDef* fieldAt(int column) const;
    QString titleOf(int column) const;

    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    bool isEditable(int column) const;
    // A change by the user would be taken now: the dataset is editing, or auto-edit is on.
    bool canModify() const;
    // Starts an edit through the data source; false when none can start.
    bool beginEdit();

    // The row of the dataset's current row (the inserted row while inserting); -1 if none.
    int currentRow() const { return m_current; }
    bool isInsertRow(int row) const { return m_inserting && row == m_rows - 1; }
    // A move to this row is under way: it is checked first when the cursor has moved.
    void expectRow(int row) { m_expected = row; }
    // Rows are being added, removed or read anew: the view's current index moves by itself.
    bool changingRows() const { return m_changingRows; }
    // The direction the current-row marker points in.
    void setMarkerDirection(Qt::LayoutDirection d);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The dataset's cursor is on this row now (-1: no row).
    void currentRowChanged(int row);
    // The dataset is about to post: views store what is being typed.
    void aboutToPost();

private:
    void onEvent(data::DatasetEvent ev);
    void reset();
    void moved();
    void stateChanged();
    void repaintRow(int row);
    void repaintAll();
    int findCurrentRow();
    data::Value valueAt(int row, int column) const;
    const std::vector<data::Value>& rowValues(int row) const;

    data::DataSource* m_source;
    DatasetWatch m_watch;
    std::vector<Column> m_given, m_columns;
    std::vector<int> m_fieldIndexes;
    mutable std::unordered_map<int, std::vector<data::Value>> m_cache;
    int m_rows = 0;
    int m_current = -1;
    int m_expected = -1;
    bool m_inserting = false;
    bool m_editing = false;
    bool m_readOnly = false;
    bool m_changingRows = false;
    Qt::LayoutDirection m_markerDirection = Qt::RightToLeft;
};

} // namespace zumraqa::ui
