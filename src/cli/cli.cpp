/*
 * Runs one verb of the command-line program and turns its outcome into an exit status. run() reads
 * the global options, finds the verb in the registry, parses the remaining words into Args and
 * hands the verb a Context. The Context opens the database, logs the user in and builds the
 * session on first need, so a verb that asks for none of them pays for none. Questions an
 * operation would put on a screen are answered from options, the environment or the terminal;
 * without an answer they throw, and run() maps the exception to a status. The print helpers write
 * either JSON or aligned text, depending on one flag.
 */
#include "cli.h"

#include "common/dates.h"
#include "common/text.h"
#include "data/errors.h"
#include "shell/database_setup.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <nlohmann/json.hpp>
#include <termios.h>
#include <unistd.h>

#ifndef ZUMRAQA_WITHOUT_REPORTS
#include "report_app.h"
#include "reports/report_output.h"
#include "reports/report_template.h"
#endif

namespace zumraqa::cli {

using data::Value;

// A local static is built at the first call, so code that adds a verb during the start-up of
// another source file finds the list ready. The reference is to the one shared list, not to a
// copy.
std::vector<Verb>& verbs() {
    static std::vector<Verb> v;
    return v;
}

// Splits the words after the verb into options, flags and positionals. With "json" as a flag, "12
// --json --from=2024-01-01 --to 2024-02-01" gives the positional 12, the flag json and the options
// from and to. A word that is not a known flag takes the next word as its value, even one starting
// with two dashes. A repeated option keeps its last value, and a bare "--" is a positional.
Args::Args(std::vector<std::string> raw, const std::set<std::string>& flags) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::string& a = raw[i];
        if (a.size() > 2 && a.rfind("--", 0) == 0) {
            std::string name = a.substr(2);
            if (auto eq = name.find('='); eq != std::string::npos) {
                m_options[name.substr(0, eq)] = name.substr(eq + 1);
            } else if (flags.count(name)) {
                m_flags.insert(name);
            } else if (i + 1 < raw.size()) {
                m_options[name] = raw[++i];
            } else {
                throw UsageError("the option --" + name + " needs a value");
            }
        } else {
            m_positional.push_back(a);
        }
    }
}

// The index counts positionals only, from 0; what names the missing one in the message.
std::string Args::at(std::size_t i, const char* what) const {
    if (i >= m_positional.size()) throw UsageError(std::string("missing ") + what);
    return m_positional[i];
}

std::optional<std::string> Args::option(const std::string& name) const {
    auto it = m_options.find(name);
    if (it == m_options.end()) return std::nullopt;
    return it->second;
}

std::string Args::option(const std::string& name, const std::string& fallback) const {
    return option(name).value_or(fallback);
}

// Unknown names are found here and not while parsing, because the constructor knows only which
// names are flags and takes any other for an option with a value.
void Args::checkKnown(const std::set<std::string>& options, const std::set<std::string>& flags) const {
    for (auto& [k, v] : m_options)
        if (!options.count(k)) throw UsageError("unknown option --" + k);
    for (auto& f : m_flags)
        if (!flags.count(f)) throw UsageError("unknown option --" + f);
}

void CommandLineInteraction::inform(const std::string& text) {
    // These texts go to the same stream as the results, so run() sets quiet for JSON to keep the
    // output parseable. Warnings and errors use the other stream and are not silenced.
    if (!quiet) m_out << text << "\n";
}
void CommandLineInteraction::warn(const std::string& text) { m_err << text << "\n"; }
void CommandLineInteraction::error(const std::string& text) { m_err << text << "\n"; }

shell::Answer CommandLineInteraction::confirm(const std::string& text, shell::Buttons buttons) {
    // The answer has to fit the buttons offered: Ok for OkCancel, Yes for the other sets. Without
    // --yes the operation is stopped by the exception instead of a guess.
    if (yes) return buttons == shell::Buttons::OkCancel ? shell::Answer::Ok : shell::Answer::Yes;
    throw shell::UnansweredQuestion("the operation asks \"" + text + "\": answer it with --yes");
}

shell::Answer CommandLineInteraction::showModal(const std::string& screen) {
    // A verb can place a handler here beforehand under the screen's name, as answerItemSearch
    // does; it runs in place of the dialog and its answer is returned.
    auto it = modals.find(screen);
    if (it == modals.end())
        throw shell::UnansweredQuestion("the operation needs the screen " + screen + ", which the command line cannot show");
    return it->second();
}

