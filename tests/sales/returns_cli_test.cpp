/*
 * Takes one return through the command line program, from creation to deletion, and checks each
 * step by its exit status, error text or JSON output. Ids read from one command's JSON are passed
 * to the next, so the steps have to run in this order.
 */
#include "sales/sales_returns.h"
#include "support/cli_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zumraqa;
using nlohmann::json;
using test::str;
using test::supervisorCode;

namespace {
using ReturnShop = test::CliShop;
} // namespace

TEST(ReturnsCli, AReturnFromNewToDelete) {
    ReturnShop shop;
    // With no sales invoice at all nothing is made.
    auto r = shop.cli({"return", "new", "--invoice", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(sales::kNoSalesInvoices), std::string::npos) << r.err;

    {
        auto c = shop.db.connect();
        test::exec(*c, "INSERT INTO ITEMS (ID_ITEM, ITEM, PRICE_ONE, PRICE_BOX, Rate, UNIT_ONE, "
                       "UNIT_BOX, CAP) "
                       "VALUES ('123', 'قلم', 2, 20, 1.5, 1, 2, 12)");
    }
    const std::string invoice = str(shop.ok({"sale", "new", "--pay", "1"})["id"]);
    shop.ok({"sale", "scan", invoice, "123", "--qty", "5"});
    // The output lists the piece line first and the box line second, in the order scanned.
    // Together they sell 5 + 2 * 12 = 29 pieces.
    const auto sale = shop.ok({"sale", "scan", invoice, "123", "--box", "--qty", "2"});
    const std::string pieceLine = str(sale["lines"][0]["id"]);
    const std::string boxLine = str(sale["lines"][1]["id"]);

    auto j = shop.ok({"return", "new", "--invoice", invoice});
    const std::string id = str(j["id"]);
    EXPECT_EQ(j["no_doc"], invoice);
    EXPECT_EQ(j["lines"].size(), 0u);
    EXPECT_EQ(j["Tot"], 0);

    // One box back counts as 12 pieces and is worth the box price of 20.
    j = shop.ok({"return", "add", id, "--line", boxLine, "--qty", "1"});
    ASSERT_EQ(j["lines"].size(), 1u);
    EXPECT_EQ(j["lines"][0]["ID_uNIT"], 2);
    EXPECT_DOUBLE_EQ(j["lines"][0]["Amount"].get<double>(), 20);
    // Here the item is given as 1 and not by its code 123. Three pieces at 2 bring Tot to 26.
    j = shop.ok({"return", "add", id, "--item", "1", "--qty", "3"});
    EXPECT_DOUBLE_EQ(j["Tot"].get<double>(), 26);

    // Refusals: more than sold (29 pieces, 15 back already), usage errors.
    r = shop.cli({"return", "add", id, "--line", pieceLine, "--qty", "15"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(sales::kReturnBeyondSold), std::string::npos) << r.err;
    // The quantity is left out here, and the end date in the next command; both end with 2 and not
    // the 1 of a refusal.
    EXPECT_EQ(shop.cli({"return", "add", id, "--item", "1"}).status, 2);
    EXPECT_EQ(shop.cli({"return", "list", "--from", "2026-01-01"}).status, 2);
    EXPECT_EQ(shop.cli({"return", "post", id}).status, 2) << "the question needs --yes";

    j = shop.ok({"return", "post", id, "--yes"});
    EXPECT_EQ(j["ok"], 1);
    r = shop.cli({"return", "add", id, "--line", pieceLine, "--qty", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(sales::kReturnPosted), std::string::npos) << r.err;

    j = shop.ok({"return", "show", id});
    EXPECT_EQ(j["lines"].size(), 2u);
    j = shop.ok({"return", "list", "--invoice", invoice});
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(str(j[0]["id"]), id);
    EXPECT_EQ(
        shop.ok({"return", "list", "--from", "2000-01-01", "--to", "2000-01-02"}).size(),
        0u);

    EXPECT_EQ(shop.cli({"return", "delete", id, "--code", "wrong", "--yes"}).status, 1);
    EXPECT_EQ(shop.ok({"return", "list"}).size(), 1u);
    ASSERT_EQ(shop.cli({"return", "delete", id, "--code", supervisorCode(), "--yes"}).status, 0);
    EXPECT_EQ(shop.ok({"return", "list"}).size(), 0u);
    auto c = shop.db.connect();
    // Counted in the table itself, because the empty list only shows that the header is gone.
    EXPECT_EQ(data::queryScalar(*c, "SELECT count(*) FROM d_z2").toInt(), 0);
}
