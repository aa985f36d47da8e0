#include "users.h"

#include <algorithm>
#include <stdexcept>

#include "auth.h"
#include "data/database.h"
#include "interaction.h"
#include "session.h"

namespace zumraqa::shell {

using data::Value;

bool mayDeleteUser(data::Connection& c, const Session& session, Interaction& ui, std::int64_t userId) {
    if (userId == session.userId()) {
        ui.warn(kCannotDeleteSelf);
        return false;
    }
    if (isAdmin(c, userId) &&
        data::queryScalar(c, "SELECT count(*) FROM users WHERE ADMIN = 1 AND id <> :id", {{"id", Value(userId)}}).toInt() == 0) {
        ui.warn(kCannotDeleteLastAdmin);
        return false;
    }
    return true;
}

void setRights(data::Connection& c, std::int64_t userId, const std::vector<std::string>& grant,
               const std::vector<std::string>& revoke) {
    auto known = [](const std::string& r) {
        const auto& n = rightNames();
        return std::find(n.begin(), n.end(), r) != n.end();
    };
    data::Transaction tx(c);
    for (const auto* list : {&grant, &revoke}) {
        for (const auto& r : *list) {
            if (!known(r)) throw std::invalid_argument("unknown right: " + r);
            // The name comes from the fixed list above, so quoting it as an identifier is safe.
            auto st = c.prepare("UPDATE users SET " + data::Connection::quote(r) + " = :v WHERE id = :id");
            st->bind("v", Value(list == &grant));
            st->bind("id", Value(userId));
            st->step();
        }
    }
    tx.commit();
}

std::int64_t userIdByName(data::Connection& c, const std::string& name) {
    return data::queryScalar(c, "SELECT id FROM users WHERE UserName = :n ORDER BY id LIMIT 1", {{"n", Value(name)}}).toInt();
}

} // namespace zumraqa::shell
