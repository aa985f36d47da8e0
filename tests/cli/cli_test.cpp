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
