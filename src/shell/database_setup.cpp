/*
 * Opens the configured database and builds new ones. createDatabase hands buildDatabaseFile a
 * callback that makes the file under a temporary name, and fillNewDatabase puts in the schema, the
 * reference rows and the administrator through addUser. The finished file is then hard-linked to
 * its final name and the temporary name removed. Only after that is the database opened under its
 * real path.
 */
#include "database_setup.h"

#include "auth.h"
#include "data/schema.h"
#include "data/sqlcipher_connection.h"
#include "settings.h"
#include "users.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "data/errors.h"

namespace zumraqa::shell {

using data::Value;

std::unique_ptr<data::Connection> openDatabase(const Settings& s, const std::function<void(int, int)>& indexProgress) {
    auto c = data::SqlCipherConnection::open(s.databasePath(), s.databaseKey());
    data::addMissingIndexes(*c, indexProgress);
    return c;
}

namespace {
// Table and column names cannot be bound as parameters, so they are quoted into the statement,
// while values are bound by position: two columns give VALUES (:p0, :p1), filled from values[0]
// and values[1].
void insertRow(data::Connection& c, const std::string& table, const std::vector<std::pair<std::string, Value>>& values) {
    std::string cols, params;
    for (std::size_t i = 0; i < values.size(); ++i) {
        cols += (i ? ", " : "") + data::Connection::quote(values[i].first);
        params += (i ? ", :p" : ":p") + std::to_string(i);
    }
    auto st = c.prepare("INSERT INTO " + data::Connection::quote(table) + " (" + cols + ") VALUES (" + params + ")");
    for (std::size_t i = 0; i < values.size(); ++i) st->bind("p" + std::to_string(i), values[i].second);
    st->step();
}
} // namespace

std::int64_t addUser(data::Connection& c, const std::string& name, const std::string& password,
                     const std::vector<std::string>& rights) {
    // Both refusals come before the transaction starts, so a refused call writes nothing.
    for (auto& g : rights)
        if (std::find(rightNames().begin(), rightNames().end(), g) == rightNames().end())
            throw std::invalid_argument("unknown right: " + g);
    if (auto problem = userNameProblem(name); !problem.empty()) throw UserRefused(problem);
    data::Transaction tx(c);
    std::vector<std::pair<std::string, Value>> row = {{"UserName", Value(name)}};
    // Each right gets an explicit value, true when listed in `rights` and false otherwise, so the
    // row never depends on column defaults. A right listed twice has no further effect.
    for (auto& r : rightNames()) {
        bool on = false;
        for (auto& g : rights) on = on || g == r;
        row.emplace_back(r, Value(on));
    }
    insertRow(c, "users", row);
    // Read straight after the insert, before setUserPassword can run statements of its own on this
    // connection.
    const std::int64_t id = c.lastInsertId();
    setUserPassword(c, id, password);
    tx.commit();
    return id;
}

namespace {
namespace fs = std::filesystem;

constexpr const char* kTempMark = ".new-";

// The empty suffix stands for the file itself; the others are the names SQLite gives its side
// files. Errors go to ec and are ignored, since usually some of these files do not exist.
void removeWithCompanions(const std::string& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(file + suffix, ec);
}

// Temporary files of builds of this path whose program is gone.
void removeStaleBuilds(const fs::path& target) {
    std::error_code ec;
    // For a target shop.db the prefix is "shop.db.new-", so builds of other databases in the
    // folder are left alone.
    const std::string prefix = target.filename().string() + kTempMark;
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        // "<pid>", "<pid>-journal", or a nested build's "<pid>.new-<pid>..."
        const std::string pid = rest.substr(0, rest.find_first_not_of("0123456789"));
        // For "4321-journal" the digits are "4321". A name without leading digits would make
        // std::stol throw, and nine digits at most (999999999) keep the number within a 32-bit
        // pid_t.
        if (pid.empty() || pid.size() > 9) continue;
        // Signal 0 sends nothing and only tests whether the process exists. Only ESRCH proves it
        // is gone; EPERM, for instance, means it runs under another user, so its file stays.
        if (::kill(static_cast<pid_t>(std::stol(pid)), 0) == 0 || errno != ESRCH) continue;
        fs::remove(entry.path(), ec);
    }
}
} // namespace

