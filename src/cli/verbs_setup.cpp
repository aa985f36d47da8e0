// Creating databases: an empty one with its first administrator, or a demo shop.
#include <filesystem>
#include <iostream>

#include "cli.h"
#include "demo/demo_database.h"
#include "shell/database_setup.h"
#include "shell/users.h"

namespace zumraqa::cli {
namespace {

// Both verbs make a new database at the path the settings give, and both refuse when a file is
// already there, so neither writes over an existing shop. They read the key before creating
// anything. `init` takes the administrator's name and password from the user, while `demo` gets
// its users back from the generator and prints them with their passwords.
int runInit(Context& ctx) {
    const std::string admin = ctx.args.option("admin").value_or("");
    // A missing --admin and an empty one end here alike.
    if (admin.empty()) throw UsageError("init needs --admin NAME");
    if (auto problem = shell::userNameProblem(admin); !problem.empty()) {
        ctx.ui->warn(problem);
        return kExitRefused;
    }
    const std::string path = ctx.settings.databasePath();
    if (std::filesystem::exists(path)) {
        ctx.ui->warn("الملف موجود مسبقاً / the file exists already: " + path);
        return kExitRefused;
    }
    const std::string key = ctx.settings.databaseKey(); // a bad key file stops here, before any file
    // Asked last, after the name and the path have passed, so nobody types a password for a
    // command that would be refused anyway.
    const std::string pw = readPassword("Password for " + admin + ": ");
    if (pw.empty()) throw UsageError("the administrator needs a password");
    // Made under a temporary name and renamed when complete: a failed init leaves no file.
    shell::createDatabase(path, key, admin, pw);
    ctx.printObject({{"database", data::Value(path)}, {"admin", data::Value(admin)}});
    return kExitOk;
}

int runDemo(Context& ctx) {
    const std::string scale = ctx.args.option("scale", "small");
    if (scale != "small" && scale != "busy") throw UsageError("--scale is small or busy");
    const std::string path = ctx.settings.databasePath();
    if (std::filesystem::exists(path)) {
        ctx.ui->warn("الملف موجود مسبقاً / the file exists already: " + path);
        return kExitRefused;
    }
    const std::string key = ctx.settings.databaseKey();
    // The generator only borrows the user interface through a plain pointer; the context keeps
    // owning it.
    const demo::DemoSummary summary = demo::createDemoDatabase(
        path, key, scale == "busy" ? demo::DemoScale::Busy : demo::DemoScale::Small, ctx.ui.get());
    std::vector<std::vector<data::Value>> rows;
    for (auto& u : summary.users) rows.push_back({u.name, u.password, u.role});
    // Left out with --json, where a line of plain text would spoil the output for a JSON reader.
    // The passwords themselves are in the rows either way.
    if (!ctx.json) *ctx.out << "Demo database: " << path << "\nUsers and their demo passwords (shown once):\n";
    ctx.printRows({"UserName", "Password", "role"}, rows);
    return kExitOk;
}

const Registrar init{{"init", "create an empty database with its first administrator",
                      "init --admin NAME   (password from ZUMRAQA_PASSWORD or asked)", {"admin"}, {}, runInit}};
const Registrar demo{{"demo", "create a demo database (small: a shop to try; busy: ten years of data)",
                      "demo [--scale small|busy]", {"scale"}, {}, runDemo}};

} // namespace
} // namespace zumraqa::cli
