#pragma once

#include <QDate>

#include "screen_dialog.h"

class QCalendarWidget;

namespace zumraqa::data {
class DataModule;
class Dataset;
}

namespace zumraqa::shell::ui {

// The day picker: the working days (table Master_Day) and a calendar that a click on a day
// moves to that day's date.
class TF_Qrcode2025 : public ScreenDialog {
    Q_OBJECT

public:
    explicit TF_Qrcode2025(data::DataModule& dm, QWidget* parent = nullptr);

    QDate date() const;
    data::Dataset& days() { return *m_days; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void dayClicked();

    data::Dataset* m_days;
    QCalendarWidget* m_calendar;
};

} // namespace zumraqa::shell::ui
