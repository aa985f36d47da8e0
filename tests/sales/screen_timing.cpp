// Times the sales screen opening on the last invoice of $ZUMRAQA_BENCH_DB (default key): the
// screen made, shown, its lines and sum read and painted. With the argument "supply", the same
// for the supply screen on the last supply invoice. Not a test: run it by hand on a copy.
#include "../support/screen_timing.h"

#include "sales/sales.h"
#include "sales/supply.h"
#include "sales/ui/sales_screens.h"
#include "sales/ui/tf_looksys.h"
#include "sales/ui/tf_looksys1.h"

#include <cstring>

using namespace zumraqa;

int main(int argc, char** argv) {
    const bool supplyScreen = argc > 1 && std::strcmp(argv[1], "supply") == 0;
    return test::runTiming(argc, argv, [&](test::BenchShop& shop) {
        sales::ui::SalesScreens screens(shop.dm, shop.ui, [&] { return shop.current(); });
        // Made once at start-up, as every screen is; then shown.
        QElapsedTimer made;
        made.start();
        if (supplyScreen) {
            auto& screen = screens.looksys1();
            std::printf("supply screen made: %.1f ms\n", test::msSince(made));
            test::timeShowings(screen, [&] {
                auto& supply = screens.supply();
                char about[160];
                std::snprintf(about, sizeof about, "supply invoice %lld, %lld lines, sum %s",
                              static_cast<long long>(supply.header().integer("id")),
                              static_cast<long long>(supply.lines().recordCount()),
                              supply.sum().text("s").c_str());
                return std::string(about);
            });
            return 0;
        }
        auto& screen = screens.looksys();
        std::printf("made: %.1f ms\n", test::msSince(made));
        test::timeShowings(screen, [&] {
            char about[160];
            std::snprintf(about, sizeof about, "invoice %lld, %lld lines, sum %s",
                          static_cast<long long>(screens.sales().header().integer("id")),
                          static_cast<long long>(screens.sales().lineCount()),
                          screens.sales().sum().text("s").c_str());
            return std::string(about);
        });
        return 0;
    });
}
