// Accounts, their balances and the account statement.
#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>

#include "accounts/account_balances.h"
#include "accounts/account_rules.h"
#include "common/dates.h"
#include "common/limits.h"
#include "common/text.h"
#include "accounts/account_statement.h"
#include "accounts/accounts_register.h"
#include "cli.h"

#ifndef ZUMRAQA_WITHOUT_REPORTS
#include "report_app.h"

#include "accounts/account_reports.h"
#include "reports/fonts.h"
#include "reports/report_output.h"
#include "reports/report_template.h"
#endif

namespace zumraqa::cli {
namespace {

using data::Value;


// Parses with std::stoll and accepts the result only when it consumed the whole text: "12x" stops
// after two of three characters and falls through to the usage error. Empty, non-numeric and
// out-of-range text makes stoll throw; the catch swallows that so that the user gets the same
// message, with `what` naming the argument.
std::int64_t integerArg(const std::string& s, const std::string& what) {
    try {
        std::size_t used = 0;
        const long long v = std::stoll(s, &used);
        if (used == s.size()) return v;
    } catch (const std::exception&) {
    }
    throw UsageError(what + " takes a whole number, not '" + s + "'");
}

// Tells two failures apart. Text that is no number is a UsageError, while a number outside the
// limits for a balance is a Refused. The problem is shown through ctx.ui before the throw, because
// whoever catches Refused takes the message as already shown.
double balanceArg(Context& ctx, const std::string& s, const std::string& what) {
    const auto v = common::parseNumber(s);
    if (!v) throw UsageError(what + " takes an amount, not '" + s + "'");
    if (auto problem = common::numberProblem(common::NumberKind::Balance, *v); !problem.empty()) {
        ctx.ui->warn(what + ": " + problem);
        throw Refused(problem);
    }
    return *v;
}

// The verbs here that read or change accounts take the data module through this function, so that
// the account rules are installed before ABSTable_Accounts is used. ctx.dm() opens the module
// once, so helpers that call it directly later in the same verb work on this same module with the
// rules in place.
data::DataModule& accountsModule(Context& ctx) {
    auto& dm = ctx.dm();
    accounts::installAccountRules(dm);
    return dm;
}

// Takes a callable rather than a finished document, because the layout has to run while the Qt
// application made here exists. `app` is declared outside the try block so that it outlives both
// layout and writing. In a build without reports the body is just the throw, hence the
// maybe_unused parameters.
void writePdf(Context& ctx, [[maybe_unused]] const std::string& file, [[maybe_unused]] auto makeDocument) {
#ifdef ZUMRAQA_WITHOUT_REPORTS
    throw UsageError("this build has no reports: --pdf is not available");
#else
    // A template's fault is rethrown as a plain runtime_error carrying the same text, so callers
    // need not know the reports library's exception type.
    const auto app = reportApplication();
    try {
        writeWithProgress(ctx, makeDocument(), file);
    } catch (const reports::TemplateError& e) {
        throw std::runtime_error(e.what());
    }
#endif
}

// An absent --type comes back as nullopt, which the callers read as accounts of every type. Text
// that is not a whole number is a usage error, never a missing filter.
std::optional<std::int64_t> typeOption(Context& ctx) {
    if (auto t = ctx.args.option("type")) return integerArg(*t, "--type");
    return std::nullopt;
}

// The query yields a null scalar when no Diplomas row has this id, and that is the refusal. It
// reads the table afresh on each call and moves no table's current record.
void requireType(Context& ctx, std::int64_t type) {
    if (data::queryScalar(ctx.dm().connection(), "SELECT 1 FROM Diplomas WHERE id = :t", {{"t", Value(type)}}).isNull()) {
        ctx.ui->warn("نوع الحساب غير موجود / no such account type: " + std::to_string(type));
        throw Refused("no such type");
    }
}

// Positions DM.ABSTable_Accounts on the account, or refuses.
void requireAccount(Context& ctx, std::int64_t no) {
    // The table is opened on first use because locate needs an active table. On success the
    // current record stays on the account, and printAccount, deleteAccount and the statement
    // depend on that: code added between this call and theirs must not move the table.
    auto& dm = ctx.dm();
    if (!dm.ABSTable_Accounts->active()) dm.ABSTable_Accounts->open();
    if (!dm.ABSTable_Accounts->locate("no_st", Value(no))) {
        ctx.ui->warn("الحساب غير موجود / no such account: " + std::to_string(no));
        throw Refused("no such account");
    }
}

int accountList(Context& ctx) {
    ctx.requireRight("B_Accounts");
    auto& dm = accountsModule(ctx);
    // The prefix search acts on the shared accounts table itself, so it has to come before the
    // rows are counted and read below.
    if (auto name = ctx.args.option("name")) accounts::searchAccountsByPrefix(dm, *name);
    const auto type = typeOption(ctx);
    auto& a = *dm.ABSTable_Accounts;
    if (auto pdf = ctx.args.option("pdf")) {
        // The type filter exists only in the row loop further down; accountListData is given no
        // type. Accepting both options would print accounts of other types, so the combination is
        // rejected.
        if (type) throw UsageError("--pdf prints the list as the screen shows it; leave out --type");
#ifndef ZUMRAQA_WITHOUT_REPORTS
        // --detailed only changes the template; both prints are laid out from the same
        // accountListData. The flag has no effect on the row output below.
        const bool detailed = ctx.args.flag("detailed");
        writePdf(ctx, *pdf, [&] {
            return accounts::layoutAccountsReport(
                detailed ? accounts::kAccountDetailsTemplate : accounts::kAccountListTemplate,
                accounts::accountListData(dm));
        });
#else
        throw UsageError("this build has no reports: --pdf is not available");
#endif
        return kExitOk;
    }
    // These names serve twice, as the fields to read and as the printed headings. Their order
    // matters: the type filter reads r[2], which is type_class, so inserting a column before it
    // means changing that index too.
    const std::vector<std::string> cols = {"no_st", "name_st", "type_class", "Lookup_Type_Account", "mobile_st", "bal"};
    // Field positions are looked up once here, so the loop fetches each record by index instead of
    // searching for six names per row.
    std::vector<int> idx;
    for (auto& c : cols) idx.push_back(a.fieldIndex(c));
    std::vector<std::vector<Value>> rows;
    const auto n = a.recordCount();
    for (std::int64_t i = 0; i < n; ++i) {
        auto r = a.valuesAt(i, idx);
        if (type && r[2].toInt() != *type) continue;
        rows.push_back(std::move(r));
    }
    ctx.printRows(cols, rows);
    return kExitOk;
}

// Prints whichever record ABSTable_Accounts currently stands on, so the caller must have
// positioned it, through requireAccount or by posting a new record.
void printAccount(Context& ctx) {
    auto& a = *ctx.dm().ABSTable_Accounts;
    std::vector<std::pair<std::string, Value>> f;
    for (const char* name : {"no_st", "name_st", "type_class", "Lookup_Type_Account", "Name_Eng", "mobile_st",
                             "id_nation", "DATECREATE", "TIMECREATE", "Pre_Acc", "Lookup_Account", "bal"})
        f.emplace_back(name, a.value(name));
    ctx.printObject(f);
}

// Adds an account in two stages. Name, text lengths, time, type and parent are checked first, so a
// refusal there leaves no record begun; then a record is appended, filled and posted. Options that
// were not given are not set at all, which leaves those fields to the table and its rules.
int accountAdd(Context& ctx) {
    ctx.requireRight("B_Accounts");
    auto& dm = accountsModule(ctx);
    // Position 0 holds the sub-command, so the name is at 1. It is trimmed before the empty test,
    // so a name of blanks alone is rejected as well.
    const std::string name = common::trimmed(ctx.args.at(1, "the account name"));
    if (name.empty()) throw UsageError("the account name may not be empty");
    // What the screen's boxes would not let through: text that is not UTF-8, control
    // characters, more than the field holds.
    auto checkText = [&](const std::string& what, const std::string& text, std::size_t maxChars) {
        if (auto problem = common::textProblem(text, maxChars); !problem.empty()) {
            ctx.ui->warn(what + ": " + problem);
            throw Refused(problem);
        }
    };
    // The three limits, 35, 20 and 45, are the most characters allowed in each field. The field
    // name goes into the warning so the user can tell which text was refused.
    checkText("name_st", name, 35);
    if (auto v = ctx.args.option("mobile")) checkText("mobile_st", *v, 20);
    if (auto v = ctx.args.option("description")) checkText("Name_Eng", *v, 45);
    if (auto v = ctx.args.option("time"); v && !common::isTime(*v))
        throw UsageError("--time takes a time HH:MM:SS, not '" + *v + "'");
    auto typeText = ctx.args.option("type");
    if (!typeText) throw UsageError("account add needs --type N (see the account types with 'account types')");
    const auto type = integerArg(*typeText, "--type");
    requireType(ctx, type);
    // requireAccount moves the table to the parent's record, so the check has to happen before
    // append: locating afterwards would move the table while the new record is being filled. Only
    // the parent's number is kept for use below.
    std::optional<std::int64_t> parent;
    if (auto p = ctx.args.option("parent")) {
        parent = integerArg(*p, "--parent");
        requireAccount(ctx, *parent);
    }
    auto& a = *dm.ABSTable_Accounts;
    if (!a.active()) a.open();
    a.append();
    a.setValue("name_st", Value(name));
    a.setValue("type_class", Value(type));
    if (parent) a.setValue("Pre_Acc", Value(*parent));
    if (auto v = ctx.args.option("mobile")) a.setValue("mobile_st", Value(*v));
    if (auto v = ctx.args.option("description")) a.setValue("Name_Eng", Value(*v));
    // Stored as a number, so leading zeros are not kept: "0123" is stored as 123.
    if (auto v = ctx.args.option("national-id")) a.setValue("id_nation", Value(integerArg(*v, "--national-id")));
    if (auto v = ctx.args.option("time")) a.setValue("TIMECREATE", Value(*v));
    if (auto v = ctx.args.option("opening-balance")) a.setValue("bal", Value(balanceArg(ctx, *v, "--opening-balance")));
    // Nothing is stored until post. no_st is not set in this method, so the printout that follows
    // is how the user learns the new account's number; it relies on the table still standing on
    // the posted record.
    a.post();
    printAccount(ctx);
    return kExitOk;
}

// Reads Diplomas directly and never touches the accounts table, so the account rules are not
// installed here. The ids listed are the ones requireType accepts for --type.
int accountTypes(Context& ctx) {
    ctx.requireRight("B_Accounts");
    auto st = ctx.dm().connection().prepare("SELECT id, Diploma FROM Diplomas ORDER BY id");
    std::vector<std::vector<Value>> rows;
    while (st->step()) rows.push_back({st->column(0), st->column(1)});
    ctx.printRows({"id", "Diploma"}, rows);
    return kExitOk;
}

// Chooses the sub-command from the first positional. show and delete share one path, since both
// need a number, the right and the table standing on that account.
int runAccount(Context& ctx) {
    const std::string sub = ctx.args.at(0, "the sub-command (list, add, show, delete, types)");
    if (sub == "list") return accountList(ctx);
    if (sub == "add") return accountAdd(ctx);
    if (sub == "types") return accountTypes(ctx);
    if (sub == "show" || sub == "delete") {
        const auto no = integerArg(ctx.args.at(1, "the account number"), "the account number");
        ctx.requireRight("B_Accounts");
        auto& dm = accountsModule(ctx);
        requireAccount(ctx, no);
        if (sub == "show") {
            printAccount(ctx);
            return kExitOk;
        }
        // Deletes the record requireAccount has just positioned on, not one passed by number.
        // ctx.ui answers whatever the operation asks, which is where --yes takes effect. A false
        // result becomes exit status 1.
        return accounts::deleteAccount(dm, *ctx.ui) ? kExitOk : kExitRefused;
    }
    throw UsageError("unknown sub-command " + sub + " (list, add, show, delete, types)");
}

// Refreshes the balances first and then reads them for either output, so the PDF and the rows both
// come after the same refresh. Without --type the refresh gets nullopt and covers every account.
int runBalances(Context& ctx) {
    ctx.requireRight("B_Account_Sheet");
    auto& dm = accountsModule(ctx);
    const auto type = typeOption(ctx);
    if (type) requireType(ctx, *type);
    accounts::refreshBalancesOfType(dm, type);
    if (auto pdf = ctx.args.option("pdf")) {
        // An empty result is refused only for --pdf; the row output prints an empty list and exits
        // with 0.
        if (dm.Main_Account_SubAccount->isEmpty()) {
            ctx.ui->warn(accounts::kNothingToPrint);
            return kExitRefused;
        }
#ifndef ZUMRAQA_WITHOUT_REPORTS
        writePdf(ctx, *pdf, [&] {
            return accounts::layoutAccountsReport(accounts::kBalanceListTemplate, accounts::balanceListData(dm));
        });
#else
        throw UsageError("this build has no reports: --pdf is not available");
#endif
        return kExitOk;
    }
    // Each row's values must keep the order of the column names given to printRows, because the
    // two lists are matched by position alone.
    std::vector<std::vector<Value>> rows;
    for (auto& r : accounts::balanceRows(dm))
        rows.push_back({Value(r.no_st), Value(r.name_st), Value(r.id), Value(r.Diploma), Value(r.value1),
                        Value(r.Value2), Value(r.Balance)});
    ctx.printRows({"no_st", "name_st", "id", "Diploma", "value1", "Value2", "Balance"}, rows);
    return kExitOk;
}

// Runs one statement and presents it as a PDF, a JSON object or text. The number and both dates
// are parsed before the accounts are read.
int runStatement(Context& ctx) {
    ctx.requireRight("B_Account_Sheet");
    const auto no = integerArg(ctx.args.at(0, "the account number"), "the account number");
    const std::string from = requiredDate(ctx, "statement", "from", "a date"),
                      to = requiredDate(ctx, "statement", "to", "a date");
    auto& dm = accountsModule(ctx);
    requireAccount(ctx, no);
    // Name and balance come from the record requireAccount positioned on, and are copied into
    // locals so that the later steps do not depend on the table staying there.
    const std::string name = dm.ABSTable_Accounts->text("name_st");
    const double bal = dm.ABSTable_Accounts->amount("bal");
    accounts::AccountStatement st;
    st.run(dm.connection(), no, bal, from, to);

    if (auto pdf = ctx.args.option("pdf")) {
#ifndef ZUMRAQA_WITHOUT_REPORTS
        writePdf(ctx, *pdf, [&] {
            return accounts::layoutAccountsReport(
                accounts::kStatementTemplate,
                accounts::statementData(dm, st, no, QString::fromStdString(name), bal));
        });
#else
        throw UsageError("this build has no reports: --pdf is not available");
#endif
        return kExitOk;
    }
    const auto& p = st.period();
    // Value1 and Value2 are optional in a row, and orNull prints an absent one as null, which
    // keeps it distinct from a real zero.
    std::vector<std::vector<Value>> rows;
    for (auto& r : st.rows())
        rows.push_back({Value(r.DateTran), orNull(r.Value1), orNull(r.Value2), Value(r.Balance),
                        Value(r.ID_No), Value(r.Notes)});
    const std::vector<std::string> cols = {"DateTran", "Value1", "Value2", "Balance", "ID_No", "Notes"};
    // Shared by the JSON and text outputs, so a field added here appears in both. An empty date121
    // is printed as null rather than as empty text.
    const std::vector<std::pair<std::string, Value>> head = {
        {"no_st", Value(no)},          {"name_st", Value(name)},
        {"bal", Value(bal)},           {"FromDate", Value(p.FromDate)},
        {"ToDate", Value(p.ToDate)},   {"Balance_before", Value(p.Balance_before)},
        {"v1", Value(p.v1)},           {"v2", Value(p.v2)},
        {"bal121", Value(st.bal121())}, {"bal121_now", Value(st.bal121_now())},
        {"date121", st.date121().empty() ? Value() : Value(st.date121())}};
    // The header fields sit at the top level of the object with the lines beside them under
    // "rows", so no header field may itself be called "rows".
    if (ctx.json) {
        nlohmann::json o = nlohmann::json::object();
        for (auto& [k, v] : head)
            o[k] = toJson(v);
        o["rows"] = rowsToJson(cols, rows);
        *ctx.out << o.dump(2) << "\n";
        return kExitOk;
    }
    ctx.printObject(head);
    *ctx.out << "\n";
    ctx.printRows(cols, rows);
    return kExitOk;
}

// Constructing this static object adds the verb to verbs() before main runs. The option and flag
// sets cover all the sub-commands together, so a new option of any one of them has to be listed
// here.
const Registrar account{
    {"account",
     "list, add, show or delete accounts",
     "account list [--type N] [--name PREFIX] [--pdf FILE [--detailed]]\n"
     "  account add NAME --type N [--mobile M] [--description TEXT] [--national-id N] [--parent NO]\n"
     "      [--opening-balance AMOUNT] [--time HH:MM:SS]\n"
     "  account show NO | account delete NO [--yes] | account types\n"
     "  --name shows the accounts whose names begin with PREFIX (case-sensitive)",
     {"type", "name", "pdf", "mobile", "description", "national-id", "parent", "opening-balance", "time"},
     {"detailed"},
     runAccount}};

const Registrar balances{{"balances",
                          "the balance of every account (or of the accounts of one type)",
                          "balances [--type N] [--pdf FILE]",
                          {"type", "pdf"},
                          {},
                          runBalances}};

const Registrar statement{{"statement",
                           "the statement of one account over a period",
                           "statement ACCOUNT --from YYYY-MM-DD --to YYYY-MM-DD [--pdf FILE]",
                           {"from", "to", "pdf"},
                           {},
                           runStatement}};

} // namespace
} // namespace zumraqa::cli
