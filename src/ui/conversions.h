#pragma once

#include <QString>

#include <string>

#include "data/dataset.h"

class QValidator;
class QObject;

namespace zumraqa::ui {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string str(const QString& s) { return s.toStdString(); }

// A value as the user reads it: numbers through the field's display format ("#,##0.00",
// "0.000"), everything else as stored.
QString displayText(const data::FieldDef& field, const data::Value& v);
// A value as the user edits it: the stored value in full, never rounded.
QString editText(const data::Value& v);
// What the user typed, for the field's type: Arabic-Indic digits and the Arabic decimal
// sign are read as ASCII ones, and an empty text is an empty value.
data::Value valueFromText(const data::FieldDef& field, const QString& text);
// Restricts typing in numeric fields to a number (nullptr for other fields).
QValidator* numberValidator(const data::FieldDef& field, QObject* parent);

Qt::Alignment alignmentOf(const data::FieldDef& field);
// The field's alignment as it lands on the screen in a box laid out in `dir`: mirrored right
// to left whatever the text, so that numbers and dates line up with the Arabic boxes.
Qt::Alignment screenAlignment(const data::FieldDef& field, Qt::LayoutDirection dir);
// A column wide enough for the field's usual values, in characters.
int typicalChars(const data::FieldDef& field);
bool isNumeric(data::FieldType t);

} // namespace zumraqa::ui
