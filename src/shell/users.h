#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zumraqa::data {
class Connection;
class DataModule;
} // namespace zumraqa::data

namespace zumraqa::shell {

class Interaction;
class Session;

// Refuses, with a message, to delete the logged-in user or the last administrator (either
// would leave nobody able to administer the shop). True when the deletion may go on.
bool mayDeleteUser(data::Connection& c, const Session& session, Interaction& ui, std::int64_t userId);

// A change the rules of the users refuse; the message says why.
class UserRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sets or clears rights of a user ("B_Sales", "ADMIN", ...). Unknown names are refused
// (std::invalid_argument); so is leaving nobody who can administer users (UserRefused).
void setRights(data::Connection& c, std::int64_t userId, const std::vector<std::string>& grant,
               const std::vector<std::string>& revoke);

// Why user `userId` may not end up with these administrator flags; empty when it may. Users
// are administered by a user holding both ADMIN and B_Setting: the last such user keeps them,
// as the last administrator cannot be deleted.
std::string rightsChangeProblem(data::Connection& c, std::int64_t userId, bool adminAfter, bool settingAfter);

// Why a text cannot be a user name; empty when it can (not empty, at most the field's 35
// characters, valid UTF-8 without control characters).
std::string userNameProblem(const std::string& name);

// The users dataset refuses, with a message, a row the rules above refuse (the users screen
// posts through it).
void installUserRules(data::DataModule& dm, Interaction& ui);

std::int64_t userIdByName(data::Connection& c, const std::string& name); // 0 when none

inline constexpr const char* kCannotDeleteSelf = "لا يمكن حذف المستخدم الحالي / you cannot delete the user you are logged in as";
inline constexpr const char* kCannotRevokeLastAdmin =
    "لا يمكن سحب صلاحية آخر مدير للنظام / you cannot take the administrator rights from the last administrator";
inline constexpr const char* kEmptyUserName = "اسم المستخدم فارغ / the user name is empty";
inline constexpr const char* kCannotDeleteLastAdmin =
    "لا يمكن حذف آخر مدير للنظام / you cannot delete the last administrator";

} // namespace zumraqa::shell
