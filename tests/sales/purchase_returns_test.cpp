/*
 * Enters supply invoices through the fixture's supply screen s and returns against them through r,
 * both working on one data module and one database. Answers to the questions the screens ask are
 * queued in the scripted ui before the call that asks, and the messages shown are read back from
 * it. Results are checked twice over: in the open datasets and, through SQL, in the stored rows.
 * The refusal tests also compare a text snapshot of the tables, so a refused action that still
 * wrote to them would show. The later tests follow the same returns into the supplier's balance,
 * the account statement and the stock.
 */
#include "accounts/account_balances.h"
#include "accounts/account_rules.h"
#include "accounts/account_statement.h"
#include "sales/purchase_returns.h"
#include "sales/sales_returns.h"
#include "shell/codes.h"
#include "stock/stock.h"
#include "supply_fixture.h"

#include <gtest/gtest.h>

using namespace zumraqa;
using data::Value;
using shell::Answer;

namespace {

// Reads the code from the application's own table of defaults, so the test types whatever default
// is defined there. An empty string comes back when the table has no Supervisor entry.
std::string supervisorCode() {
    for (const auto& info : shell::allCodes())
        if (info.code == shell::Code::Supervisor) return info.defaultValue;
    return {};
}

class PurchaseReturnsFixture : public SupplyFixture {
protected:
    // As a member of the derived fixture it is destroyed before the base's dm, ui and s, on which
    // it is built.
    std::unique_ptr<sales::PurchaseReturns> r;
    std::int64_t supplier = 0, invoice = 0, penLine = 0, bookLine = 0;

    // The base must run first because it creates the dm and s dereferenced here. The date function
    // reads today through this at each call, so a test can move the date after the screen is
    // built; the time stays fixed at 11:00:00.
    void SetUp() override {
        SupplyFixture::SetUp();
        r = std::make_unique<sales::PurchaseReturns>(
            *dm, ui, *s, [] { return kUser; },
            sales::Clock{[this] { return today; }, [] { return std::string("11:00:00"); }});
        r->showing();
        supplier = test::addAccount(c(), "مورد الاقلام", accounts::kSuppliersType);
    }

    data::TableDataset& rh() { return r->header(); }
    data::TableDataset& rl() { return r->lines(); }
    // Reads Tot from the stored row and not from the open dataset, so it shows what was really
    // written.
    double returnTot(std::int64_t id) { return stored("SELECT Tot FROM Looksys3 WHERE id = :id", id).toDouble(); }

    // On account at 3.5: 10 pens at 2 and 4 notebooks at 5 (Tot 40, 140 in dinars).
    void boughtOnAccount(const std::string& rate = "3.5") {
        // Each line id is read straight after its addLine, while the lines dataset stands on the
        // row just added. The second addLine moves it on.
        invoice = newSupply(4, supplier, rate);
        EXPECT_TRUE(s->addLine(pen, 10, 2.0, 0));
        penLine = lines().integer("id");
        EXPECT_TRUE(s->addLine(book, 4, 5.0, 0));
        bookLine = lines().integer("id");
    }

    // A return of the shown invoice with its first line through the search.
    std::int64_t returnOf(std::int64_t item, const std::string& qty) {
        // The item and the quantity have to be ready beforehand, because addForShownInvoice asks
        // for them while it makes the first line. Afterwards the return's header stands on the new
        // row, which gives the id.
        openItemSearchOn(item);
        ui.answerText(qty);
        EXPECT_TRUE(r->addForShownInvoice());
        return rh().integer("id");
    }
};

} // namespace

