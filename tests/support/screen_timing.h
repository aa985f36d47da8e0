#pragma once

// What the screens' timing runs share: the offscreen application, the database of
// $ZUMRAQA_BENCH_DB (default key) opened as its first user, and the screen shown and painted
// five times, each showing's time printed. Not tests: they are run by hand on a copy of a busy
// database.

#include "data/data_module.h"
#include "data/sqlcipher_connection.h"
#include "shell/auth.h"
#include "shell/interaction.h"
#include "shell/session.h"
#include "shell/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace zumraqa::test {

inline double msSince(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The benchmark database, its data module made, the session of its first user, and the
// questions of the screens answered by script.
struct BenchShop {
    data::DataModule dm;
    std::optional<shell::Session> session;
    shell::ScriptedInteraction ui;

    explicit BenchShop(const char* path)
        : dm(data::SqlCipherConnection::open(path, shell::Settings::kDefaultDatabaseKey)) {}
    shell::Session* current() { return &*session; }
};

// Runs `time` on the benchmark database inside an offscreen right-to-left application (unless
// a platform is chosen); its result is the program's. 2 when no database is named, 1 when it has
// no first user.
inline int runTiming(int argc, char** argv, const std::function<int(BenchShop&)>& time) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const char* path = std::getenv("ZUMRAQA_BENCH_DB");
    if (!path) {
        std::fprintf(stderr, "set ZUMRAQA_BENCH_DB to a copy of the database\n");
        return 2;
    }
    BenchShop shop(path);
    shop.dm.create();
    auto user = shell::loadUser(shop.dm.connection(), 1);
    if (!user) return 1;
    shop.session.emplace(shop.dm.connection(), *user);
    return time(shop);
}

// Shows and paints `screen` five times, printing each showing's time and what `about` says of
// what it showed.
// `before` (when given) runs inside each timed showing, just before the screen is shown.
inline void timeShowings(QWidget& screen, const std::function<std::string()>& about,
                         const std::function<void()>& before = {}) {
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        if (before) before();
        screen.show();
        QApplication::processEvents();
        const QPixmap shot = screen.grab();
        const double ms = msSince(t);
        std::printf("%s showing: %.1f ms (%s)\n", run == 0 ? "first" : "again", ms,
                    about().c_str());
        screen.hide();
        (void)shot;
    }
}

} // namespace zumraqa::test
