/*
 * Checks passwords and loads the rights of a user. A hash in user_passwords, when there is one,
 * decides the login alone; otherwise the Password column of users is compared, and a match is
 * turned into a hash at once. checkLogin only finds the id for a name and leaves the check to
 * checkLoginById.
 */
#include "auth.h"

#include <sodium.h>

#include <stdexcept>

#include "data/database.h"

namespace zumraqa::shell {

using data::Value;

// Each name is also a column of users. loadUser builds its SELECT from this list and reads the
// values back by position in it.
const std::vector<std::string>& rightNames() {
    static const std::vector<std::string> names = {
        "B_Accounts", "B_in_money", "B_out_money", "B_Salary", "B_Setting",     "B_Sales", "B_items", "B_Account_Sheet",
        "B_Scan",     "B_emp",      "B_buy",       "B_Reports", "B_TreeAccount", "B_Tran",  "ADMIN",   "USER"};
    return names;
}

// A right missing from the map counts as not held, so a default LoggedInUser has none.
bool LoggedInUser::has(const std::string& right) const {
    auto it = rights.find(right);
    return it != rights.end() && it->second;
}

namespace {
void initSodium() {
    // sodium_init gives 0 the first time, 1 if already done and -1 on failure. The static keeps
    // the outcome, so after a failure each later call throws as well.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium could not be initialised");
}

std::optional<std::string> storedHash(data::Connection& c, std::int64_t userId) {
    Value v = data::queryScalar(c, "SELECT hash FROM user_passwords WHERE user_id = :id", {{"id", Value(userId)}});
    if (v.isNull()) return std::nullopt;
    return v.toString();
}
} // namespace

// The string carries its own random salt and cost limits, so hashing one password twice gives
// different strings. Compare with verifyHash, not with ==.
std::string hashPassword(const std::string& password) {
    initSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool verifyHash(const std::string& hash, const std::string& password) {
    initSodium();
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void setUserPassword(data::Connection& c, std::int64_t userId, const std::string& password) {
    // Hashing is slow by design, so it is done before the transaction begins.
    const std::string h = hashPassword(password);
    data::Transaction tx(c);
    auto del = c.prepare("DELETE FROM user_passwords WHERE user_id = :id");
    del->bind("id", Value(userId));
    del->step();
    auto ins = c.prepare("INSERT INTO user_passwords (user_id, hash) VALUES (:id, :h)");
    ins->bind("id", Value(userId));
    ins->bind("h", Value(h));
    ins->step();
    auto clr = c.prepare("UPDATE users SET Password = NULL WHERE id = :id");
    clr->bind("id", Value(userId));
    clr->step();
    // The new hash and the cleared Password column take effect together.
    tx.commit();
}

void forgetUserPassword(data::Connection& c, std::int64_t userId) {
    auto st = c.prepare("DELETE FROM user_passwords WHERE user_id = :id");
    st->bind("id", Value(userId));
    st->step();
}

std::optional<LoggedInUser> loadUser(data::Connection& c, std::int64_t id) {
    std::string cols = "id, UserName";
    for (auto& r : rightNames()) cols += ", " + data::Connection::quote(r);
    auto st = c.prepare("SELECT " + cols + " FROM users WHERE id = :id");
    st->bind("id", Value(id));
    if (!st->step()) return std::nullopt;
    LoggedInUser u;
    u.id = st->column(0).toInt();
    u.name = st->column(1).toString();
    // Columns 0 and 1 are the id and the name, so right i sits in column 2 + i: ADMIN, at index
    // 14, is read from column 16.
    for (std::size_t i = 0; i < rightNames().size(); ++i) u.rights[rightNames()[i]] = st->column(2 + static_cast<int>(i)).toBool();
    return u;
}

bool isAdmin(data::Connection& c, std::int64_t userId) {
    return data::queryScalar(c, "SELECT ADMIN FROM users WHERE id = :id", {{"id", Value(userId)}}).toBool();
}

LoginResult checkLogin(data::Connection& c, const std::string& userName, const std::string& password,
                       LoggedInUser* out) {
    // If several users share a name, the lowest id is taken.
    const Value id = data::queryScalar(c, "SELECT id FROM users WHERE UserName = :n ORDER BY id LIMIT 1",
                                       {{"n", Value(userName)}});
    if (id.isNull()) return LoginResult::UnknownUser;
    return checkLoginById(c, id.toInt(), password, out);
}

LoginResult checkLoginById(data::Connection& c, std::int64_t id, const std::string& password, LoggedInUser* out) {
    auto st = c.prepare("SELECT Password FROM users WHERE id = :id");
    st->bind("id", Value(id));
    if (!st->step()) return LoginResult::UnknownUser;
    const Value plain = st->column(0);
    // Ends the read of this row before setUserPassword may update it.
    st->reset();
    bool ok = false;
    if (auto h = storedHash(c, id)) {
        ok = verifyHash(*h, password);
    } else {
        ok = plain.toString() == password; // an empty stored password matches an empty one
        if (ok) setUserPassword(c, id, password);
    }
    if (!ok) return LoginResult::WrongPassword;
    // out may be null when only the verdict is wanted; it is left untouched unless the login
    // succeeds.
    if (out) *out = *loadUser(c, id);
    return LoginResult::Ok;
}

} // namespace zumraqa::shell
