// Backups of the database file: making one, checking one, listing a folder's.
#include "cli.h"
#include "common/dates.h"
#include "shell/backup.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace zumraqa::cli {
namespace {

namespace fs = std::filesystem;
using data::Value;

// Backups are the administrators' command, as on the main window.
void requireBackupRight(Context& ctx) {
    // An empty refusal means the logged-in user may proceed. Otherwise the text is shown first and
    // then thrown as Refused, which callers let through so that nothing after this check runs.
    const std::string refusal = shell::screenRefusal(&ctx.session(), "F_BACKUP");
    if (refusal.empty()) return;
    ctx.ui->warn(refusal);
    throw Refused(refusal);
}

// Splits the YYYY-MM-DD text from common::today() into numbers: "2025-03-07" gives 2025, 3 and 7.
// The zeros are what remains if the text does not parse, and they form no valid calendar date.
std::chrono::year_month_day today() {
    int y = 0;
    unsigned m = 0, d = 0;
    std::sscanf(common::today().c_str(), "%d-%u-%u", &y, &m, &d);
    return {std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

// Pads month and day with zeros, so 7 March 2025 gives "2025-03-07" and the texts sort by date.
// That takes ten characters and the terminator, which fits the buffer.
std::string dateText(std::chrono::year_month_day d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return buf;
}

// The folder beside the database that backups go to unless another is named.
std::string defaultFolder(const std::string& databasePath) {
    // The path is made absolute first because a bare name such as "shop.db" has no parent path.
    // Run in /srv, it becomes /srv/shop.db and the folder /srv/backups.
    return (fs::absolute(databasePath).parent_path() / "backups").string();
}

// Makes the day's backup and prints its path and size. The right is checked before any folder is
// created, so a refused user leaves nothing behind on disk.
int runMake(Context& ctx) {
    auto& c = ctx.dm().connection();
    requireBackupRight(ctx);
    std::string folder;
    if (auto to = ctx.args.option("to")) {
        folder = *to;
    } else {
        folder = defaultFolder(ctx.settings.databasePath());
        // The error code keeps create_directories from throwing. Its result is not examined, so
        // makeBackup is called whether or not the folder could be made.
        std::error_code ec;
        fs::create_directories(folder, ec); // a named folder must exist; the default one is made
    }
    const std::string path = shell::makeBackup(c, ctx.settings.databaseKey(), folder, today());
    // Reading the size is only for display: if it fails, 0 is printed and the verb still succeeds,
    // since makeBackup has already returned the file's path.
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    ctx.printObject(
        {{"backup", Value(path)}, {"size", integer(ec ? 0 : static_cast<std::int64_t>(size))}});
    return kExitOk;
}

// Opens the backup with the key from the settings, so a file encrypted under another key cannot
// pass. The outcome is reported twice, in the output and in the exit status: 0 when sound, 1 when
// not.
int runVerify(Context& ctx) {
    const std::string file = ctx.args.at(1, "the backup file");
    requireBackupRight(ctx);
    const shell::BackupReport report = shell::verifyBackup(file, ctx.settings.databaseKey());
    // The total over all tables appears only in the text output; JSON gives the count for each
    // table instead.
    std::int64_t rows = 0;
    for (const auto& [table, n] : report.tableRows)
        rows += n;
    if (ctx.json) {
        nlohmann::json tables = nlohmann::json::object();
        for (const auto& [table, n] : report.tableRows)
            tables[table] = n;
        ctx.printJson({{"file", file},
                       {"ok", report.ok()},
                       {"problems", report.problems},
                       {"tables", tables}});
    } else if (report.ok()) {
        *ctx.out << "ok: " << file << " (" << report.tableRows.size() << " tables, " << rows
                 << " rows)\n";
    }
    if (report.ok()) return kExitOk;
    // In JSON the problems are already part of the printed object, so they are written as warnings
    // only for the text output, one per problem.
    if (!ctx.json)
        for (const auto& p : report.problems)
            ctx.ui->warn("النسخة الاحتياطية غير سليمة / the backup is not sound: " + file + ": " +
                         p);
    return kExitRefused;
}

int runList(Context& ctx) {
    // The database path has two uses: it gives the default folder, and listBackups needs it along
    // with the folder to be searched.
    const std::string database = ctx.settings.databasePath();
    const std::string folder = ctx.args.option("dir", defaultFolder(database));
    requireBackupRight(ctx);
    std::vector<std::vector<Value>> rows;
    for (const auto& b : shell::listBackups(folder, database))
        rows.push_back(
            {Value(b.path), Value(dateText(b.date)), integer(static_cast<std::int64_t>(b.size))});
    ctx.printRows({"file", "date", "size"}, rows);
    return kExitOk;
}

// With no positional the verb makes a backup; anything other than verify or list is an error, so a
// mistyped sub-command never starts one.
int runBackup(Context& ctx) {
    const auto& args = ctx.args.positional();
    if (args.empty()) return runMake(ctx);
    if (args[0] == "verify") return runVerify(ctx);
    if (args[0] == "list") return runList(ctx);
    throw UsageError("unknown sub-command: backup " + args[0] + " (verify FILE, list)");
}

const Registrar backup{
    {"backup",
     "backups of the database: make one, verify FILE, list (administrators)",
     "--user ADMIN backup [--to DIR] | backup verify FILE | backup list [--dir DIR]\n"
     "A backup is a compacted copy encrypted with the same key, named after the day "
     "(day2025_3_7.db),\nchecked before it replaces the day's file; DIR defaults to the "
     "folder \"backups\" beside the database.",
     {"to", "dir"},
     {},
     runBackup}};

} // namespace
} // namespace zumraqa::cli
