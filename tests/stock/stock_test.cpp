/*
 * Checks the stock rules below the screens: balances, price changes, codes, deletion, search,
 * movement lists, CSV import and the spreadsheet writer. Tests prepare rows by plain SQL on the
 * fixture's connection, then build a data module with the stock rules and the search installed,
 * and compare what it shows with the stored rows. Balances are computed along several paths, which
 * must agree. Catalogue operations take their codes and confirmations from a scripted interaction,
 * so answers are queued before the call that needs them.
 */
#include "data/data_module.h"
#include "shell/interaction.h"
#include "stock/item_catalogue.h"
#include "stock/item_codes.h"
#include "stock/item_import.h"
#include "stock/item_movement.h"
#include "stock/item_search.h"
#include "stock/stock.h"
#include "stock/xlsx_export.h"
#include "support/test_support.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace zumraqa {
namespace {

using data::Value;
using shell::Answer;

// Balances and quotients are floating-point, so they are compared within this distance.
constexpr double kTol = 1e-3;
constexpr int kPiece = 1, kBox = 2; // the units addItem gives every item (CAP 12)

// A line of one of the four kinds ("d_z" sales, "d_z1" supply, "d_z2" sales returns,
// "d_z3" purchase returns) on a header of its own.
void addLine(data::Connection& c, const std::string& table, std::int64_t item, double qty,
             int unit = kPiece) {
    // The table name is joined into the statement because SQL cannot bind a name as a parameter;
    // the values are bound. Callers pass fixed table names.
    test::exec(c, "INSERT INTO " + table + " (id_m, id_item, Qty, ID_uNIT) VALUES (1, :i, :q, :u)",
               {{"i", Value(static_cast<long long>(item))}, {"q", Value(qty)}, {"u", Value(unit)}});
}

// Writes straight to the table and so goes past the checks that a post through the data module
// would run. An open dataset does not take part in this write.
void setItem(data::Connection& c, std::int64_t item, const std::string& field, const Value& v) {
    test::exec(c, "UPDATE ITEMS SET " + field + " = :v WHERE ID = :i",
               {{"v", v}, {"i", Value(static_cast<long long>(item))}});
}

// `c` is separate from the data module, so a test can look at stored rows without going through a
// dataset.
struct Stock : ::testing::Test {
    test::TestDatabase db;
    std::unique_ptr<data::Connection> c = db.connect();
    shell::ScriptedInteraction ui;

