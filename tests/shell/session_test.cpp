/*
 * Checks the shell's access rules on a scratch database: the guard codes, the identity and rights
 * a session reports, and which changes to users are refused. A test opens its own TestDatabase and
 * works beside the administrator it already holds, id 1. Where a session is needed, checkLogin
 * fills a LoggedInUser and the Session is built from that. A ScriptedInteraction records the
 * messages, so a refusal can be seen both in the result and in what the user was told.
 */
#include <gtest/gtest.h>

#include "data/dataset.h"
#include "shell/codes.h"
#include "shell/database_setup.h"
#include "shell/interaction.h"
#include "shell/session.h"
#include "shell/users.h"
#include "support/test_support.h"

using namespace zumraqa;
using data::Value;

TEST(Codes, DefaultsMatchExactlyAndASetCodeIsStoredAsAHash) {
    test::TestDatabase db;
    auto c = db.connect();
    struct Case {
        shell::Code code;
        std::string typed;
        bool ok;
    };
    // The near misses matter: a trailing space makes the supervisor code fail, so input is not
    // trimmed, one code does not open another, and the company code needs its final asterisk.
    for (const auto& k : std::vector<Case>{{shell::Code::Supervisor, "73916458", true},
                                           {shell::Code::Supervisor, "73916458 ", false},
                                           {shell::Code::Supervisor, "", false},
                                           {shell::Code::PriceRate, "478120539", true},
                                           {shell::Code::PriceRate, "73916458", false},
                                           {shell::Code::CompanyInfo, "864907*", true},
                                           {shell::Code::CompanyInfo, "864907", false}})
        EXPECT_EQ(shell::checkCode(*c, k.code, k.typed), k.ok) << k.typed;

    shell::setCode(*c, shell::Code::Supervisor, "11112222");
    EXPECT_TRUE(shell::checkCode(*c, shell::Code::Supervisor, "11112222"));
    EXPECT_FALSE(shell::checkCode(*c, shell::Code::Supervisor, "73916458"));
    EXPECT_TRUE(shell::checkCode(*c, shell::Code::PriceRate, "478120539")) << "other codes keep their default";
    // Reads the row behind the code directly: the typed digits must not occur in it, and rfind
    // with position 0 can only match the Argon2id prefix at the very start.
    const std::string stored =
        data::queryScalar(*c, "SELECT value FROM app_settings WHERE name = 'code.supervisor'").toString();
    EXPECT_EQ(stored.find("11112222"), std::string::npos);
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u);
}

TEST(Session, IdentityIsFixedAtLoginAndTheAdminFlagIsReadAfresh) {
    test::TestDatabase db;
    auto dm = db.dataModule();
    auto& c = dm->connection();
    const auto clerk = shell::addUser(c, "clerk", "pw", {"B_Sales"});
    shell::addUser(c, "admin2", "pw", {"ADMIN", "B_Setting"}); // so that the first may stop being one
    shell::LoggedInUser u;
    ASSERT_EQ(shell::checkLogin(c, test::kAdmin, test::kAdminPassword, &u), shell::LoginResult::Ok);
    shell::Session session(c, u);
    shell::ScriptedInteraction ui;

    // Another user chosen in the users dataset (as the administration screen does).
    ASSERT_TRUE(dm->ABSTable_users->locate("id", Value(clerk)));
    // The clerk is now the dataset's current row, yet the session still answers for the user who
    // logged in.
    EXPECT_EQ(session.userId(), 1);
    EXPECT_TRUE(session.isAdmin());
    EXPECT_NO_THROW(session.requireAdmin(ui));

    // The arguments are the rights to grant, then those to take away. The session is not rebuilt,
    // so the changed answer must come from reading the flag again.
    shell::setRights(c, 1, {}, {"ADMIN"});
    EXPECT_FALSE(session.isAdmin()) << "a change to one's own flag takes effect at once";
    EXPECT_THROW(session.requireAdmin(ui), data::AbortOperation);
    EXPECT_TRUE(ui.saw(shell::kAdminOnlyMessage));
    EXPECT_TRUE(session.has("B_Sales")) << "rights are those read at login";
    EXPECT_THROW(shell::setRights(c, 1, {"B_Nonsense"}, {}), std::invalid_argument);
}

