#pragma once

#include <QLineEdit>

#include "bound.h"

namespace zumraqa::ui {

// A text box on one field of the current row. Typing starts an edit through the data
// source (refused, and read-only looking, while auto-edit is off and the dataset browses);
// the text is written on Enter, when the focus leaves, and before the row is posted.
class DBEdit : public Bound<QLineEdit> {
    Q_OBJECT

public:
    explicit DBEdit(QWidget* parent = nullptr);
    DBEdit(data::DataSource* source, const QString& field, QWidget* parent = nullptr);

protected:
    void showValue() override;
    data::Value controlValue() const override;
    void focusInEvent(QFocusEvent* e) override;

private:
    const data::FieldDef* m_validatedFor = nullptr;
};

} // namespace zumraqa::ui