    // Built on request, so that a test can store its items and lines first. The rules and the
    // search are installed before the module is handed out, since the tests rely on both.
    std::unique_ptr<data::DataModule> dm() {
        auto m = db.dataModule();
        stock::installStockRules(*m, ui);
        stock::installItemSearch(*m);
        return m;
    }
    // Leaves the item list standing on the item, and later reads of m.iTEMS depend on that.
    double balanceInDm(data::DataModule& m, std::int64_t item) {
        EXPECT_TRUE(m.iTEMS->locate("ID", Value(static_cast<long long>(item))));
        return m.iTEMS->amount("Balance");
    }
};

TEST_F(Stock, BalanceAddsPurchasesAndCustomerReturnsAndCountsBoxesInPieces) {
    const auto oil = test::addItem(*c, "100", "زيت", 5);
    // 10 opening + 5 supplied - 1 returned to the supplier + 2 returned by customers - 3 sold =
    // 13.
    setItem(*c, oil, "Balance_First", Value(10.0));
    addLine(*c, "d_z1", oil, 5);
    addLine(*c, "d_z3", oil, 1);
    addLine(*c, "d_z2", oil, 2);
    addLine(*c, "d_z", oil, 3);
    const auto boxed = test::addItem(*c, "200", "ماء", 1); // CAP 12
    // In pieces: 36 - 24 - 5 + 12 = 19.
    addLine(*c, "d_z1", boxed, 3, kBox);                   // 36 pieces in
    addLine(*c, "d_z", boxed, 2, kBox);                    // 24 out
    addLine(*c, "d_z", boxed, 5, kPiece);                  // 5 out
    addLine(*c, "d_z2", boxed, 1, kBox);                   // 12 back
    const auto idle = test::addItem(*c, "300", "ملح", 1);
    setItem(*c, idle, "Balance_First", Value(7.0));
    // Two equal units cannot tell boxes from pieces: the line counts as stored.
    const auto sameUnits = test::addItem(*c, "400", "سكر", 1);
    // With both units equal, the four sold stay four and are not multiplied by 12. With no opening
    // stock the balance is -4, so a balance may go below zero.
    setItem(*c, sameUnits, "UNIT_BOX", Value(kPiece));
    addLine(*c, "d_z", sameUnits, 4, kPiece);

    struct Case {
        std::int64_t item;
        double balance;
    } cases[] = {{oil, 13}, {boxed, 19}, {idle, 7}, {sameUnits, -4}};

    auto m = dm();
    // Three independent ways to the same figure: the field of the data module, the stock list, and
    // the opening balance combined with the movement sums.
    const auto list = stock::stockList(*c);
    stock::MovementReader reader(*c);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.item);
        EXPECT_NEAR(balanceInDm(*m, k.item), k.balance, kTol);
        auto row = std::find_if(list.begin(), list.end(), [&](auto& r) { return r.id == k.item; });
        ASSERT_NE(row, list.end());
        EXPECT_NEAR(row->balance, k.balance, kTol);
        EXPECT_NEAR(stock::balanceOf(row->opening, *reader.read(k.item)), k.balance, kTol);
    }
    // The loop left the item list on the last case, so it is moved back to the boxed item before
    // its separate sums are read: 24 + 5 = 29 sold, 36 supplied, 12 returned by customers.
    EXPECT_NEAR(balanceInDm(*m, boxed), 19, kTol);
    EXPECT_NEAR(m->iTEMS->amount("Lookup_Qty"), 29, kTol);
    EXPECT_NEAR(m->iTEMS->amount("Lookup_Qty_Come"), 36, kTol);
    EXPECT_NEAR(m->iTEMS->amount("Lookup_Come_Sales"), 12, kTol);
    // No line of a kind: the sum is empty, not zero.
    EXPECT_TRUE(m->iTEMS->isNull("Lookup_Qty_Out_Come"));
    // Called for its effect of moving to the item without lines; the returned balance is not
    // needed.
    balanceInDm(*m, idle);
    EXPECT_TRUE(m->iTEMS->isNull("Lookup_Qty"));
    // The shared sum queries give the same figures.
    EXPECT_NEAR(
        m->ABSQuery_D_z->lookup({"id_item"}, {Value(static_cast<long long>(boxed))}, "Sales_Qty")
            ->toDouble(),
        29, kTol);
    // An id that no item has gives an empty result, not sums of zero.
    EXPECT_FALSE(stock::MovementReader(*c).read(99999));
}

TEST_F(Stock, ABalanceShownAfterASaleIncludesIt) {
    const auto tea = test::addItem(*c, "100", "شاي", 5);
    const auto rice = test::addItem(*c, "200", "رز", 5);
    setItem(*c, tea, "Balance_First", Value(10.0));
    auto m = dm();
    EXPECT_NEAR(balanceInDm(*m, tea), 10, kTol);
    // A sale posted meanwhile; no sum is re-opened.
    addLine(m->connection(), "d_z", tea, 4);
    // Leaving tea and coming back makes its balance be worked out again: 10 - 4 = 6. A sum kept
    // from the first look would still say 10.
    balanceInDm(*m, rice);
    EXPECT_NEAR(balanceInDm(*m, tea), 6, kTol);
    m->iTEMS->refresh();
    EXPECT_NEAR(m->iTEMS->amount("Balance"), 6, kTol);
}

