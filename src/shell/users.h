#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zumraqa::data {
class Connection;
}

namespace zumraqa::shell {

class Interaction;
class Session;

// Refuses, with a message, to delete the logged-in user or the last administrator (either
// would leave nobody able to administer the shop). True when the deletion may go on.
bool mayDeleteUser(data::Connection& c, const Session& session, Interaction& ui, std::int64_t userId);

// Sets or clears rights of a user ("B_Sales", "ADMIN", ...). Unknown names are refused.
void setRights(data::Connection& c, std::int64_t userId, const std::vector<std::string>& grant,
               const std::vector<std::string>& revoke);

std::int64_t userIdByName(data::Connection& c, const std::string& name); // 0 when none

inline constexpr const char* kCannotDeleteSelf = "لا يمكن حذف المستخدم الحالي / you cannot delete the user you are logged in as";
inline constexpr const char* kCannotDeleteLastAdmin =
    "لا يمكن حذف آخر مدير للنظام / you cannot delete the last administrator";

} // namespace zumraqa::shell
