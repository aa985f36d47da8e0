#pragma once

#include <QComboBox>

#include "bound.h"
#include "lookup_list.h"

namespace zumraqa::ui {

// A drop-down list of the rows of a list dataset, storing the chosen row's key in a field
// of the bound dataset. Bound to a lookup field it takes the list, the key and the shown
// field from that field's definition and stores into its key field; otherwise setList()
// says where the list comes from. Choosing starts an edit through the data source.
class DBLookupComboBox : public Bound<QComboBox> {
    Q_OBJECT

public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    DBLookupComboBox(data::DataSource* source, const QString& field, QWidget* parent = nullptr);

    void setList(data::Dataset* list, const QString& keyField, const QString& listField);
    // The key of the row shown (empty when none).
    data::Value currentKey() const;

    void showPopup() override;

protected:
    void showValue() override;
    data::Value controlValue() const override { return currentKey(); }

private:
    LookupList m_list;
    bool m_listGiven = false;
    bool m_stale = true;
    std::vector<data::Value> m_keys;
    DatasetWatch m_listWatch;
};

} // namespace zumraqa::ui