TEST_F(Stock, BoxQuantityAndValue) {
    // A box size that is null, 0 or 0.5 gives no box quantity, while 1 already does. Otherwise it
    // is balance / CAP: 30 / 12 = 2.5 and -6 / 12 = -0.5. The value is balance x cost and ignores
    // the box size: 30 x 2 = 60, -6 x 2.5 = -15.
    struct Case {
        Value cap;
        double opening, cost;
        std::optional<double> boxes;
        double value;
    } cases[] = {
        {Value(0.0), 30, 2, std::nullopt, 60}, {Value(0.5), 30, 2, std::nullopt, 60},
        {Value(), 30, 2, std::nullopt, 60},    {Value(1.0), 30, 2, 30, 60},
        {Value(12.0), 30, 2, 2.5, 60},         {Value(12.0), -6, 2.5, -0.5, -15},
    };
    std::vector<std::int64_t> ids;
    for (const auto& k : cases) {
        ids.push_back(test::addItem(*c, "", "صنف", 1));
        setItem(*c, ids.back(), "CAP", k.cap);
        setItem(*c, ids.back(), "Balance_First", Value(k.opening));
        setItem(*c, ids.back(), "COST", Value(k.cost));
    }
    auto m = dm();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        balanceInDm(*m, ids[i]);
        // Without a usable box size the field must be null, so that it cannot be taken for zero
        // boxes.
        if (cases[i].boxes)
            EXPECT_NEAR(m->iTEMS->amount("BoxQty"), *cases[i].boxes, kTol);
        else
            EXPECT_TRUE(m->iTEMS->isNull("BoxQty"));
        EXPECT_NEAR(m->iTEMS->amount("Amount_of_Value"), cases[i].value, kTol);
    }
}

TEST_F(Stock, PriceRateNeedsARateAndItsCodeAndChangesAllPricesOrNone) {
    const auto a = test::addItem(*c, "1", "أ", 10);
    const auto b = test::addItem(*c, "2", "ب", 4);
    setItem(*c, a, "PRICE_BOX", Value(100.0));
    setItem(*c, a, "Rate", Value(8.0));
    setItem(*c, a, "COST", Value(7.0));
    auto m = dm();
    stock::ItemCatalogue cat(*m, ui);
    // Reads the stored row in the order PRICE_ONE, PRICE_BOX, Rate, COST. COST is included to show
    // that a price change leaves it alone.
    auto prices = [&](std::int64_t id) {
        return std::vector<double>{
            data::queryScalar(*c, "SELECT PRICE_ONE FROM ITEMS WHERE ID = :i",
                              {{"i", Value(static_cast<long long>(id))}})
                .toDouble(),
            data::queryScalar(*c, "SELECT PRICE_BOX FROM ITEMS WHERE ID = :i",
                              {{"i", Value(static_cast<long long>(id))}})
                .toDouble(),
            data::queryScalar(*c, "SELECT Rate FROM ITEMS WHERE ID = :i",
                              {{"i", Value(static_cast<long long>(id))}})
                .toDouble(),
            data::queryScalar(*c, "SELECT COST FROM ITEMS WHERE ID = :i",
                              {{"i", Value(static_cast<long long>(id))}})
                .toDouble()};
    };

    // An empty rate and one that is not a number are both refused, and no code has been queued for
    // either call.
    EXPECT_FALSE(cat.applyPriceRate(""));
    EXPECT_TRUE(ui.saw(stock::ItemCatalogue::kRateMissing));
    EXPECT_FALSE(cat.applyPriceRate("1.1x"));
    EXPECT_EQ(ui.texts("error").size(), 1u);
    // A wrong code and a cancelled prompt (nullopt) both end the operation, and the prices checked
    // below are still the starting ones.
    ui.answerText(std::string("123"));
    EXPECT_FALSE(cat.applyPriceRate("2"));
    EXPECT_TRUE(ui.saw(stock::ItemCatalogue::kWrongCode));
    ui.answerText(std::nullopt);
    EXPECT_FALSE(cat.applyPriceRate("2"));
    EXPECT_EQ(prices(a), (std::vector<double>{10, 100, 8, 7}));

    // The code is queued again before each accepted call. A rate of 1 is valid, blanks around it
    // are ignored, and the prices stay the same.
    ui.answerText(std::string("478120539"));
    EXPECT_TRUE(cat.applyPriceRate(" 1 "));
    EXPECT_EQ(prices(a), (std::vector<double>{10, 100, 8, 7}));
    ui.answerText(std::string("478120539"));
    // A comma works as the decimal sign: 10, 100 and 8 become 15, 150 and 12. The second item goes
    // from 4 to 6, so the change is not limited to one item.
    EXPECT_TRUE(cat.applyPriceRate("1,5"));
    EXPECT_EQ(prices(a), (std::vector<double>{15, 150, 12, 7}));
    EXPECT_NEAR(prices(b)[0], 6, kTol);
    ui.answerText(std::string("478120539"));
    // Zero is accepted as a rate and sets the three prices to 0; the cost remains 7.
    EXPECT_TRUE(cat.applyPriceRate("0"));
    EXPECT_EQ(prices(a), (std::vector<double>{0, 0, 0, 7}));
}

