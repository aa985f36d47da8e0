/*
 * Exercises the encrypted database connection on real files: opening, transactions, bound
 * parameters, missing indexes, locking and damage. Two connections to one file stand in for two
 * programs, since SQLite locks them against each other in the same way. Their busy timeouts are
 * often set to 0, so a lock that should not be there fails at once and is not waited out. Several
 * tests depend on when a connection is closed or a read is ended, because that is when its lock
 * goes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "data/errors.h"
#include "data/query_dataset.h"
#include "data/schema.h"
#include "data/sqlcipher_connection.h"
#include "support/test_support.h"

using namespace zumraqa;
using data::Value;

TEST(Connection, WrongKeyOrMissingFileIsRefusedNamingTheFile) {
    test::TestDatabase db;
    try {
        // The path must be available both as a field of the error and in its message. FAIL records
        // a failure if open returns and does not throw.
        data::SqlCipherConnection::open(db.path(), "not-the-key");
        FAIL() << "opened with a wrong key";
    } catch (const data::OpenError& e) {
        EXPECT_EQ(e.path(), db.path());
        EXPECT_NE(std::string(e.what()).find(db.path()), std::string::npos);
    }
    // Opening must differ from SQLite's usual habit of creating a file that is not there, which
    // the check after the block confirms.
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
        // The connection is closed at the end of the block, before the raw bytes are read.
        auto c = db.connect();
        test::addAccount(*c, "ZZ-PLAINTEXT-MARKER", 8);
    }
    std::ifstream in(db.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A plain SQLite file begins with these words and holds table names and row texts readably.
    // Their absence shows that header, schema and data are all encrypted.
    EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
    EXPECT_EQ(bytes.find("ZZ-PLAINTEXT-MARKER"), std::string::npos);
    EXPECT_EQ(bytes.find("STUDENT"), std::string::npos);
    EXPECT_THROW(data::SqlCipherConnection::open(db.path(), ""), data::OpenError);
}

TEST(Connection, ScopedTransactionsRollBackUnlessCommittedAndNest) {
    test::TestDatabase db;
    auto c = db.connect();
    // Counts on the same connection, which would also see its own uncommitted rows, so a 0 after
    // the block means that the row was really rolled back.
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
            // The inner scope ends without a commit and undoes only its own row. The outer one can
            // still commit, so "kept" stays and "dropped" goes.
            data::Transaction inner(*c);
            test::addAccount(*c, "dropped", 8);
        }
        outer.commit();
    }
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(data::queryScalar(*c, "SELECT name_st FROM STUDENT").toString(), "kept");
    // Every scope has ended, with or without a commit, so the depth must be back at 0.
    EXPECT_EQ(c->scopeDepth(), 0);
}

TEST(Connection, EngineErrorsCarryTheEngineMessage) {
    test::TestDatabase db;
    auto c = db.connect();
    try {
        // The error comes from prepare itself, as SQLite looks up the tables when it compiles a
        // statement. No step is needed.
        c->prepare("SELECT * FROM no_such_table");
        FAIL();
    } catch (const data::DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("no such table"), std::string::npos);
    }
}

TEST(Connection, ParametersAreBoundByNameIgnoringCaseAndNeverSpliced) {
    test::TestDatabase db;
    auto c = db.connect();
    // Spliced into a statement, this would close the string and drop the table. Bound as a value
    // it is just a name, and since it has no % or _ LIKE matches it as it stands.
    const std::string hostile = "x'); DROP TABLE STUDENT; --";
    test::addAccount(*c, hostile, 8);
    auto st = c->prepare("SELECT name_st FROM STUDENT WHERE name_st LIKE :S121 AND type_class = :ID121");
    // The names are given without the colon and in lower case, though the statement has them in
    // capitals.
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
    // The indexes come back in a different order from the one in which they were dropped, so the
    // order is set by the check and not by the drops.
    EXPECT_EQ(data::missingIndexes(*c), (std::vector<std::string>{"Looksys_ix2", "d_z_ix2"}));
    std::vector<std::pair<int, int>> told;
    EXPECT_EQ(data::addMissingIndexes(*c, [&](int done, int total) { told.emplace_back(done, total); }), 2);
    // Progress is told once before the first index and once after each, so two indexes give three
    // calls.
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_TRUE(data::missingIndexes(*c).empty());
    EXPECT_EQ(data::addMissingIndexes(*c), 0);
}

namespace {
// Gives access to calls that only the concrete class offers here. On any other kind of connection
// the cast of a reference throws std::bad_cast.
data::SqlCipherConnection& cipher(data::Connection& c) { return dynamic_cast<data::SqlCipherConnection&>(c); }
// Counts what the given connection can see; rows that another connection has not yet committed are
// not included.
std::int64_t accountCount(data::Connection& c) { return data::queryScalar(c, "SELECT count(*) FROM STUDENT").toInt(); }
} // namespace

TEST(SharedFile, CommitRefusedAsBusyIsRolledBackAndTheNextUnitOfWorkSaves) {
    test::TestDatabase db;
    auto desk = db.connect(), other = db.connect();
    // A short wait, because the commit below is meant to fail and would otherwise hold up the
    // test.
    cipher(*desk).setBusyTimeout(50);
    test::addAccount(*other, "before", 8);
    // The other program is in the middle of reading: its lock keeps our COMMIT waiting.
    auto reading = other->prepare("SELECT name_st FROM STUDENT");
    // Preparing takes no lock. It is this first step, left unfinished, that holds the file for
    // reading.
    ASSERT_TRUE(reading->step());
    {
        data::Transaction tx(*desk);
        test::addAccount(*desk, "refused", 8);
        // The insert still works beside a reader; only the commit needs the file to itself. When
        // it is refused, the whole unit of work is given up, as the depth of 0 below shows.
        EXPECT_THROW(tx.commit(), data::BusyError);
    }
    EXPECT_EQ(desk->scopeDepth(), 0);
    // Ends the read and its lock, which the desk's next commit could not get past.
    reading->reset();
    // Nothing half-saved, and no lock left behind: the other program writes at once...
    cipher(*other).setBusyTimeout(0);
    EXPECT_NO_THROW(test::addAccount(*other, "other", 8));
    // "before" and "other": the refused row is gone.
    EXPECT_EQ(accountCount(*other), 2);
    // ...and our next unit of work is a fresh transaction, not "within a transaction".
    {
        data::Transaction tx(*desk);
        test::addAccount(*desk, "saved", 8);
        EXPECT_NO_THROW(tx.commit());
    }
    EXPECT_EQ(accountCount(*other), 3);
}

TEST(SharedFile, ALongResultReadInPartsHoldsNoLockBetweenReads) {
    test::TestDatabase db;
    auto c = db.connect(), other = db.connect();
    cipher(*other).setBusyTimeout(0);
    {
        data::Transaction tx(*c);
        // More rows than the dataset fetches at once, so the later reads must go back to the file.
        for (int i = 0; i < 1000; ++i) test::addAccount(*c, "acc" + std::to_string(i), 8);
        tx.commit();
    }
    data::QueryDataset q(*c, "q", "SELECT no_st, name_st FROM STUDENT ORDER BY no_st");
    q.open();
    for (int i = 0; i < 300; ++i) q.next(); // past the first batch, in the middle of the result
    // The screen sits idle on its list: another program can write meanwhile.
    EXPECT_NO_THROW({
        data::Transaction tx(*other);
        test::exec(*other, "UPDATE STUDENT SET mobile_st = '1' WHERE no_st = 1");
        tx.commit();
    });
    // Reading on resumes where it stood: every row once, in order.
    std::int64_t prev = q.integer("no_st"), seen = 301;
    // Open stands on the first row and 300 calls of next lead to row 301, which is where the count
    // starts. The loop must add the remaining 699. Comparing with the previous number catches a
    // row that is skipped or read twice where one batch joins the next.
    for (q.next(); !q.eof(); q.next()) {
        EXPECT_EQ(q.integer("no_st"), prev + 1);
        prev = q.integer("no_st");
        ++seen;
    }
    EXPECT_EQ(seen, 1000);
    EXPECT_EQ(q.recordCount(), 1000);
}

TEST(SharedFile, AProgramIdleAfterOpeningItsDatasetsHoldsNoLock) {
    test::TestDatabase db;
    {
        auto c = db.connect();
        for (int i = 0; i < 5; ++i) test::addAccount(*c, "acc" + std::to_string(i), 8);
    }
    // The module is not used again but must stay alive: it keeps the datasets open whose locks are
    // being tested.
    auto dm = db.dataModule(); // every start-up dataset open, as at the login screen
    auto other = db.connect();
    cipher(*other).setBusyTimeout(0);
    EXPECT_NO_THROW(test::addAccount(*other, "written meanwhile", 8));
}

TEST(SharedFile, ALockedFileIsReportedAsInUseNotAsAWrongKey) {
    test::TestDatabase db;
    auto holder = db.connect();
    // An exclusive lock shuts out readers too, so the second open cannot even read the file to try
    // its key.
    holder->execute("BEGIN EXCLUSIVE");
    try {
        data::SqlCipherConnection::open(db.path(), test::kKey);
        FAIL() << "opened a file another program holds locked";
    } catch (const data::OpenError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find("in use by another program"), std::string::npos) << msg;
        // The key passed was the right one, so a message that mentions it would send the user
        // looking in the wrong place.
        EXPECT_EQ(msg.find("key"), std::string::npos) << msg;
    }
    holder->execute("ROLLBACK");
}

TEST(SharedFile, NewFilesAreOwnerOnlyAndAnEmptyFileIsNotADatabase) {
    test::TestDatabase db;
    EXPECT_EQ(std::filesystem::status(db.path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string empty = db.path() + ".empty";
    // SQLite takes a file of zero bytes for a new database, so without a check of its own the open
    // would succeed on it.
    std::ofstream(empty).close();
    try {
        data::SqlCipherConnection::open(empty, test::kKey);
        FAIL() << "opened an empty file";
    } catch (const data::OpenError& e) {
        EXPECT_NE(std::string(e.what()).find("empty (0 bytes)"), std::string::npos) << e.what();
    }
    EXPECT_EQ(std::filesystem::file_size(empty), 0u) << "nothing written into it";
}

TEST(SharedFile, IntegrityCheckFindsAFlippedByte) {
    test::TestDatabase db;
    {
        auto c = db.connect();
        data::Transaction tx(*c);
        for (int i = 0; i < 400; ++i) test::addAccount(*c, "account number " + std::to_string(i), 8);
        tx.commit();
        // The file is sound at this point, so what the later check finds comes from the changed
        // byte.
        EXPECT_TRUE(cipher(*c).integrityProblems(false).empty());
    }
    auto working = db.connect(); // open before the damage: it meets it while working
    // Another program's write makes it read its pages anew at its next statement.
    test::exec(*db.connect(), "UPDATE users SET UserName = UserName");
    const auto size = std::filesystem::file_size(db.path());
    {
        std::fstream f(db.path(), std::ios::in | std::ios::out | std::ios::binary);
        // Byte 100 of the last 4096: in a file of 40960 bytes that is offset 36964. The same
        // position is set again before the write, because the read moves it on.
        f.seekp(static_cast<std::streamoff>(size - 4096 + 100));
        char b = 0;
        f.read(&b, 1);
        f.seekp(static_cast<std::streamoff>(size - 4096 + 100));
        b = static_cast<char>(b ^ 0x55);
        f.write(&b, 1);
    }
    // Opened, but for reading only, and every write says why.
    auto c = db.connect();
    EXPECT_FALSE(cipher(*c).integrityProblems(false).empty());
    EXPECT_NE(c->writeRefusal().find("damaged"), std::string::npos) << c->writeRefusal();
    // The constructor itself throws, so no unit of work even begins. The next line shows that a
    // single statement without a transaction is refused as well.
    EXPECT_THROW(data::Transaction tx(*c), data::DamagedError);
    EXPECT_THROW(test::exec(*c, "UPDATE users SET UserName = 'x' WHERE id = 1"), data::DamagedError);

    // The older connection has not met the damage yet, so this must be asked before its first
    // write. That write runs into it and fails, and from then on the connection refuses every
    // write, even to another table.
    EXPECT_TRUE(working->writeRefusal().empty());
    EXPECT_THROW(test::addAccount(*working, "after the damage", 8), data::DamagedError);
    EXPECT_FALSE(working->writeRefusal().empty());
    EXPECT_THROW(test::exec(*working, "UPDATE users SET UserName = 'x' WHERE id = 1"), data::DamagedError)
        << "no write anywhere once the damage is known";
}

TEST(SharedFile, ReadBurstsShareOneLockUntilIdleAndNeverHoldBackAWrite) {
    test::TestDatabase db;
    auto c = db.connect(), other = db.connect();
    cipher(*other).setBusyTimeout(0);
    // From here on a finished read keeps its lock until idle is called, so that a run of reads
    // need not lock the file each time.
    c->setReadBursts(true);
    test::addAccount(*c, "first", 8);

    // A burst of reads holds the file until the program is idle...
    EXPECT_EQ(accountCount(*c), 1);
    // The other connection does not wait, so the lock kept by the count above shows up at once as
    // BusyError.
    EXPECT_THROW(test::addAccount(*other, "waits", 8), data::BusyError);
    c->idle();
    EXPECT_NO_THROW(test::addAccount(*other, "after idle", 8));

    // ...a write in the middle of a burst is saved at once, not at the next idle moment...
    EXPECT_EQ(accountCount(*c), 2);
    test::addAccount(*c, "written mid-burst", 8);
    // Counted through the other connection, which sees only committed rows. A 3 here means that
    // the write did not wait for idle.
    EXPECT_EQ(accountCount(*other), 3);

    // ...and so is a unit of work begun in a burst.
    EXPECT_EQ(accountCount(*c), 3);
    {
        data::Transaction tx(*c);
        test::addAccount(*c, "unit of work", 8);
        tx.commit();
    }
    EXPECT_EQ(accountCount(*other), 4);
    c->idle();
    EXPECT_NO_THROW(test::addAccount(*other, "last", 8));
}
