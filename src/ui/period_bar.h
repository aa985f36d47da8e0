#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace zumraqa::data {
class Dataset;
}

namespace zumraqa::ui {

// What the bar over a period report's list is made of: the period's pickers with their
// captions and the list of payment methods.

// "من تاريخ" ("CalendarPicker1") and "الي تاريخ" ("CalendarPicker2"): calendar pickers of ISO
// dates, on today to begin with, each with its caption.
struct PeriodPickers {
    QDateEdit* from;
    QDateEdit* to;
    QLabel* fromCaption;
    QLabel* toCaption;
};
PeriodPickers periodPickers(QWidget* parent);
// A bar begun with the period, each picker after its caption; the screen adds the rest.
QHBoxLayout* periodRow(const PeriodPickers& period);
// The date a picker holds, as dates are stored ("YYYY-MM-DD").
std::string pickedDate(const QDateEdit& picker);

// A caption naming `buddy` (its mnemonic moves there).
QLabel* captionFor(const QString& text, QWidget* buddy, QWidget* parent);

// "طريقة الدفع" ("DBLookupComboBox1"): the payment methods by name, each holding its number.
QComboBox* paymentMethodList(QWidget* parent);
// Reads the methods anew from `payTypes` (id, Type_Pay); the method `chosen` stays chosen when
// it is still there, else nothing is. A failure goes to the error box over `context`.
void fillPaymentMethods(QWidget* context, QComboBox& list, data::Dataset& payTypes,
                        std::optional<std::int64_t> chosen);
// The number of the method chosen in the list; none when nothing is.
std::optional<std::int64_t> chosenPaymentMethod(const QComboBox& list);

} // namespace zumraqa::ui
