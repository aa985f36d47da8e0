/*
 * Keeps the users table in a state where somebody can still administer it, and writes rights only
 * within that rule. setRights() and the beforePost handler set by installUserRules() both ask
 * rightsChangeProblem(), which judges the flags the user would end up with, while mayDeleteUser()
 * covers deletion. Stored rows are read by SQL at the time of the check, so the check has to come
 * before the write it guards.
 */
#include "users.h"

#include <algorithm>
#include <stdexcept>

#include "auth.h"
#include "common/text.h"
#include "data/data_module.h"
#include "data/database.h"
#include "data/dataset.h"
#include "interaction.h"
#include "session.h"

namespace zumraqa::shell {

using data::Value;

bool mayDeleteUser(data::Connection& c, const Session& session, Interaction& ui, std::int64_t userId) {
    if (userId == session.userId()) {
        ui.warn(kCannotDeleteSelf);
        return false;
    }
    // Only deleting an administrator can leave none, so other users pass without the count.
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
    // Both lists are checked in full before anything is written, since the names are later spliced
    // into SQL as column names.
    for (const auto* list : {&grant, &revoke})
        for (const auto& r : *list)
            if (!known(r)) throw std::invalid_argument("unknown right: " + r);
    // Tells the value a right will have after the change. Revoke is looked at first because the
    // loop below writes it last, so a right in both lists ends up cleared; a right in neither
    // keeps its stored value.
    auto after = [&](const std::string& right) {
        if (std::find(revoke.begin(), revoke.end(), right) != revoke.end()) return false;
        if (std::find(grant.begin(), grant.end(), right) != grant.end()) return true;
        return data::queryScalar(c, "SELECT " + data::Connection::quote(right) + " FROM users WHERE id = :id",
                                 {{"id", Value(userId)}})
            .toBool();
    };
    data::Transaction tx(c);
    if (auto problem = rightsChangeProblem(c, userId, after("ADMIN"), after("B_Setting")); !problem.empty())
        throw UserRefused(problem);
    for (const auto* list : {&grant, &revoke}) {
        for (const auto& r : *list) {
            // The name comes from the fixed list above, so quoting it as an identifier is safe.
            auto st = c.prepare("UPDATE users SET " + data::Connection::quote(r) + " = :v WHERE id = :id");
            st->bind("v", Value(list == &grant));
            st->bind("id", Value(userId));
            st->step();
        }
    }
    tx.commit();
}

std::string rightsChangeProblem(data::Connection& c, std::int64_t userId, bool adminAfter, bool settingAfter) {
    if (adminAfter && settingAfter) return {};
    const bool administers =
        data::queryScalar(c, "SELECT count(*) FROM users WHERE id = :id AND ADMIN = 1 AND B_Setting = 1",
                          {{"id", Value(userId)}})
            .toInt() > 0;
    // A user who does not administer now takes nothing away by lacking a flag.
    if (!administers) return {};
    const auto others =
        data::queryScalar(c, "SELECT count(*) FROM users WHERE id <> :id AND ADMIN = 1 AND B_Setting = 1",
                          {{"id", Value(userId)}})
            .toInt();
    return others == 0 ? kCannotRevokeLastAdmin : std::string();
}

std::string userNameProblem(const std::string& name) {
    if (common::trimmed(name).empty()) return kEmptyUserName;
    // "admin" and "admin " would look like one user on every screen.
    if (common::trimmed(name) != name)
        return "اسم المستخدم يبدأ أو ينتهي بفراغ (the user name begins or ends with a blank)";
    return common::textProblem(name, 35);
}

void installUserRules(data::DataModule& dm, Interaction& ui) {
    data::Connection& c = dm.connection();
    // The handler keeps references to the connection and `ui`, so both must live as long as it can
    // be called.
    dm.ABSTable_users->beforePost = [&c, &ui](data::Dataset& users) {
        std::string problem = userNameProblem(users.text("UserName"));
        // Only an edited row can lose rights; a new one has none stored yet. The row's unsaved
        // flags are set against what SQL finds stored.
        if (problem.empty() && users.state() == data::DatasetState::Edit)
            problem = rightsChangeProblem(c, users.value("id").toInt(), users.value("ADMIN").toBool(),
                                          users.value("B_Setting").toBool());
        if (problem.empty()) return;
        ui.warn(problem);
        throw data::AbortOperation();
    };
}

std::int64_t userIdByName(data::Connection& c, const std::string& name) {
    return data::queryScalar(c, "SELECT id FROM users WHERE UserName = :n ORDER BY id LIMIT 1", {{"n", Value(name)}}).toInt();
}

} // namespace zumraqa::shell
