/*
 * Puts the command-line program against one database file under two strains: several processes
 * writing at once, and a byte changed behind its back. In the first test threads merely start
 * processes and collect their results, so the contest is over the file itself. In the second the
 * rows are added through the data library, then the program is run before and after the damage to
 * compare its answers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "data/sqlcipher_connection.h"
#include "shell/settings.h"
#include "support/test_support.h"

using namespace zumraqa;

namespace {
// Both tests use one password: init stores it for the user "a", and the later commands sign in
// with it.
test::RunResult cli(const std::vector<std::string>& args) {
    return test::runProgram(ZUMRAQA_CLI, args, {"ZUMRAQA_PASSWORD=p"});
}
} // namespace

// Several programs write the same file: each command's reads end before its password check
// and its writes wait their turn, so none of them fails for the others.
TEST(CliStore, ProgramsWritingTheSameFileAtOnceAllSucceed) {
    test::TempDir dir;
    const std::string db = dir.file("shop.db");
    ASSERT_EQ(cli({"--database", db, "init", "--admin", "a"}).status, 0);
    constexpr int kWriters = 3, kEach = 6;
    // Each thread appends to its own inner vector, and the outer one has its full size before any
    // thread starts. That is why no mutex is needed; growing the outer vector while threads run
    // would break it.
    std::vector<std::vector<test::RunResult>> results(kWriters);
    std::vector<std::thread> writers;
    // The writer number is captured by value because the loop goes on changing it. The references
    // stay valid because the threads are joined within this scope.
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            // Names carry writer and turn, from w0-0 to w2-5, so no two commands add the same
            // name.
            for (int i = 0; i < kEach; ++i)
                results[w].push_back(cli({"--database", db, "--user", "a", "account", "add",
                                          "w" + std::to_string(w) + "-" + std::to_string(i), "--type", "8"}));
        });
    // All threads must end before their results are read.
    for (auto& t : writers) t.join();
    for (auto& rs : results)
        for (auto& r : rs) EXPECT_EQ(r.status, 0) << r.err;
    auto list = cli({"--database", db, "--json", "--user", "a", "account", "list", "--type", "8"});
    ASSERT_EQ(list.status, 0) << list.err;
    // Each account is one object in the list, so counting opening braces counts accounts: 3
    // writers times 6 gives 18. This catches a write that reported success but was lost.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '{'), kWriters * kEach);
}

TEST(CliStore, CheckFindsADamagedFileAndWritesToItAreRefused) {
    test::TempDir dir;
    const std::string db = dir.file("shop.db");
    ASSERT_EQ(cli({"--database", db, "init", "--admin", "a"}).status, 0);
    {
        // The connection lives only in this block, so it is closed before the file is altered. It
        // opens with the default key because init was given no key file.
        auto c = data::SqlCipherConnection::open(db, shell::Settings::kDefaultDatabaseKey);
        data::Transaction tx(*c);
        for (int i = 0; i < 300; ++i) test::addAccount(*c, "account " + std::to_string(i), 8);
        tx.commit();
    }
    // Shows that the file is sound first, so the failure below can only come from the changed
    // byte.
    EXPECT_EQ(cli({"--database", db, "check"}).status, 0);
    const auto size = std::filesystem::file_size(db);
    {
        std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(static_cast<std::streamoff>(size / 2));
        char b = 0;
        f.read(&b, 1);
        // The read moved the position on by one, and a file stream needs a seek between reading
        // and writing.
        f.seekp(static_cast<std::streamoff>(size / 2));
        // Flipping bits with XOR changes the byte whatever it held: 0x00 becomes 0x55 and 0x55
        // becomes 0x00. Writing a fixed value might change nothing.
        b = static_cast<char>(b ^ 0x55);
        f.write(&b, 1);
    }
    auto r = cli({"--database", db, "check"});
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    // Any failure status will do here; what matters is that the refusal gives the damage as its
    // reason.
    r = cli({"--database", db, "--user", "a", "account", "add", "more", "--type", "8"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    // Still open for reading, with the warning on every command.
    r = cli({"--database", db, "--user", "a", "whoami"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("open for reading only"), std::string::npos) << r.err;
}
