/*
 * Turns a code into an item's ID by asking ITEMS first and the barcode table second, returning at
 * the first hit.
 */
#include "item_codes.h"

#include <string>

namespace zumraqa::stock {

std::optional<std::int64_t> findItemByCode(data::Connection& c, std::string_view code) {
    if (code.empty()) return std::nullopt;
    const std::string text(code);
    for (const char* sql : {"SELECT ID FROM ITEMS WHERE ID_ITEM = :code ORDER BY ID LIMIT 1",
                            "SELECT id_item FROM barcode WHERE barcode = :code ORDER BY id LIMIT 1"}) {
        auto st = c.prepare(sql);
        st->bind("code", data::Value(text));
        // A null id counts as no match, so the search goes on to the next table.
        if (st->step() && !st->column(0).isNull()) return st->column(0).toInt();
    }
    return std::nullopt;
}

} // namespace zumraqa::stock
