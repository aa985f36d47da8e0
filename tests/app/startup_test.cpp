// What the desktop program does before its first window, with the user's answers scripted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/errors.h"
#include "shell/auth.h"
#include "shell/settings.h"
#include "startup.h"
#include "support/test_support.h"

namespace zumraqa {
namespace {

namespace fs = std::filesystem;
using Choice = app::StartupDialogs::Choice;

// Stands in for the user: answers are taken from the front of the queues, and what the program
// reports is recorded for the tests. An exhausted queue answers Quit or an empty path, so a start
// that asks more often than expected is not fed further choices.
struct ScriptedDialogs : app::StartupDialogs {
    std::deque<Choice> choices;
    std::deque<std::string> newPaths;
    std::vector<std::string> cannotOpenMessages, errors;
    std::string demoPath;
    std::size_t demoUsers = 0;

    // Called only when a demo is made, so an empty demoPath afterwards means that none was
    // announced.
    void demoCreated(const std::string& path, const demo::DemoSummary& s) override {
        demoPath = path;
        demoUsers = s.users.size();
    }
    Choice cannotOpen(const std::string& message) override {
        cannotOpenMessages.push_back(message);
        if (choices.empty()) return Choice::Quit;
        const Choice c = choices.front();
        choices.pop_front();
        return c;
    }
    std::string newDatabasePath(const std::string&) override {
        if (newPaths.empty()) return {};
        std::string p = newPaths.front();
        newPaths.pop_front();
        return p;
    }
    // The same pair is used later to log in, which shows that the new database took its
    // administrator from this answer.
    std::optional<std::pair<std::string, std::string>> firstAdministrator() override {
        return std::pair<std::string, std::string>{"boss", "boss-pw"};
    }
    std::string otherFile(const std::string&) override { return {}; }
    void error(const std::string& message) override { errors.push_back(message); }
};

// Read as binary so that the bytes are compared unchanged. A file that cannot be opened gives an
// empty string.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The default path lies in the test's own folder.
struct Startup : ::testing::Test {
    test::TempDir dir;
    // Member initialisers run before the constructor's body, so the old value is saved before it
    // is overwritten.
    std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ScriptedDialogs dialogs;
    shell::Settings settings;
    Startup() { ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1); }
    ~Startup() override {
        // An empty saved value stands for a variable that was not set, so it is removed again.
        if (oldXdg.empty()) ::unsetenv("XDG_DATA_HOME");
        else ::setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    }
    bool defaultExists() const { return fs::exists(shell::Settings::defaultDatabasePath()); }
};

TEST_F(Startup, AConfiguredFileThatIsMissingIsReportedAndNeverBecomesADemoShop) {
    const std::string missing = dir.file("shop/missing.db");
    // The folder exists and only the file is missing, so the absence of the file at the end is not
    // merely due to a missing folder.
    fs::create_directories(dir.file("shop"));
    settings.setDatabasePath(missing);
    // No choice is scripted, so the dialog answers Quit and no connection comes back.
    EXPECT_EQ(app::openAtStart(settings, dialogs), nullptr);
    ASSERT_EQ(dialogs.cannotOpenMessages.size(), 1u);
    EXPECT_NE(dialogs.cannotOpenMessages[0].find(missing), std::string::npos) << dialogs.cannotOpenMessages[0];
    EXPECT_TRUE(dialogs.demoPath.empty());
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(defaultExists());
}

TEST_F(Startup, NewDatabaseNeverReplacesAFileAndNeedsAPathWhereNoFileIs) {
    // A file that does not open (not a database).
    const std::string bad = dir.file("bad.db");
    { std::ofstream(bad) << "not a database, but somebody's file"; }
    settings.setDatabasePath(bad);
    // Two rounds are scripted: the first names the existing bad.db and must end in an error, the
    // second names the free path new.db and must succeed. Hence exactly one error is expected
    // below.
    dialogs.choices = {Choice::NewDatabase, Choice::NewDatabase};
    dialogs.newPaths = {bad, dir.file("new.db")};
    auto conn = app::openAtStart(settings, dialogs);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(contents(bad), "not a database, but somebody's file");
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_NE(dialogs.errors[0].find(bad), std::string::npos);
    EXPECT_EQ(conn->path(), dir.file("new.db"));
    // The new path is also kept in the settings, replacing the one that did not open.
    EXPECT_EQ(settings.databasePath(), dir.file("new.db"));
    EXPECT_EQ(shell::checkLogin(*conn, "boss", "boss-pw", nullptr), shell::LoginResult::Ok);
    EXPECT_FALSE(defaultExists());
}

TEST_F(Startup, AKeyFileThatCannotBeReadIsAMessageNotAnAbort) {
    settings.setKeyFile(dir.file("no-such-key"));
    // The failure arrives through error() and a null result; an exception leaving openAtStart
    // would fail the test.
    EXPECT_EQ(app::openAtStart(settings, dialogs), nullptr);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_NE(dialogs.errors[0].find(dir.file("no-such-key")), std::string::npos);
    EXPECT_FALSE(defaultExists()) << "not even the first run's demo is made";
}

TEST_F(Startup, OnlyTheFirstRunOnTheDefaultPathMakesTheDemoShop) {
    EXPECT_TRUE(app::isFirstRun(settings));
    auto conn = app::openAtStart(settings, dialogs);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(dialogs.demoPath, shell::Settings::defaultDatabasePath());
    EXPECT_GT(dialogs.demoUsers, 0u);
    EXPECT_TRUE(dialogs.cannotOpenMessages.empty());
    // The same settings no longer count as a first run once the file exists, so a second start
    // would not be taken for one.
    EXPECT_FALSE(app::isFirstRun(settings));
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(fs::path(shell::Settings::defaultDatabasePath()).parent_path()))
        names.push_back(e.path().filename());
    // The folder's whole listing is compared, so a temporary or partial file left beside the
    // database would fail here.
    EXPECT_EQ(names, std::vector<std::string>{"DBdr.db"}) << "nothing but the finished file";
}

} // namespace
} // namespace zumraqa
