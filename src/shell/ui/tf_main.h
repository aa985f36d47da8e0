#pragma once

#include "shell/session.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// A keyboard shortcut: the screen it works on, its key, the control it presses (a button,
// a menu item or a box it moves to) and what it does, for the list under Help.
struct Shortcut {
    const char* screen;
    const char* key;
    const char* control;
    const char* what;
};
const std::vector<Shortcut>& shortcuts();
// The key of a control of a screen in that list; empty when it has none.
QString shortcutKey(const char* screen, const char* control);
// The list as the Help menu shows it, one shortcut a line.
std::string shortcutListText();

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
    static constexpr const char* kShortcutsTitle = "اختصارات لوحة المفاتيح Keyboard shortcuts";
    static constexpr const char* kNotAvailable =
        "الشاشة غير متوفرة بعد / this screen is not available yet";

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
