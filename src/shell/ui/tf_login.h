#pragma once

#include <QDialog>

#include <optional>

#include "shell/auth.h"

class QLineEdit;
class QPushButton;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::ui {
class DBGrid;
}

namespace zumraqa::shell {
class Interaction;
}

namespace zumraqa::shell::ui {

// The login dialog: the users list (its current row is the user who logs in) and the
// password. Failed attempts are counted over the whole run; the fourth ends the program.
class TF_LOGIN : public QDialog {
    Q_OBJECT
public:
    TF_LOGIN(data::DataModule& dm, Interaction& ui, QWidget* parent = nullptr);

    // The user fixed by the last successful login.
    const std::optional<LoggedInUser>& loggedIn() const { return m_user; }
    int failures() const { return m_failures; }
    // True when the dialog closed because of too many wrong passwords.
    bool endedByFailures() const { return m_endedByFailures; }

    static constexpr const char* kWrongPassword = "عفواً كلمة المرور غير صحيحة PASSWORD eRROR ";

protected:
    void showEvent(QShowEvent* e) override;

private:
    void tryLogin();

    data::DataModule& m_dm;
    Interaction& m_ui;
    zumraqa::ui::DBGrid* m_grid;
    QLineEdit* m_password;
    std::optional<LoggedInUser> m_user;
    int m_failures = 0;
    bool m_endedByFailures = false;
};

} // namespace zumraqa::shell::ui
