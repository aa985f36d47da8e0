/*
 * Carries values between a control and a dataset field and tracks whether the user has an
 * unwritten change. userChanged() marks the change pending and asks the data source for an edit,
 * commit() reads the control and stores the value, and refresh() shows the stored value and drops
 * what is pending. Dataset notices arrive in onEvent(), where the pending flag helps decide
 * whether the control may be redrawn.
 */
#include "field_link.h"

#include "conversions.h"
#include "guard.h"

namespace zumraqa::ui {

using data::DatasetEvent;
using data::DatasetState;

namespace {
bool editing(const data::Dataset* ds) {
    return ds && (ds->state() == DatasetState::Edit || ds->state() == DatasetState::Insert);
}
} // namespace

FieldLink::FieldLink(QWidget* control, std::function<void()> show, std::function<data::Value()> read)
    : m_control(control), m_show(std::move(show)), m_read(std::move(read)),
      m_watch([this](DatasetEvent ev) { onEvent(ev); }) {}

void FieldLink::bind(data::DataSource* source, const QString& field) {
    m_source = source;
    m_field = field;
    m_watch.watch(dataset());
    refresh();
}

const data::FieldDef* FieldLink::field() const {
    data::Dataset* ds = dataset();
    if (!ds || !ds->active()) return nullptr;
    const int i = ds->fieldIndex(str(m_field));
    return i < 0 ? nullptr : &ds->fields()[static_cast<std::size_t>(i)];
}

std::string FieldLink::targetName() const { return str(m_target.isEmpty() ? m_field : m_target); }

data::Value FieldLink::value() const { return field() ? dataset()->value(str(m_field)) : data::Value(); }

QString FieldLink::text() const {
    const data::FieldDef* f = field();
    return f ? displayText(*f, dataset()->value(f->name)) : QString();
}

QString FieldLink::editText() const {
    const data::FieldDef* f = field();
    return f ? ui::editText(*f, dataset()->value(f->name)) : QString();
}

data::Value FieldLink::fromText(const QString& text) const {
    const data::FieldDef* f = field();
    return f ? valueFromText(*f, text) : data::Value();
}

void FieldLink::setReadOnly(bool on) {
    m_readOnly = on;
    refresh();
}

bool FieldLink::canModify() const {
    data::Dataset* ds = dataset();
    if (m_readOnly || !ds || !ds->active() || ds->readOnly()) return false;
    const int i = ds->fieldIndex(targetName());
    // The target is checked, not the bound field: a lookup field can be changed when its key field
    // is a plain data field.
    if (i < 0 || ds->fields()[static_cast<std::size_t>(i)].kind != data::FieldKind::Data) return false;
    return editing(ds) || m_source->autoEdit();
}

bool FieldLink::userChanged() {
    // Filling the control fires its change signal too; the flag keeps that from counting as
    // typing.
    if (m_showing) return false;
    if (m_modified) return true;
    if (!canModify()) {
        refresh();
        return false;
    }
    m_modified = true; // before the edit starts: its notices must not overwrite the typing
    bool started = false;
    guarded(m_control, [&] { started = m_source->beginControlEdit(); });
    if (!started) {
        m_modified = false;
        refresh();
    }
    return started;
}

bool FieldLink::commit() {
    // A call that comes back in while a write is under way must not write again.
    if (!m_modified || m_committing) return true;
    m_committing = true;
    const bool ok = guarded(m_control, [&] {
        const data::Value v = m_read(); // a text that is no value of the field is refused here
        if (m_source->beginControlEdit()) dataset()->setValue(targetName(), v);
    });
    // Cleared only after the write, so the FieldChanged notice it causes leaves the control alone.
    // After a failure the refresh puts the stored value back over the refused text.
    m_modified = false;
    m_committing = false;
    refresh();
    return ok;
}

void FieldLink::refresh() {
    m_modified = false;
    quietly(m_show);
}

void FieldLink::quietly(const std::function<void()>& change) {
    // Restoring the earlier value, not false, lets calls nest without ending the outer one's
    // protection.
    const bool was = m_showing;
    m_showing = true;
    change();
    m_showing = was;
}

void FieldLink::onEvent(DatasetEvent ev) {
    switch (ev) {
    case DatasetEvent::UpdateRecord: commit(); break;
    case DatasetEvent::FieldChanged:
        if (!m_modified) refresh();
        break;
    case DatasetEvent::StateChanged:
        // Pending typing survives the start of an edit but is dropped once the dataset has left
        // editing, as after a cancel.
        if (!m_modified || !editing(dataset())) refresh();
        break;
    default: refresh(); break;
    }
}

} // namespace zumraqa::ui
