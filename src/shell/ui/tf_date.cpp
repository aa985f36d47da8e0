/*
 * Wraps a calendar in a dialog with OK and Cancel; the calendar itself holds the date, so Cancel
 * does not bring back the selection from before.
 */
#include "tf_date.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zumraqa::shell::ui {

TF_Date::TF_Date(QWidget* parent) : ScreenDialog(QStringLiteral("F_Date"), QString(), parent) {
    setLayoutDirection(Qt::RightToLeft);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("CalendarView1"));
    m_calendar->setSelectedDate(QDate(2025, 1, 16));
    m_calendar->setGridVisible(true);
    // Enter (or a double click) on a day is the OK button.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);


    auto* buttons = addOkCancel(QStringLiteral("BitBtn1"), QStringLiteral("OK"), QStringLiteral("BitBtn2"), QStringLiteral("Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar, 1);
    layout->addLayout(buttons);
    resize(360, 300);
}

QDate TF_Date::date() const { return m_calendar->selectedDate(); }

void TF_Date::setDate(const QDate& d) { m_calendar->setSelectedDate(d); }

// Day and month are padded to two digits, so the fifth of March starts with 05/03; an invalid date
// gives an empty string.
QString TF_Date::shortDate(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

void TF_Date::showEvent(QShowEvent* e) {
    // Set at each showing from the selected date; later clicks in the calendar do not change it.
    setWindowTitle(shortDate(date()));
    m_calendar->setFocus();
    ScreenDialog::showEvent(e);
}

} // namespace zumraqa::shell::ui
