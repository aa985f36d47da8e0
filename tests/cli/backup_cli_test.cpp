/*
 * Runs the command line program as a separate process on a database in a temporary folder and
 * judges it by exit status, output and the files on disk. The steps build on one another: the
 * administrator and the clerk are created first, and the backup made next is the one that is
 * listed and verified. Later steps damage a second copy, name a missing folder and repeat the
 * commands as the clerk. Passwords travel in environment variables, not in the arguments.
 */
#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zumraqa;
namespace fs = std::filesystem;

namespace {
test::RunResult cli(const std::vector<std::string>& args,
                    const std::vector<std::string>& env = {}) {
    return test::runProgram(ZUMRAQA_CLI, args, env);
}
} // namespace

TEST(BackupCli, MakesListsAndVerifiesBackupsForAdministratorsOnly) {
    test::TempDir dir;
    const std::string db = dir.file("shop.db");
    const std::vector<std::string> asBoss = {"ZUMRAQA_PASSWORD=boss-pw"};
    ASSERT_EQ(cli({"--database", db, "init", "--admin", "boss"}, asBoss).status, 0);
    // Two passwords are needed: one proves who is asking, the other is given to the new user.
    ASSERT_EQ(
        cli({"--database", db, "--user", "boss", "user", "add", "clerk", "--rights", "B_Sales"},
            {"ZUMRAQA_PASSWORD=boss-pw", "ZUMRAQA_NEW_PASSWORD=clerk-pw"})
            .status,
        0);
    const std::vector<std::string> boss = {"--database", db, "--user", "boss", "--json"};
    // The base is taken by value, so the shared argument lists stay unchanged between calls.
    auto with = [](std::vector<std::string> base, const std::vector<std::string>& more) {
        base.insert(base.end(), more.begin(), more.end());
        return base;
    };

    // Made into the folder "backups" beside the database, under the day's name.
    auto r = cli(with(boss, {"backup"}), asBoss);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string made = nlohmann::json::parse(r.out)["backup"];
    EXPECT_EQ(fs::path(made).parent_path(), fs::path(dir.file("backups")));
    // A search backwards from position 0 can only match at the start, so this tests the prefix.
    EXPECT_EQ(fs::path(made).filename().string().rfind("day", 0), 0u);
    EXPECT_EQ(fs::path(made).extension(), ".db");

    r = cli(with(boss, {"backup", "list"}), asBoss);
    ASSERT_EQ(r.status, 0) << r.err;
    auto list = nlohmann::json::parse(r.out);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["file"], made);
    EXPECT_EQ(list[0]["size"], fs::file_size(made));

    r = cli(with(boss, {"backup", "verify", made}), asBoss);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["ok"], true);
    EXPECT_GT(nlohmann::json::parse(r.out)["tables"].size(), 0u);

    // Another folder; a damaged copy fails verification.
    fs::create_directory(dir.file("elsewhere"));
    // Run without --json, so the path is looked for in the plain text. The file name is expected
    // to match the first backup's, as both are named after the day.
    r = cli({"--database", db, "--user", "boss", "backup", "--to", dir.file("elsewhere")}, asBoss);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string other =
        (fs::path(dir.file("elsewhere")) / fs::path(made).filename()).string();
    ASSERT_TRUE(fs::exists(other));
    EXPECT_NE(r.out.find(other), std::string::npos) << r.out;
    // Cutting the file in half leaves it present but incomplete, so verification has to look
    // beyond mere existence.
    fs::resize_file(other, fs::file_size(other) / 2);
    r = cli({"--database", db, "--user", "boss", "backup", "verify", other}, asBoss);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(other), std::string::npos) << r.err;

    r = cli({"--database", db, "--user", "boss", "backup", "--to", dir.file("none")}, asBoss);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("the backup folder does not exist"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("none")));

    // A user without the right is refused each of them, and nothing is made.
    const std::vector<std::string> asClerk = {"ZUMRAQA_PASSWORD=clerk-pw"};
    const std::vector<std::string> clerk = {"--database", db, "--user", "clerk"};
    const std::vector<std::vector<std::string>> refused = {
        {"backup"},
        {"backup", "--to", dir.file("elsewhere")},
        {"backup", "list"},
        {"backup", "verify", made}};
    // Removed first, so that the folder's absence after the loop shows that no refused command
    // created it again.
    fs::remove_all(dir.file("backups"));
    for (const auto& args : refused) {
        r = cli(with(clerk, args), asClerk);
        EXPECT_EQ(r.status, 1) << args.back();
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_FALSE(fs::exists(dir.file("backups")));
    // Run as the administrator, so the status 2 comes from the unknown subcommand and not from a
    // missing right.
    EXPECT_EQ(cli(with(boss, {"backup", "bogus"}), asBoss).status, 2);
}
