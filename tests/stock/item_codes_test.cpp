#include <gtest/gtest.h>

#include "stock/item_codes.h"
#include "support/test_support.h"

namespace zumraqa {
namespace {

TEST(ItemCodes, FindsByOwnCodeThenByExtraBarcode) {
    test::TestDatabase db;
    auto c = db.connect();
    const auto tea = test::addItem(*c, "6251", "شاي", 5);
    const auto rice = test::addItem(*c, "7001", "رز", 9);
    test::exec(*c, "INSERT INTO barcode (id_item, barcode) VALUES (:i, '99887766')", {{"i", data::Value(rice)}});
    // A code that is one item's own code wins over the same text as another's extra barcode.
    test::exec(*c, "INSERT INTO barcode (id_item, barcode) VALUES (:i, '6251')", {{"i", data::Value(rice)}});

    EXPECT_EQ(stock::findItemByCode(*c, "6251"), tea);
    EXPECT_EQ(stock::findItemByCode(*c, "99887766"), rice);
    EXPECT_FALSE(stock::findItemByCode(*c, "12345"));
    EXPECT_FALSE(stock::findItemByCode(*c, ""));
    EXPECT_FALSE(stock::findItemByCode(*c, "6251' OR '1'='1"));
}

} // namespace
} // namespace zumraqa
