// Users, their passwords and rights, and the codes of the code prompts.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "cli.h"
#include "shell/codes.h"
#include "shell/database_setup.h"
#include "shell/users.h"

namespace zumraqa::cli {
namespace {

using data::Value;

// A comma-separated list of rights; every name must be one the users table carries.
std::vector<std::string> rightList(const std::string& s) {
    // Empty pieces are skipped, so "B_Sales,,B_items" gives two rights and an empty text gives
    // none. Blanks are not trimmed: in "B_Sales, B_items" the second name starts with a blank and
    // is refused as unknown.
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ',')) {
        if (item.empty()) continue;
        const auto& known = shell::rightNames();
        if (std::find(known.begin(), known.end(), item) == known.end()) {
            std::string names;
            // The message lists every known right, so the caller can correct the name without
            // looking it up.
            for (auto& k : known) names += (names.empty() ? "" : ", ") + k;
            throw UsageError("unknown right: " + item + " (rights: " + names + ")");
        }
        out.push_back(item);
    }
    return out;
}

// Shows a refusal of the users' rules and stops with exit status 1.
[[noreturn]] void refuse(Context& ctx, const std::string& message) {
    ctx.ui->warn(message);
    throw Refused(message);
}

// A new password: from ZUMRAQA_NEW_PASSWORD, or asked twice on the terminal.
std::string newSecret(const std::string& what) {
    // The variable wins over the terminal. When it is set but empty the command stops instead of
    // falling back to asking.
    if (const char* p = std::getenv("ZUMRAQA_NEW_PASSWORD")) {
        if (!*p) throw UsageError(what + " may not be empty");
        return p;
    }
    // Descriptor 0 is standard input; if it isn't a terminal there is nobody to type the password.
    if (!isatty(0)) throw UsageError("set ZUMRAQA_NEW_PASSWORD or run on a terminal");
    unsetenv("ZUMRAQA_PASSWORD"); // readPassword must ask, not reuse the login password
    const std::string a = readPassword("New " + what + ": ");
    const std::string b = readPassword("Again: ");
    // Compared before the test for emptiness, so two empty entries agree here and are refused on
    // the next line.
    if (a != b) throw UsageError("the two entries differ");
    if (a.empty()) throw UsageError(what + " may not be empty");
    return a;
}

// Ends the command when the name is unknown, so callers can use the number without testing it.
// userIdByName answers 0 for "not found".
std::int64_t existingUser(Context& ctx, const std::string& name) {
    const auto id = shell::userIdByName(ctx.dm().connection(), name);
    if (id == 0) {
        ctx.ui->warn("المستخدم غير موجود / no such user: " + name);
        throw Refused("no such user");
    }
    return id;
}

// User administration is for administrators holding the settings right.
void requireUserAdmin(Context& ctx) {
    // Both conditions must hold: the settings right alone is not enough, and neither is being an
    // administrator without it.
    ctx.requireRight("B_Setting");
    ctx.session().requireAdmin(*ctx.ui);
}

