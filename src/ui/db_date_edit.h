#pragma once

#include <QDateEdit>

#include <optional>

#include "bound.h"

namespace zumraqa::ui {

// A date box on a date field stored as text "YYYY-MM-DD". An empty field shows an empty
// box; entering an empty box starts from today's date, written only when the user changes
// it or takes it with Enter; Delete on the whole text empties the field.
class DBDateEdit : public Bound<QDateEdit> {
    Q_OBJECT

public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    DBDateEdit(data::DataSource* source, const QString& field, QWidget* parent = nullptr);

    bool isEmpty() const { return date() == minimumDate(); }
    // Shows the short date dd/mm/yyyy, read day first whatever the box's layout direction.
    static void useShortFormat(QDateEdit& box);

protected:
    void showValue() override;
    data::Value controlValue() const override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    bool m_startedOnToday = false;
    std::optional<Qt::LayoutDirection> m_formatDirection;
};

} // namespace zumraqa::ui
