#pragma once

#include <QString>

#include <string>

#include "data/dataset.h"

class QValidator;
class QObject;

namespace zumraqa::ui {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string str(const QString& s) { return s.toStdString(); }

// Typed into a date field, a text that is no calendar date.
inline constexpr const char* kNotADate =
    "عفواً التاريخ غير صحيح: اكتبه بالصيغة يوم/شهر/سنة / not a date: type it as dd/mm/yyyy";

// A value as the user reads it: numbers through the field's display format ("#,##0.00",
// "0.000"), amounts without one with the thousands separator and three decimals, dates as
// the short date dd/mm/yyyy, everything else as stored.
QString displayText(const data::FieldDef& field, const data::Value& v);
// An amount as every screen shows it: thousands grouped, three decimals ("1,500.000").
QString amountText(double amount);
// A value as the user edits it: numbers in full, never rounded; dates as the short date.
QString editText(const data::FieldDef& field, const data::Value& v);
// What the user typed, for the field's type: Arabic-Indic digits and the Arabic decimal
// sign are read as ASCII ones, and an empty text is an empty value. A date field takes the
// short date (day and month of one or two digits) or the stored YYYY-MM-DD and stores the
// latter; any other text throws std::invalid_argument with kNotADate.
data::Value valueFromText(const data::FieldDef& field, const QString& text);
// Restricts typing in numeric fields to a number and in date fields to the shape of a date
// (nullptr for other fields).
QValidator* inputValidator(const data::FieldDef& field, QObject* parent);

Qt::Alignment alignmentOf(const data::FieldDef& field);
// The field's alignment as it lands on the screen in a box laid out in `dir`: mirrored right
// to left whatever the text, so that numbers and dates line up with the Arabic boxes.
Qt::Alignment screenAlignment(const data::FieldDef& field, Qt::LayoutDirection dir);
// A column wide enough for the field's usual values, in characters.
int typicalChars(const data::FieldDef& field);
bool isNumeric(data::FieldType t);

} // namespace zumraqa::ui
