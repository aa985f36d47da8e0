// Who is logged in, and whether the database and its data module open cleanly.
#include "cli.h"
#include "data/sqlcipher_connection.h"
#include "shell/database_setup.h"

namespace zumraqa::cli {
namespace {

int runWhoami(Context& ctx) {
    const auto& u = ctx.user();
    std::vector<std::pair<std::string, data::Value>> fields = {{"id", data::Value(u.id)},
                                                               {"UserName", data::Value(u.name)}};
    for (auto& r : shell::rightNames()) fields.emplace_back(r, data::Value(u.has(r)));
    ctx.printObject(fields);
    return kExitOk;
}

int runCheck(Context& ctx) {
    data::DataModule dm(shell::openDatabase(ctx.settings));
    // The engine's own integrity check first: a damaged file is the failure that matters
    // most, and the datasets may still open over it.
    std::vector<std::string> damage;
    if (auto* cipher = dynamic_cast<data::SqlCipherConnection*>(&dm.connection()))
        damage = cipher->integrityProblems(false);
    const auto failures = dm.create();
    std::vector<std::vector<data::Value>> rows;
    rows.push_back({"integrity", damage.empty() ? "ok" : "damaged", damage.empty() ? "" : damage.front()});
    for (std::size_t i = 1; i < damage.size(); ++i) rows.push_back({"integrity", "damaged", damage[i]});
    for (auto* d : dm.datasets()) {
        std::string problem;
        for (auto& f : failures)
            if (f.dataset == d->name()) problem = f.message;
        rows.push_back({d->name(), d->active() ? "open" : (problem.empty() ? "closed" : "failed"), problem});
    }
    ctx.printRows({"dataset", "state", "error"}, rows);
    if (!damage.empty())
        ctx.ui->warn("الملف تالف، استرجع نسخة احتياطية — the database file is damaged (" +
                     std::to_string(damage.size()) + " problem(s) found); restore it from a backup");
    return damage.empty() && failures.empty() ? kExitOk : kExitFailure;
}

const Registrar whoami{{"whoami", "log in and show the user's rights", "--user NAME whoami", {}, {}, runWhoami}};
const Registrar check{{"check", "open the database and every start-up dataset, and report", "check", {}, {}, runCheck}};

} // namespace
} // namespace zumraqa::cli
