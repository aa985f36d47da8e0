// The command line's supply invoices, purchase returns and currencies, run through the real
// program on a real database.
#include "sales/purchase_returns.h"
#include "sales/supply.h"
#include "shell/codes.h"
#include "shell/database_setup.h"
#include "shell/session.h"
#include "support/cli_support.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zumraqa;
using nlohmann::json;
using test::has;
using test::str;
using test::supervisorCode;

namespace {

// A shop for the command line with one item and one supplier already stored. The records go in by
// direct SQL and helpers, so the tests begin at the supply commands themselves.
struct SupplyShop : test::CliShop {
    std::int64_t supplier = 0;

    SupplyShop() {
        auto c = db.connect();
        // Item 1: a pen sold at 2.50 a piece, boxes of 12 at 25.
        test::exec(
            *c, "INSERT INTO ITEMS (ID_ITEM, ITEM, PRICE_ONE, PRICE_BOX, UNIT_ONE, UNIT_BOX, CAP) "
                "VALUES ('123', 'قلم', 2.5, 25, 1, 2, 12)");
        supplier = test::addAccount(*c, "مورد الاقلام", 7); // a supplier
    }
    // A supply invoice in dollars at 3.5, from the supplier on account, with 10 pens at 2.00.
    json dollarInvoice() {
        // Returns the invoice as `supply add` prints it, so a caller can take both the invoice id
        // and the line id from it. It stands at 10 x 2 = 20 in its currency and 20 x 3.5 = 70 in
        // dinars.
        const std::string dollar = str(ok({"currency", "add", "دولار"})["ID"]);
        const json j = ok({"supply", "new", "--supplier", std::to_string(supplier), "--pay", "4",
                           "--currency", dollar, "--rate", "3.5"});
        return ok({"supply", "add", str(j["id"]), "--item", "1", "--qty", "10", "--price", "2"});
    }
    // Gives a null json when the account has no row; reading a number from that throws, so a
    // missing balance fails the test instead of passing as zero.
    json balanceOf(std::int64_t account) {
        for (const auto& row : ok({"balances"}))
            if (row["no_st"] == account) return row;
        return json();
    }
    // Looks at the first stock row alone, which is enough while the shop has one item. No row or a
    // null field counts as 0; `field` picks another column, such as the quantity sent back or the
    // balance.
    double purchased(const char* field = "Lookup_Qty_Come") {
        const auto rows = ok({"stock"});
        return rows.empty() || rows[0][field].is_null() ? 0 : rows[0][field].get<double>();
    }
};

} // namespace