TEST(Users, TheLoggedInUserAndTheLastAdministratorCannotBeDeleted) {
    test::TestDatabase db;
    auto c = db.connect();
    const auto admin2 = shell::addUser(*c, "admin2", "pw", {"ADMIN", "B_Setting"});
    const auto clerk = shell::addUser(*c, "clerk", "pw", {"B_Sales"});
    shell::LoggedInUser u;
    ASSERT_EQ(shell::checkLogin(*c, "admin2", "pw", &u), shell::LoginResult::Ok);
    shell::Session session(*c, u);
    shell::ScriptedInteraction ui;
    // Refused because the session belongs to admin2, although user 1 would remain as
    // administrator.
    EXPECT_FALSE(shell::mayDeleteUser(*c, session, ui, admin2));
    EXPECT_TRUE(ui.saw(shell::kCannotDeleteSelf));
    EXPECT_TRUE(shell::mayDeleteUser(*c, session, ui, clerk));
    EXPECT_TRUE(shell::mayDeleteUser(*c, session, ui, 1)) << "another administrator remains";
    // Without admin2's flag, user 1 is the last administrator, so the call allowed just above is
    // now refused.
    shell::setRights(*c, admin2, {}, {"ADMIN"});
    EXPECT_FALSE(shell::mayDeleteUser(*c, session, ui, 1));
    EXPECT_TRUE(ui.saw(shell::kCannotDeleteLastAdmin));
}

TEST(Users, TheLastAdministratorKeepsTheRightsToAdministerUsers) {
    test::TestDatabase db;
    auto c = db.connect();
    for (const char* right : {"ADMIN", "B_Setting"}) {
        // Administering users takes both rights, so losing either one would leave nobody able to
        // do it.
        EXPECT_THROW(shell::setRights(*c, 1, {}, {right}), shell::UserRefused) << right;
        // The flags say whether ADMIN and B_Setting would remain after the change: false and true
        // when ADMIN is taken, true and false for B_Setting.
        EXPECT_EQ(shell::rightsChangeProblem(*c, 1, std::string(right) != "ADMIN", std::string(right) == "ADMIN"),
                  shell::kCannotRevokeLastAdmin);
    }
    EXPECT_TRUE(shell::isAdmin(*c, 1)) << "a refused change stores nothing";
    // An administrator without B_Setting cannot administer users: they do not count.
    const auto half = shell::addUser(*c, "half", "pw", {"ADMIN"});
    EXPECT_THROW(shell::setRights(*c, 1, {}, {"ADMIN"}), shell::UserRefused);
    // With both rights, half counts, so user 1 may step down and the protection passes to half.
    shell::setRights(*c, half, {"B_Setting"}, {});
    shell::setRights(*c, 1, {}, {"ADMIN"});
    EXPECT_FALSE(shell::isAdmin(*c, 1));
    EXPECT_THROW(shell::setRights(*c, half, {"B_Sales"}, {"B_Setting"}), shell::UserRefused);
    EXPECT_EQ(shell::rightsChangeProblem(*c, 1, false, false), "") << "user 1 no longer administers";
}

TEST(Users, NamesAndRightsOfANewUserAreChecked) {
    test::TestDatabase db;
    auto c = db.connect();
    // Empty, blank, 36 characters, a line break, and invalid UTF-8: 0xC3 opens a two-byte sequence
    // that 0x28 cannot continue. The 35-character name accepted below fixes the limit.
    for (const std::string bad : {std::string(), std::string(" "), std::string(36, 'x'), std::string("a\nb"),
                                  std::string("\xc3\x28")})
        EXPECT_THROW(shell::addUser(*c, bad, "pw", {}), shell::UserRefused) << bad;
    EXPECT_THROW(shell::addUser(*c, "clerk", "pw", {"B_Sales", "B_Bogus"}), std::invalid_argument);
    // Still just the administrator: the unknown right left no half-made user behind.
    EXPECT_EQ(data::queryScalar(*c, "SELECT count(*) FROM users").toInt(), 1);
    EXPECT_GT(shell::addUser(*c, std::string(35, 'x'), "pw", {"B_Sales"}), 1);
}
