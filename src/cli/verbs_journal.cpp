// Journal entries (typed line by line, saved when they balance, posted by an administrator)
// and the trial balance of a period over the chart of accounts.
#include "accounts/chart.h"
#include "accounts/journal.h"
#include "accounts/trial_balance.h"
#include "cli.h"
#include "common/dates.h"
#include "common/text.h"

#ifndef ZUMRAQA_WITHOUT_REPORTS
#include "accounts/trial_balance_report.h"
#include "report_app.h"
#endif

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zumraqa::cli {
namespace {

using data::Value;

// Headings for entryRow, which must give its values in this order; debits and credits are the
// entry's totals.
const std::vector<std::string> kEntryColumns = {"id",       "DateTran", "notes",  "user_id",
                                                "Balanced", "ok",       "debits", "credits"};
// Headings for the lines that printEntry builds; Value1 holds the debit side and Value2 the credit
// side.
const std::vector<std::string> kLineColumns = {"id",     "path",   "AccName", "Accid1", "Accid2",
                                               "Accid3", "Accid4", "Value1",  "Value2"};

// Yes and no are printed as the numbers 1 and 0, in the table and in JSON alike.
Value flag(bool b) {
    return integer(b ? 1 : 0);
}
// An id of 0 becomes an empty Value, so a level without an account shows as blank and not as an
// account numbered 0.
Value key(std::int64_t id) {
    return id ? integer(id) : Value();
}

std::vector<Value> entryRow(const accounts::JournalEntry& e) {
    return {integer(e.id),    Value(e.date),  Value(e.notes),  orNull(e.userId),
            flag(e.balanced), flag(e.posted), Value(e.debits), Value(e.credits)};
}

// The entry with its lines, each line's account by path and names.
int printEntry(Context& ctx, std::int64_t id) {
    auto& c = ctx.dm().connection();
    // Read afresh on each call, so after line, save or post the user sees the entry as stored,
    // with its balanced and posted marks.
    const auto e = accounts::readEntry(c, id);
    if (!e) {
        ctx.ui->warn(std::string(accounts::kNoEntry) + ": " + std::to_string(id));
        return kExitRefused;
    }
    std::vector<std::vector<Value>> lines;
    for (const auto& l : e->lines) {
        // Level 0 means the line has no account, and the lookup is skipped. The path also stays
        // empty when the chart does not find the account; the name is taken from the line itself
        // either way.
        const auto account = l.account.level ? accounts::chartAccount(c, l.account) : std::nullopt;
        // A side that is zero is left empty: a line with debit 150 and credit 0 shows 150 under
        // Value1 and nothing under Value2.
        lines.push_back({integer(l.id), account ? Value(account->path) : Value(),
                         Value(l.accountName), key(l.account.id1), key(l.account.id2),
                         key(l.account.id3), key(l.account.id4), l.debit ? Value(l.debit) : Value(),
                         l.credit ? Value(l.credit) : Value()});
    }
    ctx.printDocument(kEntryColumns, {entryRow(*e)}, kLineColumns, lines);
    return kExitOk;
}

// An amount of --debit or --credit; refused with the journal's message when it is no number.
double amountArg(Context& ctx, const std::string& text) {
    // Only whether the text is a number is settled here; zero and negative amounts pass on to the
    // journal. Bad text throws Refused, so the caller gets a plain number back.
    const auto v = common::parseNumber(text);
    if (!v) {
        ctx.ui->warn(std::string(accounts::kBadLineAmount) + ": " + text);
        throw Refused("bad amount");
    }
    return *v;
}

const std::map<std::string, std::set<std::string>>& subCommandOptions() {
    // The options each sub-command takes. Every name in this map needs its own branch in
    // runJournal.
    static const std::map<std::string, std::set<std::string>> m = {
        {"new", {"date", "notes"}},
        {"line", {"account", "debit", "credit"}},
        {"save", {}},
        {"post", {}},
        {"show", {}},
        {"list", {"from", "to"}}};
    return m;
}

int runJournal(Context& ctx) {
    const std::string sub = ctx.args.at(0, "the sub-command (new, line, save, post, show, list)");
    const auto known = subCommandOptions().find(sub);
    if (known == subCommandOptions().end())
        throw UsageError("unknown sub-command " + sub + " (new, line, save, post, show, list)");
    // Copied before the common options go in, so the shared map keeps only what belongs to each
    // sub-command.
    std::set<std::string> options = known->second;
    options.insert({"user", "database", "key-file"});
    // Checked against this sub-command alone: --debit is fine for line but unknown to save.
    ctx.args.checkKnown(options, {"json", "yes"});
    // Every logged-in user reads and types entries; posting is the administrator's (the
    // journal refuses anyone else).
    auto& session = ctx.session();
    auto& dm = ctx.dm();

    if (sub == "list") {
        // Both ends are optional, and a missing one is passed on as empty, not replaced by a date.
        const auto from = dateOption(ctx, "from");
        const auto to = dateOption(ctx, "to");
        std::vector<std::vector<Value>> rows;
        for (const auto& e : accounts::listEntries(dm.connection(), from, to))
            rows.push_back(entryRow(e));
        ctx.printRows(kEntryColumns, rows);
        return kExitOk;
    }

    // The journal's refusals and messages are the answer here: to standard error.
    DocumentInteraction ui(*ctx.ui);
    const std::int64_t userId = session.userId();
    // The journal gets the user and the administrator's standing as callbacks. The id is a copied
    // number, but the session is captured by reference and asked at the time of the call, so it
    // must outlive the journal.
    accounts::Journal journal(
        dm, ui, [userId] { return userId; }, [&session] { return session.isAdmin(); });

    if (sub == "new") {
        // Stray words after new are most likely unquoted notes, hence the pointer to --notes.
        if (ctx.args.positional().size() > 1)
            throw UsageError("journal new takes no argument '" + ctx.args.positional()[1] +
                             "'; the notes go in --notes");
        // today() is used only when --date is absent.
        const std::string date = dateOption(ctx, "date").value_or(common::today());
        const auto id = journal.create(date, ctx.args.option("notes", ""));
        if (!id) return kExitRefused;
        // In plain mode the number stands alone on its line, ready to be passed to journal line or
        // journal save.
        if (ctx.json)
            ctx.printObject({{"id", integer(*id)}});
        else
            *ctx.out << *id << "\n";
        return kExitOk;
    }

    // The sub-commands from here on all work on an existing entry, so its number is read once for
    // them.
    const std::int64_t id = documentNumber(ctx.args.at(1, "the entry number"), "the entry number");
    if (sub == "show") return printEntry(ctx, id);
    if (sub == "line") {
        const auto path = ctx.args.option("account");
        const auto debit = ctx.args.option("debit");
        const auto credit = ctx.args.option("credit");
        // Exactly one side must be given. The two has_value() results are equal both when neither
        // option is there and when both are, so one comparison catches both mistakes.
        if (!path || debit.has_value() == credit.has_value())
            throw UsageError(
                "journal line needs --account PATH and one of --debit A or --credit A");
        // The path is resolved before the amount is parsed, so with both wrong the user hears
        // about the account first.
        const auto account = accounts::findChartPath(dm.connection(), *path);
        if (!account) {
            ctx.ui->warn(std::string(accounts::kChartNoSuchAccount) + ": " + *path);
            return kExitRefused;
        }
        // The side not given stays empty and is not set to 0, so addLine can tell which one was
        // meant.
        std::optional<double> d, c;
        if (debit) d = amountArg(ctx, *debit);
        if (credit) c = amountArg(ctx, *credit);
        // Nothing is printed here on refusal; the messages come through the ui the journal was
        // built with. On success the whole entry is shown with its new totals.
        if (!journal.addLine(id, *account, d, c)) return kExitRefused;
        return printEntry(ctx, id);
    }
    if (sub == "save") {
        if (!journal.save(id)) return kExitRefused;
        return printEntry(ctx, id);
    }
    if (sub == "post") {
        if (!session.isAdmin()) {
            // Said before the question, as the screen does.
            ctx.ui->warn(accounts::kPostEntryAdminOnly);
            return kExitRefused;
        }
        ctx.ui->confirm(accounts::kPostEntryQuestion, shell::Buttons::YesNo);
        if (!journal.post(id)) return kExitRefused;
        return printEntry(ctx, id);
    }
    // Not reached while each name in subCommandOptions has its branch above; it catches one added
    // to the map without code to run it.
    throw UsageError("unknown sub-command " + sub);
}

int runTrialBalance(Context& ctx) {
    if (!ctx.args.positional().empty())
        throw UsageError("trial-balance takes no argument '" + ctx.args.positional()[0] + "'");
    // Both dates are required here, unlike in journal list, where either may be left out.
    const std::string from = requiredDate(ctx, "trial-balance", "from");
    const std::string to = requiredDate(ctx, "trial-balance", "to");
    int level = 1;
    if (const auto v = ctx.args.option("level")) {
        // The range is tested on the 64-bit number before it is narrowed to int, so the cast can
        // only see 1 to 4.
        const std::int64_t n = documentNumber(*v, "--level");
        if (n < 1 || n > 4) throw UsageError(accounts::kBadTrialLevel);
        level = static_cast<int>(n);
    }
    const auto pdf = ctx.args.option("pdf");
    // Each of the two decides what form the answer takes, so a request for both is turned down
    // before anything is read.
    if (pdf && ctx.json) throw UsageError("give --json or --pdf, not both");
#ifdef ZUMRAQA_WITHOUT_REPORTS
    // Without the report sources --pdf is still a known option, so it gets a message of its own
    // instead of being silently ignored.
    if (pdf) throw UsageError("this build has no reports: --pdf is not available");
#endif
    // The session object itself is not needed; the call is there so that a session is asked for
    // before any figures are read.
    ctx.session();
    auto& dm = ctx.dm();
    // Worked out once, so the PDF, the JSON and the table all show the same figures.
    const accounts::TrialBalance trial = accounts::trialBalance(dm.connection(), from, to, level);

#ifndef ZUMRAQA_WITHOUT_REPORTS
    // The lambda borrows dm and trial by reference, which holds because the writing is done before
    // this function returns.
    if (pdf)
        return writeDocumentPdf(ctx, *pdf, [&] { return accounts::layoutTrialBalance(dm, trial); });
#endif

    const std::vector<std::string> cols = {"path", "name", "debit", "credit", "balance"};
    std::vector<std::vector<Value>> rows;
    // The balance is worked out by the row itself, so it is not added up a second time here.
    for (const auto& r : trial.rows)
        rows.push_back(
            {Value(r.path), Value(r.name), Value(r.debit), Value(r.credit), Value(r.balance())});
    // JSON has to be one object, so the period, level, rows and totals go into it together; in
    // plain form the table and the totals are printed one after the other.
    if (ctx.json) {
        nlohmann::json o = nlohmann::json::object();
        o["from"] = trial.from;
        o["to"] = trial.to;
        o["level"] = trial.level;
        // The column names become the keys of each row, so renaming one in cols changes the JSON
        // as well as the table heading.
        o["rows"] = rowsToJson(cols, rows);
        o["debits"] = trial.debits;
        o["credits"] = trial.credits;
        ctx.printJson(o);
        return kExitOk;
    }
    ctx.printRows(cols, rows);
    *ctx.out << "\n";
    ctx.printObject({{"debits", Value(trial.debits)}, {"credits", Value(trial.credits)}});
    return kExitOk;
}

// The option list joins those of all the sub-commands; runJournal then narrows it to the one in
// use.
const Registrar journalVerb{
    {"journal",
     "journal entries: new, line, save, post, show, list",
     "journal new [--date YYYY-MM-DD] [--notes TEXT]\n"
     "  journal line ID --account PATH (--debit A | --credit A)\n"
     "  journal save ID\n"
     "  journal post ID --yes\n"
     "  journal show ID\n"
     "  journal list [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
     "new prints the entry's number; it is dated today unless --date says otherwise. Accounts\n"
     "are named by their path in the chart (see 'chart list'). save stores the entry as\n"
     "balanced only when it has two lines or more, each on an account with one side above\n"
     "zero, and its debits equal its credits; any change to its lines undoes that. post is for\n"
     "administrators, on a saved entry; a posted entry is no longer changed.",
     {"date", "notes", "account", "debit", "credit", "from", "to"},
     {},
     runJournal}};

// There are no sub-commands here, so runTrialBalance refuses any positional argument at its start.
const Registrar trialBalanceVerb{
    {"trial-balance",
     "the trial balance of a period over the chart of accounts, or its print",
     "trial-balance --from YYYY-MM-DD --to YYYY-MM-DD [--level N] [--json | --pdf FILE]\n"
     "Per account at --level (1 to 4, 1 unless told): the debits and credits of the saved\n"
     "entries dated within the period (both days included), and the balance. Lines on an\n"
     "account above that level count on that account.",
     {"from", "to", "level", "pdf"},
     {},
     runTrialBalance}};

} // namespace
} // namespace zumraqa::cli
