#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "shell/settings.h"
#include "support/test_support.h"

using namespace zumraqa;

TEST(Settings, DefaultsKeyFileAndOverrides) {
    test::TempDir dir;
    shell::Settings none = shell::Settings::load(dir.file("missing.conf"));
    EXPECT_EQ(none.databaseKey(), "846139570268");
    EXPECT_NE(none.databasePath().find("zumraqa/DBdr.db"), std::string::npos);

    {
        std::ofstream f(dir.file("z.conf"));
        f << "# comment\ndatabase.path = /data/shop.db\ndatabase.key = k1\n";
    }
    shell::Settings s = shell::Settings::load(dir.file("z.conf"));
    EXPECT_EQ(s.databasePath(), "/data/shop.db");
    EXPECT_EQ(s.databaseKey(), "k1");
    {
        std::ofstream f(dir.file("key"));
        f << "from-file\n";
    }
    s.setKeyFile(dir.file("key"));
    EXPECT_EQ(s.databaseKey(), "from-file") << "a key file wins over the key setting";
}
