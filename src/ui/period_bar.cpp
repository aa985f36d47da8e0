/*
 * Builds the date pickers, captions and payment method list that stand over a report, and reads
 * the user's choices back from them. The widgets are children of the given parent.
 * fillPaymentMethods() stores each method's key as item data, and chosenPaymentMethod() later
 * turns that back into a number.
 */
#include "period_bar.h"

#include "db_date_edit.h"
#include "guard.h"
#include "lookup_list.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <vector>

namespace zumraqa::ui {

namespace {
QDateEdit* picker(QWidget* parent, const char* name, const QString& hint) {
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    DBDateEdit::useShortFormat(*d);
    d->setToolTip(hint);
    d->setAccessibleName(hint);
    d->setMinimumWidth(130);
    return d;
}
} // namespace

PeriodPickers periodPickers(QWidget* parent) {
    const QString fromText = QString::fromUtf8("من تاريخ");
    const QString toText = QString::fromUtf8("الي تاريخ");
    PeriodPickers p{};
    p.from = picker(parent, "CalendarPicker1", fromText);
    p.to = picker(parent, "CalendarPicker2", toText);
    // Captions come after the pickers because each needs its picker as buddy.
    p.fromCaption = captionFor(fromText, p.from, parent);
    p.toCaption = captionFor(toText, p.to, parent);
    return p;
}

QHBoxLayout* periodRow(const PeriodPickers& period) {
    // The layout has no parent yet, so the caller must put it into a widget or another layout,
    // which then owns it.
    auto* row = new QHBoxLayout;
    row->addWidget(period.fromCaption);
    row->addWidget(period.from);
    row->addSpacing(8);
    row->addWidget(period.toCaption);
    row->addWidget(period.to);
    return row;
}

std::string pickedDate(const QDateEdit& picker) {
    return picker.date().toString(Qt::ISODate).toStdString();
}

QLabel* captionFor(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

QComboBox* paymentMethodList(QWidget* parent) {
    const QString hint = QString::fromUtf8("طريقة الدفع");
    auto* list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("DBLookupComboBox1"));
    list->setMinimumWidth(180);
    list->setToolTip(hint);
    list->setAccessibleName(hint);
    return list;
}

void fillPaymentMethods(QWidget* context, QComboBox& list, data::Dataset& payTypes,
                        std::optional<std::int64_t> chosen) {
    const data::Value key = chosen ? data::Value(static_cast<long long>(*chosen)) : data::Value();
    // Declared outside the guarded action: if the read throws, it stays empty and the index below
    // becomes -1.
    std::vector<data::Value> keys;
    guarded(context, [&] {
        // The target field stays empty because fill() does not use it.
        const LookupList methods{&payTypes, QStringLiteral("id"), QStringLiteral("Type_Pay"),
                                 QString()};
        keys = methods.fill(list);
    });
    // Adding to an empty box makes its first item current, so the index must be set even when it
    // is -1, or the first method would appear chosen.
    list.setCurrentIndex(indexOfKey(keys, key));
}

std::optional<std::int64_t> chosenPaymentMethod(const QComboBox& list) {
    // The item data is the key as text, for example "3", which toLongLong() turns into 3.
    const QVariant key = list.currentData();
    if (list.currentIndex() >= 0 && key.isValid()) return key.toLongLong();
    return std::nullopt;
}

} // namespace zumraqa::ui