std::optional<std::string> CommandLineInteraction::askText(const std::string& prompt, bool secret) {
    // A code already given wins over the environment and the terminal. Those two are tried for
    // secret prompts only; any other prompt without a code throws.
    if (code) return code;
    // A code typed as an argument is visible to every local user in the process list: it
    // may come from the environment or the terminal instead.
    if (secret) {
        if (const char* c = std::getenv("ZUMRAQA_CODE"); c && *c) return std::string(c);
        if (isatty(STDIN_FILENO)) return readSecret("Code (" + prompt + "): ");
    }
    throw shell::UnansweredQuestion("the operation asks \"" + prompt +
                                    "\": give it with --code, ZUMRAQA_CODE or on a terminal");
}

void CommandLineInteraction::progress(const std::string& caption, long long done, long long total) {
    if (!isatty(STDERR_FILENO)) return;
    // A total of 0 ends the bar: the line is closed, and the stored percentage is reset so that
    // the next bar draws from its first call.
    if (total <= 0) {
        m_err << "\n";
        m_lastPercent = -1;
        return;
    }
    const int pct = static_cast<int>(done * 100 / total);
    // The bar is redrawn only when the whole percentage changes, which keeps frequent calls cheap.
    // At 45 of 90, pct is 50 and 15 of the 30 places are filled.
    if (pct == m_lastPercent) return;
    m_lastPercent = pct;
    const int width = 30, filled = pct * width / 100;
    m_err << "\r" << caption << " [" << std::string(filled, '#') << std::string(width - filled, ' ') << "] " << pct
          << "%" << std::flush;
}

std::string readPassword(const std::string& prompt) {
    if (const char* p = std::getenv("ZUMRAQA_PASSWORD")) return p;
    // With no terminal there is nobody to prompt, so a piped standard input is not read as the
    // password.
    if (!isatty(STDIN_FILENO)) throw UsageError("no password: set ZUMRAQA_PASSWORD or run on a terminal");
    return readSecret(prompt);
}

std::string readSecret(const std::string& prompt) {
    // The prompt goes to the error stream, so it does not mix with results sent to a file or a
    // pipe.
    std::cerr << prompt << std::flush;
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    // Only the echo is switched off; line editing stays as it was. The saved settings must be put
    // back after reading, or the user's shell would go on hiding what is typed.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    std::string pw;
    std::getline(std::cin, pw);
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // The Enter key was not echoed either, so the line is ended here.
    std::cerr << "\n";
    return pw;
}

// Looks at --code, then ZUMRAQA_CODE, then the terminal. An empty variable counts as unset. Unlike
// askText, it returns nothing when there is no source and leaves it to the caller to decide.
std::optional<std::string> supervisorCode(const Context& ctx) {
    if (auto c = ctx.args.option("code")) return c;
    if (const char* c = std::getenv("ZUMRAQA_CODE"); c && *c) return std::string(c);
    if (isatty(STDIN_FILENO)) return readSecret("Code: ");
    return std::nullopt;
}

data::DataModule& Context::dm() {
    if (!m_dm) {
        m_dm = std::make_unique<data::DataModule>(shell::openDatabase(settings, [this](int done, int total) {
            // The callback may come many times; only a call with done at 0 writes, so the notice
            // is not repeated for each index.
            if (done == 0)
                *err << "This database lacks " << total << " speed index(es); adding them once, please wait...\n";
        }));
        if (!m_dm->connection().writeRefusal().empty()) *err << "warning: " << m_dm->connection().writeRefusal() << "\n";
        // A dataset that fails gives a warning and the module stays in use, so verbs that do not
        // need that dataset still work.
        for (auto& f : m_dm->create()) *err << "warning: " << f.dataset << ": " << f.message << "\n";
    }
    return *m_dm;
}

