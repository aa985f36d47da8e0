// The chart of accounts: listed as a tree, accounts added, renamed and deleted through the
// chart's own rules. Accounts are named by their path of codes from the top ("1/3/2").
#include "accounts/chart.h"
#include "cli.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zumraqa::cli {
namespace {

using data::Value;

// The order here is the contract for accountRow, which fills its values in the same sequence; a
// column added here needs its value at the same place there.
const std::vector<std::string>& accountColumns() {
    static const std::vector<std::string> c = {"path", "level", "code_id", "name", "TypeAcc"};
    return c;
}

// One account as a row; the name indented by its level for the readable table.
std::vector<Value> accountRow(const accounts::ChartAccount& a, bool indent) {
    // Level 1 gets no indent and level 3 gets 2 * (3 - 1) = 4 blanks. The level has to be 1 or
    // more: a level of 0 would give -2, which the cast turns into a huge length.
    const std::string name =
        indent ? std::string(static_cast<std::size_t>(2 * (a.key.level - 1)), ' ') + a.name
               : a.name;
    return {Value(a.path), integer(a.key.level), orNull(a.code), Value(name), orNull(a.typeAcc)};
}

// The account a change left behind: its path alone, or the whole row in JSON.
int printAccount(Context& ctx, const accounts::ChartKey& key) {
    // The account is read again by key after the change, so what is printed is what the database
    // now holds.
    const auto a = accounts::chartAccount(ctx.dm().connection(), key);
    if (!a) {
        ctx.ui->warn(accounts::kChartNoSuchAccount);
        return kExitRefused;
    }
    if (ctx.json) {
        // No indent here: in JSON the level has its own field, and the name must come out as
        // stored.
        const auto row = accountRow(*a, false);
        std::vector<std::pair<std::string, Value>> fields;
        for (std::size_t i = 0; i < row.size(); ++i)
            fields.emplace_back(accountColumns()[i], row[i]);
        ctx.printObject(fields);
    } else {
        *ctx.out << a->path << "\n";
    }
    return kExitOk;
}

// The account a path names; refused with the chart's message when there is none.
accounts::ChartKey requirePath(Context& ctx, const std::string& path) {
    // A missing account ends the command by exception, so callers can use the key without a test
    // of their own.
    const auto key = accounts::findChartPath(ctx.dm().connection(), path);
    if (!key) {
        ctx.ui->warn(std::string(accounts::kChartNoSuchAccount) + ": " + path);
        throw Refused("no such account");
    }
    return *key;
}

const std::map<std::string, std::set<std::string>>& subCommandOptions() {
    // Handed out by reference so that the iterator from find() and the end() it is compared with
    // belong to the same map.
    static const std::map<std::string, std::set<std::string>> m = {
        {"list", {}}, {"add", {"parent", "code"}}, {"rename", {}}, {"delete", {}}};
    return m;
}

int runChart(Context& ctx) {
    const std::string sub = ctx.args.at(0, "the sub-command (list, add, rename, delete)");
    const auto known = subCommandOptions().find(sub);
    if (known == subCommandOptions().end())
        throw UsageError("unknown sub-command " + sub + " (list, add, rename, delete)");
    // A copy, because the common options added next must not end up in the shared map.
    std::set<std::string> options = known->second;
    options.insert({"user", "database", "key-file"});
    // The check uses this sub-command's own set, so --parent is known to add but not to list,
    // rename or delete.
    ctx.args.checkKnown(options, {"json", "yes"});
    // Every logged-in user reads and keeps the chart.
    auto& session = ctx.session();
    auto& c = ctx.dm().connection();

    if (sub == "list") {
        // The sub-command itself is argument 0, so a size above 1 means something follows it.
        if (ctx.args.positional().size() > 1)
            throw UsageError("chart list takes no argument '" + ctx.args.positional()[1] + "'");
        std::vector<std::vector<Value>> rows;
        for (const auto& a : accounts::chartTree(c))
            rows.push_back(accountRow(a, !ctx.json));
        ctx.printRows(accountColumns(), rows);
        return kExitOk;
    }

    const std::int64_t userId = session.userId();
    accounts::Chart chart(ctx.dm(), *ctx.ui, [userId] { return userId; });

    if (sub == "add") {
        const std::string name = ctx.args.at(1, "the new account's name");
        if (ctx.args.positional().size() > 2)
            throw UsageError("chart add takes one name; quote a name with blanks");
        std::optional<std::int64_t> code;
        // Without --code the optional stays empty, which chart.add receives as "no code given",
        // distinct from any number.
        if (const auto v = ctx.args.option("code")) code = documentNumber(*v, "--code");
        const std::string parent = ctx.args.option("parent", "");
        // Only the check matters here and the key is dropped; chart.add takes the parent as a
        // path. An empty parent means the top of the chart and is not looked up.
        if (!parent.empty()) requirePath(ctx, parent);
        const auto key = chart.add(parent, name, code);
        if (!key) return kExitRefused;
        return printAccount(ctx, *key);
    }

    const std::string path = ctx.args.at(1, "the account's path (codes from the top, as 1/3/2)");
    // Looked up before either change, so an unknown path is refused first, even when --yes is
    // missing from a delete. The rename branch reuses this key to print the account afterwards.
    const accounts::ChartKey key = requirePath(ctx, path);
    if (sub == "rename") {
        const std::string name = ctx.args.at(2, "the account's new name");
        if (ctx.args.positional().size() > 3)
            throw UsageError("chart rename takes one name; quote a name with blanks");
        if (!chart.rename(path, name)) return kExitRefused;
        return printAccount(ctx, key);
    }
    // delete
    if (!ctx.args.flag("yes"))
        throw UsageError("chart delete deletes the account " + path +
                         " for good: confirm it with --yes");
    // After this the key names nothing, so the answer is built from the path as typed and not from
    // printAccount.
    if (!chart.remove(path)) return kExitRefused;
    if (ctx.json)
        ctx.printObject({{"deleted", Value(path)}});
    else
        ctx.ui->inform("تم حذف الحساب / account deleted: " + path);
    return kExitOk;
}

// The option list is the union of the sets in subCommandOptions; keep the two in step when an
// option is added.
const Registrar chartVerb{
    {"chart",
     "the chart of accounts (four levels): list, add, rename, delete",
     "chart list\n"
     "  chart add [--parent PATH] NAME [--code N]\n"
     "  chart rename PATH NAME\n"
     "  chart delete PATH --yes\n"
     "An account is named by its path: the codes from the top joined by '/', as 1/3/2. add\n"
     "puts the account under --parent (at the top without it) with the code given or the next\n"
     "free one, and prints its path; it takes its parent's kind. An account with accounts under\n"
     "it, or named by journal lines, is not deleted. Open to every user.",
     {"parent", "code"},
     {},
     runChart}};

} // namespace
} // namespace zumraqa::cli
