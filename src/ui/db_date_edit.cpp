/*
 * Edits a date field in a calendar box in which the minimum date plays the part of an empty value.
 * showValue loads the stored ISO date and controlValue returns it; the key and focus handlers add
 * clearing and an offer of today's date.
 */
#include "db_date_edit.h"

#include <QLineEdit>

#include "conversions.h"

namespace zumraqa::ui {

DBDateEdit::DBDateEdit(QWidget* parent) : DBDateEdit(nullptr, QString(), parent) {}

DBDateEdit::DBDateEdit(data::DataSource* source, const QString& field, QWidget* parent) : Bound(parent) {
    setCalendarPopup(true);
    // The lowest date stands for "no date" and shows as an empty box.
    setMinimumDate(QDate(1000, 1, 1));
    setSpecialValueText(QStringLiteral(" "));
    connect(this, &QDateEdit::dateChanged, this, [this] { m_link.userChanged(); });
    setDataSource(source, field);
}

void DBDateEdit::useShortFormat(QDateEdit& box) {
    // Right to left, a date box shows the sections of its format in reverse: given reversed,
    // they read day/month/year.
    const bool rtl = box.layoutDirection() == Qt::RightToLeft;
    box.setDisplayFormat(rtl ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("dd/MM/yyyy"));
}

void DBDateEdit::showValue() {
    m_startedOnToday = false;
    if (m_formatDirection != layoutDirection()) {
        useShortFormat(*this);
        m_formatDirection = layoutDirection();
    }
    if (const data::FieldDef* f = m_link.field()) setAlignment(screenAlignment(*f, layoutDirection()));
    const QDate d = QDate::fromString(qs(m_link.value().toString()), Qt::ISODate);
    setDate(d.isValid() ? d : minimumDate());
    // Qualified because Bound::setReadOnly would set the control's own switch instead of the box's
    // state.
    QAbstractSpinBox::setReadOnly(!m_link.canModify());
}

data::Value DBDateEdit::controlValue() const {
    return isEmpty() ? data::Value() : data::Value(str(date().toString(Qt::ISODate)));
}

void DBDateEdit::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Enter accepts the offered date, which was set quietly and so does not yet count as a change.
    if (enter && m_startedOnToday) m_link.userChanged();
    const bool erase = e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace;
    // Only a fully selected text clears the date; otherwise the key edits one section as usual.
    if (erase && !isEmpty() && lineEdit()->selectedText() == lineEdit()->text()) {
        if (m_link.userChanged()) m_link.quietly([this] { setDate(minimumDate()); });
        e->accept();
        return;
    }
    Bound::keyPressEvent(e);
}

void DBDateEdit::focusInEvent(QFocusEvent* e) {
    if (isEmpty() && !m_link.modified() && m_link.canModify()) {
        // Today is only an offer: leaving without a change or Enter makes Bound refresh the stored
        // empty value.
        m_link.quietly([this] { setDate(QDate::currentDate()); });
        m_startedOnToday = true;
    }
    Bound::focusInEvent(e);
}

} // namespace zumraqa::ui
