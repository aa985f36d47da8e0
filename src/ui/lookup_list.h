#pragma once

#include <QString>

#include <vector>

#include "data/dataset.h"

class QComboBox;

namespace zumraqa::ui {

// What a lookup control offers: the rows of a list dataset, showing one field and storing
// another in a field of the bound dataset.
struct LookupList {
    data::Dataset* dataset = nullptr;
    QString keyField;    // of the list: the value stored
    QString listField;   // of the list: the text shown
    QString targetField; // of the bound dataset: where the key goes

    bool valid() const { return dataset && !keyField.isEmpty() && !listField.isEmpty(); }
    // The list behind a lookup field with one key field (invalid for other fields).
    static LookupList of(const data::FieldDef& field);
    // Puts the list's rows into the box, each with its key's text as item data (the list's
    // cursor stays), and returns the keys.
    std::vector<data::Value> fill(QComboBox& box) const;
};

int indexOfKey(const std::vector<data::Value>& keys, const data::Value& key);

} // namespace zumraqa::ui
