#pragma once

#include "shell/ui/screen_dialog.h"

#include <optional>
#include <string>

class QLineEdit;

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::sales::ui {

// The quantity dialog: the item just chosen and a box for the quantity, emptied, focused and
// selected at every showing. The callers read the typed text.
class TF_QTY : public shell::ui::ScreenDialog {
    Q_OBJECT

public:
    explicit TF_QTY(data::DataModule& dm, QWidget* parent = nullptr);
    // Shows the dialog: the text typed on OK, nothing on Cancel.
    std::optional<std::string> ask();
    QString text() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* m_qty;
};

} // namespace zumraqa::sales::ui
