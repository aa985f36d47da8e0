/*
 * Checks making, verifying and listing the daily backups of an encrypted database. Most tests take
 * a copy from a live connection with makeBackup, then judge it through verifyBackup, by opening it
 * with a key, or by comparing raw bytes and folder listings. A fixed date gives repeated backups
 * in one folder the same file name, which the failure test relies on to see whether an earlier
 * copy survives. The listing test needs no database at all, only files with chosen names and
 * sizes.
 */
#include "data/errors.h"
#include "data/sqlcipher_connection.h"
#include "shell/backup.h"
#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zumraqa;
using data::Value;
namespace fs = std::filesystem;
using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

namespace {

const year_month_day kDay{year(2025), month(3), day(7)};

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Hidden names are included, so a leftover temporary file starting with a dot shows up in
// comparisons. A missing folder throws.
std::vector<std::string> folderContents(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::int64_t accountsNamed(data::Connection& c, const std::string& name) {
    return data::queryScalar(c, "SELECT count(*) FROM STUDENT WHERE name_st = :n",
                             {{"n", Value(name)}})
        .toInt();
}

} // namespace

TEST(Backup, FileNameIsTheDayWithoutLeadingZerosAndTheDatabasesExtension) {
    struct Case {
        year_month_day date;
        std::string database;
        std::string name;
    };
    // Only the last extension counts: shop.v2.sqlite gives .sqlite, and a database without an
    // extension gives a backup without one.
    const Case cases[] = {
        {{year(2025), month(3), day(7)}, "/data/DBdr.db", "day2025_3_7.db"},
        {{year(2025), month(11), day(12)}, "/data/DBdr.db", "day2025_11_12.db"},
        {{year(2025), month(3), day(7)}, "D:/Copies/shop.abs", "day2025_3_7.abs"},
        {{year(2024), month(12), day(31)}, "/data/shop", "day2024_12_31"},
        {{year(2026), month(1), day(1)}, "/data/shop.v2.sqlite", "day2026_1_1.sqlite"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(shell::backupFileName(k.date, k.database), k.name) << k.database;
}

// Another program holds a unit of work open while the backup is taken: the copy has the
// committed rows only, and both programs go on.
TEST(Backup, TakesTheCommittedSnapshotWhileAnotherConnectionWrites) {
    test::TestDatabase db;
    test::TempDir out;
    const std::string folder = out.file("copies");
    fs::create_directory(folder);
    auto live = db.connect();
    auto writer = db.connect();
    test::addAccount(*writer, "committed", 1);
    // The first account is added before the scope opens and the second inside it, so just the
    // second is uncommitted while the backup runs on the other connection.
    writer->beginScope();
    test::addAccount(*writer, "in flight", 1);

    const std::string path = shell::makeBackup(*live, test::kKey, folder, kDay);
    EXPECT_EQ(path, (fs::path(folder) / "day2025_3_7.db").string());
    writer->commitScope();

    const auto report = shell::verifyBackup(path, test::kKey);
    // The message is evaluated only when the check fails, so front() is not reached for a good
    // report.
    EXPECT_TRUE(report.ok()) << report.problems.front();
    EXPECT_FALSE(report.tableRows.empty());
    auto copy = data::SqlCipherConnection::open(path, test::kKey);
    EXPECT_EQ(accountsNamed(*copy, "committed"), 1);
    EXPECT_EQ(accountsNamed(*copy, "in flight"), 0);
    // user_version is kept in the database header and not in a table, so copying rows alone would
    // lose it.
    EXPECT_EQ(data::queryScalar(*copy, "PRAGMA user_version").toInt(),
              data::queryScalar(*live, "PRAGMA user_version").toInt());
    EXPECT_EQ(accountsNamed(*live, "in flight"), 1)
        << "the live connection stays open and sees the new row";
    EXPECT_EQ(folderContents(folder), std::vector<std::string>{"day2025_3_7.db"})
        << "no temporary file is left";
}

TEST(Backup, IsCompactedAndOpensOnlyWithTheKey) {
    test::TestDatabase db;
    test::TempDir out;
    auto live = db.connect();
    {
        // One transaction covers all 300 inserts, and the block ends it before the delete below.
        data::Transaction tx(*live);
        for (int i = 0; i < 300; ++i)
            test::addAccount(*live, "account " + std::to_string(i) + std::string(200, 'x'), 1);
        tx.commit();
    }
    test::exec(*live, "DELETE FROM STUDENT WHERE name_st LIKE 'account %'");
    // Deleting the long rows must leave unused pages in the live file, otherwise the compaction
    // checks below would prove nothing.
    ASSERT_GT(data::queryScalar(*live, "PRAGMA freelist_count").toInt(), 0);

    const std::string path = shell::makeBackup(*live, test::kKey, out.file(""), kDay);
    auto copy = data::SqlCipherConnection::open(path, test::kKey);
    EXPECT_EQ(data::queryScalar(*copy, "PRAGMA freelist_count").toInt(), 0);
    EXPECT_LT(fs::file_size(path), fs::file_size(db.path()));
    copy.reset();

    // An empty key and a wrong one must both fail: opening throws, while verifyBackup returns a
    // report that is not ok.
    for (const std::string key : {"", "another-key"}) {
        EXPECT_THROW(data::SqlCipherConnection::open(path, key), data::OpenError)
            << "key '" << key << "'";
        EXPECT_FALSE(shell::verifyBackup(path, key).ok());
    }
    // An unencrypted SQLite file starts with this text.
    EXPECT_EQ(readAll(path).find("SQLite format 3"), std::string::npos) << "the copy is encrypted";
}

// A backup that cannot be made says why, leaves nothing behind and never touches the day's
// earlier backup.
TEST(Backup, AFailureNamesTheCauseAndKeepsTheEarlierBackup) {
    test::TestDatabase db;
    auto live = db.connect();
    struct Case {
        const char* what;
        const char* message;
    };
    const Case cases[] = {
        {"missing folder", "the backup folder does not exist"},
        {"folder not writable", "the backup folder cannot be written"},
        {"write fails", "the backup could not be made"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        test::TempDir out;
        const std::string folder = out.file("copies");
        fs::create_directory(folder);
        const std::string earlier = shell::makeBackup(*live, test::kKey, folder, kDay);
        // The live data now differs from the earlier backup, so a copy that replaced it would show
        // up as changed bytes. The database is shared by the cases, so these rows add up, while
        // the folder is new each time.
        test::addAccount(*live, "later", 1);
        const std::string earlierBytes = readAll(earlier);
        const std::string liveBytes = readAll(db.path());

        std::string message;
        // Only a BackupError fills the message. If makeBackup returns normally, the message stays
        // empty and the search for the folder name fails the test.
        auto attempt = [&](const std::string& target) {
            try {
                shell::makeBackup(*live, test::kKey, target, kDay);
            } catch (const shell::BackupError& e) {
                message = e.what();
            }
            EXPECT_NE(message.find(target), std::string::npos)
                << "the message names the folder: " << message;
        };
        if (std::string(k.what) == "missing folder") {
            attempt(out.file("none"));
            EXPECT_FALSE(fs::exists(out.file("none")));
        } else if (std::string(k.what) == "folder not writable") {
            ::chmod(folder.c_str(), 0500);
            // Mode 0500 lets the folder be listed but not written. The mode is put back on both
            // paths, before the checks or the next case.
            if (::access(folder.c_str(), W_OK) == 0) {
                ::chmod(folder.c_str(), 0700);
                continue; // this user writes anywhere (root): the mode does not bite
            }
            attempt(folder);
            ::chmod(folder.c_str(), 0700);
        } else {
            // A limit on the size of the files this process writes stands in for a full disk.
            rlimit saved{};
            ::getrlimit(RLIMIT_FSIZE, &saved);
            // Exceeding the size limit raises SIGXFSZ, which ends the process by default. With the
            // signal ignored, the write fails with an error that makeBackup can report.
            const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
            rlimit small = saved;
            // Only the soft limit drops, to 16384 bytes. The hard limit stays, so the saved value
            // can be restored right after the attempt, before anything else has to write.
            small.rlim_cur = 16 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &small);
            attempt(folder);
            ::setrlimit(RLIMIT_FSIZE, &saved);
            ::signal(SIGXFSZ, oldHandler);
        }
        EXPECT_NE(message.find(k.message), std::string::npos) << message;
        EXPECT_EQ(message.find(test::kKey), std::string::npos) << "the key is never in a message";
        EXPECT_EQ(folderContents(folder), std::vector<std::string>{"day2025_3_7.db"})
            << "no partial file";
        EXPECT_EQ(readAll(earlier), earlierBytes) << "the earlier backup of the day is untouched";
        EXPECT_TRUE(shell::verifyBackup(earlier, test::kKey).ok());
        EXPECT_EQ(readAll(db.path()), liveBytes) << "the live file is as it was";
    }
}

TEST(Backup, ADamagedBackupFailsVerification) {
    test::TestDatabase db;
    test::TempDir out;
    auto live = db.connect();
    const std::string path = shell::makeBackup(*live, test::kKey, out.file(""), kDay);
    ASSERT_TRUE(shell::verifyBackup(path, test::kKey).ok());
    // Each round starts from these sound bytes, so damage from one offset does not carry over to
    // the next.
    const std::string sound = readAll(path);
    // The damage hits the start, the middle and the end. The last offset leaves room for the 64
    // bytes: it stops 36 bytes before the end of the file.
    for (const std::size_t offset : {std::size_t{0}, sound.size() / 2, sound.size() - 100}) {
        SCOPED_TRACE(offset);
        std::string damaged = sound;
        // Inverting the bits changes every byte whatever its value, which writing a fixed value
        // would not guarantee.
        for (std::size_t i = offset; i < offset + 64; ++i)
            damaged[i] = static_cast<char>(~damaged[i]);
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before verification reads them.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        const auto report = shell::verifyBackup(path, test::kKey);
        EXPECT_FALSE(report.ok());
    }
    // The file still holds the last damaged copy, but that damage lies near the end and is cut
    // away. What remains is an intact first third, so the failure comes from the missing rest.
    fs::resize_file(path, sound.size() / 3);
    EXPECT_FALSE(shell::verifyBackup(path, test::kKey).ok()) << "a cut-off copy";
    EXPECT_FALSE(shell::verifyBackup(out.file("none.db"), test::kKey).ok()) << "a missing file";
}

TEST(Backup, ListsTheDayFilesOfThisDatabaseNewestFirst) {
    test::TempDir out;
    const std::string folder = out.file("");
    // The first three are valid. The others fail by leading zeros, a day that does not exist (30
    // February), another extension, a temporary name, an unrelated name or no extension.
    const std::pair<const char*, std::size_t> files[] = {
        {"day2025_3_7.db", 10},        {"day2025_11_12.db", 30}, {"day2024_12_31.db", 20},
        {"day2025_03_07.db", 1},       {"day2025_2_30.db", 1},   {"day2025_3_8.abs", 1},
        {".day2025_3_9.db.tmp-x1", 1}, {"notes.txt", 1},         {"day2025_3_9", 1},
    };
    for (const auto& [name, size] : files)
        std::ofstream(out.file(name)) << std::string(size, 'x');
    // A folder with a fitting name must not be listed; by its date it would come second.
    fs::create_directory(out.file("day2025_4_1.db"));

    const auto list = shell::listBackups(folder, "/data/shop.db");
    // The entries are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(list.size(), 3u);
    // The order follows the date and not the text: compared as strings, day2025_3_7 would rank
    // above day2025_11_12.
    EXPECT_EQ(fs::path(list[0].path).filename(), "day2025_11_12.db");
    EXPECT_EQ(list[0].size, 30u);
    EXPECT_EQ(list[0].date, (year_month_day{year(2025), month(11), day(12)}));
    EXPECT_EQ(fs::path(list[1].path).filename(), "day2025_3_7.db");
    EXPECT_EQ(fs::path(list[2].path).filename(), "day2024_12_31.db");
    EXPECT_EQ(list[2].size, 20u);

    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(shell::listBackups(out.file("none"), "/data/shop.db").empty());
}