// Follows one invoice from creation to posting. Its amounts are checked in both currencies after
// each step, and so is the supplier's balance, which has to move with them.
TEST(SupplyCli, AnInvoiceInAForeignCurrencyCountsInDinars) {
    SupplyShop shop;
    // Counted first because the database may come with currencies of its own; the end of the test
    // compares against this number plus one.
    const std::size_t currencies = shop.ok({"currency", "list"}).size();
    const json dollar = shop.ok({"currency", "add", "دولار"});
    EXPECT_EQ(dollar["Type_Currency"], "دولار");
    const std::string currency = str(dollar["ID"]);
    json j = shop.ok({"supply", "new", "--supplier", std::to_string(shop.supplier), "--pay", "4",
                      "--currency", currency, "--rate", "3.5", "--doc", "INV-77"});
    const std::string id = str(j["id"]);
    EXPECT_EQ(j["StNo"], shop.supplier);
    EXPECT_EQ(j["NameSt"], "مورد الاقلام");
    EXPECT_EQ(j["idDisplay"], 4);
    EXPECT_EQ(j["Lookup_Type_Account"], "دولار");
    EXPECT_DOUBLE_EQ(j["Rate"].get<double>(), 3.5);
    EXPECT_EQ(j["no_doc"], "INV-77");
    EXPECT_EQ(j["lines"].size(), 0u);

    j = shop.ok({"supply", "add", id, "--item", "1", "--qty", "10", "--price", "2"});
    // The same figures are expected from the reply of `add` and from a separate `show`: the first
    // is what the command printed, the second what was stored.
    for (const json& shown : {j, shop.ok({"supply", "show", id})}) {
        ASSERT_EQ(shown["lines"].size(), 1u);
        const json& line = shown["lines"][0];
        EXPECT_DOUBLE_EQ(line["Amount"].get<double>(), 20);
        // The foreign price times the rate: 2 x 3.5 = 7 a piece, and 10 pieces make 70.
        EXPECT_DOUBLE_EQ(line["Price_Local"].get<double>(), 7);
        EXPECT_DOUBLE_EQ(line["Tot_Local"].get<double>(), 70);
        EXPECT_DOUBLE_EQ(shown["Tot"].get<double>(), 20);
        EXPECT_DOUBLE_EQ(shown["local"].get<double>(), 70);
    }
    // A line without --price takes the item's own; a box its box price.
    j = shop.ok({"supply", "add", id, "--item", "1", "--qty", "1", "--unit", "box"});
    ASSERT_EQ(j["lines"].size(), 2u);
    // The box price of 25, not 12 times the piece price; with the 20 of the first line the invoice
    // comes to 45.
    EXPECT_DOUBLE_EQ(j["lines"][1]["Price"].get<double>(), 25);
    EXPECT_EQ(j["lines"][1]["ID_uNIT"], 2);
    EXPECT_DOUBLE_EQ(j["Tot"].get<double>(), 45);

    // The supplier is owed the invoice in dinars, and the rate moves it.
    json bal = shop.balanceOf(shop.supplier);
    // 45 x 3.5 = 157.5. The same sum appears in Balance with a minus sign, which is how a debt to
    // the account shows.
    EXPECT_DOUBLE_EQ(bal["Value2"].get<double>(), 45 * 3.5);
    EXPECT_DOUBLE_EQ(bal["Balance"].get<double>(), -45 * 3.5);
    // Only the rate is sent, yet lines, total and balance must all follow: 20 x 4 = 80 for the
    // first line and 45 x 4 = 180 for the invoice.
    j = shop.ok({"supply", "set", id, "--rate", "4"});
    EXPECT_DOUBLE_EQ(j["lines"][0]["Tot_Local"].get<double>(), 80);
    EXPECT_DOUBLE_EQ(j["local"].get<double>(), 180);
    EXPECT_DOUBLE_EQ(shop.balanceOf(shop.supplier)["Value2"].get<double>(), 180);
    // The account search keeps the supplier the invoice has.
    std::int64_t other = 0;
    {
        auto c = shop.db.connect();
        other = test::addAccount(*c, "مورد آخر", 7);
    }
    auto r = shop.cli({"supply", "set", id, "--supplier", std::to_string(other)});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "has a supplier already")) << r.err;
    // The refusal alone is not enough; the stored invoice must still name the first supplier.
    EXPECT_EQ(shop.ok({"supply", "show", id})["StNo"], shop.supplier);

    j = shop.ok({"supply", "list"});
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(str(j[0]["id"]), id);
    // A period long before the invoice, so the date filter has to leave it out.
    EXPECT_EQ(shop.ok({"supply", "list", "--from", "2000-01-01", "--to", "2000-01-02"}).size(), 0u);
    j = shop.ok({"currency", "list"});
    ASSERT_EQ(j.size(), currencies + 1);
    EXPECT_EQ(j.back()["Type_Currency"], "دولار");

    // Posted, the invoice takes no change.
    EXPECT_EQ(shop.cli({"supply", "post", id}).status, 2) << "the question needs --yes";
    j = shop.ok({"supply", "post", id, "--yes"});
    EXPECT_EQ(j["ok"], 1);
    // The raw output is kept and compared as text at the end, so a refused command that changed a
    // single shown field would be caught.
    const auto before = shop.cli({"--json", "supply", "show", id}).out;
    for (const std::vector<std::string>& v :
         {std::vector<std::string>{"supply", "add", id, "--item", "1", "--qty", "1"},
          {"supply", "set", id, "--rate", "5"},
          {"supply", "post", id, "--yes"},
          {"supply", "delete", id, "--yes"}}) {
        // The subcommand, so a failure tells which of the four got through.
        SCOPED_TRACE(v[1]);
        r = shop.cli(v);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(has(r.err, sales::kSupplyPosted)) << r.err;
    }
    EXPECT_EQ(shop.cli({"--json", "supply", "show", id}).out, before);
}

