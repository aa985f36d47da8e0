#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "data/database.h"

namespace zumraqa::stock {

// The item a code names (its `ITEMS.ID`): the item's own code `ID_ITEM` first, then its
// extra barcodes (table `barcode`). Empty when no item has the code.
std::optional<std::int64_t> findItemByCode(data::Connection& c, std::string_view code);

} // namespace zumraqa::stock