TEST_F(PurchaseReturnsFixture, AReturnKeepsItsInvoiceAndItsTotFollowsItsLines) {
    boughtOnAccount();
    // The currency is written behind the dataset's back, so the header needs the refresh to see it
    // before the return copies it.
    test::exec(c(), "UPDATE Looksys1 SET Type_Currency = 1 WHERE id = " + std::to_string(invoice));
    header().refresh();
    // The clock is moved a week past the invoice, so the date check below can tell the invoice's
    // date from today's.
    today = "2026-12-20";
    const auto id = returnOf(pen, "2");

    EXPECT_EQ(stored("SELECT no_doc FROM Looksys3 WHERE id = :id", id).toString(), std::to_string(invoice));
    EXPECT_EQ(r->invoiceOf(), invoice);
    EXPECT_EQ(rh().integer("StNo"), supplier);
    EXPECT_EQ(rh().text("NameSt"), "مورد الاقلام");
    EXPECT_EQ(rh().integer("idDisplay"), 4);
    EXPECT_EQ(rh().text("dateTran"), "2026-12-13") << "the invoice's date";
    EXPECT_EQ(rh().integer("Type_Currency"), 1);
    EXPECT_DOUBLE_EQ(rh().amount("Rate"), 3.5);
    EXPECT_EQ(rh().text("notes"), sales::purchaseReturnNote("2026-12-13", invoice));
    // Spelled out as well as built by purchaseReturnNote, so a change in that function is noticed.
    // The number follows the date with no blank between them.
    EXPECT_EQ(rh().text("notes"), "مردودات فاتورة توريد 13/12/2026" + std::to_string(invoice));
    EXPECT_EQ(rh().integer("user_id"), kUser);
    EXPECT_EQ(rh().text("TimeTran"), "11:00:00");

    // At what the invoice paid, not the item's price.
    EXPECT_DOUBLE_EQ(rl().amount("Price"), 2);
    EXPECT_DOUBLE_EQ(returnTot(id), 4);

    // A supply line copied (part of it), one by its number, one deleted.
    ASSERT_TRUE(lines().locate("id", Value(static_cast<long long>(bookLine))));
    // copySupplyLine takes the line on which the supply lines dataset stands, hence the locate.
    // One notebook at 5 brings Tot from 4 to 9.
    ASSERT_TRUE(r->copySupplyLine(1.0));
    EXPECT_DOUBLE_EQ(rl().amount("Amount"), 5);
    EXPECT_DOUBLE_EQ(returnTot(id), 9);
    // Two more notebooks add 10, so 3 of the 4 bought are now on the return and Tot is 19.
    ASSERT_TRUE(r->addFromLine(bookLine, 2.0));
    EXPECT_DOUBLE_EQ(returnTot(id), 19);
    ui.answer(Answer::Yes);
    // Deletes the current line, which is the one just added: 19 - 10 = 9, with two lines left.
    ASSERT_TRUE(r->deleteLine());
    EXPECT_DOUBLE_EQ(returnTot(id), 9);
    EXPECT_EQ(stored("SELECT count(*) FROM d_z3 WHERE id_m = :id", id).toInt(), 2);
}

