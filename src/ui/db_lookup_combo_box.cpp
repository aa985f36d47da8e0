/*
 * Fills a combo box from a lookup dataset and keeps m_keys in step with its items, so that an
 * index gives the key to store. showValue() refills the list only when m_stale is set, then
 * selects the item of the current key.
 */
#include "db_lookup_combo_box.h"

#include "conversions.h"
#include "guard.h"

namespace zumraqa::ui {

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : DBLookupComboBox(nullptr, QString(), parent) {}

DBLookupComboBox::DBLookupComboBox(data::DataSource* source, const QString& field, QWidget* parent)
    : Bound(parent), m_listWatch([this](data::DatasetEvent ev) {
          using E = data::DatasetEvent;
          if (ev == E::Opened || ev == E::Closed || ev == E::DataChanged) {
              m_stale = true;
              // With a choice not yet committed the list is only marked stale, and the next
              // showValue() refills it.
              if (!m_link.modified()) m_link.refresh();
          }
      }) {
    connect(this, &QComboBox::activated, this, [this] {
        // Qt emits activated only for a choice by the user, so setCurrentIndex() in showValue()
        // starts no edit.
        if (m_link.userChanged()) m_link.commit();
    });
    setDataSource(source, field);
}

void DBLookupComboBox::setList(data::Dataset* list, const QString& keyField, const QString& listField) {
    m_list = {list, keyField, listField, QString()};
    m_listGiven = true;
    m_stale = true;
    m_link.refresh();
}

data::Value DBLookupComboBox::currentKey() const {
    const int i = currentIndex();
    return i >= 0 && i < static_cast<int>(m_keys.size()) ? m_keys[static_cast<std::size_t>(i)] : data::Value();
}

void DBLookupComboBox::showPopup() {
    if (m_link.canModify()) QComboBox::showPopup();
}

void DBLookupComboBox::showValue() {
    const data::FieldDef* f = m_link.field();
    if (!m_listGiven && f) {
        LookupList l = LookupList::of(*f);
        if (l.dataset != m_list.dataset || l.listField != m_list.listField) m_stale = true;
        m_list = l;
        m_link.setTarget(l.targetField);
    }
    m_listWatch.watch(m_list.dataset);
    if (m_stale) {
        m_keys.clear();
        guarded(this, [this] { m_keys = m_list.fill(*this); });
        m_stale = false;
    }
    data::Value key;
    // A list given through setList() has no target field, so its key is the bound field's own
    // value.
    if (f) key = m_list.targetField.isEmpty() ? m_link.value() : m_link.dataset()->value(str(m_list.targetField));
    setCurrentIndex(indexOfKey(m_keys, key));
}

} // namespace zumraqa::ui
