#pragma once

#include <functional>

#include <memory>
#include <string>

#include "data/database.h"

namespace zumraqa::shell {

class Settings;

// Opens the database the settings name (throws data::OpenError naming the file). A file made
// by an earlier version gets the speed indexes it lacks; `indexProgress` (done, total) hears
// of that long work, which happens once.
std::unique_ptr<data::Connection> openDatabase(const Settings& s,
                                               const std::function<void(int, int)>& indexProgress = {});

// Makes a new database file all at once: `build` makes and fills a file under a temporary
// name in the same folder (and closes it); only then is it renamed to `path`. A build that
// fails, a full disk or a killed program leaves no file at `path`, so the same command can
// run again; temporary files left by a killed build are removed by the next one. A file at
// `path` is never replaced (data::OpenError naming it).
void buildDatabaseFile(const std::string& path, const std::function<void(const std::string& tempPath)>& build);

// Creates a new encrypted database (all at once, as above) with every table and the reference rows the system
// relies on (payment methods, account types, invoice types, units, the company row) and
// one administrator holding every right.
std::unique_ptr<data::Connection> createDatabase(const std::string& path, const std::string& key,
                                                 const std::string& adminName, const std::string& adminPassword);

// Fills an empty database with every table, the reference rows and the administrator.
void fillNewDatabase(data::Connection& c, const std::string& adminName, const std::string& adminPassword);

// Adds a user with the given rights ("ADMIN", "B_Sales", ...) and password; returns its id.
// An unknown right is refused (std::invalid_argument), and so is a name the users' rules
// refuse (UserRefused).
std::int64_t addUser(data::Connection& c, const std::string& name, const std::string& password,
                     const std::vector<std::string>& rights);

// Reference-row codes the system relies on.
namespace codes {
inline constexpr int kPayCash = 1;
inline constexpr int kPayCheque = 2;
inline constexpr int kPayEPay = 3;
inline constexpr int kPayOnAccount = 4;
inline constexpr int kPayMobiCash = 5;
inline constexpr int kPayOther = 42;
inline constexpr int kTypeSuppliers = 7;
inline constexpr int kTypeCustomers = 8;
inline constexpr int kTypeExpenses = 9;
inline constexpr int kInvoiceRetail = 1;
inline constexpr int kInvoiceWholesale = 2;
inline constexpr int kUnitPiece = 1;
inline constexpr int kUnitBox = 2;
} // namespace codes

} // namespace zumraqa::shell