TEST_F(Stock, ACodeBelongsToOneItemAcrossItemCodesAndExtraBarcodes) {
    const auto tea = test::addItem(*c, "6251", "شاي", 5);
    const auto rice = test::addItem(*c, "7001", "رز", 9);
    test::exec(*c, "INSERT INTO barcode (id_item, barcode) VALUES (:i, '5550')",
               {{"i", Value(static_cast<long long>(rice))}});
    auto m = dm();
    stock::ItemCatalogue cat(*m, ui);
    // addBarcode works on the current item, so the list has to stand on tea first.
    m->iTEMS->locate("ID", Value(static_cast<long long>(tea)));
    auto barcodesOfTea = [&] {
        return data::queryScalar(*c, "SELECT count(*) FROM barcode WHERE id_item = :i",
                                 {{"i", Value(static_cast<long long>(tea))}})
            .toInt();
    };
    // Taken in three ways: the code of another item, an extra barcode of another item, and the
    // item's own code once the blanks are trimmed.
    for (const char* taken : {"7001", "5550", " 6251 "}) {
        SCOPED_TRACE(taken);
        // Forgets earlier messages; otherwise saw() could be satisfied by the previous case.
        ui.clear();
        EXPECT_FALSE(cat.addBarcode(taken));
        EXPECT_TRUE(ui.saw(stock::kBarcodeExists));
    }
    // 21 characters, which is over the permitted length.
    EXPECT_FALSE(cat.addBarcode("123456789012345678901"));
    EXPECT_TRUE(ui.saw(stock::ItemCatalogue::kBarcodeTooLong));
    EXPECT_EQ(barcodesOfTea(), 0);
    // Stored without the surrounding blanks, which is why the lookup by the bare code finds tea.
    EXPECT_TRUE(cat.addBarcode("  8800 "));
    EXPECT_EQ(barcodesOfTea(), 1);
    EXPECT_EQ(m->barcode->text("barcode"), "8800");
    EXPECT_EQ(stock::findItemByCode(*c, "8800"), tea);
    EXPECT_FALSE(cat.addBarcode("8800"));

    // The same rules hold for rows posted by any screen.
    ui.clear();
    // Goes past the catalogue and posts on the dataset itself, so the refusal comes from the
    // installed rules. The failed post throws and leaves the new row pending, hence the cancel()
    // afterwards.
    m->barcode->append();
    m->barcode->setValue("barcode", Value("6251"));
    EXPECT_THROW(m->barcode->post(), data::AbortOperation);
    EXPECT_TRUE(ui.saw(stock::kBarcodeExists));
    m->barcode->cancel();
    m->iTEMS->edit();
    // The opposite direction: an extra barcode of rice cannot become the item code of tea.
    m->iTEMS->setValue("ID_ITEM", Value("5550"));
    EXPECT_THROW(m->iTEMS->post(), data::AbortOperation);
    m->iTEMS->cancel();
    m->iTEMS->edit(); // an unchanged code posts
    m->iTEMS->setValue("ITEM", Value("شاي أخضر"));
    EXPECT_NO_THROW(m->iTEMS->post());
}

