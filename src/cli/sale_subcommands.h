#pragma once

#include "cli.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace zumraqa::sales {
class Sales;
}

namespace zumraqa::cli {

// Sub-commands of `sale` that act on one invoice, registered by other verb files: each runs
// with the sales screen standing on invoice `id`.
struct SaleSubcommand {
    std::function<int(Context& ctx, sales::Sales& s, std::int64_t id)> run;
};

inline std::map<std::string, SaleSubcommand>& saleSubcommands() {
    static std::map<std::string, SaleSubcommand> subs;
    return subs;
}

struct SaleSubcommandRegistrar {
    SaleSubcommandRegistrar(const std::string& name, SaleSubcommand sub) {
        saleSubcommands()[name] = std::move(sub);
    }
};

} // namespace zumraqa::cli
