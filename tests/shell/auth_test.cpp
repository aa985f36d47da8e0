#include <gtest/gtest.h>

#include "shell/auth.h"
#include "shell/database_setup.h"
#include "support/test_support.h"

using namespace zumraqa;
using data::Value;

TEST(Auth, PasswordsAreStoredAsArgon2idHashesOnly) {
    test::TestDatabase db;
    auto c = db.connect();
    const std::string hash = data::queryScalar(*c, "SELECT hash FROM user_passwords WHERE user_id = 1").toString();
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(data::queryScalar(*c, "SELECT Password FROM users WHERE id = 1").isNull());
    shell::LoggedInUser u;
    EXPECT_EQ(shell::checkLogin(*c, test::kAdmin, test::kAdminPassword, &u), shell::LoginResult::Ok);
    EXPECT_EQ(u.id, 1);
    EXPECT_TRUE(u.has("ADMIN"));
    EXPECT_TRUE(u.has("B_Sales"));
    EXPECT_EQ(shell::checkLogin(*c, test::kAdmin, "wrong", nullptr), shell::LoginResult::WrongPassword);
    EXPECT_EQ(shell::checkLogin(*c, "nobody", "x", nullptr), shell::LoginResult::UnknownUser);
}

TEST(Auth, APlainStoredPasswordLogsInOnceAndIsReplacedByItsHash) {
    test::TestDatabase db;
    auto c = db.connect();
    test::exec(*c, "INSERT INTO users (UserName, Password, B_Sales) VALUES ('old', 'plain123', 1)");
    shell::LoggedInUser u;
    ASSERT_EQ(shell::checkLogin(*c, "old", "plain123", &u), shell::LoginResult::Ok);
    EXPECT_TRUE(u.has("B_Sales"));
    EXPECT_FALSE(u.has("ADMIN"));
    EXPECT_TRUE(data::queryScalar(*c, "SELECT Password FROM users WHERE UserName = 'old'").isNull());
    EXPECT_EQ(shell::checkLogin(*c, "old", "plain123", nullptr), shell::LoginResult::Ok);
    EXPECT_EQ(shell::checkLogin(*c, "old", "plain1234", nullptr), shell::LoginResult::WrongPassword);
}

TEST(Auth, ReferenceRowsOfANewDatabase) {
    test::TestDatabase db;
    auto c = db.connect();
    auto name = [&](const char* sql, int id) { return data::queryScalar(*c, sql, {{"id", Value(id)}}).toString(); };
    EXPECT_EQ(name("SELECT Type_Pay FROM Type_Pay WHERE id = :id", 1), "نقداً");
    EXPECT_EQ(name("SELECT Type_Pay FROM Type_Pay WHERE id = :id", 4), "حساب زبون");
    EXPECT_FALSE(name("SELECT Type_Pay FROM Type_Pay WHERE id = :id", 42).empty());
    EXPECT_EQ(name("SELECT Diploma FROM Diplomas WHERE id = :id", 7), "الموردين");
    EXPECT_EQ(name("SELECT Diploma FROM Diplomas WHERE id = :id", 8), "الزبائن");
    EXPECT_EQ(name("SELECT YEAR_STUDY FROM YEAR_DIPLOMA WHERE ID = :id", 1), "قطاعي");
    EXPECT_EQ(name("SELECT YEAR_STUDY FROM YEAR_DIPLOMA WHERE ID = :id", 2), "جملة");
    EXPECT_EQ(data::queryScalar(*c, "SELECT count(*) FROM infoCompany").toInt(), 1);
}