TEST_F(Stock, DeletingNeedsTheSupervisorCodeAndKeepsItemsThatLinesName) {
    const auto sold = test::addItem(*c, "1", "مباع", 5);
    const auto unused = test::addItem(*c, "2", "جديد", 5);
    test::exec(*c, "INSERT INTO barcode (id_item, barcode) VALUES (:i, '999')",
               {{"i", Value(static_cast<long long>(unused))}});
    // A single customer return is enough to keep the item; it does not take a sale.
    addLine(*c, "d_z2", sold, 1);
    auto m = dm();
    stock::ItemCatalogue cat(*m, ui);
    auto exists = [&](std::int64_t id) {
        return data::queryScalar(*c, "SELECT count(*) FROM ITEMS WHERE ID = :i",
                                 {{"i", Value(static_cast<long long>(id))}})
                   .toInt() == 1;
    };

    m->iTEMS->locate("ID", Value(static_cast<long long>(unused)));
    // A wrong code and a cancelled prompt both stop the deletion before the confirmation, as the
    // empty list of confirm questions shows.
    ui.answerText(std::string("1111"));
    EXPECT_FALSE(cat.remove());
    ui.answerText(std::nullopt);
    EXPECT_FALSE(cat.remove());
    EXPECT_TRUE(ui.shown().size() == 2 && ui.texts("confirm").empty());
    // With the right code the question is asked, and No still keeps the item.
    ui.answerText(std::string("73916458"));
    ui.answer(Answer::No);
    EXPECT_FALSE(cat.remove());
    EXPECT_TRUE(exists(unused));

    m->iTEMS->locate("ID", Value(static_cast<long long>(sold)));
    ui.answerText(std::string("73916458"));
    ui.answer(Answer::Yes);
    // Code and confirmation are both given here, so the refusal comes from the rule on items with
    // lines. It arrives as an exception and not as a false result.
    EXPECT_THROW(cat.remove(), data::AbortOperation);
    EXPECT_TRUE(ui.saw(stock::kItemHasLines));
    EXPECT_TRUE(exists(sold));

    m->iTEMS->locate("ID", Value(static_cast<long long>(unused)));
    ui.answerText(std::string("73916458"));
    ui.answer(Answer::Yes);
    EXPECT_TRUE(cat.remove());
    EXPECT_FALSE(exists(unused));
    // The extra barcode of the deleted item goes with it and its code is free again.
    EXPECT_EQ(data::queryScalar(*c, "SELECT count(*) FROM barcode").toInt(), 0);
}

TEST_F(Stock, SaveAsksAndSearchMovesTheCatalogue) {
    test::addItem(*c, "1", "أ", 5);
    const auto b = test::addItem(*c, "2", "ب", 5);
    auto m = dm();
    stock::ItemCatalogue cat(*m, ui);
    EXPECT_FALSE(cat.save()); // nothing pending: no question
    EXPECT_TRUE(ui.texts("confirm").empty());
    // Answering No drops the edit, so the name returns to the stored one. After the append, Yes
    // stores the new row: 2 + 1 = 3 items.
    cat.edit();
    m->iTEMS->setValue("ITEM", Value("تغيير"));
    ui.answer(Answer::No);
    EXPECT_FALSE(cat.save());
    EXPECT_EQ(m->iTEMS->text("ITEM"), "أ");
    cat.append();
    m->iTEMS->setValue("ITEM", Value("جديد"));
    ui.answer(Answer::Yes);
    EXPECT_TRUE(cat.save());
    EXPECT_EQ(data::queryScalar(*c, "SELECT count(*) FROM ITEMS").toInt(), 3);

    // Stands in for the search dialog: it filters the shared query down to one item and answers
    // Ok. The catalogue then takes the item from the query's current row.
    ui.onModal("F_QUERY_FIND_ITEM", [&] {
        stock::searchItems(*m, "ب");
        return Answer::Ok;
    });
    // Puts the list on another item first, so that the move to the found one can be seen.
    m->iTEMS->first();
    EXPECT_TRUE(cat.search());
    EXPECT_EQ(m->iTEMS->integer("ID"), b);
    // The query still holds the found item from before, yet after Cancel the catalogue must stay
    // where it is.
    ui.onModal("F_QUERY_FIND_ITEM", [] { return Answer::Cancel; });
    m->iTEMS->first();
    EXPECT_FALSE(cat.search());
    EXPECT_NE(m->iTEMS->integer("ID"), b);
}

