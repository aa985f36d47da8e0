/*
 * Writes on clicked, which Qt does not emit for setChecked, so showing a stored value never writes
 * it back; a refused change is not committed.
 */
#include "db_check_box.h"

namespace zumraqa::ui {

DBCheckBox::DBCheckBox(QWidget* parent) : DBCheckBox(nullptr, QString(), QString(), parent) {}

DBCheckBox::DBCheckBox(data::DataSource* source, const QString& field, const QString& text, QWidget* parent)
    : Bound(parent) {
    setText(text);
    connect(this, &QCheckBox::clicked, this, [this] {
        if (m_link.userChanged()) m_link.commit();
    });
    setDataSource(source, field);
}

void DBCheckBox::showValue() { setChecked(m_link.value().toBool()); }

data::Value DBCheckBox::controlValue() const { return data::Value(isChecked()); }

} // namespace zumraqa::ui
