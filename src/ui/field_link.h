#pragma once

#include <QString>

#include <functional>

#include "data/dataset.h"
#include "dataset_watch.h"

class QWidget;

namespace zumraqa::ui {

// Ties one control to one field of a data source's dataset. It shows the current row's
// value whenever the row, the state or the data change, starts an edit through the data
// source when the user changes the control, and writes the control's value back on commit
// (and before any post, so nothing typed is lost). While the user's change is pending the
// control is left alone: a write never re-shows over the typing.
class FieldLink {
public:
    // `show` puts value() into the control; `read` gives what the control holds now.
    FieldLink(QWidget* control, std::function<void()> show, std::function<data::Value()> read);

    void bind(data::DataSource* source, const QString& field);
    data::DataSource* dataSource() const { return m_source; }
    const QString& fieldName() const { return m_field; }
    data::Dataset* dataset() const { return m_source ? m_source->dataset() : nullptr; }
    // The field while the dataset is open; nullptr otherwise or for an unknown name.
    const data::FieldDef* field() const;
    // The field a change is stored in: the bound field unless set (a lookup's key field).
    void setTarget(const QString& field) { m_target = field; }

    data::Value value() const;
    QString text() const;     // as the user reads it
    QString editText() const; // as the user edits it
    // A text the user typed, as a value of the field.
    data::Value fromText(const QString& text) const;

    void setReadOnly(bool on);
    bool readOnly() const { return m_readOnly; }
    // A change by the user would be taken: the dataset is editing, or the data source's
    // auto-edit would start an edit.
    bool canModify() const;

    // The user changed the control. Starts an edit the first time; when none can start the
    // control shows the stored value again and the answer is false.
    bool userChanged();
    bool modified() const { return m_modified; }
    // Writes a pending change; true when nothing failed.
    bool commit();
    // Shows the stored value, dropping a pending change.
    void refresh();
    // True while the link itself is changing the control.
    bool showing() const { return m_showing; }
    // Runs a change of the control that is not the user's.
    void quietly(const std::function<void()>& change);

private:
    void onEvent(data::DatasetEvent ev);
    std::string targetName() const;

    QWidget* m_control;
    std::function<void()> m_show;
    std::function<data::Value()> m_read;
    DatasetWatch m_watch;
    data::DataSource* m_source = nullptr;
    QString m_field, m_target;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_showing = false;
    bool m_committing = false;
};

} // namespace zumraqa::ui
