#pragma once

#include <QDate>

#include "screen_dialog.h"

class QCalendarWidget;

namespace zumraqa::shell::ui {

// The date picker. The caller reads the calendar's date after OK; the caption shows the
// date that was current when the dialog opened.
class TF_Date : public ScreenDialog {
    Q_OBJECT

public:
    explicit TF_Date(QWidget* parent = nullptr);

    QDate date() const;
    void setDate(const QDate& d);

    // The short date format of the system's captions and texts.
    static QString shortDate(const QDate& d);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QCalendarWidget* m_calendar;
};

} // namespace zumraqa::shell::ui
