#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "auth.h"

namespace zumraqa::data {
class Connection;
}

namespace zumraqa::shell {

class Interaction;

// The logged-in user for the rest of the run. The rights that enable commands are those
// read at login; the administrator flag is read afresh each time it is tested, so a change
// to one's own flag takes effect at once. Moving the users dataset changes neither.
class Session {
public:
    Session(data::Connection& c, LoggedInUser user) : m_conn(c), m_user(std::move(user)) {}
    const LoggedInUser& user() const { return m_user; }
    std::int64_t userId() const { return m_user.id; }
    bool has(const std::string& right) const { return m_user.has(right); }
    bool isAdmin() const;
    // Refusals shown through the interaction, then the operation stops (AbortOperation).
    void requireRight(Interaction& ui, const std::string& right) const;
    void requireAdmin(Interaction& ui) const;

private:
    data::Connection& m_conn;
    LoggedInUser m_user;
};

// The administrator-only refusal of the main window's guarded commands.
inline constexpr const char* kAdminOnlyMessage = "عفواً ... صلاحية الدخول عند مدير النظام فقط";

// The right that opens a screen from the main window, and whether only an administrator
// may open it; none for a screen no right governs (pickers, dialogs).
struct ScreenRight {
    const char* right;
    bool adminOnly;
};
std::optional<ScreenRight> screenRight(const std::string& screen);

// Why this user may not open the screen, as the message to show; empty when they may. The
// same decision holds whichever way the screen is reached (the main window, another
// screen's button, a picker's menu); no session means nobody has logged in.
std::string screenRefusal(const Session* session, const std::string& screen);
std::string noRightMessage(const std::string& right);

} // namespace zumraqa::shell
