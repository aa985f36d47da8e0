/*
 * Asks for a code in a masked box and hands it to the caller as a plain string, without checking
 * it. The base class builds the dialog and runs it through ask; the two derived dialogs differ in
 * their object name and in whether showing them moves the focus.
 */
#include "password_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zumraqa::shell::ui {

CodePrompt::CodePrompt(const QString& objectName, QWidget* parent)
    : ScreenDialog(objectName, QStringLiteral("Password Dialog"), parent) {
    // An English dialog, laid out as English reads.
    setLayoutDirection(Qt::LeftToRight);
    auto* label = new QLabel(QStringLiteral("Enter password:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    // The property takes a character code; 42 is the asterisk.
    m_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    label->setBuddy(m_password);


    auto* buttons = addOkCancel(QStringLiteral("OKBtn"), QStringLiteral("OK"), QStringLiteral("CancelBtn"), QStringLiteral("Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_password);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_password->setMinimumWidth(260);
}

// Reads the box as it stands now, so after ask has returned this is empty.
QString CodePrompt::text() const { return m_password->text(); }

std::optional<std::string> CodePrompt::ask() {
    // The code is forgotten once answered: whoever sits at the program next types it again.
    const bool ok = showModal() == Answer::Ok;
    // Must be read before the clear, which runs on Cancel as well as on OK.
    const std::string code = text().toStdString();
    m_password->clear();
    // Cancel gives no value, while OK on an empty box gives an empty string, so a caller can tell
    // the two apart.
    if (!ok) return std::nullopt;
    return code;
}

TPasswordDlg::TPasswordDlg(QWidget* parent) : CodePrompt(QStringLiteral("PasswordDlg"), parent) {}

void TPasswordDlg::showEvent(QShowEvent* e) {
    CodePrompt::showEvent(e);
    m_password->setFocus();
    m_password->selectAll();
}

TPasswordDlg1::TPasswordDlg1(QWidget* parent) : CodePrompt(QStringLiteral("PasswordDlg1"), parent) {}

} // namespace zumraqa::shell::ui
