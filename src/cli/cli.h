#pragma once

#include "data/data_module.h"
#include "shell/auth.h"
#include "shell/interaction.h"
#include "shell/session.h"
#include "shell/settings.h"

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zumraqa::cli {

// Exit statuses of the command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitFailure = 3;

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A refusal the system describes; the message has been shown already.
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The arguments of one verb: positionals, "--name value" options and flags.
class Args {
public:
    Args() = default;
    Args(std::vector<std::string> raw, const std::set<std::string>& flags);
    const std::vector<std::string>& positional() const { return m_positional; }
    std::string at(std::size_t i, const char* what) const; // throws UsageError when missing
    std::optional<std::string> option(const std::string& name) const;
    std::string option(const std::string& name, const std::string& fallback) const;
    bool flag(const std::string& name) const { return m_flags.count(name) > 0; }
    // Options and flags the verb did not ask for are a usage error.
    void checkKnown(const std::set<std::string>& options, const std::set<std::string>& flags) const;

private:
    std::vector<std::string> m_positional;
    std::map<std::string, std::string> m_options;
    std::set<std::string> m_flags;
};

// The command line's way of answering the questions operations ask: --yes answers Yes,
// --code answers the code prompt; any other question is an error naming what is missing.
class CommandLineInteraction : public shell::Interaction {
public:
    CommandLineInteraction(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}
    void inform(const std::string& text) override;
    void warn(const std::string& text) override;
    void error(const std::string& text) override;
    shell::Answer confirm(const std::string& text, shell::Buttons buttons) override;
    shell::Answer showModal(const std::string& screen) override;
    std::optional<std::string> askText(const std::string& prompt, bool secret) override;
    void progress(const std::string& caption, long long done, long long total) override;

    bool yes = false;
    std::optional<std::string> code;
    std::map<std::string, std::function<shell::Answer()>> modals;
    bool quiet = false; // informs are not printed (JSON output)

private:
    std::ostream& m_out;
    std::ostream& m_err;
    int m_lastPercent = -1;
};

// The interaction of a document's operations (invoices, returns): their plain messages are
// refusals here, so they go to standard error with the warnings.
class DocumentInteraction : public shell::Interaction {
public:
    explicit DocumentInteraction(CommandLineInteraction& base) : m_base(base) {}
    void inform(const std::string& text) override { m_base.warn(text); }
    void warn(const std::string& text) override { m_base.warn(text); }
    void error(const std::string& text) override { m_base.error(text); }
    shell::Answer confirm(const std::string& text, shell::Buttons b) override { return m_base.confirm(text, b); }
    shell::Answer showModal(const std::string& screen) override { return m_base.showModal(screen); }
    std::optional<std::string> askText(const std::string& prompt, bool secret) override {
        return m_base.askText(prompt, secret);
    }

private:
    CommandLineInteraction& m_base;
};

// A document or line number typed on the command line (Arabic-Indic digits too); a usage
// error naming `what` when it is not a whole number.
std::int64_t documentNumber(const std::string& text, const char* what);

// Values as the verbs print them: a whole number, and nothing for an absent one.
inline data::Value integer(std::int64_t v) {
    return data::Value(static_cast<long long>(v));
}
template <typename T> data::Value orNull(const std::optional<T>& v) {
    return v ? data::Value(*v) : data::Value();
}
inline data::Value orNull(const std::optional<std::int64_t>& v) {
    return v ? integer(*v) : data::Value();
}

// A value in JSON: null, a number or a text (a picture as its size).
nlohmann::json toJson(const data::Value& v);
// Rows as a JSON array of objects, each value under its column's name.
nlohmann::json rowsToJson(const std::vector<std::string>& columns,
                          const std::vector<std::vector<data::Value>>& rows);

struct Context;
// The item search, when a document operation shows it, stands on item `itemId` and answers OK,
// or answers Cancel with `missing` set when there is no such item.
void answerItemSearch(Context& ctx, std::int64_t itemId, bool& missing);

struct Context {
    shell::Settings settings;
    Args args;
    bool json = false;
    std::optional<std::string> userName;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    std::unique_ptr<CommandLineInteraction> ui;

    // Opens the database and the data module (once).
    data::DataModule& dm();
    // Logs in the user named by --user (password from ZUMRAQA_PASSWORD or the terminal).
    const shell::LoggedInUser& user();
    shell::Session& session();
    // Refuses (exit 1) unless the logged-in user holds the right.
    void requireRight(const std::string& right);

    // Prints rows as a JSON array of objects or as a readable table.
    void printRows(const std::vector<std::string>& columns, const std::vector<std::vector<data::Value>>& rows);
    void printObject(const std::vector<std::pair<std::string, data::Value>>& fields);
    // A JSON answer, indented; text that is not UTF-8 is replaced rather than refused.
    void printJson(const nlohmann::json& j);
    // A document: its header's fields, then its lines (in JSON one object, the lines under
    // "lines"); nothing when the header has no row.
    void printDocument(const std::vector<std::string>& headColumns, const std::vector<std::vector<data::Value>>& head,
                       const std::vector<std::string>& lineColumns,
                       const std::vector<std::vector<data::Value>>& lines);

private:
    std::unique_ptr<data::DataModule> m_dm;
    std::optional<shell::LoggedInUser> m_user;
    std::unique_ptr<shell::Session> m_session;
};

struct Verb {
    std::string name;
    std::string summary;
    std::string usage; // shown by --help
    std::set<std::string> options;
    std::set<std::string> flags;
    std::function<int(Context&)> run;
};

// Each verb file registers its verbs with a static Registrar.
std::vector<Verb>& verbs();
struct Registrar {
    explicit Registrar(Verb v) { verbs().push_back(std::move(v)); }
};

// The date option --name when it is given; a usage error when it is not a date YYYY-MM-DD
// (`kind` words the date in the message).
std::optional<std::string> dateOption(const Context& ctx, const char* name,
                                      const char* kind = "a calendar date");
// The date option --name, which `verb` needs: a usage error when it is missing.
std::string requiredDate(const Context& ctx, const std::string& verb, const char* name,
                         const char* kind = "a calendar date");

// Reads a password from ZUMRAQA_PASSWORD or, on a terminal, without echo.
std::string readPassword(const std::string& prompt);
// Reads a line from the terminal without echo.
std::string readSecret(const std::string& prompt);
// The supervisor code: --code, else ZUMRAQA_CODE, else asked on a terminal; none when
// there is no way to have it.
std::optional<std::string> supervisorCode(const Context& ctx);

int run(int argc, char** argv, std::ostream& out, std::ostream& err);

} // namespace zumraqa::cli
