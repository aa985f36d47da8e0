/*
 * Lets the user settle on one date, from a list of stored days or straight from a calendar.
 * Showing the dialog opens the list; clicking a row copies that row's date to the calendar, and
 * date() reads only the calendar. The row is thus a shortcut, and a date that has no row can be
 * chosen as well.
 */
#include "tf_qrcode2025.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/data_module.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

namespace zumraqa::shell::ui {

TF_Qrcode2025::TF_Qrcode2025(data::DataModule& dm, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_Qrcode2025"), QStringLiteral("تحديد التاريخ"), parent) {
    setLayoutDirection(Qt::RightToLeft);
    // A list of its own: the data module's day dataset is the master of the sales returns,
    // and opening it would hide every return that belongs to no day.
    m_days = addDataset(std::make_unique<data::TableDataset>(dm.connection(), "Master_Day", "Master_Day"));
    auto* grid = new zumraqa::ui::DBGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setDataSource(addSource("Ds_ABSTable_Master_Day", m_days));
    grid->setColumns({{QStringLiteral("ID_Master"), QStringLiteral("كود العملية")},
                      {QStringLiteral("DateTran"), QStringLiteral("التاريخ")}});
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->horizontalHeader()->setStretchLastSection(true);
    connect(grid, &QAbstractItemView::clicked, this, &TF_Qrcode2025::dayClicked);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("CalendarView1"));
    m_calendar->setSelectedDate(QDate(2025, 2, 15));
    m_calendar->setGridVisible(true);


    auto* top = new QHBoxLayout;
    top->addWidget(grid, 1);
    top->addWidget(m_calendar);
    auto* buttons = addOkCancel(QStringLiteral("BitBtn1"), QStringLiteral("OK"), QStringLiteral("BitBtn2"), QStringLiteral("Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(640, 300);
}

// The selection reads the same after OK and after Cancel, so a caller has to look at the dialog's
// result before using it.
QDate TF_Qrcode2025::date() const { return m_calendar->selectedDate(); }

void TF_Qrcode2025::showEvent(QShowEvent* e) {
    ensureOpen(this, *m_days);
    ScreenDialog::showEvent(e);
}

void TF_Qrcode2025::dayClicked() {
    QDate day;
    // The text must be in ISO form: 2024-03-05 moves the calendar to 5 March 2024, while an empty
    // value gives an invalid date and leaves the calendar where it was, as does a failed read.
    zumraqa::ui::guarded(this, [&] { day = QDate::fromString(QString::fromStdString(m_days->text("DateTran")), Qt::ISODate); });
    if (day.isValid()) m_calendar->setSelectedDate(day);
}

} // namespace zumraqa::shell::ui
