/*
 * Decides which screens and operations the logged-in user may reach. screenRight maps a screen to
 * its right, screenRefusal turns that into a message or an empty string, and the require methods
 * warn and then throw AbortOperation.
 */
#include "session.h"

#include "data/dataset.h"
#include "interaction.h"

namespace zumraqa::shell {

// The shell:: prefix is needed: a bare isAdmin would find this member, which takes no arguments.
bool Session::isAdmin() const { return shell::isAdmin(m_conn, m_user.id); }

std::string noRightMessage(const std::string& right) {
    return "عفواً ليس لديك صلاحية الدخول / you do not have the right " + right;
}

std::optional<ScreenRight> screenRight(const std::string& screen) {
    // The main window's commands and the rights that enable them.
    static const std::pair<const char*, ScreenRight> kRights[] = {
        {"F_item", {"B_items", true}},
        {"F_LOOKSYS1", {"B_buy", false}},
        {"F_LOOKSYS", {"B_Sales", false}},
        {"F_Out_Money", {"B_out_money", false}},
        {"F_in_money", {"B_in_money", false}},
        {"F_TranDayIn_Money", {"B_in_money", false}},
        {"F_Accounts", {"B_Accounts", false}},
        {"F_Report", {"B_Reports", false}},
        {"F_TransDayType", {"B_Reports", false}},
        {"F_Setting", {"B_Setting", true}},
        {"F_Accounts_Sheets", {"B_Account_Sheet", false}},
        {"F_rent_item", {"B_Account_Sheet", false}},
        {"F_BACKUP", {"ADMIN", false}},
        {"SCANER_ARC_F", {"B_Scan", false}},
        {"F_Employee", {"B_emp", false}},
        {"F_Salary", {"B_Salary", false}},
    };
    for (const auto& [name, right] : kRights)
        if (screen == name) return right;
    return std::nullopt;
}

// The right is tested before the administrator flag. F_item needs both: without B_items the
// message names that right, and with it a non-administrator gets kAdminOnlyMessage. A screen
// absent from the table gives an empty refusal, even with no session.
std::string screenRefusal(const Session* session, const std::string& screen) {
    const auto r = screenRight(screen);
    if (!r) return {};
    if (!session || !session->has(r->right)) return noRightMessage(r->right);
    if (r->adminOnly && !session->isAdmin()) return kAdminOnlyMessage;
    return {};
}

void Session::requireRight(Interaction& ui, const std::string& right) const {
    if (has(right)) return;
    ui.warn(noRightMessage(right));
    throw data::AbortOperation();
}

void Session::requireAdmin(Interaction& ui) const {
    if (isAdmin()) return;
    ui.warn(kAdminOnlyMessage);
    throw data::AbortOperation();
}

} // namespace zumraqa::shell
