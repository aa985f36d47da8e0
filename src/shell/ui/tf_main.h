#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "shell/session.h"

class QPushButton;
class QLabel;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::shell {
class Interaction;
}

namespace zumraqa::shell::ui {

class TF_LOGIN;

// One command of the main window: its button, caption, the screen it opens and the
// right that enables it after login.
struct Command {
    int column;
    const char* button;
    const char* caption;
    const char* screen;
    const char* right; // nullptr: not governed by a right
};
const std::vector<Command>& mainCommands();

// The main window: two columns of commands, the clock, the menu; login when it first
// becomes active, then commands enabled from the logged-in user's rights.
class TF_main : public QMainWindow {
    Q_OBJECT
public:
    TF_main(data::DataModule& dm, Interaction& ui, QWidget* parent = nullptr);
    ~TF_main() override;

    // Opens a screen by name (modally); false when the screen does not exist yet.
    using ScreenOpener = std::function<bool(const std::string& screen)>;
    void setScreenOpener(ScreenOpener opener) { m_opener = std::move(opener); }

    const Session* session() const { return m_session.get(); }
    TF_LOGIN& loginDialog() { return *m_login; }
    // Runs the login; false when the program is to end (Cancel or too many failures).
    bool login();
    // Asks again at the next activation (after a window of ours that is not modal).
    void requestLoginOnActivation() { m_loginPending = true; }

    static constexpr const char* kCloseQuestion = "هل تريد الخروج؟";
    static constexpr const char* kNotAvailable = "الشاشة غير متوفرة بعد / this screen is not available yet";

signals:
    // The login was cancelled or failed too often: the program ends.
    void endRequested();

protected:
    bool event(QEvent* e) override;

private:
    void applyRights();
    void runCommand(const Command& c);

    data::DataModule& m_dm;
    Interaction& m_ui;
    std::unique_ptr<TF_LOGIN> m_login;
    std::unique_ptr<Session> m_session;
    ScreenOpener m_opener;
    bool m_loginPending = true;
};

} // namespace zumraqa::shell::ui