TEST_F(PurchaseReturnsFixture, WhatAReturnCannotDo) {
    boughtOnAccount();
    const auto id = returnOf(pen, "6");
    // Joins the return lines, the return headers and the invoices into one text. In SQLite joining
    // with NULL gives NULL, and group_concat skips NULLs, so without the ifnull calls a row with
    // an empty field would drop out and its changes would go unseen.
    const auto snapshot = [&] {
        return stored("SELECT (SELECT group_concat(id_item || ',' || Qty || ',' || Price, '|') FROM d_z3) || ';' || "
                      "(SELECT group_concat(StNo || ',' || idDisplay || ',' || dateTran || ',' || ifnull(Rate, '') || "
                      "',' || ifnull(Type_Currency, '') || ',' || Tot || ',' || ifnull(ok, 0), '|') FROM Looksys3) || ';' || "
                      "(SELECT group_concat(ifnull(StNo, '') || ',' || idDisplay || ',' || ifnull(Rate, '') || ',' || "
                      "ifnull(Type_Currency, ''), '|') FROM Looksys1)")
            .toString();
    };
    const std::string before = snapshot();
    // The cancel drops the refused value, so the next case doesn't start with a dataset still in
    // edit mode.
    const auto lineEdit = [&](const char* field, const Value& v) {
        rl().edit();
        rl().setValue(field, v);
        EXPECT_FALSE(r->postLine());
        rl().cancel();
    };
    const auto invoiceEdit = [&](const char* field, const Value& v) {
        header().edit();
        header().setValue(field, v);
        EXPECT_THROW(s->save(), data::AbortOperation);
        s->cancel();
    };
    // Goes straight to the dataset, without a method of r, to show that the rule holds for any
    // edit posted there.
    const auto headerEdit = [&](const char* field, const Value& v) {
        rh().edit();
        rh().setValue(field, v);
        EXPECT_THROW(rh().post(), data::AbortOperation);
        rh().cancel();
    };
    // Each case has a label, the message expected and the action. With 6 of the 10 pens already
    // back, 5 more would make 11, as would raising the line to 11, and a price of 2.5 is above the
    // 2 paid.
    const struct {
        const char* what;
        const char* text;
        std::function<void()> run;
    } refused[] = {
        {"an item not bought", sales::kItemNotBought,
         [&] {
             const auto other = test::addItem(c(), "909", "مسطرة", 1);
             openItemSearchOn(other);
             ui.answerText(std::string("1"));
             EXPECT_FALSE(r->addItem());
         }},
        {"more than bought less returned", sales::kReturnBeyondBought,
         [&] { EXPECT_FALSE(r->addFromLine(penLine, 5.0)); }},
        {"the line raised", sales::kReturnBeyondBought, [&] { lineEdit("Qty", Value(11.0)); }},
        {"above the price paid", sales::kReturnAbovePaid, [&] { lineEdit("Price", Value(2.5)); }},
        {"another account", sales::kPurchaseReturnKeepsInvoice,
         [&] { headerEdit("StNo", Value(static_cast<long long>(test::addAccount(c(), "آخر", 7)))); }},
        {"another payment method", sales::kPurchaseReturnKeepsInvoice, [&] { headerEdit("idDisplay", Value(1)); }},
        {"another rate", sales::kPurchaseReturnKeepsInvoice, [&] { headerEdit("Rate", Value(1.0)); }},
        {"another currency", sales::kPurchaseReturnKeepsInvoice, [&] { headerEdit("Type_Currency", Value(2)); }},
        {"another date", sales::kPurchaseReturnKeepsInvoice, [&] { headerEdit("dateTran", Value("2026-12-01")); }},
        {"posted by hand", sales::kPostThroughButton, [&] { headerEdit("ok", Value(true)); }},
        {"deleted by hand", sales::kDeleteReturnThroughButton,
         [&] { EXPECT_THROW(rh().remove(), data::AbortOperation); }},
        {"a supply line under a return", sales::kSupplyLineHasReturns,
         [&] {
             // Both ways of changing the line are tried: the screen's own delete and a direct edit
             // of the dataset.
             EXPECT_FALSE(s->deleteLine());
             EXPECT_THROW(lines().edit(), data::AbortOperation);
         }},
        {"the invoice under a return", sales::kSupplyHasReturns, [&] { EXPECT_FALSE(s->deleteInvoice()); }},
        // What the return copied from its invoice stays on the invoice too.
        {"the invoice's rate", sales::kSupplyKeepsReturns, [&] { invoiceEdit("Rate", Value(5.0)); }},
        {"the invoice's currency", sales::kSupplyKeepsReturns, [&] { invoiceEdit("Type_Currency", Value(2)); }},
        {"the rate box", sales::kSupplyKeepsReturns, [&] { EXPECT_FALSE(s->setRate("5")); }},
        {"the currency box", sales::kSupplyKeepsReturns, [&] { s->setCurrency(2); }},
        {"the invoice's payment method", sales::kSupplyKeepsReturns, [&] { invoiceEdit("idDisplay", Value(1)); }},
        {"the invoice's supplier", sales::kSupplyKeepsReturns,
         [&] { invoiceEdit("StNo", Value(static_cast<long long>(test::addAccount(c(), "غيره", 7)))); }},
    };
    // The ui is cleared before each case so that the message found belongs to this case and not to
    // an earlier one.
    for (const auto& k : refused) {
        ui.clear();
        k.run();
        EXPECT_TRUE(ui.saw(k.text)) << k.what;
        EXPECT_EQ(snapshot(), before) << k.what;
    }
    // Up to what was bought is fine.
    EXPECT_TRUE(r->addFromLine(penLine, 4.0));

    // Posted: locked.
    ui.answer(Answer::Ok);
    // The return now holds 6 + 4 = 10 pens, the whole quantity bought, when it is posted.
    ASSERT_TRUE(r->post());
    const std::string posted = snapshot();
    // The search stands on an item of the invoice, so addItem has something to add and is stopped
    // by the posting alone.
    openItemSearchOn(pen);
    const struct {
        const char* what;
        std::function<void()> run;
    } locked[] = {
        {"add item", [&] { EXPECT_FALSE(r->addItem()); }},
        {"copy", [&] { EXPECT_FALSE(r->copySupplyLine()); }},
        {"by number", [&] { EXPECT_FALSE(r->addFromLine(bookLine, 1.0)); }},
        {"delete line", [&] { EXPECT_FALSE(r->deleteLine()); }},
        {"post again", [&] {
             // The question's answer is queued again, so a missing answer can't be the reason for
             // the refusal.
             ui.answer(Answer::Ok);
             EXPECT_FALSE(r->post());
         }},
        {"grid edit", [&] { EXPECT_THROW(rl().edit(), data::AbortOperation); }},
        {"header edit", [&] { EXPECT_THROW(rh().edit(), data::AbortOperation); }},
    };
    for (const auto& k : locked) {
        ui.clear();
        k.run();
        EXPECT_TRUE(ui.saw(sales::kPurchaseReturnPosted)) << k.what;
        EXPECT_EQ(snapshot(), posted) << k.what;
    }
    EXPECT_EQ(r->invoiceOf(), invoice);
    EXPECT_GT(id, 0);
}

