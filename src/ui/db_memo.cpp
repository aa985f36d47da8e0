/*
 * Keeps a multi-line text box in step with its field: showValue() fills it from the link, and each
 * text change is reported back as a possible user edit.
 */
#include "db_memo.h"

#include "conversions.h"

namespace zumraqa::ui {

DBMemo::DBMemo(QWidget* parent) : DBMemo(nullptr, QString(), parent) {}

DBMemo::DBMemo(data::DataSource* source, const QString& field, QWidget* parent) : Bound(parent) {
    setEnterMovesFocus(false);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { m_link.userChanged(); });
    setDataSource(source, field);
}

void DBMemo::showValue() {
    const QString text = m_link.editText();
    // Setting even the same text would throw away the cursor position and undo history.
    if (text != toPlainText()) setPlainText(text);
    QPlainTextEdit::setReadOnly(!m_link.canModify());
}

data::Value DBMemo::controlValue() const {
    return m_link.fromText(toPlainText());
}

} // namespace zumraqa::ui
