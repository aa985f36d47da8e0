/*
 * Shows a field's display text in a label, as plain text so that markup in the data appears
 * literally.
 */
#include "db_text.h"

#include "conversions.h"

namespace zumraqa::ui {

DBText::DBText(QWidget* parent) : DBText(nullptr, QString(), parent) {}

DBText::DBText(data::DataSource* source, const QString& field, QWidget* parent) : Bound(parent) {
    setTextFormat(Qt::PlainText);
    setDataSource(source, field);
}

void DBText::showValue() {
    setText(m_link.text());
    // Without an open field the previous alignment stays.
    if (const data::FieldDef* f = m_link.field()) setAlignment(screenAlignment(*f, layoutDirection()));
}

} // namespace zumraqa::ui
