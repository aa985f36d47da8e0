#include "backup.h"

#include "data/errors.h"
#include "data/sqlcipher_connection.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdlib.h>
#include <unistd.h>

namespace zumraqa::shell {

namespace fs = std::filesystem;

namespace {

// The name the copy is attached under while it is written.
constexpr const char* kTarget = "zumraqa_backup";

using TableRows = std::vector<std::pair<std::string, std::int64_t>>;

// Every table of the open file (the engine's own bookkeeping tables too) and its rows.
TableRows countRows(data::Connection& c) {
    std::vector<std::string> names;
    {
        auto st = c.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (st->step())
            names.push_back(st->column(0).toString());
    }
    TableRows out;
    for (const auto& name : names)
        out.emplace_back(
            name,
            data::queryScalar(c, "SELECT count(*) FROM " + data::Connection::quote(name)).toInt());
    return out;
}

std::string folderMissing(const std::string& folder) {
    return "مجلد النسخ الاحتياطي غير موجود / the backup folder does not exist: " + folder;
}
std::string folderNotWritable(const std::string& folder) {
    return "لا صلاحية للكتابة في مجلد النسخ الاحتياطي / the backup folder cannot be written "
           "(permission denied): " +
           folder;
}
std::string diskFull(const std::string& folder) {
    return "لا توجد مساحة كافية على القرص / there is not enough free space on the disk for the "
           "backup in " +
           folder;
}
std::string notMade(const std::string& folder, const std::string& why) {
    return "تعذر أخذ النسخة الاحتياطية / the backup could not be made in " + folder + ": " + why;
}

// The temporary file's failure to be made, by its cause.
[[noreturn]] void throwForErrno(int error, const std::string& folder) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        throw BackupError(folderMissing(folder));
    case EACCES:
    case EPERM:
    case EROFS:
        throw BackupError(folderNotWritable(folder));
    case ENOSPC:
    case EDQUOT:
        throw BackupError(diskFull(folder));
    default:
        throw BackupError(notMade(folder, std::strerror(error)));
    }
}

// Removes the temporary copy and whatever journal the engine left beside it.
void removeCopy(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(path + suffix, ec);
}

// The folder's entries (the rename) reach the disk too.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// What the snapshot held: each table's rows and the stored layout's version.
struct Snapshot {
    TableRows rows;
    std::int64_t userVersion = 0;
};

// Writes the snapshot of the live file into the empty file `copy`. A connection of its own reads
// the snapshot, so the caller's connection keeps whatever it has open (a unit of work, a read
// burst).
Snapshot exportSnapshot(const std::string& livePath, const std::string& key,
                        const std::string& copy) {
    auto src = data::SqlCipherConnection::open(livePath, key);
    // A damaged file gives a damaged copy: the reason is said as such.
    if (!src->writeRefusal().empty()) throw data::DatabaseError(src->writeRefusal());
    auto attach = src->prepare(std::string("ATTACH DATABASE :path AS ") + kTarget + " KEY :key");
    attach->bind("path", data::Value(copy));
    attach->bind("key", data::Value(key));
    attach->step();
    attach.reset();
    Snapshot snapshot;
    try {
        // The copy's pages are laid out as the live file's, so that it opens as the live one does.
        const auto pageSize = data::queryScalar(*src, "PRAGMA main.cipher_page_size").toInt();
        if (pageSize > 0)
            src->execute(std::string("PRAGMA ") + kTarget +
                         ".cipher_page_size = " + std::to_string(pageSize));
        // One read transaction: the counts and the copy see the same committed rows.
        src->execute("BEGIN");
        snapshot.rows = countRows(*src);
        data::queryScalar(*src, std::string("SELECT sqlcipher_export('") + kTarget + "')");
        // The export copies tables and rows; the header's numbers (the stored layout's
        // version among them) are carried over here.
        for (const char* pragma : {"user_version", "application_id"}) {
            const auto value =
                data::queryScalar(*src, std::string("PRAGMA main.") + pragma).toInt();
            src->execute(std::string("PRAGMA ") + kTarget + "." + pragma + " = " +
                         std::to_string(value));
        }
        snapshot.userVersion = data::queryScalar(*src, "PRAGMA main.user_version").toInt();
        src->execute("COMMIT");
    } catch (...) {
        try {
            src->execute("ROLLBACK");
        } catch (...) {
        }
        try {
            src->execute(std::string("DETACH DATABASE ") + kTarget);
        } catch (...) {
        }
        throw;
    }
    src->execute(std::string("DETACH DATABASE ") + kTarget);
    return snapshot;
}

} // namespace

