#pragma once

#include <QTableView>

#include <functional>

#include "dataset_model.h"

namespace zumraqa::ui {

class GridDelegate;

// A grid over the dataset of a data source. The current row follows the selection (a click
// or a key moves the dataset) and the selection follows the dataset's cursor, whoever
// moves it. Cells are edited in place: typing starts an edit only when the data source's
// auto-edit allows it; Enter posts the row (or moves to the next cell), Escape cancels it.
// Home/End go to the first/last row, Insert appends a row, Ctrl+Delete deletes one after
// asking, and Ctrl+Enter (or a click) presses the ellipsis button of a column that has one.
class DBGrid : public QTableView {
    Q_OBJECT

public:
    enum class EnterKey { Post, NextCell };

    explicit DBGrid(QWidget* parent = nullptr);
    explicit DBGrid(data::DataSource* source, QWidget* parent = nullptr);
    ~DBGrid() override;

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const { return m_model->dataSource(); }
    DatasetModel* datasetModel() const { return m_model; }

    // Columns by field name; titles default to the fields' display labels.
    void setColumns(std::vector<DatasetModel::Column> columns);
    void setColumnReadOnly(const QString& field, bool on);
    void setEllipsis(const QString& field, bool on = true);
    // Sizes a column to the text of the rows in sight each time the rows are read, never
    // narrower than its title nor wider than kMaxFitWidth. Rows out of sight are not read.
    void setFitToContents(const QString& field, bool on = true);
    static constexpr int kMaxFitWidth = 420;
    QString currentField() const;

    void setRowSelect(bool on);
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_model->isReadOnly(); }
    void setEnterKey(EnterKey key) { m_enterKey = key; }
    void setDeleteAllowed(bool on) { m_deleteAllowed = on; }
    // Asked before Ctrl+Delete deletes the current row; the default asks the user.
    void setConfirmDelete(std::function<bool()> ask) { m_confirmDelete = std::move(ask); }

    void keyboardSearch(const QString& search) override;

signals:
    void ellipsisClicked(const QString& field);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void changeEvent(QEvent* e) override;

private:
    friend class GridDelegate;
    void setupModel(data::DataSource* source);
    void followDataset(int row);
    void fitColumns();
    void fitToContents();
    bool act(const std::function<void(data::Dataset&)>& action);
    void commitOpenEditor();
    void dropEditor();
    void closeRefused(QWidget* editor);
    void nextCell();
    bool onEllipsis(const QPoint& pos) const;
    QRect ellipsisRect(const QModelIndex& index) const;
    bool hasEllipsis(int column) const;

    DatasetModel* m_model = nullptr;
    GridDelegate* m_delegate;
    bool m_following = false;
    bool m_refused = false; // the key just typed was answered by a refused edit
    int m_column = 0;
    QStringList m_fittedFor;
    QStringList m_fitContents; // fields sized to their contents
    EnterKey m_enterKey = EnterKey::Post;
    bool m_deleteAllowed = true;
    std::function<bool()> m_confirmDelete;
};

} // namespace zumraqa::ui
