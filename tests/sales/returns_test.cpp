#include "accounts/account_balances.h"
#include "common/limits.h"
#include "sales/sales_returns.h"
#include "sales_fixture.h"
#include "shell/codes.h"
#include "stock/stock.h"

#include <gtest/gtest.h>

using namespace zumraqa;
using data::Value;
using shell::Answer;

namespace {

// Piece price 10, box price 100, wholesale piece price 8; units 1 (piece) and 2 (box of 12).
std::int64_t addPricedItem(data::Connection& c, const std::string& code, const std::string& name) {
    test::exec(
        c,
        "INSERT INTO ITEMS (ID_ITEM, ITEM, PRICE_ONE, PRICE_BOX, Rate, UNIT_ONE, UNIT_BOX, CAP) "
        "VALUES (:c, :n, 10, 100, 8, 1, 2, 12)",
        {{"c", code}, {"n", name}});
    return c.lastInsertId();
}

std::string supervisorCode() {
    for (const auto& info : shell::allCodes())
        if (info.code == shell::Code::Supervisor) return info.defaultValue;
    return {};
}

class ReturnsFixture : public SalesFixture {
protected:
    std::unique_ptr<sales::SalesReturns> r;
    int returnUnit = 0;
    std::int64_t pen = 0, box = 0, other = 0;

    void SetUp() override {
        SalesFixture::SetUp();
        r = std::make_unique<sales::SalesReturns>(
            *dm, ui, *s, [] { return kUser; },
            sales::Clock{[this] { return today; }, [] { return std::string("10:11:12"); }});
        r->setUnitChoice([this] { return returnUnit; });
        r->showing();
        pen = addPricedItem(c(), "101", "  قلم ");
        box = addPricedItem(c(), "202", "دفتر");
        other = addPricedItem(c(), "303", "ممحاة");
    }

    data::TableDataset& rh() { return r->header(); }
    data::TableDataset& rl() { return r->lines(); }

    // A cash invoice of 5 pens and 2 boxes of notebooks, shown on the sales screen.
    std::int64_t penAndBoxInvoice(int pay = 1) {
        const auto id = newInvoice(pay);
        EXPECT_TRUE(s->scan("101", 5, true));
        EXPECT_TRUE(s->scan("202", 2, false));
        return id;
    }

    // The item search on `item`, then the quantity dialog answering `qty`.
    void searchAnswers(std::int64_t item, const std::string& qty) {
        openItemSearchOn(item);
        ui.answerText(qty);
    }

    void onSalesLineOf(std::int64_t item) {
        ASSERT_TRUE(lines().locate("id_item", Value(static_cast<long long>(item))));
    }

    double returnTot(std::int64_t id) {
        return stored("SELECT Tot FROM Looksys2 WHERE id = :id", id).toDouble();
    }
    std::int64_t count(const std::string& table) {
        return stored("SELECT count(*) FROM " + table).toInt();
    }
};

} // namespace

TEST_F(ReturnsFixture, AReturnByTheItemSearchKeepsItsInvoiceItsNoteAndItsBooks) {
    const auto invoice = penAndBoxInvoice();
    today = "2026-12-15";
    searchAnswers(pen, "2");
    ASSERT_TRUE(r->addForShownInvoice());
    const auto id = rh().integer("id");

    // The header: the invoice's payment, customer and number; the note names its date as the
    // system shows dates and its number, written together.
    EXPECT_EQ(rh().text("notes"), "مردودات فاتورة 13/12/2026" + std::to_string(invoice));
    EXPECT_EQ(stored("SELECT no_doc FROM Looksys2 WHERE id = :id", id).toString(),
              std::to_string(invoice));
    EXPECT_EQ(r->invoiceOf(), invoice);
    EXPECT_EQ(rh().integer("idDisplay"), 1);
    EXPECT_EQ(rh().text("dateTran"), "2026-12-15");
    EXPECT_EQ(rh().text("TimeTran"), "10:11:12");
    EXPECT_EQ(rh().integer("user_id"), kUser);
    EXPECT_TRUE(rh().isNull("ok"));

    // The line is stored at once, priced as a piece line of a retail invoice.
    ASSERT_EQ(stored("SELECT count(*) FROM d_z2 WHERE id_m = :id", id).toInt(), 1);
    EXPECT_EQ(rl().integer("id_m"), id);
    EXPECT_EQ(rl().integer("id_item"), pen);
    EXPECT_EQ(rl().text("items"), "قلم");
    EXPECT_DOUBLE_EQ(rl().amount("Qty"), 2);
    EXPECT_DOUBLE_EQ(rl().amount("Price"), 10);
    EXPECT_DOUBLE_EQ(rl().amount("Amount"), 20);
    EXPECT_EQ(rl().integer("ID_uNIT"), 1);
    EXPECT_DOUBLE_EQ(returnTot(id), 20);

    // A second line through the search, in boxes: the box price, unit and pieces per box.
    returnUnit = 1;
    searchAnswers(box, "1");
    ASSERT_TRUE(r->addItem());
    EXPECT_DOUBLE_EQ(rl().amount("Price"), 100);
    EXPECT_EQ(rl().integer("ID_uNIT"), 2);
    EXPECT_DOUBLE_EQ(rl().amount("CAP"), 12);
    EXPECT_DOUBLE_EQ(rl().amount("Amount"), 100);
    EXPECT_DOUBLE_EQ(returnTot(id), 120);
    EXPECT_DOUBLE_EQ(*stock::MovementReader(c()).read(box)->salesReturns, 12);
}

