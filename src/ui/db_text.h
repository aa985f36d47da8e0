#pragma once

#include <QLabel>

#include "bound.h"

namespace zumraqa::ui {

// A read-only label showing one field of the current row as the user reads it.
class DBText : public Bound<QLabel> {
    Q_OBJECT

public:
    explicit DBText(QWidget* parent = nullptr);
    DBText(data::DataSource* source, const QString& field, QWidget* parent = nullptr);

protected:
    void showValue() override;
};

} // namespace zumraqa::ui