// Each sub-command asks for administration itself instead of once at the top, because `passwd`
// makes an exception for a user's own password.
int runUser(Context& ctx) {
    const std::string sub = ctx.args.at(0, "the sub-command (list, add, passwd, rights, delete)");
    auto& c = ctx.dm().connection();
    if (sub == "list") {
        requireUserAdmin(ctx);
        std::vector<std::string> cols = {"id", "UserName"};
        // The columns follow rightNames(), so a right added there shows up in the list with no
        // change here.
        for (auto& r : shell::rightNames()) cols.push_back(r);
        std::string sel;
        for (auto& col : cols) sel += (sel.empty() ? "" : ", ") + data::Connection::quote(col);
        auto st = c.prepare("SELECT " + sel + " FROM users ORDER BY id");
        std::vector<std::vector<Value>> rows;
        while (st->step()) {
            std::vector<Value> r;
            // The first two columns, id and UserName, are passed on as they are; every column
            // after them is a right and is shown as true or false.
            for (int i = 0; i < st->columnCount(); ++i) r.push_back(i < 2 ? st->column(i) : Value(st->column(i).toBool()));
            rows.push_back(std::move(r));
        }
        ctx.printRows(cols, rows);
        return kExitOk;
    }
    const std::string name = ctx.args.at(1, "the user name");
    if (sub == "add") {
        const auto rights = rightList(ctx.args.option("rights", ""));
        requireUserAdmin(ctx);
        if (auto problem = shell::userNameProblem(name); !problem.empty()) refuse(ctx, problem);
        // Checked before newSecret(), so nobody types a password twice for a name that is already
        // taken.
        if (shell::userIdByName(c, name) != 0) {
            ctx.ui->warn("المستخدم موجود مسبقاً / the user exists already: " + name);
            return kExitRefused;
        }
        const auto id = shell::addUser(c, name, newSecret("password"), rights);
        ctx.printObject({{"id", Value(id)}, {"UserName", Value(name)}});
        return kExitOk;
    }
    if (sub == "passwd") {
        const auto id = existingUser(ctx, name);
        // Users may change their own password without being administrators; for anyone else's the
        // full check applies.
        if (id != ctx.session().userId()) requireUserAdmin(ctx);
        shell::setUserPassword(c, id, newSecret("password"));
        ctx.ui->inform("تم تغيير كلمة المرور / password changed");
        return kExitOk;
    }
    if (sub == "rights") {
        // Both lists are checked before setRights() is called, so a misspelt name in --revoke also
        // keeps --grant from taking effect.
        const auto grant = rightList(ctx.args.option("grant", ""));
        const auto revoke = rightList(ctx.args.option("revoke", ""));
        requireUserAdmin(ctx);
        const auto id = existingUser(ctx, name);
        try {
            shell::setRights(c, id, grant, revoke);
        } catch (const shell::UserRefused& e) {
            refuse(ctx, e.what());
        }
        // Read again after the change, so the output shows the rights as they are stored, not as
        // they were asked for.
        const auto u = shell::loadUser(c, id);
        std::vector<std::pair<std::string, Value>> fields = {{"id", Value(id)}, {"UserName", Value(name)}};
        for (auto& r : shell::rightNames()) fields.emplace_back(r, Value(u->has(r)));
        ctx.printObject(fields);
        return kExitOk;
    }
    if (sub == "delete") {
        requireUserAdmin(ctx);
        const auto id = existingUser(ctx, name);
        // mayDeleteUser is given the session and the ui and decides by the rules for users; the
        // question below is asked only if it agrees.
        if (!shell::mayDeleteUser(c, ctx.session(), *ctx.ui, id)) return kExitRefused;
        if (ctx.ui->confirm(name + "   هل تريد حذف المستحدم", shell::Buttons::YesNo) != shell::Answer::Yes)
            return kExitRefused;
        // The user's row and the password entry go in one transaction, committed only after both
        // are removed, so a failure in between doesn't leave one without the other.
        data::Transaction tx(c);
        auto del = c.prepare("DELETE FROM users WHERE id = :id");
        del->bind("id", Value(id));
        del->step();
        shell::forgetUserPassword(c, id);
        tx.commit();
        return kExitOk;
    }
    throw UsageError("unknown sub-command: user " + sub);
}

int runSettings(Context& ctx) {
    const std::string sub = ctx.args.at(0, "the sub-command (set-code)");
    // The sub-command and the code name are checked before the administrator check, so a typing
    // mistake is reported as such to anyone.
    if (sub != "set-code") throw UsageError("unknown sub-command: settings " + sub);
    const std::string name = ctx.args.at(1, "the code name (supervisor, price-rate, company-info)");
    const shell::CodeInfo* code = shell::findCode(name);
    if (!code) throw UsageError("unknown code " + name + " (supervisor, price-rate, company-info)");
    ctx.session().requireAdmin(*ctx.ui);
    // What is stored goes under code->code from the table of codes, not under the name typed. The
    // new code is asked for only now, after the name and the administrator have been accepted.
    shell::setCode(ctx.dm().connection(), code->code, newSecret("code"));
    ctx.ui->inform("تم تغيير الرمز / code changed");
    return kExitOk;
}

// Of the options, `rights` belongs to `add`, while `grant` and `revoke` belong to the `rights`
// sub-command.
const Registrar user{{"user", "users: list, add NAME [--rights a,b], passwd NAME, rights NAME, delete NAME",
                      "--user ADMIN user list | add NAME [--rights B_Sales,B_items] | passwd NAME | "
                      "rights NAME [--grant a,b] [--revoke c,d] | delete NAME --yes\n"
                      "New passwords come from ZUMRAQA_NEW_PASSWORD or are asked twice.",
                      {"rights", "grant", "revoke"},
                      {},
                      runUser}};
const Registrar settings{{"settings", "settings: set-code supervisor|price-rate|company-info (administrators)",
                          "--user ADMIN settings set-code NAME   (the new code from ZUMRAQA_NEW_PASSWORD or asked twice)",
                          {},
                          {},
                          runSettings}};

} // namespace
} // namespace zumraqa::cli