TEST_F(ReturnsFixture, ASearchedPieceLineTakesThePiecePriceOfTheInvoiceTypeNeverAboveWhatWasPaid) {
    struct Case {
        int type;
        double price;
    };
    // Notebooks were sold by the box (100 for 12): a piece of one comes back at the invoice type's
    // piece price (10 retail, 8 wholesale), but never above the 100 / 12 it was paid.
    for (const Case k : {Case{1, 100.0 / 12}, Case{2, 8}}) {
        SCOPED_TRACE(k.type);
        penAndBoxInvoice();
        if (k.type != 1) s->setInvoiceType(k.type);
        searchAnswers(box, "1");
        ASSERT_TRUE(r->addForShownInvoice());
        EXPECT_DOUBLE_EQ(rl().amount("Price"), k.price);
        EXPECT_DOUBLE_EQ(returnTot(rh().integer("id")), k.price);
    }
}

TEST_F(ReturnsFixture, ADoubleClickCopiesTheSalesLineWithItsUnitAndAPartialQuantityFollows) {
    const auto invoice = penAndBoxInvoice();
    ui.onModal("F_QUERY_FIND_ITEM", [] { return Answer::Cancel; });
    ASSERT_TRUE(r->addForShownInvoice()); // the header alone
    const auto id = rh().integer("id");
    EXPECT_EQ(stored("SELECT count(*) FROM d_z2 WHERE id_m = :id", id).toInt(), 0);
    EXPECT_DOUBLE_EQ(returnTot(id), 0);

    // The box line comes back as boxes: stock counts 24 pieces.
    onSalesLineOf(box);
    ASSERT_TRUE(r->copySalesLine());
    EXPECT_EQ(rl().integer("ID_uNIT"), 2);
    EXPECT_DOUBLE_EQ(rl().amount("CAP"), 12);
    EXPECT_DOUBLE_EQ(rl().amount("Qty"), 2);
    EXPECT_DOUBLE_EQ(rl().amount("Amount"), 200);
    EXPECT_DOUBLE_EQ(*stock::MovementReader(c()).read(box)->salesReturns, 24);

    onSalesLineOf(pen);
    ASSERT_TRUE(r->copySalesLine());
    EXPECT_EQ(rl().text("items"), "قلم");
    EXPECT_DOUBLE_EQ(returnTot(id), 250);

    // Partial: the quantity edited in the grid is checked on post and the amount follows.
    rl().edit();
    rl().setValue("Qty", Value(3.0));
    ASSERT_TRUE(r->postLine());
    EXPECT_DOUBLE_EQ(
        stored("SELECT Amount FROM d_z2 WHERE id = :id", rl().integer("id")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(returnTot(id), 230);
    rl().edit();
    rl().setValue("Qty", Value(6.0));
    EXPECT_THROW(r->postLine(), data::AbortOperation);
    EXPECT_EQ(ui.texts("warn").back(), sales::kReturnBeyondSold);
    rl().cancel();
    EXPECT_DOUBLE_EQ(stored("SELECT Qty FROM d_z2 WHERE id = :id", rl().integer("id")).toDouble(),
                     3);
    EXPECT_DOUBLE_EQ(returnTot(id), 230);

    // A second return of the invoice: a double-click copies into the return the user stands on.
    ASSERT_TRUE(r->addForShownInvoice());
    const auto second = rh().integer("id");
    ASSERT_TRUE(rh().locate("id", Value(static_cast<long long>(id))));
    onSalesLineOf(pen);
    rl().last();
    const auto lineCount = rl().recordCount();
    ui.answer(Answer::Yes);
    ASSERT_TRUE(r->deleteLine());
    ASSERT_TRUE(r->copySalesLine(2.0));
    EXPECT_EQ(rl().integer("id_m"), id);
    EXPECT_EQ(rl().recordCount(), lineCount);
    EXPECT_DOUBLE_EQ(rl().amount("Amount"), 20);
    EXPECT_EQ(stored("SELECT count(*) FROM d_z2 WHERE id_m = :id", second).toInt(), 0);
    EXPECT_DOUBLE_EQ(returnTot(id), 220);

    // Deleting a line takes its amount off the total.
    ui.answer(Answer::Yes);
    ASSERT_TRUE(r->deleteLine());
    EXPECT_DOUBLE_EQ(returnTot(id), 200);
    EXPECT_EQ(r->invoiceOf(), invoice);
}

TEST_F(ReturnsFixture, RefusalsStoreNothing) {
    penAndBoxInvoice();
    const auto lines0 = count("d_z2");
    // No return for the shown invoice yet: a double-click is refused.
    onSalesLineOf(pen);
    EXPECT_FALSE(r->copySalesLine());
    EXPECT_EQ(ui.texts("warn").back(), sales::kNoReturnForInvoice);
    EXPECT_EQ(count("d_z2"), lines0);

    ui.onModal("F_QUERY_FIND_ITEM", [] { return Answer::Cancel; });
    ASSERT_TRUE(r->addForShownInvoice());
    const auto id = rh().integer("id");
    const std::string zeroQty = common::numberProblem(common::NumberKind::Quantity, 0);
    struct Case {
        const char* name;
        std::int64_t item;
        const char* qty;
        int unit;
        const char* message;
    };
    const Case cases[] = {
        {"an item the invoice did not sell", other, "1", 0, sales::kItemNotSold},
        {"more pieces than sold", pen, "6", 0, sales::kReturnBeyondSold},
        {"more boxes than sold", box, "3", 1, sales::kReturnBeyondSold},
        {"boxes asked as pieces beyond the pieces sold", box, "25", 0, sales::kReturnBeyondSold},
        {"no quantity", pen, "0", 0, zeroQty.c_str()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        returnUnit = k.unit;
        searchAnswers(k.item, k.qty);
        EXPECT_FALSE(r->addItem());
        EXPECT_EQ(ui.texts("warn").back(), k.message);
        EXPECT_EQ(count("d_z2"), lines0);
        EXPECT_DOUBLE_EQ(returnTot(id), 0);
    }

    // What an earlier return brought back counts: 4 pens, then 2 more of the 5 sold.
    returnUnit = 0;
    searchAnswers(pen, "4");
    ASSERT_TRUE(r->addItem());
    searchAnswers(pen, "2");
    ASSERT_TRUE(r->addForShownInvoice());
    EXPECT_EQ(ui.texts("warn").back(), sales::kReturnBeyondSold);
    EXPECT_EQ(stored("SELECT count(*) FROM d_z2 WHERE id_m = :id", rh().integer("id")).toInt(), 0);
    // Pieces of a box line count against boxes sold: 23 pieces of the 24 may still come back.
    searchAnswers(box, "23");
    ASSERT_TRUE(r->addItem());
    EXPECT_DOUBLE_EQ(*stock::MovementReader(c()).read(box)->salesReturns, 23);
}

TEST_F(ReturnsFixture, APostedReturnIsLocked) {
    penAndBoxInvoice();
    searchAnswers(pen, "1");
    ASSERT_TRUE(r->addForShownInvoice());
    const auto id = rh().integer("id");
    ui.answer(Answer::Cancel);
    EXPECT_FALSE(r->post());
    EXPECT_FALSE(r->posted());
    ui.answer(Answer::Ok);
    ASSERT_TRUE(r->post());
    EXPECT_TRUE(r->posted());
    EXPECT_EQ(ui.texts("confirm").back(), sales::kPostQuestion);
    EXPECT_TRUE(stored("SELECT ok FROM Looksys2 WHERE id = :id", id).toBool());

    const auto before = count("d_z2");
    searchAnswers(pen, "1");
    EXPECT_FALSE(r->addItem());
    onSalesLineOf(pen);
    EXPECT_FALSE(r->copySalesLine());
    EXPECT_THROW(rl().edit(), data::AbortOperation);
    EXPECT_THROW(rl().remove(), data::AbortOperation);
    EXPECT_THROW(rh().edit(), data::AbortOperation);
    EXPECT_EQ(ui.texts("inform").back(), sales::kReturnPosted);
    EXPECT_EQ(count("d_z2"), before);
    ui.answer(Answer::Ok);
    EXPECT_FALSE(r->post());

    // Nor can a header typed in the grid be stored as posted.
    rh().append();
    rh().setValue("ok", Value(true));
    EXPECT_THROW(rh().post(), data::AbortOperation);
    rh().cancel();
}

TEST_F(ReturnsFixture, AReturnOnAccountReachesTheStockAndTheCustomersBalance) {
    const auto cust = test::addAccount(c(), "سالم", 8);
    ui.onModal("F_ListCustomer", [&] {
        dm->dataset(sales::kCustomerListQuery)
            ->locate("no_st", Value(static_cast<long long>(cust)));
        return Answer::Ok;
    });
    penAndBoxInvoice(4);
    const auto balance = [&] {
        EXPECT_TRUE(accounts::refreshBalancesOfType(*dm, std::nullopt));
        for (const auto& row : accounts::balanceRows(*dm))
            if (row.no_st == cust) return row.Balance;
        ADD_FAILURE() << "no balance row";
        return 0.0;
    };
    const auto stockOf = [&](std::int64_t item) {
        return stock::balanceOf(0, *stock::MovementReader(c()).read(item));
    };
    EXPECT_DOUBLE_EQ(balance(), 250);
    EXPECT_DOUBLE_EQ(stockOf(box), -24);

    returnUnit = 1;
    searchAnswers(box, "1");
    ASSERT_TRUE(r->addForShownInvoice());
    EXPECT_EQ(rh().integer("StNo"), cust);
    EXPECT_EQ(rh().text("NameSt"), "سالم");
    EXPECT_EQ(rh().integer("idDisplay"), 4);
    EXPECT_DOUBLE_EQ(balance(), 150);
    EXPECT_DOUBLE_EQ(stockOf(box), -12);
}

TEST_F(ReturnsFixture, DeletingAReturnNeedsTheSupervisorCodeAndTakesItsLines) {
    penAndBoxInvoice();
    searchAnswers(pen, "1");
    ASSERT_TRUE(r->addForShownInvoice());
    const auto keep = rh().integer("id");
    searchAnswers(pen, "1");
    ASSERT_TRUE(r->addForShownInvoice());
    onSalesLineOf(box);
    ASSERT_TRUE(r->copySalesLine());
    const auto id = rh().integer("id");
    ui.answer(Answer::Ok);
    ASSERT_TRUE(r->post()); // posted returns are deleted all the same

    const auto still = [&] {
        return stored("SELECT count(*) FROM Looksys2 WHERE id = :id", id).toInt() +
               stored("SELECT count(*) FROM d_z2 WHERE id_m = :id", id).toInt();
    };
    ui.answerText(supervisorCode() + " ");
    EXPECT_FALSE(r->deleteReturn());
    ui.answerText(std::nullopt);
    EXPECT_FALSE(r->deleteReturn());
    ui.answerText(supervisorCode());
    ui.answer(Answer::No);
    EXPECT_FALSE(r->deleteReturn());
    EXPECT_EQ(still(), 3);
    // The grid's own delete does not get round the code.
    EXPECT_THROW(rh().remove(), data::AbortOperation);
    EXPECT_EQ(still(), 3);

    ui.answerText(supervisorCode());
    ui.answer(Answer::Yes);
    ASSERT_TRUE(r->deleteReturn());
    EXPECT_EQ(still(), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM d_z2 WHERE id_m = :id", keep).toInt(), 1);
    EXPECT_FALSE(stock::MovementReader(c()).read(box)->salesReturns);
}

TEST_F(ReturnsFixture, WithoutSalesInvoicesNothingIsCreatedAndACancelLeavesTheHeaderAlone) {
    openItemSearchOn(pen);
    EXPECT_FALSE(r->addForShownInvoice());
    EXPECT_EQ(ui.texts("warn").back(), "عفواً ...لايوجد فواتير مبيعات للاستردادها ");
    EXPECT_EQ(count("Looksys2"), 0);

    penAndBoxInvoice();
    // Cancel in the item search, then in the quantity dialog: headers without lines.
    ui.onModal("F_QUERY_FIND_ITEM", [] { return Answer::Cancel; });
    EXPECT_TRUE(r->addForShownInvoice());
    openItemSearchOn(pen);
    ui.answerText(std::nullopt);
    EXPECT_TRUE(r->addForShownInvoice());
    EXPECT_EQ(count("Looksys2"), 2);
    EXPECT_EQ(count("d_z2"), 0);
    EXPECT_EQ(rl().state(), data::DatasetState::Browse);
}

TEST_F(ReturnsFixture, TheReturnsListShowsEveryDay) {
    penAndBoxInvoice();
    ui.onModal("F_QUERY_FIND_ITEM", [] { return Answer::Cancel; });
    for (const char* day : {"2026-12-01", "2026-12-13", "2027-01-02"}) {
        today = day;
        ASSERT_TRUE(r->addForShownInvoice());
    }
    // The sales screen opens the day table; the day it stands on restricts nothing.
    test::exec(c(), "INSERT INTO Master_Day (DateTran) VALUES ('2026-12-13')");
    rh().close();
    dm->ABSTable_Master_Day121->open();
    ASSERT_FALSE(dm->ABSTable_Master_Day121->isEmpty());
    r->showing();
    EXPECT_EQ(rh().recordCount(), 3);
    EXPECT_EQ(rh().text("dateTran"), "2027-01-02");
    EXPECT_TRUE(rh().isNull("ID_Master"));
}

TEST_F(ReturnsFixture, ALineAndTheTotalItRewritesLandTogether) {
    penAndBoxInvoice();
    searchAnswers(pen, "1");
    ASSERT_TRUE(r->addForShownInvoice());
    const auto id = rh().integer("id");
    // The total's rewrite fails: the line goes with it.
    test::exec(c(), "CREATE TRIGGER no_total BEFORE UPDATE OF Tot ON Looksys2 BEGIN SELECT "
                    "RAISE(ABORT, 'no'); END");
    onSalesLineOf(box);
    EXPECT_ANY_THROW(r->copySalesLine());
    EXPECT_EQ(stored("SELECT count(*) FROM d_z2 WHERE id_m = :id", id).toInt(), 1);
    EXPECT_DOUBLE_EQ(returnTot(id), 10);
    EXPECT_EQ(rl().state(), data::DatasetState::Browse);
    EXPECT_EQ(rl().recordCount(), 1);
}

// A return gives back at most what the customer paid, keeps its invoice's account, and the
// invoice keeps what returns rest on.
TEST_F(ReturnsFixture, AReturnRefundsNoMoreThanWasPaidAndItsInvoiceKeepsWhatItRestsOn) {
    // 12 pens sold at 9.5 each (the price typed down from 10).
    const auto invoice = newInvoice(1);
    ASSERT_TRUE(s->scan("101", 12, true));
    lines().edit();
    lines().setValue("Price", Value(9.5));
    ASSERT_TRUE(s->postLine());
    ui.onModal("F_QUERY_FIND_ITEM", [] { return Answer::Cancel; });
    ASSERT_TRUE(r->addForShownInvoice());
    const auto id = rh().integer("id");

    // Through the search: at the price paid, not the catalogue's; a box, which the invoice did
    // not sell, at the catalogue's box price (below 12 x 9.5).
    searchAnswers(pen, "2");
    ASSERT_TRUE(r->addItem());
    EXPECT_DOUBLE_EQ(rl().amount("Price"), 9.5);
    returnUnit = 1;
    lines().first();
    searchAnswers(pen, "0.5");
    ASSERT_TRUE(r->addItem());
    EXPECT_DOUBLE_EQ(rl().amount("Price"), 100);
    EXPECT_DOUBLE_EQ(returnTot(id), 19 + 50);

    // A price typed above what was paid is refused; below it (a worn item) is taken.
    rl().edit();
    rl().setValue("Price", Value(200.0));
    EXPECT_THROW(r->postLine(), data::AbortOperation);
    EXPECT_EQ(ui.texts("warn").back(), sales::kReturnAboveCharged);
    rl().cancel();
    rl().first();
    for (const double price : {9.6, 9.0}) {
        SCOPED_TRACE(price);
        rl().edit();
        rl().setValue("Price", Value(price));
        if (price > 9.5) {
            EXPECT_THROW(r->postLine(), data::AbortOperation);
            rl().cancel();
        } else {
            EXPECT_TRUE(r->postLine());
        }
    }
    EXPECT_DOUBLE_EQ(returnTot(id), 18 + 50);

    // The return's account, payment method and date are its invoice's.
    for (const char* field : {"StNo", "idDisplay", "dateTran"}) {
        SCOPED_TRACE(field);
        rh().edit();
        rh().setValue(field, std::string(field) == "dateTran" ? Value("1999-01-01") : Value(99LL));
        EXPECT_THROW(rh().post(), data::AbortOperation);
        EXPECT_EQ(ui.texts("inform").back(), sales::kReturnKeepsInvoice);
        rh().cancel();
    }
    rh().edit();
    rh().setValue("notes", Value("بضاعة تالفة"));
    rh().post();
    EXPECT_EQ(stored("SELECT notes FROM Looksys2 WHERE id = :id", id).toString(), "بضاعة تالفة");

    // The invoice: its lines stay as returns found them, new ones may come; it is not deleted
    // while it has returns.
    ASSERT_TRUE(header().locate("id", Value(static_cast<long long>(invoice))));
    lines().first();
    EXPECT_THROW(lines().edit(), data::AbortOperation);
    EXPECT_EQ(ui.texts("inform").back(), sales::kLineHasReturns);
    EXPECT_FALSE(s->deleteLine());
    EXPECT_TRUE(s->scan("303", 1, true));
    ui.answerText(supervisorCode());
    EXPECT_FALSE(s->deleteInvoice());
    EXPECT_EQ(ui.texts("warn").back(), sales::kInvoiceHasReturns);
    EXPECT_EQ(stored("SELECT count(*) FROM Looksys WHERE id = :id", invoice).toInt(), 1);

    // Once its returns are gone, it may go.
    ASSERT_TRUE(rh().locate("id", Value(static_cast<long long>(id))));
    ui.answerText(supervisorCode());
    ui.answer(Answer::Yes);
    ASSERT_TRUE(r->deleteReturn());
    ASSERT_TRUE(header().locate("id", Value(static_cast<long long>(invoice))));
    ui.answerText(supervisorCode());
    ui.answer(Answer::Yes);
    EXPECT_TRUE(s->deleteInvoice());
}

TEST_F(ReturnsFixture, MoneyBackNeverPassesWhatTheInvoiceCharged) {
    // 12 pens at 9.5 and 12 more at 1 (a clearance): 126 charged for 24 pens.
    newInvoice(1);
    for (const double price : {9.5, 1.0}) {
        ASSERT_TRUE(s->scan("101", 12, true));
        lines().edit();
        lines().setValue("Price", Value(price));
        ASSERT_TRUE(s->postLine());
    }
    ui.onModal("F_QUERY_FIND_ITEM", [] { return Answer::Cancel; });
    ASSERT_TRUE(r->addForShownInvoice());
    const auto id = rh().integer("id");
    // Every piece at the dearest price would refund 228: no more than 126 comes back.
    lines().first();
    ui.clear();
    EXPECT_FALSE(r->copySalesLine(14.0));
    EXPECT_TRUE(ui.saw(sales::kReturnAboveChargedTotal));
    EXPECT_DOUBLE_EQ(returnTot(id), 0);
    EXPECT_TRUE(r->copySalesLine(13.0));
    EXPECT_DOUBLE_EQ(returnTot(id), 123.5);
}
