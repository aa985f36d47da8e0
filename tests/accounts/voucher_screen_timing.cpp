// Times the receipt (argument "receipt", the default) or payment ("payment") screen on
// $ZUMRAQA_BENCH_DB (default key): the screen made, then shown and painted, the first time and
// again (the payments screen moved to its last payment as part of it). Not a test: run it by
// hand on a copy of a busy database.
#include "../support/screen_timing.h"
#include "accounts/ui/accounts_screens.h"
#include "accounts/ui/tf_in_money.h"
#include "accounts/ui/tf_out_money.h"
#include "accounts/vouchers.h"

#include <cstring>

using namespace zumraqa;

int main(int argc, char** argv) {
    const bool payments = argc > 1 && std::strcmp(argv[1], "payment") == 0;
    if (argc > 1 && !payments && std::strcmp(argv[1], "receipt") != 0) {
        std::fprintf(stderr, "usage: voucher_screen_timing [receipt|payment]\n");
        return 2;
    }
    return test::runTiming(argc, argv, [&](test::BenchShop& shop) {
        accounts::ui::AccountsScreens screens(shop.dm, shop.ui, [&] { return shop.current(); });
        QElapsedTimer made;
        made.start();
        accounts::ui::VoucherScreen& screen =
            payments ? static_cast<accounts::ui::VoucherScreen&>(screens.outMoney())
                     : screens.inMoney();
        std::printf("%s screen made: %.1f ms\n", payments ? "payment" : "receipt",
                    test::msSince(made));
        test::timeShowings(screen, [&] {
            data::TableDataset& table = screen.vouchers().table();
            const accounts::VoucherTotals totals = screen.vouchers().totals();
            char about[160];
            std::snprintf(about, sizeof about, "voucher %lld of %lld, total of all %.3f",
                          static_cast<long long>(table.integer("id")),
                          static_cast<long long>(table.recordCount()), totals.all.value_or(0));
            return std::string(about);
        }, [&] {
            // The payments screen stays where it was; it is timed on its last payment too.
            if (!payments) return;
            data::TableDataset& table = screen.vouchers().table();
            if (!table.active()) table.open();
            table.last();
        });
        return 0;
    });
}