void buildDatabaseFile(const std::string& path, const std::function<void(const std::string& tempPath)>& build) {
    std::error_code ec;
    // symlink_status does not follow links, so even a symbolic link to a missing file counts as
    // taken.
    if (fs::exists(fs::symlink_status(path, ec)))
        throw data::OpenError("The file " + path + " exists already; a new database needs a path where no file is",
                              path);
    const fs::path dir = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
    if (!fs::is_directory(dir, ec))
        throw data::OpenError("Cannot create the database file " + path + ": the folder " + dir.string() +
                                  " does not exist",
                              path);
    // Creating a name in a folder needs both write and search permission. Testing here gives a
    // clear message before the build does its long work.
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        throw data::OpenError("Cannot create the database file " + path + ": the folder " + dir.string() +
                                  " cannot be written to (" + std::strerror(errno) + ")",
                              path);
    removeStaleBuilds(fs::path(path));
    const std::string temp = path + kTempMark + std::to_string(::getpid());
    // removeStaleBuilds skips this process's own pid because it is alive, so a leftover from an
    // earlier program that had the same pid is removed here.
    removeWithCompanions(temp);
    try {
        build(temp);
        // link() refuses an existing name, so a file made at `path` meanwhile is never replaced.
        if (::link(temp.c_str(), path.c_str()) != 0) {
            // Saved at once, because building the message may change errno.
            const int err = errno;
            if (err == EEXIST)
                throw data::OpenError("The file " + path + " exists already; a new database needs a path where no file is",
                                      path);
            throw data::OpenError("Cannot create the database file " + path + ": " + std::strerror(err), path);
        }
    } catch (...) {
        // Whatever fails, in the build or in the link, the temporary files go and the caller gets
        // the original exception.
        removeWithCompanions(temp);
        throw;
    }
    // After link() both names refer to the same file, so removing the temporary one leaves `path`
    // intact.
    removeWithCompanions(temp);
}

std::unique_ptr<data::Connection> createDatabase(const std::string& path, const std::string& key,
                                                 const std::string& adminName, const std::string& adminPassword) {
    buildDatabaseFile(path, [&](const std::string& temp) {
        // conn goes out of scope when the lambda ends, so the database is closed before
        // buildDatabaseFile links it to its final name.
        auto conn = data::SqlCipherConnection::create(temp, key);
        fillNewDatabase(*conn, adminName, adminPassword);
    });
    return data::SqlCipherConnection::open(path, key);
}

void fillNewDatabase(data::Connection& c, const std::string& adminName, const std::string& adminPassword) {
    data::Connection* conn = &c;
    data::createSchema(*conn);
    // The reference rows and the administrator are committed together; the schema is already in
    // place by then. addUser opens its own Transaction while this one is open, so the two nest on
    // one connection.
    data::Transaction tx(*conn);
    using namespace codes;
    for (auto [id, name] : {std::pair{kPayCash, "نقداً"}, std::pair{kPayCheque, "صكوك"}, std::pair{kPayEPay, "ادفع لي"},
                            std::pair{kPayOnAccount, "حساب زبون"}, std::pair{kPayMobiCash, "موبي كاش"},
                            std::pair{kPayOther, "تسوية"}})
        insertRow(*conn, "Type_Pay", {{"id", Value(id)}, {"Type_Pay", Value(name)}});
    for (auto [id, name] : {std::pair{kTypeSuppliers, "الموردين"}, std::pair{kTypeCustomers, "الزبائن"},
                            std::pair{kTypeExpenses, "المصروفات"}})
        insertRow(*conn, "Diplomas", {{"id", Value(id)}, {"Diploma", Value(name)}});
    insertRow(*conn, "YEAR_DIPLOMA", {{"ID", Value(kInvoiceRetail)}, {"YEAR_STUDY", Value("قطاعي")}});
    insertRow(*conn, "YEAR_DIPLOMA", {{"ID", Value(kInvoiceWholesale)}, {"YEAR_STUDY", Value("جملة")}});
    insertRow(*conn, "Unit_Item", {{"id", Value(kUnitPiece)}, {"unit", Value("قطعة")}});
    insertRow(*conn, "Unit_Item", {{"id", Value(kUnitBox)}, {"unit", Value("صندوق")}});
    insertRow(*conn, "Type_Currency", {{"ID", Value(1)}, {"Type_Currency", Value("دينار")}});
    insertRow(*conn, "Type_Currency", {{"ID", Value(2)}, {"Type_Currency", Value("دولار")}});
    insertRow(*conn, "infoCompany", {{"CompanyName", Value("الشركة")}});
    insertRow(*conn, "Display_Field", {{"Display_Field", Value("name_st")}});
    // The first user gets the full list of rights, which includes whatever is later added to
    // rightNames().
    std::vector<std::string> all = rightNames();
    addUser(*conn, adminName, adminPassword, all);
    tx.commit();
}

} // namespace zumraqa::shell