std::string backupFileName(std::chrono::year_month_day date, const std::string& databasePath) {
    return "day" + std::to_string(static_cast<int>(date.year())) + "_" +
           std::to_string(static_cast<unsigned>(date.month())) + "_" +
           std::to_string(static_cast<unsigned>(date.day())) +
           fs::path(databasePath).extension().string();
}

std::string makeBackup(data::Connection& c, const std::string& key, const std::string& folder,
                       std::chrono::year_month_day date) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) throw BackupError(folderMissing(folder));
    if (!fs::is_directory(folder, ec))
        throw BackupError("المسار ليس مجلداً / the backup target is not a folder: " + folder);
    const std::string name = backupFileName(date, c.path());
    const std::string target = (fs::path(folder) / name).string();

    // The copy is written under a name of its own, made by this program only (owner-only).
    std::string copy = (fs::path(folder) / ("." + name + ".tmp-XXXXXX")).string();
    const int fd = ::mkstemp(copy.data());
    if (fd < 0) throwForErrno(errno, folder);
    ::close(fd);

    try {
        Snapshot snapshot;
        try {
            snapshot = exportSnapshot(c.path(), key, copy);
        } catch (const data::OpenError& e) {
            throw BackupError(notMade(folder, e.what()));
        } catch (const data::DatabaseError& e) {
            const std::string what = e.what();
            if (what.find("disk is full") != std::string::npos) throw BackupError(diskFull(folder));
            throw BackupError(notMade(folder, what));
        }

        const BackupReport report = verifyBackup(copy, key);
        if (!report.ok())
            throw BackupError(notMade(folder, "the copy failed its check (النسخة لم تجتز الفحص): " +
                                                  report.problems.front()));
        if (report.tableRows != snapshot.rows || report.userVersion != snapshot.userVersion)
            throw BackupError(notMade(
                folder, "the copy does not hold the rows of the database (عدد السجلات غير مطابق)"));

        fs::rename(copy, target, ec);
        if (ec) throwForErrno(ec.value(), folder);
        syncFolder(folder);
    } catch (...) {
        removeCopy(copy);
        throw;
    }
    removeCopy(copy); // its journal, should one be left
    return target;
}

BackupReport verifyBackup(const std::string& path, const std::string& key) {
    BackupReport report;
    std::unique_ptr<data::SqlCipherConnection> c;
    try {
        c = data::SqlCipherConnection::open(path, key);
    } catch (const data::DatabaseError& e) {
        report.problems.push_back(e.what());
        return report;
    }
    report.problems = c->integrityProblems(false);
    try {
        report.tableRows = countRows(*c);
        report.userVersion = data::queryScalar(*c, "PRAGMA user_version").toInt();
    } catch (const data::DatabaseError& e) {
        report.problems.push_back(e.what());
    }
    return report;
}

std::vector<BackupEntry> listBackups(const std::string& folder, const std::string& databasePath) {
    std::vector<BackupEntry> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        int y = 0;
        unsigned m = 0, d = 0;
        if (std::sscanf(name.c_str(), "day%d_%u_%u", &y, &m, &d) != 3) continue;
        const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(m),
                                               std::chrono::day(d)};
        // Only names this program writes: a real date, no leading zeros, the database's extension.
        if (y < 1 || !date.ok() || backupFileName(date, databasePath) != name) continue;
        out.push_back({it->path().string(), date, it->file_size(ec)});
    }
    std::sort(out.begin(), out.end(), [](const BackupEntry& a, const BackupEntry& b) {
        if (a.date != b.date) return a.date > b.date;
        return a.path < b.path;
    });
    return out;
}

} // namespace zumraqa::shell
