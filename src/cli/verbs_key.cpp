// Changing the key a database file is encrypted with.
#include <filesystem>
#include <iomanip>
#include <random>
#include <sstream>

#include "cli.h"
#include "data/sqlcipher_connection.h"
#include "shell/auth.h"
#include "shell/settings.h"

namespace zumraqa::cli {
namespace {

// 32 bytes from the system's random source, as hexadecimal.
std::string randomKey() {
    std::random_device source;
    std::ostringstream out;
    for (int i = 0; i < 8; ++i) out << std::hex << std::setw(8) << std::setfill('0') << source();
    return out.str();
}

int runRekey(Context& ctx) {
    const auto keyFile = ctx.args.option("new-key-file");
    if (!keyFile || keyFile->empty()) throw UsageError("rekey needs --new-key-file FILE");
    if (!ctx.userName) throw UsageError("this command needs --user NAME");
    const std::string path = ctx.settings.databasePath();
    const std::string oldKey = ctx.settings.databaseKey();

    // The file is opened on its own: nothing else may read it while its pages are rewritten.
    auto c = data::SqlCipherConnection::open(path, oldKey);
    if (!c->writeRefusal().empty()) {
        ctx.ui->warn(c->writeRefusal());
        return kExitRefused;
    }
    shell::LoggedInUser u;
    if (shell::checkLogin(*c, *ctx.userName, readPassword("Password for " + *ctx.userName + ": "), &u) !=
        shell::LoginResult::Ok) {
        ctx.ui->warn("كلمة المرور غير صحيحة / wrong user name or password");
        return kExitRefused;
    }
    if (!shell::isAdmin(*c, u.id)) {
        ctx.ui->warn(shell::kAdminOnlyMessage);
        return kExitRefused;
    }

    // A key file that does not exist yet gets a new random key, readable by its owner only.
    const bool made = !std::filesystem::exists(*keyFile);
    if (made) shell::writeKeyFile(*keyFile, randomKey());
    try {
        const std::string newKey = shell::readKeyFile(*keyFile);
        if (newKey == oldKey) {
            ctx.ui->warn("المفتاح الجديد هو المفتاح الحالي / the new key is the key the file has now");
            return kExitRefused;
        }
        c->rekey(newKey);
        c.reset();
        data::SqlCipherConnection::open(path, newKey); // the file opens with its new key
    } catch (...) {
        if (made) std::filesystem::remove(*keyFile);
        throw;
    }
    const std::string absolute = std::filesystem::absolute(*keyFile).string();
    ctx.printObject({{"database", data::Value(path)}, {"key_file", data::Value(absolute)}});
    if (!ctx.json)
        *ctx.err << "The file now opens only with this key: pass --key-file " << absolute
                 << ", or set database.key_file = " << absolute << " in " << shell::Settings::defaultSettingsPath()
                 << ". Keep a copy of the key file: without it the data cannot be read.\n";
    return kExitOk;
}

const Registrar rekey{{"rekey", "change the key the database file is encrypted with (administrators)",
                       "--user ADMIN rekey --new-key-file FILE\n"
                       "The new key is the first line of FILE; a FILE that does not exist is made with a new "
                       "random key,\nreadable by its owner only. The current key comes from --key-file or the "
                       "settings.",
                       {"new-key-file"},
                       {},
                       runRekey}};

} // namespace
} // namespace zumraqa::cli
