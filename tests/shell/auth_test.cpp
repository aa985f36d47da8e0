/*
 * Exercises logging in, the rows a fresh database starts with, and the creation of a database
 * file. The login tests connect to a new TestDatabase and compare the result of checkLogin with
 * what the user tables hold before or after it. The file test works in an empty folder instead,
 * and its steps build on each other: a failed build, planted leftovers, a good build, then refused
 * ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "data/errors.h"
#include "data/schema.h"
#include "data/sqlcipher_connection.h"
#include "shell/auth.h"
#include "shell/database_setup.h"
#include "support/test_support.h"

using namespace zumraqa;
using data::Value;

TEST(Auth, PasswordsAreStoredAsArgon2idHashesOnly) {
    test::TestDatabase db;
    auto c = db.connect();
    const std::string hash = data::queryScalar(*c, "SELECT hash FROM user_passwords WHERE user_id = 1").toString();
    // rfind with start position 0 can only match at the front, so this is a prefix test: 0 means
    // the hash starts with the marker.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
    // The same user's Password column is NULL, so the login below succeeds with no plain text in
    // that row.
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
    // Only the plain Password is set here. B_Sales = 1 must come back as a permission, while ADMIN
    // is not given and must stay absent.
    test::exec(*c, "INSERT INTO users (UserName, Password, B_Sales) VALUES ('old', 'plain123', 1)");
    shell::LoggedInUser u;
    ASSERT_EQ(shell::checkLogin(*c, "old", "plain123", &u), shell::LoginResult::Ok);
    EXPECT_TRUE(u.has("B_Sales"));
    EXPECT_FALSE(u.has("ADMIN"));
    // The first login has cleared the plain text, so the second one below cannot be compared with
    // it. The guess with one extra character shows that a matching beginning is not enough.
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
    // For id 42 only the presence of a name is required, not its wording.
    EXPECT_FALSE(name("SELECT Type_Pay FROM Type_Pay WHERE id = :id", 42).empty());
    EXPECT_EQ(name("SELECT Diploma FROM Diplomas WHERE id = :id", 7), "الموردين");
    EXPECT_EQ(name("SELECT Diploma FROM Diplomas WHERE id = :id", 8), "الزبائن");
    EXPECT_EQ(name("SELECT YEAR_STUDY FROM YEAR_DIPLOMA WHERE ID = :id", 1), "قطاعي");
    EXPECT_EQ(name("SELECT YEAR_STUDY FROM YEAR_DIPLOMA WHERE ID = :id", 2), "جملة");
    EXPECT_EQ(data::queryScalar(*c, "SELECT count(*) FROM infoCompany").toInt(), 1);
}

// A new database file appears complete or not at all.
TEST(DatabaseFile, ANewFileIsBuiltUnderATemporaryNameAndRenamedWhenComplete) {
    test::TempDir dir;
    const std::string path = dir.file("shop.db");
    namespace fs = std::filesystem;
    auto folder = [&] {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(fs::path(path).parent_path())) names.push_back(e.path().filename());
        // Directory iteration has no defined order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    };
    // A build that fails half-way (a full disk, a bad key) leaves nothing behind.
    EXPECT_THROW(shell::buildDatabaseFile(path,
                                          [](const std::string& temp) {
                                              // The schema is written before the throw so that
                                              // there is a started file to clean up. Unwinding
                                              // destroys this connection before the exception
                                              // leaves the callback.
                                              auto c = data::SqlCipherConnection::create(temp, test::kKey);
                                              data::createSchema(*c);
                                              throw std::runtime_error("database or disk is full");
                                          }),
                 std::runtime_error);
    EXPECT_TRUE(folder().empty());
    // A build killed before (its program gone) left a temporary file: the next one removes it.
    // So did a killed demo, whose shop is built inside a database build of its own.
    for (const char* left : {".new-999999999", ".new-999999999-journal", ".new-999999998.new-999999998",
                             ".new-999999998.new-999999998-journal"})
        std::ofstream(path + left) << "half";
    auto c = shell::createDatabase(path, test::kKey, "boss", "pw");
    // The exact list proves both that the four leftovers are gone and that the finished file has
    // its final name.
    EXPECT_EQ(folder(), std::vector<std::string>{"shop.db"});
    EXPECT_EQ(shell::checkLogin(*c, "boss", "pw", nullptr), shell::LoginResult::Ok);
    // The mask keeps only the permission bits, which must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    c.reset();
    // An existing file is never replaced.
    EXPECT_THROW(shell::createDatabase(path, test::kKey, "other", "pw"), data::OpenError);
    // The first owner's login still works after the refused call, so the file kept its contents as
    // well as its name.
    auto again = data::SqlCipherConnection::open(path, test::kKey);
    EXPECT_EQ(shell::checkLogin(*again, "boss", "pw", nullptr), shell::LoginResult::Ok);
    EXPECT_THROW(shell::createDatabase(dir.file("no-such-folder/shop.db"), test::kKey, "b", "pw"), data::OpenError);
}
