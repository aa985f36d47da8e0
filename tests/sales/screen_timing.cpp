// Times the sales screen opening on the last invoice of $ZUMRAQA_BENCH_DB (default key): the
// screen made, shown, its lines and sum read and painted. With the argument "supply", the same
// for the supply screen on the last supply invoice. Not a test: run it by hand on a copy.
#include "data/data_module.h"
#include "data/sqlcipher_connection.h"
#include "sales/sales.h"
#include "sales/supply.h"
#include "sales/ui/sales_screens.h"
#include "sales/ui/tf_looksys.h"
#include "sales/ui/tf_looksys1.h"
#include "shell/auth.h"
#include "shell/session.h"
#include "shell/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace zumraqa;

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const char* path = std::getenv("ZUMRAQA_BENCH_DB");
    if (!path) {
        std::fprintf(stderr, "set ZUMRAQA_BENCH_DB to a copy of the database\n");
        return 2;
    }
    data::DataModule dm(
        data::SqlCipherConnection::open(path, shell::Settings::kDefaultDatabaseKey));
    dm.create();
    auto user = shell::loadUser(dm.connection(), 1);
    if (!user) return 1;
    shell::Session session(dm.connection(), *user);
    shell::ScriptedInteraction ui;
    sales::ui::SalesScreens screens(dm, ui, [&] { return &session; });

    if (argc > 1 && std::strcmp(argv[1], "supply") == 0) {
        QElapsedTimer made;
        made.start();
        auto& screen = screens.looksys1();
        std::printf("supply screen made: %.1f ms\n", static_cast<double>(made.nsecsElapsed()) / 1e6);
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            screen.show();
            QApplication::processEvents();
            auto& supply = screens.supply();
            const long long lines = supply.lines().recordCount();
            const std::string sum = supply.sum().text("s");
            const QPixmap shot = screen.grab();
            const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
            std::printf("%s showing: %.1f ms (supply invoice %lld, %lld lines, sum %s)\n",
                        run == 0 ? "first" : "again", ms, static_cast<long long>(supply.header().integer("id")),
                        lines, sum.c_str());
            screen.hide();
            (void)shot;
        }
        return 0;
    }

    // Made once at start-up, as every screen is; then shown.
    QElapsedTimer made;
    made.start();
    auto& screen = screens.looksys();
    std::printf("made: %.1f ms\n", static_cast<double>(made.nsecsElapsed()) / 1e6);
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        screen.show();
        QApplication::processEvents();
        const QPixmap shot = screen.grab();
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        std::printf("%s showing: %.1f ms (invoice %lld, %lld lines, sum %s)\n",
                    run == 0 ? "first" : "again", ms,
                    static_cast<long long>(screens.sales().header().integer("id")),
                    static_cast<long long>(screens.sales().lineCount()),
                    screens.sales().sum().text("s").c_str());
        screen.hide();
        (void)shot;
    }
    return 0;
}