// Logs in once and keeps the result, so the password is not asked for again. The password is read
// before this method touches the database, and a failed login throws without storing a user.
const shell::LoggedInUser& Context::user() {
    if (m_user) return *m_user;
    if (!userName) throw UsageError("this command needs --user NAME");
    const std::string pw = readPassword("Password for " + *userName + ": ");
    shell::LoggedInUser u;
    switch (shell::checkLogin(dm().connection(), *userName, pw, &u)) {
    case shell::LoginResult::Ok: m_user = u; return *m_user;
    case shell::LoginResult::UnknownUser:
    case shell::LoginResult::WrongPassword:
        // Same text for both, as on the login screen: nothing tells which names exist.
        ui->warn("كلمة المرور غير صحيحة / wrong user name or password");
        throw Refused("login failed");
    }
    throw Refused("login failed");
}

shell::Session& Context::session() {
    // The two arguments may be evaluated in either order; that does no harm, as user() calls dm()
    // itself and both return what is already stored.
    if (!m_session) m_session = std::make_unique<shell::Session>(dm().connection(), user());
    return *m_session;
}

void Context::requireRight(const std::string& right) { session().requireRight(*ui, right); }

// Numbers and null keep their JSON type. A blob is replaced by its size, so 12 bytes appear as the
// text "<12 bytes>".
nlohmann::json toJson(const Value& v) {
    if (v.isNull()) return nullptr;
    if (v.isInt()) return v.toInt();
    if (v.isReal()) return v.toDouble();
    if (v.isBlob()) return "<" + std::to_string(v.blob().size()) + " bytes>";
    return v.toString();
}

nlohmann::json rowsToJson(const std::vector<std::string>& columns,
                          const std::vector<std::vector<Value>>& rows) {
    nlohmann::json arr = nlohmann::json::array();
    for (auto& r : rows) {
        nlohmann::json o = nlohmann::json::object();
        // A row must hold at least as many values as there are columns. Two columns with the same
        // name share one key, and the later value replaces the earlier.
        for (std::size_t i = 0; i < columns.size(); ++i)
            o[columns[i]] = toJson(r[i]);
        arr.push_back(std::move(o));
    }
    return arr;
}

// An absent option is not an error and comes back empty; one that is present must be a date. The
// kind only words the message.
std::optional<std::string> dateOption(const Context& ctx, const char* name, const char* kind) {
    auto d = ctx.args.option(name);
    if (d && !common::isDate(*d))
        throw UsageError(std::string("--") + name + " takes " + kind + " YYYY-MM-DD, not '" + *d +
                         "'");
    return d;
}

std::string requiredDate(const Context& ctx, const std::string& verb, const char* name,
                         const char* kind) {
    // This check makes the dereference below valid: dateOption returns empty only for an absent
    // option.
    if (!ctx.args.option(name)) throw UsageError(verb + " needs --" + name + " YYYY-MM-DD");
    return *dateOption(ctx, name, kind);
}

#ifndef ZUMRAQA_WITHOUT_REPORTS
reports::Document
layoutWithProgress(Context& ctx, const std::string& caption,
                   const std::function<reports::Document(const reports::LayoutOptions&)>& layout) {
    reports::LayoutOptions options;
    options.progress = [&](qsizetype done, qsizetype total) {
        // Up to 2000 steps the layout runs without a bar. The callback captures locals by
        // reference, so it must not be kept after layout() returns.
        if (total > 2000) ctx.ui->progress(caption, done, total);
        return true;
    };
    reports::Document doc = layout(options);
    ctx.ui->progress(caption, 0, 0);
    return doc;
}

void writeWithProgress(Context& ctx, const reports::Document& doc, const std::string& file) {
    const QString path = QString::fromStdString(file);
    // A document of 49 pages is written without a bar, one of 50 with it.
    if (doc.pages.size() < 50) {
        reports::writePdf(doc, path);
        return;
    }
    reports::writePdf(doc, path,
                      [&](int done, int total) { ctx.ui->progress("PDF", done, total); });
    ctx.ui->progress("PDF", 0, 0);
}

int writeDocumentPdf(Context& ctx, const std::string& file,
                     const std::function<reports::Document()>& make) {
    // Held in a local, this lives through both the layout and the writing. make() runs inside the
    // try, so a template error raised while building the document is reported too; other
    // exceptions pass on to run().
    const auto app = reportApplication();
    try {
        writeWithProgress(ctx, make(), file);
    } catch (const reports::TemplateError& e) {
        *ctx.err << e.what() << "\n";
        return kExitFailure;
    }
    if (ctx.json)
        ctx.printObject({{"pdf", Value(file)}});
    else
        *ctx.out << file << "\n";
    return kExitOk;
}
#endif

