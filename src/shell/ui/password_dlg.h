#pragma once

#include <optional>
#include <string>

#include "screen_dialog.h"

class QLineEdit;

namespace zumraqa::shell::ui {

// The code prompt: a masked box and OK/Cancel. The text typed stays for the next showing;
// the caller judges it.
class CodePrompt : public ScreenDialog {
    Q_OBJECT

public:
    QString text() const;
    // Shows the prompt modally: the text on OK, nothing on Cancel.
    std::optional<std::string> ask();

protected:
    CodePrompt(const QString& objectName, QWidget* parent);
    QLineEdit* m_password;
};

// Puts the focus in its box and selects the text each time it is shown.
class TPasswordDlg : public CodePrompt {
    Q_OBJECT

public:
    explicit TPasswordDlg(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
};

// Leaves the focus and the selection alone: OK at once repeats the previous code.
class TPasswordDlg1 : public CodePrompt {
    Q_OBJECT

public:
    explicit TPasswordDlg1(QWidget* parent = nullptr);
};

} // namespace zumraqa::shell::ui
