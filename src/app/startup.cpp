/*
 * Decides which database the desktop program opens and lets the user correct a failed choice.
 * openAtStart reads the key, makes a demo shop on a first run, then tries to open the file until
 * it succeeds or the start is given up. The settings carry the state between tries: each answer
 * changes the database path there, and the next try reads it again.
 */
#include "startup.h"

#include <filesystem>

#include "data/errors.h"
#include "shell/database_setup.h"
#include "shell/settings.h"

namespace zumraqa::app {

namespace fs = std::filesystem;

bool isFirstRun(const shell::Settings& settings) {
    std::error_code ec;
    // Both conditions are needed: a path that was set but has no file must not be filled with a
    // demo. The error_code overload keeps a failed check from throwing.
    return settings.get("database.path").empty() && !fs::exists(settings.databasePath(), ec);
}

namespace {
std::string folderOf(const std::string& path) {
    // Made absolute first, a bare name such as "shop.db" gives the working folder instead of an
    // empty one.
    const fs::path p = fs::absolute(fs::path(path)).parent_path();
    return p.string();
}

// Makes a new database where the user says; false when the user gives up.
bool makeNewDatabase(shell::Settings& settings, const std::string& key, StartupDialogs& dialogs) {
    const std::string path = dialogs.newDatabasePath(folderOf(settings.databasePath()));
    if (path.empty()) return false;
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone also counts as taken.
    if (fs::exists(fs::symlink_status(path, ec))) {
        dialogs.error("الملف موجود مسبقاً / the file exists already: " + path +
                      "\nقاعدة البيانات الجديدة تحتاج مساراً لا ملف فيه / a new database needs a path where no file is");
        return false;
    }
    const auto admin = dialogs.firstAdministrator();
    if (!admin) return false;
    shell::createDatabase(path, key, admin->first, admin->second);
    // The path is stored only after the creation succeeded; if that throws, the settings still
    // name the former file.
    settings.setDatabasePath(path);
    return true;
}
} // namespace

std::unique_ptr<data::Connection> openAtStart(shell::Settings& settings, StartupDialogs& dialogs,
                                              const std::function<void(int, int)>& indexProgress) {
    std::string key;
    try {
        key = settings.databaseKey();
    } catch (const shell::KeyFileError& e) {
        dialogs.error(e.what());
        return nullptr;
    }
    if (isFirstRun(settings)) {
        // A small demo shop to click through, made complete or not at all.
        const std::string path = settings.databasePath();
        try {
            fs::create_directories(fs::path(path).parent_path());
            const demo::DemoSummary summary = demo::createDemoDatabase(path, key, demo::DemoScale::Small);
            dialogs.demoCreated(path, summary);
        } catch (const std::exception& e) {
            // A failed demo does not end the start: the loop below tries the path anyway and can
            // offer the user a choice.
            dialogs.error(e.what());
        }
    }
    for (;;) {
        try {
            return shell::openDatabase(settings, indexProgress);
        } catch (const data::OpenError& e) {
            switch (dialogs.cannotOpen(e.what())) {
            case StartupDialogs::Choice::NewDatabase:
                // An exception thrown inside a handler is not caught by the handlers beside it, so
                // this one needs its own try. After a failure or a refusal, break leaves only the
                // switch and the loop tries the path again.
                try {
                    makeNewDatabase(settings, key, dialogs);
                } catch (const std::exception& failed) {
                    dialogs.error(failed.what());
                }
                break;
            case StartupDialogs::Choice::OtherFile:
                if (const std::string f = dialogs.otherFile(folderOf(settings.databasePath())); !f.empty())
                    settings.setDatabasePath(f);
                break;
            case StartupDialogs::Choice::Quit: return nullptr;
            }
        } catch (const std::exception& e) {
            dialogs.error(e.what());
            return nullptr;
        }
    }
}

} // namespace zumraqa::app