// Bad input is refused with the system's message and a non-zero status, and nothing is stored.
TEST(SupplyCli, BadRatesNamesAndArgumentsAreRefused) {
    SupplyShop shop;
    const std::size_t currencies = shop.ok({"currency", "list"}).size();
    // Zero, a negative, plain text, a number beyond the range of a double and one that is not a
    // number must all meet the same message.
    for (const char* rate : {"0", "-3.5", "abc", "1e400", "nan"}) {
        SCOPED_TRACE(rate);
        const auto r = shop.cli({"supply", "new", "--rate", rate});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(has(r.err, sales::kBadRate)) << r.err;
    }
    EXPECT_EQ(shop.ok({"supply", "list"}).size(), 0u) << "a refused rate keeps no invoice";

    // The decimal sign is the Arabic one too, not a full stop.
    const std::string id = str(shop.ok({"supply", "new", "--rate", "٣٫٥"})["id"]);
    EXPECT_DOUBLE_EQ(shop.ok({"supply", "show", id})["Rate"].get<double>(), 3.5) << "Arabic digits";
    auto r = shop.cli({"supply", "set", id, "--rate", "-1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, sales::kBadRate)) << r.err;
    // The refused rate must leave the earlier one in place.
    EXPECT_DOUBLE_EQ(shop.ok({"supply", "show", id})["Rate"].get<double>(), 3.5);
    // Empty text is not a bad rate: it clears the stored one to null.
    EXPECT_TRUE(shop.ok({"supply", "set", id, "--rate", ""})["Rate"].is_null())
        << "no rate: local currency";

    // The limit is 35 characters, not bytes. 34 letters and one Arabic letter take 36 bytes in
    // UTF-8 and are still accepted, while 36 plain letters are refused.
    const std::string name35(35, 'D');
    const struct {
        std::string name;
        int status;
    } names[] = {
        {"", 1}, {"   ", 1}, {name35 + "D", 1}, {std::string(34, 'A') + "ج", 0}, {name35, 0}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(shop.cli({"currency", "add", n.name}).status, n.status);
    }
    // Two of the five names were good, so exactly two rows were added.
    EXPECT_EQ(shop.ok({"currency", "list"}).size(), currencies + 2);

    // Status 2 stands for a command line that cannot be carried out as typed, such as a missing
    // option or confirmation or an unreadable quantity; status 1 for a request that was understood
    // and refused. Rows with no message are there for their status.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } refusals[] = {
        {{"supply", "add", id, "--item", "1"}, 2, ""},
        {{"supply", "add", id, "--item", "1", "--qty", "x"}, 2, sales::kBadQuantity},
        {{"supply", "add", id, "--item", "1", "--qty", "-2"}, 1, "out of range"},
        {{"supply", "add", id, "--item", "1", "--qty", "1", "--unit", "crate"}, 2, ""},
        {{"supply", "add", id, "--item", "1", "--qty", "1", "--price", "two"}, 2, ""},
        {{"supply", "add", id, "--item", "99", "--qty", "1"}, 1, sales::kNoItemChosen},
        {{"supply", "add", "99", "--item", "1", "--qty", "1"}, 1, "no such supply invoice"},
        {{"supply", "new", "--supplier", "99"}, 1, "no such account"},
        {{"supply", "new", "--currency", "99"}, 1, "no such currency"},
        {{"supply", "new", "--pay", "99"}, 1, "no such payment method"},
        {{"supply", "set", id}, 2, ""},
        {{"supply", "set", id, "--doc", std::string(21, '7')}, 1, "no_doc"},
        {{"supply", "set", id, "--doc", "A\tB"}, 1, "no_doc"},
        {{"supply", "list", "--from", "2026-01-01"}, 2, ""},
        {{"supply", "delete", id}, 2, "--yes"},
    };
    for (const auto& c : refusals) {
        // Names the subcommand and, when there are more arguments, the last one, which in many
        // rows is the bad value.
        SCOPED_TRACE(c.args[1] + " " + (c.args.size() > 2 ? c.args.back() : ""));
        r = shop.cli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
    }
    // None of the refusals may leave a trace: still the one invoice made above, and still without
    // lines.
    EXPECT_EQ(shop.ok({"supply", "list"}).size(), 1u);
    EXPECT_EQ(shop.ok({"supply", "show", id})["lines"].size(), 0u);
}

TEST(SupplyCli, AUserWithoutTheSupplyRightIsRefused) {
    SupplyShop shop;
    {
        auto c = shop.db.connect();
        // This user may use sales but has no supply right, so a refusal shows that one right does
        // not open the other.
        shell::addUser(*c, "clerk", "clerk-pw", {"B_Sales"});
    }
    const std::size_t currencies = shop.ok({"currency", "list"}).size();
    // Made by the shop's usual user, so the clerk's commands aim at a real invoice and are refused
    // for the missing right rather than for a missing record.
    const std::string id = str(shop.ok({"supply", "new"})["id"]);
    // Reading commands stand beside the writing ones: returns and currencies hang on the same
    // right as supply, and so do the lists.
    for (const std::vector<std::string>& v : {std::vector<std::string>{"supply", "new"},
                                              {"supply", "show", id},
                                              {"supply", "list"},
                                              {"supply", "add", id, "--item", "1", "--qty", "1"},
                                              {"purchase-return", "new", "--supply", id},
                                              {"purchase-return", "list"},
                                              {"currency", "add", "يورو"},
                                              {"currency", "list"}}) {
        SCOPED_TRACE(v[0] + " " + v[1]);
        const auto r = shop.as("clerk", "clerk-pw", v);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(has(r.err, shell::noRightMessage("B_buy"))) << r.err;
    }
    // Asked again as the usual user, because the clerk cannot list: the counts must be what they
    // were before the refused commands.
    EXPECT_EQ(shop.ok({"supply", "list"}).size(), 1u);
    EXPECT_EQ(shop.ok({"supply", "show", id})["lines"].size(), 0u);
    EXPECT_EQ(shop.ok({"purchase-return", "list"}).size(), 0u);
    EXPECT_EQ(shop.ok({"currency", "list"}).size(), currencies);
}

// Takes a return through its whole life against one invoice of ten pens. The steps build on each
// other: the quantity already sent back decides what each later `add` may still take.
TEST(SupplyCli, APurchaseReturnFromNewToDelete) {
    SupplyShop shop;
    const json invoice = shop.dollarInvoice();
    const std::string id = str(invoice["id"]);
    const std::string line = str(invoice["lines"][0]["id"]);

    json j = shop.ok({"purchase-return", "new", "--supply", id});
    const std::string rid = str(j["id"]);
    // A new return takes its supplier, payment method and rate from the supply invoice and keeps
    // that invoice's id as its document number. The lines are not copied; they are added one by
    // one.
    EXPECT_EQ(j["no_doc"], id);
    EXPECT_EQ(j["StNo"], shop.supplier);
    EXPECT_EQ(j["idDisplay"], 4);
    EXPECT_DOUBLE_EQ(j["Rate"].get<double>(), 3.5);
    EXPECT_EQ(j["lines"].size(), 0u);

    j = shop.ok({"purchase-return", "add", rid, "--line", line, "--qty", "4"});
    ASSERT_EQ(j["lines"].size(), 1u);
    // 4 x 2 = 8 in the invoice currency, and 8 x 3.5 = 28 in dinars.
    EXPECT_DOUBLE_EQ(j["lines"][0]["Amount"].get<double>(), 8);
    EXPECT_DOUBLE_EQ(j["Tot"].get<double>(), 8);
    EXPECT_DOUBLE_EQ(j["local"].get<double>(), 28);
    // Goods sent back are counted in a stock column of their own.
    EXPECT_DOUBLE_EQ(shop.purchased("Lookup_Qty_Out_Come"), 4);

    // Ten bought, four sent back: seven more is beyond what was bought.
    auto r = shop.cli({"purchase-return", "add", rid, "--line", line, "--qty", "7"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, sales::kReturnBeyondBought)) << r.err;
    r = shop.cli({"purchase-return", "add", rid, "--line", line});
    EXPECT_EQ(r.status, 1) << "without --qty the whole line, ten more";
    EXPECT_TRUE(has(r.err, sales::kReturnBeyondBought)) << r.err;
    // 4 + 6 reaches exactly the ten that were bought, which is still allowed: 10 x 2 = 20. The
    // next single piece is one too many.
    EXPECT_DOUBLE_EQ(
        shop.ok({"purchase-return", "add", rid, "--line", line, "--qty", "6"})["Tot"].get<double>(),
        20);
    r = shop.cli({"purchase-return", "add", rid, "--line", line, "--qty", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, sales::kReturnBeyondBought)) << r.err;
    // A line of another supply invoice is not this return's.
    const json other = shop.ok(
        {"supply", "add", str(shop.ok({"supply", "new"})["id"]), "--item", "1", "--qty", "3"});
    r = shop.cli(
        {"purchase-return", "add", rid, "--line", str(other["lines"][0]["id"]), "--qty", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, sales::kItemNotBought)) << r.err;
    r = shop.cli({"purchase-return", "add", rid, "--line", "999", "--qty", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, sales::kItemNotBought)) << r.err;
    // The two lines of 4 and 6; none of the refused attempts left one behind.
    EXPECT_EQ(shop.ok({"purchase-return", "show", rid})["lines"].size(), 2u);
    // A line typed by mistake goes alone, the total with it; then it is typed again.
    const std::string last = str(shop.ok({"purchase-return", "show", rid})["lines"][1]["id"]);
    // Taking out the line of 6 leaves 4 x 2 = 8 and frees its quantity, which is why the same 6
    // can be added again below.
    const json after = shop.ok({"purchase-return", "delete-line", rid, last, "--yes"});
    EXPECT_EQ(after["lines"].size(), 1u);
    EXPECT_DOUBLE_EQ(after["Tot"].get<double>(), 8);
    EXPECT_EQ(shop.cli({"purchase-return", "delete-line", rid, "999", "--yes"}).status, 1);
    EXPECT_DOUBLE_EQ(
        shop.ok({"purchase-return", "add", rid, "--line", line, "--qty", "6"})["Tot"].get<double>(),
        20);
    // A missing option gives 2, an id that matches no record gives 1.
    EXPECT_EQ(shop.cli({"purchase-return", "add", rid}).status, 2);
    EXPECT_EQ(shop.cli({"purchase-return", "new"}).status, 2);
    EXPECT_EQ(shop.cli({"purchase-return", "new", "--supply", "99"}).status, 1);
    EXPECT_EQ(shop.cli({"purchase-return", "show", "99"}).status, 1);

    EXPECT_EQ(shop.cli({"purchase-return", "post", rid}).status, 2) << "the question needs --yes";
    EXPECT_EQ(shop.ok({"purchase-return", "post", rid, "--yes"})["ok"], 1);
    r = shop.cli({"purchase-return", "add", rid, "--line", line, "--qty", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, sales::kPurchaseReturnPosted)) << r.err;

    j = shop.ok({"purchase-return", "list", "--supply", id});
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(str(j[0]["id"]), rid);
    // The filter goes by the supply invoice, so an unknown one gives an empty list and not an
    // error.
    EXPECT_EQ(shop.ok({"purchase-return", "list", "--supply", "99"}).size(), 0u);

    // The invoice keeps its returns: it is not deleted until they are.
    r = shop.cli({"supply", "delete", id, "--yes"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, sales::kSupplyHasReturns)) << r.err;

    // Besides --yes, deleting a return wants the supervisor's code: leaving it out gives 2, a
    // wrong one gives 1, and in both cases the return stays.
    EXPECT_EQ(shop.cli({"purchase-return", "delete", rid, "--yes"}).status, 2) << "no code";
    EXPECT_EQ(shop.cli({"purchase-return", "delete", rid, "--code", "wrong", "--yes"}).status, 1);
    EXPECT_EQ(shop.ok({"purchase-return", "list"}).size(), 1u);
    // The return is posted by now and can still be deleted with the code, unlike a posted supply
    // invoice, which refuses. ASSERT, because the checks below need it gone.
    ASSERT_EQ(
        shop.cli({"purchase-return", "delete", rid, "--code", supervisorCode(), "--yes"}).status,
        0);
    EXPECT_EQ(shop.ok({"purchase-return", "list"}).size(), 0u);
    auto c = shop.db.connect();
    // Counted in the table itself, since the commands reach lines through their return and would
    // not show any left behind.
    EXPECT_EQ(data::queryScalar(*c, "SELECT count(*) FROM d_z3").toInt(), 0);
    // The same command that was refused above now goes through, as no return refers to the invoice
    // any more.
    EXPECT_EQ(shop.cli({"supply", "delete", id, "--yes"}).status, 0);
}

// Stock and balance are followed along with the invoice: each deletion, first of a line and then
// of the whole, must take back exactly what it had brought.
TEST(SupplyCli, DeletingAnInvoiceTakesItsLinesAndTheirStock) {
    SupplyShop shop;
    EXPECT_DOUBLE_EQ(shop.purchased(), 0);
    const json invoice = shop.dollarInvoice();
    const std::string id = str(invoice["id"]);
    EXPECT_DOUBLE_EQ(shop.purchased(), 10);
    EXPECT_DOUBLE_EQ(shop.purchased("Balance"), 10);

    json j = shop.ok({"supply", "add", id, "--item", "1", "--qty", "5"});
    const std::string second = str(j["lines"][1]["id"]);
    EXPECT_EQ(shop.cli({"supply", "delete-line", id, second}).status, 2)
        << "the question needs --yes";
    // The unconfirmed attempt before must have left the line there to delete. Afterwards the total
    // is back to 10 x 2 = 20 and the stock to 10.
    j = shop.ok({"supply", "delete-line", id, second, "--yes"});
    EXPECT_EQ(j["lines"].size(), 1u);
    EXPECT_DOUBLE_EQ(j["Tot"].get<double>(), 20);
    EXPECT_DOUBLE_EQ(shop.purchased(), 10);

    const auto r = shop.cli({"supply", "delete", id, "--yes"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "supply invoice deleted")) << r.out;
    EXPECT_EQ(shop.cli({"supply", "show", id}).status, 1);
    EXPECT_DOUBLE_EQ(shop.purchased(), 0);
    EXPECT_DOUBLE_EQ(shop.purchased("Balance"), 0);
    auto c = shop.db.connect();
    // No line may outlive its invoice, or it would go on counting as stock.
    EXPECT_EQ(data::queryScalar(*c, "SELECT count(*) FROM d_z1").toInt(), 0);
    EXPECT_DOUBLE_EQ(shop.balanceOf(shop.supplier)["Balance"].get<double>(), 0);
}

TEST(SupplyCli, PrintWritesTheSupplyList) {
    SupplyShop shop;
    const std::string id = str(shop.dollarInvoice()["id"]);
    const std::string pdf = shop.dir.file("supply.pdf");
    const auto r = shop.cli({"supply", "print", id, "--pdf", pdf});
    // A program built without the report part answers with this message; the test is then skipped,
    // not failed.
    if (r.status == 2 && has(r.err, "no reports")) GTEST_SKIP() << "this build has no reports";
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string text = test::pdfUnshapedText(pdf);
    EXPECT_TRUE(has(text, "قائمة توريد")) << text;
    // 10 pens at 2 and a rate of 3.5.
    EXPECT_TRUE(has(text, "70.00")) << "the local value of the line: " << text;
    EXPECT_EQ(shop.cli({"supply", "print", id}).status, 2) << "--pdf is needed";
}
