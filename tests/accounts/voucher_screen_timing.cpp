// Times the receipt (argument "receipt", the default) or payment ("payment") screen on
// $ZUMRAQA_BENCH_DB (default key): the screen made, then shown and painted, the first time and
// again. Not a test: run it by hand on a copy of a busy database.
#include "accounts/ui/accounts_screens.h"
#include "accounts/ui/tf_in_money.h"
#include "accounts/ui/tf_out_money.h"
#include "accounts/vouchers.h"
#include "data/data_module.h"
#include "data/sqlcipher_connection.h"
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
    const bool payments = argc > 1 && std::strcmp(argv[1], "payment") == 0;
    if (argc > 1 && !payments && std::strcmp(argv[1], "receipt") != 0) {
        std::fprintf(stderr, "usage: voucher_screen_timing [receipt|payment]\n");
        return 2;
    }
    data::DataModule dm(
        data::SqlCipherConnection::open(path, shell::Settings::kDefaultDatabaseKey));
    dm.create();
    auto user = shell::loadUser(dm.connection(), 1);
    if (!user) return 1;
    shell::Session session(dm.connection(), *user);
    shell::ScriptedInteraction ui;
    accounts::ui::AccountsScreens screens(dm, ui, [&] { return &session; });

    QElapsedTimer made;
    made.start();
    accounts::ui::VoucherScreen& screen =
        payments ? static_cast<accounts::ui::VoucherScreen&>(screens.outMoney())
                 : screens.inMoney();
    std::printf("%s screen made: %.1f ms\n", payments ? "payment" : "receipt",
                static_cast<double>(made.nsecsElapsed()) / 1e6);
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        screen.show();
        QApplication::processEvents();
        const QPixmap shot = screen.grab();
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        data::TableDataset& table = screen.vouchers().table();
        const accounts::VoucherTotals totals = screen.vouchers().totals();
        std::printf("%s showing: %.1f ms (voucher %lld of %lld, total of all %.3f)\n",
                    run == 0 ? "first" : "again", ms, static_cast<long long>(table.integer("id")),
                    static_cast<long long>(table.recordCount()), totals.all.value_or(0));
        screen.hide();
        (void)shot;
    }
    return 0;
}
