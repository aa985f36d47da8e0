#pragma once

#include <QDialog>

namespace zumraqa::peripherals {

// "QrCODE": opened from a small button of the sales screen; it shows nothing and changes
// nothing.
class TF_Main2020 : public QDialog {
    Q_OBJECT

public:
    explicit TF_Main2020(QWidget* parent = nullptr);
};

} // namespace zumraqa::peripherals
