/*
 * Asks for the password of the user chosen in a list and checks it against the database. The grid
 * moves the current row of the users dataset, and tryLogin() reads the id from that same row, so
 * the two need no other link. Success stores the user and accepts the dialog; a failure is
 * reported, counted and, at the limit, ends the dialog. After exec(), loggedIn() gives the user,
 * and endedByFailures() tells too many failures from a plain cancel.
 */
#include "tf_login.h"

#include "data/data_module.h"
#include "shell/interaction.h"
#include "ui/db_grid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zumraqa::shell::ui {

TF_LOGIN::TF_LOGIN(data::DataModule& dm, Interaction& ui, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_ui(ui) {
    setObjectName(QStringLiteral("F_LOGIN"));
    setWindowTitle(QStringLiteral("LOGIN"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    m_grid = new zumraqa::ui::DBGrid(this);
    m_grid->setObjectName(QStringLiteral("RzDBGrid1"));
    m_grid->setDataSource(dm.DS_ABSTable_users);
    m_grid->setColumns({zumraqa::ui::DatasetModel::Column{QStringLiteral("UserName"),
                                                          QStringLiteral("المستخدم  User")}});
    // The list serves only to choose: it is read-only and selects whole rows.
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Tab leaves the list for the password box and keeps the user chosen.
    m_grid->setTabKeyNavigation(false);

    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("E_password"));
    m_password->setEchoMode(QLineEdit::Password);
    // The password is masked with "X" rather than the style's dot.
    m_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 88; }"));
    m_password->setAlignment(Qt::AlignCenter);
    m_password->setToolTip(QStringLiteral("كلمة المرور Password"));
    m_password->setPlaceholderText(QStringLiteral("Password"));

    auto* label1 = new QLabel(QStringLiteral("كلمة المرور"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    auto* label2 = new QLabel(QStringLiteral("Password"), this);
    label2->setObjectName(QStringLiteral("Label2"));

    auto* ok = new QPushButton(QStringLiteral("&موافقOkay "), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ال&غاء الامر Cancel "), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    // OK leads to the check and not straight to accept(), so a wrong password cannot close the
    // dialog as accepted.
    connect(ok, &QPushButton::clicked, this, &TF_LOGIN::tryLogin);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pw = new QHBoxLayout;
    pw->addWidget(label1);
    pw->addWidget(m_password, 1);
    pw->addWidget(label2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(pw);
    layout->addLayout(buttons);
    resize(420, 360);
}

void TF_LOGIN::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Text left from an earlier showing is selected, so typing replaces it.
    m_password->setFocus();
    m_password->selectAll();
}

void TF_LOGIN::tryLogin() {
    auto* users = m_dm.ABSTable_users;
    LoggedInUser u;
    // Without a chosen row, the first user's password is checked: the dataset stands there.
    const auto result = users->isEmpty() ? LoginResult::UnknownUser
                                         : checkLoginById(m_dm.connection(), users->integer("id"),
                                                          m_password->text().toStdString(), &u);
    if (result == LoginResult::Ok) {
        // Stored before accept(), so that the user is in place when exec() returns.
        m_user = u;
        accept();
        return;
    }
    m_ui.inform(kWrongPassword);
    m_password->selectAll();
    m_password->setFocus();
    // The count rises before the test: failures 1 to 3 leave the dialog open and the 4th closes
    // it. An empty user list counts as a failure too, and a success does not reset the count.
    if (++m_failures > 3) {
        m_endedByFailures = true;
        reject();
    }
}

} // namespace zumraqa::shell::ui
