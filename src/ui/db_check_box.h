#pragma once

#include <QCheckBox>

#include "bound.h"

namespace zumraqa::ui {

// A check box on a boolean field (stored 0/1; empty counts as unticked). A click starts an
// edit through the data source and writes at once; refused, the box keeps the stored value.
class DBCheckBox : public Bound<QCheckBox> {
    Q_OBJECT

public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    DBCheckBox(data::DataSource* source, const QString& field, const QString& text = {},
               QWidget* parent = nullptr);

protected:
    void showValue() override;
    data::Value controlValue() const override;
};

} // namespace zumraqa::ui
