#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zumraqa::data {
class Connection;
class DataModule;
} // namespace zumraqa::data

namespace zumraqa::shell {

// The rights a user row carries, one per main-window command.
const std::vector<std::string>& rightNames();

// The user fixed at login. Whose rights apply never follows the current row of the users
// dataset; the administrator flag is read afresh from the database when it is tested.
struct LoggedInUser {
    std::int64_t id = 0;
    std::string name;
    std::map<std::string, bool> rights;
    bool has(const std::string& right) const;
};

// Argon2id hash in the libsodium string form.
std::string hashPassword(const std::string& password);
bool verifyHash(const std::string& hash, const std::string& password);

// Stores a new password for a user: the hash goes to the credentials table and no plain
// text stays in the users row.
void setUserPassword(data::Connection& c, std::int64_t userId, const std::string& password);

// Removes a user's stored password hash (when the user is deleted).
void forgetUserPassword(data::Connection& c, std::int64_t userId);

enum class LoginResult { Ok, UnknownUser, WrongPassword };

// Checks a user's password. A password still stored as typed logs in and is replaced by
// its hash on that login.
LoginResult checkLogin(data::Connection& c, const std::string& userName, const std::string& password,
                       LoggedInUser* out);

// The same check for the user with this id (the row chosen in the login list).
LoginResult checkLoginById(data::Connection& c, std::int64_t userId, const std::string& password, LoggedInUser* out);

// Reads the user's rights as they are stored now.
std::optional<LoggedInUser> loadUser(data::Connection& c, std::int64_t id);
bool isAdmin(data::Connection& c, std::int64_t userId);

} // namespace zumraqa::shell
