#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "data/errors.h"
#include "data/schema.h"
#include "data/sqlcipher_connection.h"
#include "support/test_support.h"

using namespace zumraqa;
using data::Value;

TEST(Connection, WrongKeyOrMissingFileIsRefusedNamingTheFile) {
    test::TestDatabase db;
    try {
        data::SqlCipherConnection::open(db.path(), "not-the-key");
        FAIL() << "opened with a wrong key";
    } catch (const data::OpenError& e) {
        EXPECT_EQ(e.path(), db.path());
        EXPECT_NE(std::string(e.what()).find(db.path()), std::string::npos);
    }
    const std::string missing = db.path() + ".missing";
    try {
        data::SqlCipherConnection::open(missing, test::kKey);
        FAIL() << "opened a missing file";
    } catch (const data::OpenError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(missing)) << "opening must not create the file";
}

TEST(Connection, FileIsUnreadableWithoutItsKey) {
    test::TestDatabase db;
    {
        auto c = db.connect();
        test::addAccount(*c, "ZZ-PLAINTEXT-MARKER", 8);
    }
    std::ifstream in(db.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
    EXPECT_EQ(bytes.find("ZZ-PLAINTEXT-MARKER"), std::string::npos);
    EXPECT_EQ(bytes.find("STUDENT"), std::string::npos);
    EXPECT_THROW(data::SqlCipherConnection::open(db.path(), ""), data::OpenError);
}

TEST(Connection, ScopedTransactionsRollBackUnlessCommittedAndNest) {
    test::TestDatabase db;
    auto c = db.connect();
    auto count = [&] { return data::queryScalar(*c, "SELECT count(*) FROM STUDENT").toInt(); };
    {
        data::Transaction tx(*c);
        test::addAccount(*c, "a", 8);
    } // no commit
    EXPECT_EQ(count(), 0);
    {
        data::Transaction outer(*c);
        test::addAccount(*c, "kept", 8);
        {
            data::Transaction inner(*c);
            test::addAccount(*c, "dropped", 8);
        }
        outer.commit();
    }
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(data::queryScalar(*c, "SELECT name_st FROM STUDENT").toString(), "kept");
    EXPECT_EQ(c->scopeDepth(), 0);
}

TEST(Connection, EngineErrorsCarryTheEngineMessage) {
    test::TestDatabase db;
    auto c = db.connect();
    try {
        c->prepare("SELECT * FROM no_such_table");
        FAIL();
    } catch (const data::DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("no such table"), std::string::npos);
    }
}

TEST(Connection, ParametersAreBoundByNameIgnoringCaseAndNeverSpliced) {
    test::TestDatabase db;
    auto c = db.connect();
    const std::string hostile = "x'); DROP TABLE STUDENT; --";
    test::addAccount(*c, hostile, 8);
    auto st = c->prepare("SELECT name_st FROM STUDENT WHERE name_st LIKE :S121 AND type_class = :ID121");
    st->bind("s121", Value(hostile));
    st->bind("id121", Value(8));
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->column(0).toString(), hostile);
    EXPECT_TRUE(c->tableExists("STUDENT"));
}

// A file made before an index joined the schema gets it once, and then nothing more.
TEST(Connection, MissingSpeedIndexesAreAddedOnce) {
    test::TestDatabase db;
    auto c = db.connect();
    EXPECT_TRUE(data::missingIndexes(*c).empty());
    c->execute("DROP INDEX d_z_ix2");
    c->execute("DROP INDEX Looksys_ix2");
    EXPECT_EQ(data::missingIndexes(*c), (std::vector<std::string>{"Looksys_ix2", "d_z_ix2"}));
    std::vector<std::pair<int, int>> told;
    EXPECT_EQ(data::addMissingIndexes(*c, [&](int done, int total) { told.emplace_back(done, total); }), 2);
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_TRUE(data::missingIndexes(*c).empty());
    EXPECT_EQ(data::addMissingIndexes(*c), 0);
}
