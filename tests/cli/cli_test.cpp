#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/test_support.h"

using namespace zumraqa;

namespace {
test::RunResult cli(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return test::runProgram(ZUMRAQA_CLI, args, env);
}
} // namespace

TEST(Cli, InitLoginRightsAndExitStatuses) {
    test::TempDir dir;
    const std::string db = dir.file("shop.db");
    auto r = cli({"--database", db, "init", "--admin", "مدير"}, {"ZUMRAQA_PASSWORD=s3cret"});
    ASSERT_EQ(r.status, 0) << r.err;

    r = cli({"--database", db, "init", "--admin", "x"}, {"ZUMRAQA_PASSWORD=s3cret"});
    EXPECT_EQ(r.status, 1) << "an existing file is never overwritten";

    r = cli({"--database", db, "--json", "--user", "مدير", "whoami"}, {"ZUMRAQA_PASSWORD=s3cret"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["UserName"], "مدير");
    EXPECT_EQ(j["ADMIN"], 1);

    r = cli({"--database", db, "--user", "مدير", "whoami"}, {"ZUMRAQA_PASSWORD=wrong"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("ADMIN"), std::string::npos);

    r = cli({"--database", db, "whoami"});
    EXPECT_EQ(r.status, 2) << "no --user is bad usage";
    EXPECT_EQ(cli({"no-such-verb"}).status, 2);
    EXPECT_EQ(cli({"--database", db, "init", "--bogus", "1"}).status, 2);
    EXPECT_EQ(cli({"--help"}).status, 0);

    r = cli({"--database", db, "check"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(Cli, AWrongKeyOrMissingFileNamesTheFile) {
    test::TempDir dir;
    const std::string db = dir.file("shop.db");
    ASSERT_EQ(cli({"--database", db, "init", "--admin", "a"}, {"ZUMRAQA_PASSWORD=p"}).status, 0);
    {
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

TEST(Cli, UserAdministrationObeysRights) {
    test::TempDir dir;
    const std::string db = dir.file("shop.db");
    const std::vector<std::string> asBoss = {"ZUMRAQA_PASSWORD=boss-pw"};
    ASSERT_EQ(cli({"--database", db, "init", "--admin", "boss"}, asBoss).status, 0);
    auto r = cli({"--database", db, "--user", "boss", "user", "add", "clerk", "--rights", "B_Sales"},
                 {"ZUMRAQA_PASSWORD=boss-pw", "ZUMRAQA_NEW_PASSWORD=clerk-pw"});
    ASSERT_EQ(r.status, 0) << r.err;

    // The clerk may not administer users, but may change their own password.
    const std::vector<std::string> asClerk = {"ZUMRAQA_PASSWORD=clerk-pw", "ZUMRAQA_NEW_PASSWORD=x"};
    EXPECT_EQ(cli({"--database", db, "--user", "clerk", "user", "list"}, asClerk).status, 1);
    EXPECT_EQ(cli({"--database", db, "--user", "clerk", "user", "rights", "clerk", "--grant", "ADMIN"}, asClerk).status, 1);
    EXPECT_EQ(cli({"--database", db, "--user", "clerk", "settings", "set-code", "supervisor"}, asClerk).status, 1);
    EXPECT_EQ(cli({"--database", db, "--user", "clerk", "user", "passwd", "clerk"},
                  {"ZUMRAQA_PASSWORD=clerk-pw", "ZUMRAQA_NEW_PASSWORD=new-clerk-pw"})
                  .status,
              0);
    EXPECT_EQ(cli({"--database", db, "--user", "clerk", "whoami"}, {"ZUMRAQA_PASSWORD=new-clerk-pw"}).status, 0);

    r = cli({"--database", db, "--json", "--user", "boss", "user", "rights", "clerk", "--grant", "B_items,B_buy",
             "--revoke", "B_Sales"},
            asBoss);
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["B_items"], 1);
    EXPECT_EQ(j["B_Sales"], 0);
    EXPECT_EQ(cli({"--database", db, "--user", "boss", "user", "rights", "clerk", "--grant", "B_Bogus"}, asBoss).status, 2);

    r = cli({"--database", db, "--json", "--user", "boss", "user", "list"}, asBoss);
    ASSERT_EQ(r.status, 0);
    j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(r.out.find("argon2"), std::string::npos) << "no password or hash is ever listed";

    // Deleting oneself is refused; deleting the clerk needs --yes.
    EXPECT_EQ(cli({"--database", db, "--user", "boss", "user", "delete", "boss", "--yes"}, asBoss).status, 1);
    EXPECT_EQ(cli({"--database", db, "--user", "boss", "user", "delete", "clerk"}, asBoss).status, 2);
    EXPECT_EQ(cli({"--database", db, "--user", "boss", "user", "delete", "clerk", "--yes"}, asBoss).status, 0);
}