namespace {
// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. The word
// "مدير" has 8 bytes and counts as 4, so Arabic text lines up better than by byte length. A
// combining mark still counts as one.
std::size_t displayWidth(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
} // namespace

void Context::printRows(const std::vector<std::string>& columns, const std::vector<std::vector<Value>>& rows) {
    if (json) {
        printJson(rowsToJson(columns, rows));
        return;
    }
    std::vector<std::size_t> w(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) w[i] = displayWidth(columns[i]);
    // Widths are taken over the header and the whole result before anything is written, since the
    // first line already needs them. Each row must have a value for each column.
    for (auto& r : rows)
        for (std::size_t i = 0; i < columns.size(); ++i) w[i] = std::max(w[i], displayWidth(r[i].toString()));
    auto line = [&](auto get) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // For a column 4 wide, the text "12" is followed by 2 spaces of padding and 2 of gap.
            // The last column gets no gap.
            const std::string s = get(i);
            *out << s << std::string(w[i] - displayWidth(s) + (i + 1 < columns.size() ? 2 : 0), ' ');
        }
        *out << "\n";
    };
    line([&](std::size_t i) { return columns[i]; });
    for (auto& r : rows) line([&](std::size_t i) { return r[i].toString(); });
}

// Letters outside ASCII are written as they are, not as escapes. Bytes that are not valid UTF-8
// are replaced; with the library's default handler, one bad text in the data would throw and lose
// the output.
void Context::printJson(const nlohmann::json& j) {
    *out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

void Context::printObject(const std::vector<std::pair<std::string, Value>>& fields) {
    if (json) {
        nlohmann::json o = nlohmann::json::object();
        for (auto& [k, v] : fields) o[k] = toJson(v);
        printJson(o);
        return;
    }
    std::size_t w = 0;
    // Names are padded to the longest one plus two spaces, so the values start in one column.
    for (auto& [k, v] : fields) w = std::max(w, displayWidth(k));
    for (auto& [k, v] : fields) *out << k << std::string(w - displayWidth(k) + 2, ' ') << v.toString() << "\n";
}

void Context::printDocument(const std::vector<std::string>& headColumns,
                            const std::vector<std::vector<Value>>& head,
                            const std::vector<std::string>& lineColumns,
                            const std::vector<std::vector<Value>>& lines) {
    // Without a head row nothing is printed, so a caller that wants to report a missing document
    // has to do it itself. Only the first head row is used.
    if (head.empty()) return;
    if (json) {
        nlohmann::json o = nlohmann::json::object();
        for (std::size_t i = 0; i < headColumns.size(); ++i) o[headColumns[i]] = toJson(head[0][i]);
        // The lines are nested under this key after the head fields are set, so a head column of
        // the same name would be overwritten.
        o["lines"] = rowsToJson(lineColumns, lines);
        printJson(o);
        return;
    }
    std::vector<std::pair<std::string, Value>> fields;
    for (std::size_t i = 0; i < headColumns.size(); ++i) fields.emplace_back(headColumns[i], head[0][i]);
    printObject(fields);
    *out << "\n";
    printRows(lineColumns, lines);
}

// Answers the item search screen for an operation that would open it: the handler reopens the
// query and moves it to the given item, where the operation can read it. The handler keeps a
// reference to missing, which must stay alive while the handler can run. It is set only when the
// search is asked for, so the caller should give it a starting value.
void answerItemSearch(Context& ctx, std::int64_t itemId, bool& missing) {
    auto& found = *ctx.dm().ABSQuery_FIND_ITEM_byname;
    ctx.ui->modals["F_QUERY_FIND_ITEM"] = [&found, &missing, itemId] {
        found.close();
        found.setParam("S121", Value("%"));
        found.setParam("v121", Value("%"));
        found.open();
        missing = !found.locate("ID", Value(static_cast<long long>(itemId)));
        return missing ? shell::Answer::Cancel : shell::Answer::Ok;
    };
}

std::int64_t documentNumber(const std::string& text, const char* what) {
    const std::string t = common::asciiDigits(text);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    // strtoll stops at the first character it cannot use, so "12a" leaves end at 'a' and is
    // refused. A number too large is reported only through errno, which is why that is cleared
    // before the call.
    if (t.empty() || *end != '\0' || errno == ERANGE) throw UsageError(std::string(what) + " must be a whole number: " + text);
    return v;
}

namespace {
void printHelp(std::ostream& out) {
    out << "Usage: zumraqa-cli [--database PATH] [--key-file FILE] [--user NAME] [--json] VERB [ARGS]\n\n"
           "Verbs:\n";
    // A copy is sorted, so the registry keeps the order in which verbs were added.
    auto sorted = verbs();
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.name < b.name; });
    for (auto& v : sorted)
        out << "  " << std::left << std::setw(12) << v.name << (v.name.size() < 12 ? "" : " ") << v.summary << "\n";
    out << "\nThe password of --user comes from ZUMRAQA_PASSWORD or is asked on the terminal;\n"
           "the supervisor code from --code, ZUMRAQA_CODE or the terminal.\n"
           "Exit status: 0 done, 1 refused, 2 bad usage, 3 database or system failure.\n";
}
} // namespace

