/*
 * Runs the command-line program as its users do and judges it by exit status, standard output and
 * error text. Tests that need a database make their own in a temporary folder with init, and later
 * commands sign in as its administrator through --user and ZUMRAQA_PASSWORD. One command hands its
 * work to the next only through files in that folder, so the order of calls within a test matters.
 * Across these tests 0 is success, 1 a refusal, 2 bad usage, and 3 a database or key file that
 * cannot be used. ASSERT guards the steps that later ones build on.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/test_support.h"

using namespace zumraqa;

namespace {
// Entries of env have the form NAME=value. Every call passes the password again, because one run's
// environment does not carry over to the next.
test::RunResult cli(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return test::runProgram(ZUMRAQA_CLI, args, env);
}
} // namespace

// The order counts: the second init has to find the file made by the first, and the sign-ins need
// the administrator stored by it.
TEST(Cli, InitLoginRightsAndExitStatuses) {
    test::TempDir dir;
    const std::string db = dir.file("shop.db");
    auto r = cli({"--database", db, "init", "--admin", "مدير"}, {"ZUMRAQA_PASSWORD=s3cret"});
    ASSERT_EQ(r.status, 0) << r.err;

    // The user name differs from the first init, so only the existing file can be the reason for
    // status 1. The sign-in that follows also shows that the refused init left the stored
    // administrator in place.
    r = cli({"--database", db, "init", "--admin", "x"}, {"ZUMRAQA_PASSWORD=s3cret"});
    EXPECT_EQ(r.status, 1) << "an existing file is never overwritten";

    // Options for the whole program stand before the verb. With --json the user comes back as an
    // object whose rights are numbers, 1 for a right that is held.
    r = cli({"--database", db, "--json", "--user", "مدير", "whoami"}, {"ZUMRAQA_PASSWORD=s3cret"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["UserName"], "مدير");
    EXPECT_EQ(j["ADMIN"], 1);

    // A failed sign-in is a refusal (1), not bad usage (2), and standard output must not show any
    // rights of the account.
    r = cli({"--database", db, "--user", "مدير", "whoami"}, {"ZUMRAQA_PASSWORD=wrong"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("ADMIN"), std::string::npos);

    r = cli({"--database", db, "whoami"});
    EXPECT_EQ(r.status, 2) << "no --user is bad usage";
    // Usage is judged before the database: a plain init on this existing file would give 1, but
    // the unknown option makes it 2.
    EXPECT_EQ(cli({"no-such-verb"}).status, 2);
    EXPECT_EQ(cli({"--database", db, "init", "--bogus", "1"}).status, 2);
    EXPECT_EQ(cli({"--help"}).status, 0);

    // The check needs neither a user nor a password, only a file that opens with its key.
    r = cli({"--database", db, "check"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// Both ways of failing to open give status 3, and the message must hold the full path so that the
// user can tell which file was meant.
TEST(Cli, AWrongKeyOrMissingFileNamesTheFile) {
    test::TempDir dir;
    const std::string db = dir.file("shop.db");
    // Made without --key-file, so the file is under the default key and the key written next
    // cannot fit it.
    ASSERT_EQ(cli({"--database", db, "init", "--admin", "a"}, {"ZUMRAQA_PASSWORD=p"}).status, 0);
    {
        // The inner block closes the stream, so the key is on disk before the program reads it.
        std::ofstream k(dir.file("key"));
        k << "another-key\n";
    }
    auto r = cli({"--database", db, "--key-file", dir.file("key"), "check"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(db), std::string::npos) << r.err;
    r = cli({"--database", dir.file("none.db"), "check"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(dir.file("none.db")), std::string::npos);
}

// Two variables carry passwords here: ZUMRAQA_PASSWORD signs in, and ZUMRAQA_NEW_PASSWORD is the
// one to store for the user being added or changed.
TEST(Cli, UserAdministrationObeysRights) {
    test::TempDir dir;
    const std::string db = dir.file("shop.db");
    const std::vector<std::string> asBoss = {"ZUMRAQA_PASSWORD=boss-pw"};
    ASSERT_EQ(cli({"--database", db, "init", "--admin", "boss"}, asBoss).status, 0);
    // The administrator's password signs in while the other becomes the clerk's first password.
    // The clerk's own commands below depend on that pair not being mixed up.
    auto r = cli({"--database", db, "--user", "boss", "user", "add", "clerk", "--rights", "B_Sales"},
                 {"ZUMRAQA_PASSWORD=boss-pw", "ZUMRAQA_NEW_PASSWORD=clerk-pw"});
    ASSERT_EQ(r.status, 0) << r.err;

    // The clerk may not administer users, but may change their own password.
    const std::vector<std::string> asClerk = {"ZUMRAQA_PASSWORD=clerk-pw", "ZUMRAQA_NEW_PASSWORD=x"};
    // Status 1 could also mean a failed sign-in, but the password change below succeeds with the
    // same password, so these three refusals come from missing rights.
    EXPECT_EQ(cli({"--database", db, "--user", "clerk", "user", "list"}, asClerk).status, 1);
    EXPECT_EQ(cli({"--database", db, "--user", "clerk", "user", "rights", "clerk", "--grant", "ADMIN"}, asClerk).status, 1);
    EXPECT_EQ(cli({"--database", db, "--user", "clerk", "settings", "set-code", "supervisor"}, asClerk).status, 1);
    EXPECT_EQ(cli({"--database", db, "--user", "clerk", "user", "passwd", "clerk"},
                  {"ZUMRAQA_PASSWORD=clerk-pw", "ZUMRAQA_NEW_PASSWORD=new-clerk-pw"})
                  .status,
              0);
    // Signing in with the changed password shows that it was stored, not merely accepted.
    EXPECT_EQ(cli({"--database", db, "--user", "clerk", "whoami"}, {"ZUMRAQA_PASSWORD=new-clerk-pw"}).status, 0);

    // One call takes a comma-separated list to grant and another right to revoke, and prints the
    // resulting rights. B_Sales was given when the clerk was added, so its 0 is a real change.
    r = cli({"--database", db, "--json", "--user", "boss", "user", "rights", "clerk", "--grant", "B_items,B_buy",
             "--revoke", "B_Sales"},
            asBoss);
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["B_items"], 1);
    EXPECT_EQ(j["B_Sales"], 0);
    // A right that does not exist is bad usage (2), even for an administrator who may change
    // rights.
    EXPECT_EQ(cli({"--database", db, "--user", "boss", "user", "rights", "clerk", "--grant", "B_Bogus"}, asBoss).status, 2);

    r = cli({"--database", db, "--json", "--user", "boss", "user", "list"}, asBoss);
    ASSERT_EQ(r.status, 0);
    j = nlohmann::json::parse(r.out);
    // The administrator and the clerk: the refused commands in between added nobody.
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(r.out.find("argon2"), std::string::npos) << "no password or hash is ever listed";

    // Deleting oneself is refused; deleting the clerk needs --yes.
    EXPECT_EQ(cli({"--database", db, "--user", "boss", "user", "delete", "boss", "--yes"}, asBoss).status, 1);
    // Without --yes the clerk must survive, or the confirmed delete on the next line would have
    // nobody to remove.
    EXPECT_EQ(cli({"--database", db, "--user", "boss", "user", "delete", "clerk"}, asBoss).status, 2);
    EXPECT_EQ(cli({"--database", db, "--user", "boss", "user", "delete", "clerk", "--yes"}, asBoss).status, 0);
}

// What the screens would refuse, the command line refuses too, and stores nothing.
TEST(Cli, UsersAndAccountsRefuseWhatTheScreensWould) {
    test::TempDir dir;
    const std::string db = dir.file("shop.db");
    // The same environment serves every case. It always holds a new password, so a refused "user
    // add" cannot be put down to a missing one.
    const std::vector<std::string> asBoss = {"ZUMRAQA_PASSWORD=boss-pw", "ZUMRAQA_NEW_PASSWORD=new-pw"};
    ASSERT_EQ(cli({"--database", db, "init", "--admin", "boss"}, asBoss).status, 0);
    const std::vector<std::string> base = {"--database", db, "--user", "boss"};
    // The args are the verb and its options, appended to the common beginning. The loop prints
    // args[0] and args[1] on failure, so every case needs at least two entries.
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Status 2 marks a value that cannot be read or a right that does not exist; status 1 marks
    // one that is readable but not allowed. So the balance "0x10" gives 2, as it is not taken for
    // a number, while "1e308" is a number beyond the bounds and gives 1. Likewise the time
    // "25:00:00" gives 2, and a name of 36 characters gives 1.
    const Case cases[] = {
        {{"user", "add", ""}, 1},
        {{"user", "add", "   "}, 1},
        {{"user", "add", std::string(36, 'a')}, 1},
        {{"user", "add", "bad\xff"}, 1},
        {{"user", "add", "tab\tname"}, 1},
        {{"user", "add", "clerk", "--rights", "B_Sales,B_Bogus"}, 2},
        // The last administrator keeps what administering users needs.
        {{"user", "rights", "boss", "--revoke", "ADMIN"}, 1},
        {{"user", "rights", "boss", "--revoke", "B_Setting"}, 1},
        {{"user", "rights", "boss", "--revoke", "B_Nonsense"}, 2},
        {{"account", "add", "x", "--type", "8", "--time", "abc"}, 2},
        {{"account", "add", "x", "--type", "8", "--time", "25:00:00"}, 2},
        {{"account", "add", "bad\xc3", "--type", "8"}, 1},
        {{"account", "add", "ctl\x07name", "--type", "8"}, 1},
        {{"account", "add", std::string(36, 'b'), "--type", "8"}, 1},
        {{"account", "add", "x", "--type", "8", "--mobile", "09\x1b"}, 1},
        {{"user", "add", " spaced "}, 1},
        {{"account", "add", "\x01" "lead", "--type", "8"}, 1},
        {{"account", "add", "c1\xC2\x85name", "--type", "8"}, 1},
        {{"account", "add", "x", "--type", "8", "--opening-balance", "1e308"}, 1},
        {{"account", "add", "x", "--type", "8", "--opening-balance", "-1e12"}, 1},
        {{"account", "add", "x", "--type", "8", "--opening-balance", "0x10"}, 2},
    };
    // All cases share one database. As each must store nothing, their order makes no difference,
    // and the lists read afterwards catch any case that left something behind.
    for (const Case& c : cases) {
        // A fresh copy of the common arguments each time, so that one case's words do not pile up
        // in the next.
        std::vector<std::string> args = base;
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = cli(args, asBoss);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << " " << c.args.back() << ": " << r.err;
        // A status alone is not enough: each refusal must also say something on the error stream.
        EXPECT_FALSE(r.err.empty());
    }
    auto r = cli({"--database", db, "--json", "--user", "boss", "user", "list"}, asBoss);
    ASSERT_EQ(r.status, 0) << r.err;
    auto users = nlohmann::json::parse(r.out);
    // Only the administrator from init is left, with both rights intact, so neither the refused
    // additions nor the refused revokes changed a user.
    ASSERT_EQ(users.size(), 1u) << r.out;
    EXPECT_EQ(users[0]["ADMIN"], 1);
    EXPECT_EQ(users[0]["B_Setting"], 1);
    r = cli({"--database", db, "--json", "--user", "boss", "account", "list"}, asBoss);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out).size(), 0u) << r.out;

    // With a second administrator the first may give up the right; a good time is kept.
    ASSERT_EQ(cli({"--database", db, "--user", "boss", "user", "add", "boss2", "--rights", "ADMIN,B_Setting"}, asBoss)
                  .status,
              0);
    // The table above has this very revoke with status 1. It passes now because boss2 holds both
    // ADMIN and B_Setting, so somebody can still administer users.
    EXPECT_EQ(cli({"--database", db, "--user", "boss", "user", "rights", "boss", "--revoke", "ADMIN"}, asBoss).status, 0);
    // The account is added after boss has given up ADMIN, and the reply shows the time exactly as
    // it was typed.
    r = cli({"--database", db, "--json", "--user", "boss", "account", "add", "x", "--type", "8", "--time", "09:30:00"},
            asBoss);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["TIMECREATE"], "09:30:00");
}

TEST(Cli, WordsRefusesAnAmountTooLongForADouble) {
    // A double ends near 1.8e308, and 30000 nines are close to 1e30000, so the amount is well
    // formed but has no finite value.
    auto r = cli({"words", std::string(30000, '9')});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("out of range"), std::string::npos) << r.err.substr(0, 200);
    EXPECT_LT(r.err.size(), 200u) << "the refusal names the amount by its beginning";
    // This one is both too long and malformed. Only the status is fixed here, not which of the two
    // faults the message names.
    r = cli({"words", "1" + std::string(30000, '0') + "x"});
    EXPECT_EQ(r.status, 2);
    // The opposite end: 1e-30001 is far below the smallest double but close enough to zero to be
    // accepted. Being too small must not be mistaken for being out of range.
    r = cli({"words", "0." + std::string(30000, '0') + "1", "12.5"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Signs, points and exponents without their digits are not amounts, and neither is an empty
    // argument.
    for (const char* bad : {"", ".", "1e", "--", "1.2.3", "+", "e5"})
        EXPECT_EQ(cli({"words", bad}).status, 2) << bad;
}

// A database is made complete or not at all, and a key file that holds no key stops
// everything before a file is made.
TEST(Cli, InitAndDemoLeaveNoFileWhenTheyFail) {
    test::TempDir dir;
    const std::string db = dir.file("shop.db");
    { std::ofstream(dir.file("empty-key")) << ""; }
    // The file holds no bytes, so there is no key in it. The command must stop with 3 before it
    // makes a database under some other key.
    auto r = cli({"--database", db, "--key-file", dir.file("empty-key"), "init", "--admin", "boss"},
                 {"ZUMRAQA_PASSWORD=pw"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("empty"), std::string::npos) << r.err;
    // Counting line ends makes sure that the user gets one message and not a trail of follow-on
    // errors.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    r = cli({"--database", db, "--key-file", dir.file("empty-key"), "demo"});
    EXPECT_EQ(r.status, 3) << r.err;
    // Checked after both commands, so neither init nor demo left a file.
    EXPECT_FALSE(std::filesystem::exists(db));

    // A folder that cannot be written to.
    std::filesystem::create_directory(dir.file("ro"));
    // Read and execute let the owner list and enter the folder, but without write no file can be
    // made in it.
    std::filesystem::permissions(dir.file("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::access(dir.file("ro").c_str(), W_OK) != 0) { // not when the tests run as root
        r = cli({"--database", dir.file("ro/shop.db"), "init", "--admin", "boss"}, {"ZUMRAQA_PASSWORD=pw"});
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // This holds on both paths: if the block was skipped, nothing was tried in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("ro")));

    // After the failures the same command runs, and the file is its owner's only.
    r = cli({"--database", db, "init", "--admin", "boss"}, {"ZUMRAQA_PASSWORD=pw"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The mask keeps just the permission bits, and the comparison is exact: one more bit for the
    // group or others fails it.
    EXPECT_EQ(std::filesystem::status(db).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The whole folder is listed, so a temporary or journal file left by a failed or a successful
    // run would show up as an extra name.
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(db).parent_path()))
        names.push_back(e.path().filename());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"empty-key", "ro", "shop.db"}));
}

// A shop sets its own key: rekey rewrites the file under a key from a key file (made
// owner-only when it does not exist) and the old key no longer opens it.
TEST(Cli, RekeyChangesTheFilesKeyForAdministratorsOnly) {
    test::TempDir dir;
    const std::string db = dir.file("shop.db"), key = dir.file("shop.key");
    const std::vector<std::string> asBoss = {"ZUMRAQA_PASSWORD=boss-pw", "ZUMRAQA_NEW_PASSWORD=clerk-pw"};
    ASSERT_EQ(cli({"--database", db, "init", "--admin", "boss"}, asBoss).status, 0);
    ASSERT_EQ(cli({"--database", db, "--user", "boss", "user", "add", "clerk", "--rights", "B_Sales"}, asBoss).status, 0);
    // The password is the clerk's own, so status 1 comes from the missing right. The key file must
    // not exist afterwards, which means that the right is checked before the file is made.
    EXPECT_EQ(cli({"--database", db, "--user", "clerk", "rekey", "--new-key-file", key}, {"ZUMRAQA_PASSWORD=clerk-pw"})
                  .status,
              1);
    EXPECT_FALSE(std::filesystem::exists(key)) << "a refused rekey makes no key file";
    // There is no default for the new key: without --new-key-file even an administrator gets bad
    // usage.
    EXPECT_EQ(cli({"--database", db, "--user", "boss", "rekey"}, asBoss).status, 2);

    auto r = cli({"--database", db, "--user", "boss", "rekey", "--new-key-file", key}, asBoss);
    ASSERT_EQ(r.status, 0) << r.err;
    // The hint goes to the error stream although the command succeeded.
    EXPECT_NE(r.err.find("database.key_file"), std::string::npos) << "says how to open it from now on";
    EXPECT_EQ(std::filesystem::status(key).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Without --key-file the program falls back on the default key, which fitted this file until
    // the rekey.
    EXPECT_EQ(cli({"--database", db, "--user", "boss", "whoami"}, asBoss).status, 3) << "the default key is gone";
    EXPECT_EQ(cli({"--database", db, "--key-file", key, "--user", "boss", "whoami"}, asBoss).status, 0);

    // Again, to a key the shop wrote itself.
    { std::ofstream(dir.file("chosen.key")) << "our-own-key\n"; }
    // Here the key file already exists, so its content becomes the new key. Opening needs
    // --key-file with the present key, because the default one stopped working after the first
    // rekey.
    r = cli({"--database", db, "--key-file", key, "--user", "boss", "rekey", "--new-key-file", dir.file("chosen.key")},
            asBoss);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(cli({"--database", db, "--key-file", dir.file("chosen.key"), "--user", "boss", "whoami"}, asBoss).status,
              0);
}

// The supervisor code need not be an argument, which every local user can read.
TEST(Cli, TheSupervisorCodeComesFromTheEnvironment) {
    test::TempDir dir;
    const std::string db = dir.file("shop.db");
    ASSERT_EQ(cli({"--database", db, "init", "--admin", "boss"}, {"ZUMRAQA_PASSWORD=pw"}).status, 0);
    // Makes a sale to delete. Its id is taken from the JSON reply, so the test does not assume
    // which number the database gives.
    auto r = cli({"--database", db, "--json", "--user", "boss", "sale", "new", "--pay", "1"}, {"ZUMRAQA_PASSWORD=pw"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string id = std::to_string(nlohmann::json::parse(r.out)["id"].get<long long>());
    // The three deletes differ only in the code. A missing code is bad usage (2), a wrong one a
    // refusal (1), and both must leave the sale for the last delete to find.
    EXPECT_EQ(cli({"--database", db, "--user", "boss", "sale", "delete", id, "--yes"}, {"ZUMRAQA_PASSWORD=pw"}).status,
              2)
        << "no code at all";
    EXPECT_EQ(cli({"--database", db, "--user", "boss", "sale", "delete", id, "--yes"},
                  {"ZUMRAQA_PASSWORD=pw", "ZUMRAQA_CODE=wrong"})
                  .status,
              1);
    r = cli({"--database", db, "--user", "boss", "sale", "delete", id, "--yes"},
            {"ZUMRAQA_PASSWORD=pw", "ZUMRAQA_CODE=73916458"});
    EXPECT_EQ(r.status, 0) << r.err;
}
