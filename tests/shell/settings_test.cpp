/*
 * Checks where the shell's settings take the database path and key from, and how key files are
 * read and written. A configuration file replaces the defaults, and a key file replaces the
 * configured key. The files are made in a temporary directory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/settings.h"
#include "support/test_support.h"

using namespace zumraqa;

TEST(Settings, DefaultsKeyFileAndOverrides) {
    test::TempDir dir;
    // A missing file is not an error; loading it yields the defaults.
    shell::Settings none = shell::Settings::load(dir.file("missing.conf"));
    EXPECT_EQ(none.databaseKey(), "846139570268");
    EXPECT_NE(none.databasePath().find("zumraqa/DBdr.db"), std::string::npos);

    {
        // The inner block closes the stream, so the text is on disk before load reads it.
        std::ofstream f(dir.file("z.conf"));
        f << "# comment\ndatabase.path = /data/shop.db\ndatabase.key = k1\n";
    }
    shell::Settings s = shell::Settings::load(dir.file("z.conf"));
    EXPECT_EQ(s.databasePath(), "/data/shop.db");
    EXPECT_EQ(s.databaseKey(), "k1");
    {
        std::ofstream f(dir.file("key"));
        // The line break that ends the file is not part of the key.
        f << "from-file\n";
    }
    s.setKeyFile(dir.file("key"));
    EXPECT_EQ(s.databaseKey(), "from-file") << "a key file wins over the key setting";
}

TEST(Settings, AKeyFileThatHoldsNoKeyIsRefusedAndKeysAreWrittenOwnerOnly) {
    test::TempDir dir;
    { std::ofstream(dir.file("empty")) << ""; }
    { std::ofstream(dir.file("blank-line")) << "\nsecond-line-key\n"; }
    shell::Settings s;
    for (const char* bad : {"empty", "blank-line", "missing"}) {
        // Naming a bad file raises nothing yet; databaseKey throws when it reads it. In blank-line
        // the key on the second line does not count.
        s.setKeyFile(dir.file(bad));
        try {
            s.databaseKey();
            ADD_FAILURE() << bad;
        } catch (const shell::KeyFileError& e) {
            EXPECT_NE(std::string(e.what()).find(dir.file(bad)), std::string::npos) << e.what();
        }
    }
    shell::writeKeyFile(dir.file("new-key"), "k-123");
    EXPECT_EQ(shell::readKeyFile(dir.file("new-key")), "k-123");
    namespace fs = std::filesystem;
    // Mode 0600: read and write for the owner, nothing for group or others.
    EXPECT_EQ(fs::status(dir.file("new-key")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_THROW(shell::writeKeyFile(dir.file("new-key"), "other"), shell::KeyFileError) << "never replaced";
    EXPECT_EQ(shell::readKeyFile(dir.file("new-key")), "k-123");

    s.set("database.key", "secret");
    // The test has not made the conf directory, so save has to create it.
    s.save(dir.file("conf/z.conf"));
    EXPECT_EQ(fs::status(dir.file("conf/z.conf")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}