TEST_F(PurchaseReturnsFixture, DeletingAReturnTakesTheSupervisorCodeAndItsLines) {
    boughtOnAccount();
    const auto id = returnOf(pen, "2");
    // Passes no quantity at all, which is accepted and still makes a second line.
    ASSERT_TRUE(r->addFromLine(bookLine, std::nullopt));
    EXPECT_EQ(stored("SELECT count(*) FROM d_z3 WHERE id_m = :id", id).toInt(), 2);

    ui.answerText(std::string("wrong"));
    EXPECT_FALSE(r->deleteReturn());
    // The right code is not enough: answering No to the question keeps the return as well.
    ui.answerText(supervisorCode());
    ui.answer(Answer::No);
    EXPECT_FALSE(r->deleteReturn());
    EXPECT_EQ(stored("SELECT count(*) FROM Looksys3").toInt(), 1);

    ui.answerText(supervisorCode());
    ui.answer(Answer::Yes);
    ASSERT_TRUE(r->deleteReturn());
    EXPECT_EQ(stored("SELECT count(*) FROM Looksys3").toInt(), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM d_z3").toInt(), 0);

    // The invoice is free again: its lines change and it can go, with its lines.
    ui.answer(Answer::Yes);
    // The same call is refused with kSupplyHasReturns while a return exists. With the return gone
    // it succeeds and takes the rows of d_z1 with it.
    EXPECT_TRUE(s->deleteInvoice());
    EXPECT_EQ(stored("SELECT count(*) FROM d_z1").toInt(), 0);
}

TEST_F(PurchaseReturnsFixture, TheSuppliersBooksAndTheStockInDinars) {
    // Balances are recalculated before they are read, so each call reflects the documents entered
    // so far. A missing row is recorded as a failure and 0 is returned.
    const auto balance = [&] {
        EXPECT_TRUE(accounts::refreshBalancesOfType(*dm, std::nullopt));
        for (const auto& row : accounts::balanceRows(*dm))
            if (row.no_st == supplier) return row.Balance;
        ADD_FAILURE() << "no balance row";
        return 0.0;
    };
    const auto stockOf = [&](std::int64_t item) { return stock::balanceOf(0, *stock::MovementReader(c()).read(item)); };

    boughtOnAccount("3.5"); // Tot 40 at 3.5
    EXPECT_DOUBLE_EQ(tot(invoice), 40);
    // 40 at 3.5 is 140, negative because it is owed to the supplier.
    EXPECT_DOUBLE_EQ(balance(), -140);
    EXPECT_DOUBLE_EQ(stockOf(pen), 10);

    const auto ret = returnOf(pen, "2"); // Tot 4 at the invoice's 3.5
    EXPECT_DOUBLE_EQ(returnTot(ret), 4);
    // The return's 4 at 3.5 takes 14 off the debt, leaving -126, and the 2 pens leave the stock at
    // 8.
    EXPECT_DOUBLE_EQ(balance(), -140 + 14);
    EXPECT_DOUBLE_EQ(stockOf(pen), 8);

    // In local currency: Tot as it is.
    today = "2026-12-14";
    // With no rate given, the 2 notebooks at 5 count as 10: -126 - 10 = -136. Stock becomes 4 + 2
    // = 6 notebooks.
    const auto local = newSupply(4, supplier);
    ASSERT_TRUE(s->addLine(book, 2, 5.0, 0));
    EXPECT_DOUBLE_EQ(balance(), -126 - 10);
    EXPECT_DOUBLE_EQ(stockOf(book), 6);

    accounts::AccountStatement st;
    st.run(c(), supplier, 0, "2026-12-01", "2026-12-31");
    ASSERT_EQ(st.rows().size(), 3u);
    // Supplies stand in the credit column and the return in the debit column, with the running
    // balance after each row.
    const struct {
        const char* note;
        std::int64_t doc;
        std::optional<double> debit, credit;
        double balance;
    } want[] = {{accounts::kNoteSupply, invoice, std::nullopt, 140, -140},
                {accounts::kNotePurchaseReturn, ret, 14, std::nullopt, -126},
                {accounts::kNoteSupply, local, std::nullopt, 10, -136}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& row = st.rows()[i];
        EXPECT_EQ(row.Notes, want[i].note) << i;
        EXPECT_EQ(row.ID_No, want[i].doc) << i;
        // Compared on its own because value_or(0) below would make an empty debit look the same as
        // a debit of zero.
        EXPECT_EQ(row.Value1.has_value(), want[i].debit.has_value()) << i;
        EXPECT_DOUBLE_EQ(row.Value1.value_or(0), want[i].debit.value_or(0)) << i;
        EXPECT_DOUBLE_EQ(row.Value2.value_or(0), want[i].credit.value_or(0)) << i;
        EXPECT_DOUBLE_EQ(row.Balance, want[i].balance) << i;
    }
}

TEST_F(PurchaseReturnsFixture, MoneyBackNeverPassesWhatTheInvoicePaid) {
    // A box of 12 pens at 20 and 5 single pens at 2: 30 paid for 17 pens.
    invoice = newSupply(4, supplier);
    ASSERT_TRUE(s->addLine(pen, 1, 20.0, 1));
    ASSERT_TRUE(s->addLine(pen, 5, 2.0, 0));
    // The line added last, so the single pens at 2 and not the box at 20.
    penLine = lines().integer("id");
    const auto id = returnOf(pen, "1");
    // 16 more pens at the single pen's 2 would send back 34 for 17 pens that cost 30.
    ui.clear();
    // The quantity alone would pass, since 1 + 16 = 17 pens were bought. It is the money that
    // stops it: 2 + 32 = 34 against 30 paid.
    EXPECT_FALSE(r->addFromLine(penLine, 16.0));
    EXPECT_TRUE(ui.saw(sales::kReturnAbovePaidTotal));
    EXPECT_DOUBLE_EQ(returnTot(id), 2);
    // Within what was paid is fine.
    EXPECT_TRUE(r->addFromLine(penLine, 4.0));
    // 5 pens at 2, and the refused 16 have left nothing behind.
    EXPECT_DOUBLE_EQ(returnTot(id), 10);

    // An invoice with nothing on it has nothing to return.
    newSupply(4, supplier);
    ui.clear();
    // The empty invoice just made is the one shown, so the return is tried against it and not
    // against the box of pens.
    EXPECT_FALSE(r->addForShownInvoice());
    EXPECT_TRUE(ui.saw(sales::kNothingBought));
}
