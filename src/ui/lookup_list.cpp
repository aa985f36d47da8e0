/*
 * Derives a list source from a lookup field's definition and loads its rows into a combo box.
 * fill() adds items and keys in the same order, so an index found by indexOfKey() is also the
 * box's index.
 */
#include "lookup_list.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "conversions.h"

namespace zumraqa::ui {

LookupList LookupList::of(const data::FieldDef& f) {
    LookupList l;
    if (f.kind != data::FieldKind::Lookup || !f.lookupDataset || f.keyFields.size() != 1 ||
        f.lookupKeyFields.size() != 1)
        return l;
    l.dataset = f.lookupDataset;
    l.keyField = qs(f.lookupKeyFields[0]);
    l.listField = qs(f.lookupResultField);
    l.targetField = qs(f.keyFields[0]);
    return l;
}

std::vector<data::Value> LookupList::fill(QComboBox& box) const {
    // Clearing and refilling would otherwise emit index changes that look like a choice by the
    // user.
    const QSignalBlocker quiet(box);
    box.clear();
    std::vector<data::Value> keys;
    if (!valid() || !dataset->active()) return keys;
    const int key = dataset->fieldIndex(str(keyField));
    const int list = dataset->fieldIndex(str(listField));
    if (key < 0 || list < 0) return keys;
    const data::FieldDef& keyDef = dataset->fields()[static_cast<std::size_t>(key)];
    const data::FieldDef& shown = dataset->fields()[static_cast<std::size_t>(list)];
    const std::int64_t n = dataset->recordCount();
    for (std::int64_t i = 0; i < n; ++i) {
        // The values come in the order asked for: v[0] is the key, v[1] the shown field.
        auto v = dataset->valuesAt(i, {key, list});
        box.addItem(displayText(shown, v[1]), editText(keyDef, v[0]));
        keys.push_back(std::move(v[0]));
    }
    return keys;
}

int indexOfKey(const std::vector<data::Value>& keys, const data::Value& key) {
    // A null key means no choice, even if a row has a null key. Among duplicates the first row
    // wins.
    if (key.isNull()) return -1;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return static_cast<int>(i);
    return -1;
}

} // namespace zumraqa::ui
