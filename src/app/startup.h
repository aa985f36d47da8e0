#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "data/database.h"
#include "demo/demo_database.h"

namespace zumraqa::shell {
class Settings;
}

namespace zumraqa::app {

// The questions the start-up puts to the user: dialogs in the desktop program, a script in
// tests.
class StartupDialogs {
public:
    enum class Choice { NewDatabase, OtherFile, Quit };
    virtual ~StartupDialogs() = default;
    // A demo shop was made at `path`: its users and their passwords, shown once.
    virtual void demoCreated(const std::string& path, const demo::DemoSummary& summary) = 0;
    // The database cannot be opened (the message names the file): what now?
    virtual Choice cannotOpen(const std::string& message) = 0;
    // Where a new database goes (a folder to start in is given); empty when given up.
    virtual std::string newDatabasePath(const std::string& folder) = 0;
    // The first administrator's name and password; none when given up.
    virtual std::optional<std::pair<std::string, std::string>> firstAdministrator() = 0;
    // Another existing file to open; empty when given up.
    virtual std::string otherFile(const std::string& folder) = 0;
    virtual void error(const std::string& message) = 0;
};

// Opens the database the settings name, as the desktop program starts. Only the first run
// on the default path (no database path set, no file there) makes a demo shop; a path that
// was set and names no file is reported like any file that cannot be opened, with the
// choice of a new database or another file. A new database is made only where no file is.
// Null when the user quits or the key cannot be read (the message has been shown).
std::unique_ptr<data::Connection> openAtStart(shell::Settings& settings, StartupDialogs& dialogs,
                                              const std::function<void(int, int)>& indexProgress = {});

// True when this start is the first run on the default path.
bool isFirstRun(const shell::Settings& settings);

} // namespace zumraqa::app