TEST_F(Stock, SearchFindsByNameCodeAndExtraBarcodeWithWildcardsAsTyped) {
    const auto tea = test::addItem(*c, "6251", "شاي أخضر", 5);
    const auto oil = test::addItem(*c, "7012", "زيت 50%", 5);
    const auto rice = test::addItem(*c, "8800", "رز_بسمتي", 5);
    test::exec(*c, "INSERT INTO barcode (id_item, barcode) VALUES (:i, '4412345')",
               {{"i", Value(static_cast<long long>(rice))}});
    auto m = dm();
    // Collects the ids in the order of the query, so the comparison below checks the sorting as
    // well as the matches.
    auto found = [&](const std::string& text) {
        stock::searchItems(*m, text);
        std::vector<std::int64_t> ids;
        auto& q = *m->ABSQuery_FIND_ITEM_byname;
        for (q.first(); !q.eof(); q.next())
            ids.push_back(q.integer("ID"));
        return ids;
    };
    // The text may stand anywhere in the name, the code or an extra barcode: "12" finds 7012 by
    // its code and rice by 4412345. Blanks around it are trimmed. % and _ act as wildcards, so a
    // lone % lists everything and not just the name containing that sign.
    struct Case {
        const char* text;
        std::vector<std::int64_t> ids;
    } cases[] = {
        {"", {tea, oil, rice}},  {"  شاي ", {tea}}, {"12", {oil, rice}},
        {"4412345", {rice}},     {"62", {tea}},     {"%", {tea, oil, rice}},
        {"_", {tea, oil, rice}}, {"زيت%", {oil}},   {"ر__ب", {rice}},
        {"لا يوجد", {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(found(k.text), k.ids);
    }
}

TEST_F(Stock, MovementListsEveryLineOfTheItemByKind) {
    const auto tea = test::addItem(*c, "1", "شاي", 5);
    const auto other = test::addItem(*c, "2", "رز", 5);
    addLine(*c, "d_z", tea, 3);
    addLine(*c, "d_z", tea, 1);
    addLine(*c, "d_z", other, 9);
    addLine(*c, "d_z1", tea, 12);
    addLine(*c, "d_z3", tea, 2);
    stock::ItemMovement mv(*c);
    // Opening without an item gives empty lists; showItem then fills them. The nine pieces of the
    // other item must not appear.
    mv.open();
    EXPECT_TRUE(mv.sales().isEmpty());
    mv.showItem(tea);
    EXPECT_EQ(mv.sales().recordCount(), 2);
    EXPECT_EQ(mv.supply().recordCount(), 1);
    EXPECT_TRUE(mv.salesReturns().isEmpty());
    EXPECT_EQ(mv.purchaseReturns().recordCount(), 1);
    EXPECT_EQ(mv.sales().text("Lookup_item"), "شاي");
    EXPECT_NEAR(mv.supply().amount("Qty"), 12, kTol);
    EXPECT_EQ(mv.supply().text("unit"), "قطعة");

    // Box lines in pieces, so that the lines add up to the balance; the line as entered beside.
    setItem(*c, tea, "UNIT_ONE", Value(kPiece));
    setItem(*c, tea, "UNIT_BOX", Value(kBox));
    setItem(*c, tea, "CAP", Value(6.0));
    addLine(*c, "d_z", tea, 2, kBox);
    // Gives the line just added, the one with the highest id, a box size of its own. It wins over
    // the item's 6, so two boxes count 2 x 10 = 20.
    test::exec(*c, "UPDATE d_z SET CAP = 10 WHERE id = (SELECT max(id) FROM d_z)");
    addLine(*c, "d_z", tea, 1, kBox); // stored before lines kept their box size
    // Called again so that the changed units and the new lines are read. The last line has no box
    // size of its own and falls back to the item's: 1 x 6 = 6.
    mv.showItem(tea);
    std::vector<double> pieces, entered;
    std::vector<std::string> units;
    auto& sales = mv.sales();
    for (sales.first(); !sales.eof(); sales.next()) {
        pieces.push_back(sales.amount("Qty"));
        entered.push_back(sales.amount("Qty_Entered"));
        units.push_back(sales.text("unit"));
    }
    EXPECT_EQ(pieces, (std::vector<double>{3, 1, 20, 6}));
    EXPECT_EQ(entered, (std::vector<double>{3, 1, 2, 1}));
    EXPECT_EQ(units, (std::vector<std::string>{"قطعة", "قطعة", "صندوق", "صندوق"}));
    // The list and the summed reader must treat box lines alike: both come to 30 pieces.
    EXPECT_NEAR(*stock::MovementReader(*c).read(tea)->sales, 3 + 1 + 20 + 6, kTol);
}

TEST_F(Stock, ImportStoresTheGoodRowsAndNamesEveryRejectedOne) {
    test::addItem(*c, "6251", "شاي", 5);
    std::istringstream csv("\xEF\xBB\xBFID_ITEM,ITEM,PRICE_ONE,UNIT_ONE,CAP\n"
                           "7001,\"رز, بسمتي\",12.5,1,10\n"
                           "6251,مكرر,1,1,1\n"
                           "7002,,1,1,1\n"
                           "7003,سكر,abc,1,1\n"
                           "7004,ملح,1,9,1\n"
                           "7001,مكرر في الملف,1,1,1\n"
                           "7005,قصير\n"
                           "\n"
                           ",\"بدون\n\"\"رمز\"\"\",2,,\n" // a line end in a name
                           ",\"بدون \"\"رمز\"\"\",2,,\n"
                           "7006,سالب,-5,1,1\n"
                           "7007,ضخم,1e308,1,1\n"
                           "7008,علبة,1,1,1e20\n"
                           "7009,\xff\xfe,1,1,1\n"
                           "7010,\"a\tb\",1,1,1\n");
    const auto r = stock::importItems(*c, csv);
    EXPECT_EQ(r.stored, 2);
    std::vector<int> lines;
    for (auto& j : r.rejected)
        lines.push_back(j.line);
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 6, 7, 8, 10, 13, 14, 15, 16, 17}));
    EXPECT_NE(r.rejected[3].reason.find("unit"), std::string::npos);
    for (std::size_t i = 6; i < r.rejected.size(); ++i)
        EXPECT_NE(r.rejected[i].reason.find(i == 9 ? "CAP" : i > 9 ? "ITEM" : i == 6 ? "ITEM" : "PRICE_ONE"),
                  std::string::npos)
            << r.rejected[i].reason;
    EXPECT_EQ(data::queryScalar(*c, "SELECT ITEM FROM ITEMS WHERE ID_ITEM = '7001'").toString(),
              "رز, بسمتي");
    // An empty code is stored as NULL, and a doubled quote inside a quoted field is read as one
    // quote.
    EXPECT_EQ(data::queryScalar(*c, "SELECT ITEM FROM ITEMS WHERE ID_ITEM IS NULL").toString(),
              "بدون \"رمز\"");

    // A header without the ITEM column rejects the whole file by an exception, unlike a bad row,
    // which is listed while the import goes on.
    std::istringstream bad("ID_ITEM,NAME\n1,x\n");
    EXPECT_THROW(stock::importItems(*c, bad), stock::ImportError);
}