int run(int argc, char** argv, std::ostream& out, std::ostream& err) {
    Context ctx;
    ctx.out = &out;
    ctx.err = &err;
    ctx.ui = std::make_unique<CommandLineInteraction>(out, err);
    std::vector<std::string> rest;
    try {
        ctx.settings = shell::Settings::load();
        int i = 1;
        bool help = false;
        // Global options are read up to the first word without two dashes, which is the verb. In
        // "--json list --all", json is taken here and --all is left for the verb.
        for (; i < argc; ++i) {
            const std::string a = argv[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw UsageError(a + " needs a value");
                return argv[++i];
            };
            if (a == "--database") ctx.settings.setDatabasePath(value());
            else if (a == "--key-file") ctx.settings.setKeyFile(value());
            else if (a == "--user") ctx.userName = value();
            else if (a == "--json") ctx.json = true;
            else if (a == "--help" || a == "-h") help = true;
            else if (a.rfind("--", 0) == 0) throw UsageError("unknown option " + a);
            else break;
        }
        if (i >= argc) {
            // Help that was asked for goes to the output with success; a call without a verb gets
            // the same text on the error stream and the usage status.
            printHelp(help ? out : err);
            return help ? kExitOk : kExitUsage;
        }
        const std::string name = argv[i++];
        auto it = std::find_if(verbs().begin(), verbs().end(), [&](auto& v) { return v.name == name; });
        if (it == verbs().end()) throw UsageError("unknown verb " + name + " (see --help)");
        std::vector<std::string> raw(argv + i, argv + argc);
        std::set<std::string> flags = it->flags;
        // Without these names among the flags, --json would swallow the next word as its value.
        flags.insert({"help", "json", "yes"});
        // Help is looked for in the raw words before parsing, so it works even when the other
        // arguments are incomplete, and the verb does not run.
        if (std::find(raw.begin(), raw.end(), "--help") != raw.end() || help) {
            out << "Usage: zumraqa-cli " << it->usage << "\n" << it->summary << "\n";
            return kExitOk;
        }
        ctx.args = Args(raw, flags);
        std::set<std::string> options = it->options;
        options.insert({"user", "database", "key-file"});
        // The name help is left out here, because a request for it has already returned above.
        auto knownFlags = it->flags;
        knownFlags.insert({"json", "yes"});
        ctx.args.checkKnown(options, knownFlags);
        // Global options may also follow the verb.
        if (ctx.args.flag("json")) ctx.json = true;
        if (auto u = ctx.args.option("user")) ctx.userName = u;
        if (auto d = ctx.args.option("database")) ctx.settings.setDatabasePath(*d);
        if (auto k = ctx.args.option("key-file")) ctx.settings.setKeyFile(*k);
        ctx.ui->yes = ctx.args.flag("yes");
        ctx.ui->quiet = ctx.json;
        return it->run(ctx);
    } catch (const UsageError& e) {
        err << "zumraqa-cli: " << e.what() << "\n";
        return kExitUsage;
    } catch (const shell::UnansweredQuestion& e) {
        err << "zumraqa-cli: " << e.what() << "\n";
        return kExitUsage;
    } catch (const Refused&) {
        return kExitRefused;
    } catch (const data::AbortOperation&) {
        return kExitRefused;
    } catch (const std::exception& e) {
        err << "zumraqa-cli: " << e.what() << "\n";
        return kExitFailure;
    }
}

} // namespace zumraqa::cli
