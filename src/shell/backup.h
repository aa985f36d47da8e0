#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zumraqa::data {
class Connection;
}

namespace zumraqa::shell {

// A backup that could not be made; the message names the cause and the folder, never the key.
class BackupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The day's backup file name: "day" + year + "_" + month + "_" + day (no leading zeros), then
// the database file's own extension (none when it has none): day2025_3_7.db.
std::string backupFileName(std::chrono::year_month_day date, const std::string& databasePath);

// Copies the open database, as one consistent snapshot, into a compacted file encrypted with
// the same key, in `folder` under the day's name. Other programs may go on writing meanwhile;
// the connection stays open. The copy is written under a temporary name, checked (it opens
// with the key, passes the integrity check, every table holds as many rows as the snapshot)
// and only then put in place of the day's file. On failure (BackupError) no partial file is
// left and an earlier backup of the same day is untouched. Returns the backup's path.
std::string makeBackup(data::Connection& c, const std::string& key, const std::string& folder,
                       std::chrono::year_month_day date);

// What checking a backup file found.
struct BackupReport {
    std::vector<std::string> problems;                           // empty when the file is sound
    std::vector<std::pair<std::string, std::int64_t>> tableRows; // each table and its row count
    std::int64_t userVersion = 0;                                // the stored layout's version
    bool ok() const { return problems.empty(); }
};

// Opens a backup with the key, runs the full integrity check and counts each table's rows.
// A file that does not open is a problem in the report, not an exception.
BackupReport verifyBackup(const std::string& path, const std::string& key);

struct BackupEntry {
    std::string path;
    std::chrono::year_month_day date;
    std::uintmax_t size = 0;
};

// The day files of this database in `folder`, newest first; none when the folder is missing.
std::vector<BackupEntry> listBackups(const std::string& folder, const std::string& databasePath);

} // namespace zumraqa::shell