TEST(StockXlsx, TheSheetReadsBackWithTitlesNumbersAndTexts) {
    test::TempDir dir;
    const std::string path = dir.file("stock.xlsx");
    std::vector<long long> seen;
    stock::writeXlsx(
        path, {"ID", "الصنف", "Balance"},
        {{Value(1), Value("شاي"), Value(12.5)}, {Value(2), Value("رز & <سكر>"), Value()}},
        [&](long long done, long long) { seen.push_back(done); });
    // Progress counts data rows without the title row, so two rows end at 2.
    EXPECT_EQ(seen.back(), 2);
    const auto sheet = test::runProgram("/usr/bin/unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
    const auto strings = test::runProgram("/usr/bin/unzip", {"-p", path, "xl/sharedStrings.xml"});
    ASSERT_EQ(sheet.status, 0);
    EXPECT_NE(sheet.out.find("<v>12.5</v>"), std::string::npos);
    EXPECT_NE(sheet.out.find("rightToLeft=\"1\""), std::string::npos);
    // & and < have a meaning in XML, so the raw member must hold them escaped; unescaped they
    // would make the sheet unreadable.
    for (const char* s : {"الصنف", "شاي", "رز &amp; &lt;سكر&gt;", "Balance"})
        EXPECT_NE(strings.out.find(s), std::string::npos) << s;
    // A target folder that does not exist raises an error, so a caller cannot take a failed export
    // for a finished one.
    EXPECT_THROW(stock::writeXlsx(dir.file("no/such/dir/x.xlsx"), {"a"}, {}), std::runtime_error);
}

} // namespace
} // namespace zumraqa
