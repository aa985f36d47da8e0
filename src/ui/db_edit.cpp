#include "db_edit.h"

#include <QValidator>

#include "conversions.h"

namespace zumraqa::ui {

DBEdit::DBEdit(QWidget* parent) : DBEdit(nullptr, QString(), parent) {}

DBEdit::DBEdit(data::DataSource* source, const QString& field, QWidget* parent) : Bound(parent) {
    connect(this, &QLineEdit::textEdited, this, [this] { m_link.userChanged(); });
    setDataSource(source, field);
}

void DBEdit::showValue() {
    const data::FieldDef* f = m_link.field();
    if (f != m_validatedFor) {
        delete validator();
        setValidator(f ? inputValidator(*f, this) : nullptr);
        if (f) setMaxLength(f->type == data::FieldType::Text && f->size > 0 ? f->size : 32767);
        m_validatedFor = f;
    }
    if (f) setAlignment(screenAlignment(*f, layoutDirection()));
    const bool editable = m_link.canModify();
    // Browsing shows the formatted value; an edit shows it in full.
    const QString text = editable && hasFocus() ? m_link.editText() : m_link.text();
    if (text != QLineEdit::text()) setText(text);
    QLineEdit::setReadOnly(!editable);
}

data::Value DBEdit::controlValue() const {
    return m_link.fromText(text());
}

// The box shows the value formatted, and in full while it has the focus.
void DBEdit::focusInEvent(QFocusEvent* e) {
    if (!m_link.modified()) m_link.refresh();
    Bound::focusInEvent(e);
}

} // namespace zumraqa::ui
