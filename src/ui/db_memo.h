#pragma once

#include <QPlainTextEdit>

#include "bound.h"

namespace zumraqa::ui {

// A text box of several lines on one field: Enter starts a new line, the text is written
// when the focus leaves and before the row is posted.
class DBMemo : public Bound<QPlainTextEdit> {
    Q_OBJECT

public:
    explicit DBMemo(QWidget* parent = nullptr);
    DBMemo(data::DataSource* source, const QString& field, QWidget* parent = nullptr);

protected:
    void showValue() override;
    data::Value controlValue() const override;
};

} // namespace zumraqa::ui
