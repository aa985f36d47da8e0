/*
 * Runs the sales screen's operations with scripted dialog answers and checks what they leave on
 * the screen and in the database. A test scripts the answers first, calls an operation, then reads
 * header() and lines() for the current records and stored() for the rows really written. Invoices
 * are rows of Looksys and their lines rows of d_z joined by id_m, and the invoice's Tot has to
 * follow its lines through each change. Refusals come in two forms, a false result from an
 * operation or AbortOperation from a dataset's post or append, and the tests check that neither
 * stores anything. A dialog's choice is the row its dataset stands on, so the scripted dialogs
 * move a cursor before they answer.
 */
#include "data/errors.h"
#include "sales/sales.h"
#include "sales_fixture.h"
#include "stock/stock.h"

#include <limits>

#include <gtest/gtest.h>

using namespace zumraqa;
using data::Value;
using shell::Answer;

namespace {

// An item with distinct prices so that every price rule shows which one it took.
std::int64_t addPricedItem(data::Connection& c, const std::string& code, const std::string& name) {
    // A piece costs 10, or 8 by Rate, and a box of 12 costs 100. A box price therefore tells its
    // rule: 100 is the box price, 120 is 12 pieces at 10 and 96 is 12 pieces at 8. Unit 1 is the
    // piece and unit 2 the box.
    test::exec(
        c,
        "INSERT INTO ITEMS (ID_ITEM, ITEM, PRICE_ONE, PRICE_BOX, Rate, UNIT_ONE, UNIT_BOX, CAP) "
        "VALUES (:c, :n, 10, 100, 8, 1, 2, 12)",
        {{"c", code}, {"n", name}});
    // This is the row's own id, which lines store in id_item. Scanning takes the text code
    // instead, so the two are not interchangeable.
    return c.lastInsertId();
}

} // namespace

TEST_F(SalesFixture, CreationWithEachPaymentMethodAndItsDefaults) {
    const auto cust = test::addAccount(c(), "زبون الحساب", 8);
    // The blanks round the name are deliberate: the checks at the settled invoice below tell the
    // trimmed name from the stored one.
    const auto other = test::addAccount(c(), "  زبون نقدي ", 8);

    // Before any account search has run, a cash invoice has no account.
    const auto first = newInvoice(1);
    EXPECT_TRUE(header().isNull("StNo"));
    EXPECT_EQ(header().integer("id_master"), 1);
    EXPECT_TRUE(header().isNull("ok"));
    // NULL marks an invoice that has had no line yet. Saving one without lines writes 0 instead,
    // which another test checks.
    EXPECT_TRUE(header().isNull("Tot")) << "no total before the first line";
    EXPECT_EQ(header().integer("user_id"), kUser);
    EXPECT_EQ(header().text("dateTran"), today);
    EXPECT_EQ(header().text("TimeTran"), "10:11:12");
    EXPECT_EQ(header().integer("idDisplay"), 1);
    EXPECT_EQ(stored("SELECT count(*) FROM Looksys WHERE id = :id", first).toInt(), 1);

    // On account: the customer the list stands on when it answers OK.
    ui.onModal("F_ListCustomer", [&] {
        auto& list = *dm->dataset(sales::kCustomerListQuery);
        list.locate("no_st", Value(static_cast<long long>(cust)));
        return Answer::Ok;
    });
    const auto onAccount = newInvoice(4);
    EXPECT_EQ(header().integer("StNo"), cust);
    EXPECT_EQ(header().text("NameSt"), "زبون الحساب");
    EXPECT_EQ(header().integer("idDisplay"), 4);

    // Cancel in the customer list stops the creation, as in the other pickers; an account
    // that is not a customer (a supplier) is refused.
    const auto supplier = test::addAccount(c(), "مورد", 9);
    const auto made = stored("SELECT count(*) FROM Looksys").toInt();
    // Both rounds stand on the same supplier, so they differ in the answer alone. Cancel has to
    // stop before the account matters, and OK has to fail because of the account.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "supplier");
        ui.onModal("F_ListCustomer", [&, cancel] {
            auto& list = *dynamic_cast<data::QueryDataset*>(dm->dataset(sales::kCustomerListQuery));
            // The list is opened again with 9, the kind the supplier was added with, so that the
            // supplier is a row the cursor can reach. The parameter is set while the list is
            // closed.
            list.close();
            list.setParam("id121", Value(9));
            list.open();
            list.locate("no_st", Value(static_cast<long long>(supplier)));
            return cancel ? Answer::Cancel : Answer::Ok;
        });
        ui.onModal("F_type_pay", [this] {
            dm->Type_Pay->locate("id", Value(4));
            return Answer::Ok;
        });
        EXPECT_FALSE(s->create());
        EXPECT_EQ(stored("SELECT count(*) FROM Looksys").toInt(), made);
        // A creation given up must not leave a half-made record: the header is back in Browse on
        // the invoice that was current before.
        EXPECT_EQ(header().state(), data::DatasetState::Browse);
        EXPECT_EQ(header().integer("id"), onAccount);
    }
    EXPECT_TRUE(ui.saw(sales::kNotCustomer));

    // Settled: whatever account the search stands on, and the search then looks for that name.
    auto& find = *dm->ABSQuery_find;
    // Opened on "%", the search takes accounts of any name, so the cursor can be put on the one
    // wanted. The first invoice of this test had no account because no such search had run yet.
    find.close();
    find.setParam("s121", Value("%"));
    find.open();
    find.locate("no_st", Value(static_cast<long long>(other)));
    newInvoice(2);
    EXPECT_EQ(header().integer("StNo"), other);
    EXPECT_EQ(header().text("BARCODE121"), "زبون نقدي") << "the name without outer blanks";
    // The search pattern keeps the blanks of the stored name, although the name shown on the
    // invoice is trimmed.
    EXPECT_EQ(find.param("s121").toString(), "%  زبون نقدي %");

    // Cancel in either picker makes nothing.
    const auto before = stored("SELECT count(*) FROM Looksys").toInt();
    // The two rounds stop at different dialogs: the first at the voucher type, the second at the
    // payment method after the voucher type was accepted.
    ui.onModal("F_Type_of_voucher", [] { return Answer::Cancel; });
    EXPECT_FALSE(s->create());
    ui.onModal("F_Type_of_voucher", [] { return Answer::Ok; });
    ui.onModal("F_type_pay", [] { return Answer::Cancel; });
    EXPECT_FALSE(s->create());
    EXPECT_EQ(stored("SELECT count(*) FROM Looksys").toInt(), before);
}

TEST_F(SalesFixture, CreationEndsInTheItemSearchForTheFirstLine) {
    const auto item = addPricedItem(c(), "111", "قلم");
    // Creating an invoice goes straight on into the item search, so the item and the quantity have
    // to be scripted before create() is called. Three pieces at 10 give the 30 checked below.
    openItemSearchOn(item);
    ui.answerText("3");
    ui.onModal("F_Type_of_voucher", [] { return Answer::Ok; });
    ui.onModal("F_type_pay", [] { return Answer::Ok; });
    ASSERT_TRUE(s->create());
    EXPECT_NEAR(tot(header().integer("id")), 30, 1e-3);
}

// The three ways of adding a line, by invoice type and unit.
TEST_F(SalesFixture, PricesOfTheThreePaths) {
    const auto item = addPricedItem(c(), "222", "دفتر");
    // The paths price differently on purpose. A scan takes the piece or box price whatever the
    // invoice type. The add button takes 10 or 8 by type and multiplies by 12 for a box. The grid
    // takes the piece price by type but the plain box price.
    struct Case {
        const char* path;
        int type;
        int unit;
        double price;
        int unitId;
    } cases[] = {
        {"scan", 1, 0, 10, 1}, {"scan", 2, 0, 10, 1}, {"scan", 2, 1, 100, 2}, // the type is not
                                                                              // consulted
        {"add", 1, 0, 10, 1},  {"add", 2, 0, 8, 1},   {"add", 1, 1, 120, 2},  {"add", 2, 1, 96, 2},
        {"grid", 1, 0, 10, 1}, {"grid", 2, 0, 8, 1},  {"grid", 2, 1, 100, 2},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(std::string(k.path) + " type " + std::to_string(k.type) + " unit " +
                     std::to_string(k.unit));
        const auto id = newInvoice(1);
        s->setInvoiceType(k.type);
        // The unit set here serves the item search. A scan does not open that search and gets its
        // unit as the last argument, true for a piece.
        unit = k.unit;
        if (std::string(k.path) == "scan") {
            ASSERT_TRUE(s->scan("222", 2, k.unit == 0));
        } else {
            openItemSearchOn(item);
            // The blanks check that a quantity is trimmed before it is read as a number.
            ui.answerText(" 2 ");
            if (std::string(k.path) == "add") {
                ASSERT_TRUE(s->addNewItem());
            } else {
                // The result is the column to go on with. After choosing an item that is the
                // price, so the line is left open for a change of price before it is posted.
                EXPECT_EQ(s->gridEditButton(sales::kItemColumn), sales::kPriceColumn);
                EXPECT_EQ(lines().state(), data::DatasetState::Insert)
                    << "the grid's path leaves the line pending";
                ASSERT_TRUE(s->postLine());
            }
        }
        EXPECT_NEAR(lines().amount("Price"), k.price, 1e-3);
        EXPECT_EQ(lines().integer("ID_uNIT"), k.unitId);
        EXPECT_NEAR(lines().amount("Amount"), 2 * k.price, 1e-3);
        // Each case has an invoice of its own, so the total is that of one line: two boxes at 96
        // give 192.
        EXPECT_NEAR(tot(id), 2 * k.price, 1e-3);
    }
}

TEST_F(SalesFixture, ScanningAddsALineEachTimeAndKeepsTheTotal) {
    const auto item = addPricedItem(c(), "333", "ممحاة");
    test::exec(c(), "INSERT INTO barcode (id_item, barcode) VALUES (:i, '999')", {{"i", item}});
    const auto id = newInvoice(1);
    // The same item scanned three times makes three lines, not one with a larger quantity. The
    // pieces are 1 + 5 + 1 = 7, and at 10 each the total is 70.
    EXPECT_TRUE(s->scan("333", 1, true));
    EXPECT_TRUE(s->scan(" \xD9\xA3\xD9\xA3\xD9\xA3 ", 5, true)) << "Arabic-Indic digits and blanks";
    EXPECT_TRUE(s->scan("999", 1, true)) << "an extra barcode";
    EXPECT_EQ(stored("SELECT count(*) FROM d_z WHERE id_m = :id", id).toInt(), 3);
    EXPECT_NEAR(tot(id), 70, 1e-3);
    EXPECT_NEAR(s->sum().amount("s"), 70, 1e-3);
    // The cursor has to stay on the new line although the total was rewritten after it, because
    // deleteLine() removes the current line.
    EXPECT_EQ(lines().integer("id"), stored("SELECT max(id) FROM d_z").toInt())
        << "the new line stays current";
    EXPECT_EQ(s->lineCount(), 3);
    EXPECT_EQ(dm->ABSQuery_find_barcode->text("ITEM"), "ممحاة");

    // An item known only by an extra barcode.
    test::exec(c(), "INSERT INTO ITEMS (ITEM, PRICE_ONE, UNIT_ONE) VALUES ('بلا رمز', 2.5, 1)");
    // The arguments are built before the statement runs, so lastInsertId() still gives the id of
    // the item inserted just above and not that of the barcode.
    test::exec(c(), "INSERT INTO barcode (id_item, barcode) VALUES (:i, '555')", {{"i", c().lastInsertId()}});
    EXPECT_TRUE(s->scan("555", 2, true));
    EXPECT_NEAR(lines().amount("Amount"), 5, 1e-3);
    EXPECT_EQ(lines().text("items"), "بلا رمز");
    // Removing this line brings the invoice back to three lines and 70, which the checks below
    // count from.
    ui.answer(Answer::Yes);
    ASSERT_TRUE(s->deleteLine());
    ui.clear();

    EXPECT_FALSE(s->scan("404", 1, true));
    EXPECT_TRUE(ui.saw(sales::kUnknownCode));
    EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 3);

    // Deleting a line rewrites the total at once.
    ui.answer(Answer::Yes);
    ASSERT_TRUE(s->deleteLine());
    EXPECT_EQ(ui.texts("confirm").back(), "ممحاة " + std::string(sales::kDeleteLineQuestion));
    // The line deleted was one piece at 10, so 70 becomes 60. The stored total and the sum shown
    // on screen have to change together.
    EXPECT_NEAR(tot(id), 60, 1e-3);
    EXPECT_NEAR(s->sum().amount("s"), 60, 1e-3);
    ui.answer(Answer::No);
    EXPECT_FALSE(s->deleteLine());
    EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 2);
}

TEST_F(SalesFixture, AQuantityThatIsNoNumberLeavesTheLinePending) {
    const auto item = addPricedItem(c(), "444", "مسطرة");
    newInvoice(1);
    openItemSearchOn(item);
    ui.answerText("خمسة");
    EXPECT_FALSE(s->addNewItem());
    EXPECT_TRUE(ui.saw(sales::kBadQuantity));
    EXPECT_EQ(lines().state(), data::DatasetState::Insert);
    // The item is filled in before the quantity is read, so a bad quantity costs the user that
    // answer alone and not the choice of item.
    EXPECT_EQ(lines().integer("id_item"), item);

    // An empty quantity, and quantities outside what a shop can mean, are refused too.
    for (const char* typed : {"", "0", "-5", "1e9", "1e308"}) {
        SCOPED_TRACE(typed);
        openItemSearchOn(item);
        ui.answerText(typed);
        EXPECT_FALSE(s->addNewItem());
        // The line exists on the screen but has not been posted, so the table has to stay empty
        // through all the refusals.
        EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 0);
    }

    // The next try fills the pending line instead of making another.
    openItemSearchOn(item);
    ui.answerText("2");
    EXPECT_TRUE(s->addNewItem());
    // A count of one shows that the line left over from the refused tries was used again. Its
    // amount is 2 at 10.
    EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 1);
    EXPECT_NEAR(lines().amount("Amount"), 20, 1e-3);

    // Cancel in the quantity dialog adds nothing.
    openItemSearchOn(item);
    // No text at all is how the script says Cancel. An empty text is an answer and was refused
    // above as a quantity.
    ui.answerText(std::nullopt);
    EXPECT_FALSE(s->addNewItem());
    EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 1);
}

TEST_F(SalesFixture, SaveOnAnInvoiceWithoutLinesWritesZeroAndKeepsAPendingLine) {
    addPricedItem(c(), "555", "قلم");
    const auto id = newInvoice(1);
    s->save();
    EXPECT_NEAR(stored("SELECT Tot FROM Looksys WHERE id = :id", id).toDouble(), 0, 1e-9);
    // Rules out NULL, which the comparison with zero alone might let through.
    EXPECT_FALSE(stored("SELECT Tot FROM Looksys WHERE id = :id", id).isNull());

    // A line typed in the grid and the header edited: Save stores both.
    lines().append();
    lines().setValue("id_item", Value(1));
    lines().setValue("Qty", Value(3.0));
    lines().setValue("Price", Value(2.5));
    // Saving has to post the pending line before it adds up the total, or the line would be
    // missing from it. 3 at 2.5 gives 7.5, which also shows that a typed price is kept and not
    // replaced by the item's 10.
    s->save();
    EXPECT_EQ(stored("SELECT count(*) FROM d_z WHERE id_m = :id", id).toInt(), 1);
    EXPECT_NEAR(tot(id), 7.5, 1e-3);
}

TEST_F(SalesFixture, PostingTwiceAndThePostedLock) {
    const auto item = addPricedItem(c(), "666", "علبة");
    const auto id = newInvoice(1);
    ASSERT_TRUE(s->scan("666", 1, true));

    ui.answer(Answer::Cancel);
    EXPECT_FALSE(s->post());
    // Declining leaves the status NULL, as it was at creation; it is not set to 0.
    EXPECT_TRUE(stored("SELECT ok FROM Looksys WHERE id = :id", id).isNull());
    ui.answer(Answer::Ok);
    EXPECT_TRUE(s->post());
    EXPECT_EQ(stored("SELECT ok FROM Looksys WHERE id = :id", id).toInt(), 1);
    ui.answer(Answer::Ok);
    EXPECT_FALSE(s->post());
    // The three questions are the declined one, the accepted one and the one of the second post.
    // The refusal comes after the question, not in place of it.
    EXPECT_EQ(ui.texts("confirm").size(), 3u) << "the second post still asks first";
    EXPECT_EQ(ui.texts("inform").back(), sales::kPostedMessage);

    // Posted means locked: every verb that could write to the invoice or its lines is refused
    // and stores nothing.
    const auto cust = test::addAccount(c(), "زبون آخر", 8);
    test::exec(c(), "INSERT INTO LEVEL (ID, LEVEL) VALUES (7, 'مختبر')");
    // The row was inserted past the dataset, which has to read its table again before the cursor
    // can find it.
    dm->Lab->refresh();
    // Joins the invoice's fields and those of its lines into one text. SQLite's quote() writes
    // each value as a literal, so NULL, a number and a text of the same look stay distinct, and a
    // NULL does not turn the whole text into NULL. A verb that writes to another column needs that
    // column added here.
    const auto snapshot = [&] {
        auto st = c().prepare(
            "SELECT quote(idDisplay) || quote(StNo) || quote(NameSt) || quote(dateTran) || quote(notes) || "
            "quote(ok) || quote(id_master) || quote(idCar) || quote(NuberCounter) || quote(codebody) || "
            "quote(Tot) || (SELECT group_concat(quote(id_item) || quote(Qty) || quote(Price) || quote(ID_uNIT) "
            "|| quote(id_lab) || quote(Date_Delivered) || quote(notes)) FROM d_z WHERE id_m = L.id) "
            "FROM Looksys L WHERE id = :id");
        st->bind("id", Value(static_cast<long long>(id)));
        return st->step() ? st->column(0).toString() : std::string();
    };
    const std::string before = snapshot();
    // These dialogs all answer OK with a usable choice. If one were cancelled, its verb would
    // store nothing for that reason and the test would say nothing about the lock.
    ui.onModal("F_ListCustomer", [&] {
        dm->dataset(sales::kCustomerListQuery)->locate("no_st", Value(static_cast<long long>(cust)));
        return Answer::Ok;
    });
    ui.onModal("F_SearchByNameAcc", [&] {
        dm->ABSQuery_find->close();
        dm->ABSQuery_find->open();
        dm->ABSQuery_find->locate("no_st", Value(static_cast<long long>(cust)));
        return Answer::Ok;
    });
    ui.onModal("F_CarInformation", [] { return Answer::Ok; });
    ui.onModal("F_lab", [&] {
        dm->Lab->locate("ID", Value(7));
        return Answer::Ok;
    });
    ui.onModal("F_Date", [] { return Answer::Ok; });
    // Does what a bound box does when a user types and leaves it. The refusal may come at the edit
    // or at the post, and the exception is left for the loop to catch.
    const auto typeInto = [&](const char* field, Value v) {
        auto& h = header();
        h.edit();
        h.setValue(field, v);
        h.post();
    };
    struct Verb {
        const char* name;
        std::function<void()> run;
    } verbs[] = {
        {"scan", [&] { EXPECT_FALSE(s->scan("666", 1, true)); }},
        {"add item", [&] { EXPECT_FALSE(s->addNewItem()); }},
        {"grid item button", [&] {
             openItemSearchOn(item);
             ui.answerText("1");
             s->gridEditButton(sales::kItemColumn);
         }},
        {"grid lab button", [&] { s->gridEditButton(sales::kLabColumn); }},
        {"grid delivery button", [&] { s->gridEditButton(sales::kDeliveredColumn); }},
        {"delete line", [&] {
             ui.answer(Answer::Yes);
             EXPECT_FALSE(s->deleteLine());
         }},
        {"line typed in the grid", [&] {
             lines().edit();
             lines().setValue("Qty", Value(9.0));
             lines().post();
         }},
        {"new line in the grid", [&] {
             lines().append();
             lines().setValue("id_item", Value(item));
             lines().post();
         }},
        {"edit (F2)", [&] { s->edit(); }},
        {"save", [&] { s->save(); }},
        {"customer list", [&] { EXPECT_FALSE(s->chooseCustomerFromList()); }},
        {"account search", [&] { s->chooseAccountByName(); }},
        {"invoice type", [&] { s->setInvoiceType(2); }},
        {"next reading", [&] { s->setNextReading(1000); }},
        {"car model", [&] { s->chooseCarModel(); }},
        {"payment button", [&] { s->changePayType(); }},
        {"status check box unticked", [&] { typeInto("ok", Value(false)); }},
        {"customer typed", [&] { typeInto("NameSt", Value("غيره")); }},
        {"date typed", [&] { typeInto("dateTran", Value("2020-01-01")); }},
        {"notes typed", [&] { typeInto("notes", Value("x")); }},
        {"bound box starts an edit", [&] { EXPECT_FALSE(dm->Ds_Looksys->beginControlEdit()); }},
    };
    for (auto& v : verbs) {
        SCOPED_TRACE(v.name);
        // Clears earlier messages, so that the posted message checked below has to come from this
        // verb.
        ui.clear();
        // Buttons refuse by returning, edits in the grid or in a box by AbortOperation. Both are
        // expected here; another type of exception is not caught and fails the test.
        try {
            v.run();
        } catch (const data::AbortOperation&) {
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_NE(header().state(), data::DatasetState::Edit);
        EXPECT_NE(lines().state(), data::DatasetState::Edit);
        // These two are exempt from the message check: they have to change nothing, but need not
        // tell the user why.
        if (std::string(v.name) != "payment button" && std::string(v.name) != "bound box starts an edit") {
            EXPECT_TRUE(ui.saw(sales::kPostedMessage));
        }
        // Drops whatever the refused verb left pending, so that the next one starts from the
        // stored invoice.
        header().cancel();
        lines().cancel();
    }
    EXPECT_TRUE(s->posted());

    // The payment-method popup is the one change a posted invoice takes; Escape in its picker
    // changes nothing.
    const Value payBefore = stored("SELECT idDisplay FROM Looksys WHERE id = :id", id);
    ui.onModal("F_type_pay", [&] {
        // The cursor moves to another method before the dialog is cancelled. This shows that the
        // answer decides and not the row the list was left on.
        dm->Type_Pay->locate("id", Value(2));
        return Answer::Cancel;
    });
    s->changePayTypeAndSave();
    EXPECT_EQ(stored("SELECT idDisplay FROM Looksys WHERE id = :id", id), payBefore);
    ui.onModal("F_type_pay", [&] {
        dm->Type_Pay->locate("id", Value(2));
        return Answer::Ok;
    });
    s->changePayTypeAndSave();
    EXPECT_EQ(stored("SELECT idDisplay FROM Looksys WHERE id = :id", id).toInt(), 2);
    EXPECT_EQ(stored("SELECT ok FROM Looksys WHERE id = :id", id).toInt(), 1);

    // An invoice is posted only by its post operation, never by ticking its status.
    const auto other = newInvoice(1);
    ui.clear();
    EXPECT_THROW(typeInto("ok", Value(true)), data::AbortOperation);
    EXPECT_TRUE(ui.saw(sales::kPostThroughButton));
    // The refused post leaves the ticked status in the open record, and cancelling takes it back
    // before the stored value is read.
    header().cancel();
    EXPECT_TRUE(stored("SELECT ok FROM Looksys WHERE id = :id", other).isNull());
}

TEST_F(SalesFixture, DeletingNeedsTheSupervisorCodeAndRemovesOnlyItsLines) {
    const auto cust = test::addAccount(c(), "سالم", 8);
    const auto item = addPricedItem(c(), "777", "كراسة");
    // A second invoice with a line of the same item. It shows that deletion goes by the invoice
    // and not by the item.
    const auto keep = test::addSale(c(), cust, today, 1, 10);
    test::addSaleLine(c(), keep, item, 1, 10);
    const auto id = newInvoice(1);
    // The name is typed without an account, since the question before deletion is expected to show
    // the name on the invoice.
    header().edit();
    header().setValue("NameSt", Value("سالم"));
    header().post();
    s->scan("777", 1, true);
    s->scan("777", 2, true);
    ui.answer(Answer::Ok); // posted invoices are deleted all the same
    s->post();

    ui.answerText("73916458 "); // a trailing blank is another code
    EXPECT_FALSE(s->deleteInvoice());
    ui.answerText(std::nullopt);
    EXPECT_FALSE(s->deleteInvoice());
    // The one question recorded is that of posting. The code is checked first, so a wrong or
    // cancelled code ends the deletion without a word.
    EXPECT_TRUE(ui.texts("confirm").size() == 1) << "no question and no message after a wrong code";

    ui.answerText("73916458");
    ui.answer(Answer::No);
    EXPECT_FALSE(s->deleteInvoice());
    // The question names the invoice's id and customer, so the user can see which invoice is about
    // to go. Answering No after the right code still keeps it.
    EXPECT_EQ(ui.texts("confirm").back(), std::string(sales::kDeleteInvoiceQuestion) +
                                              std::to_string(id) + "   اسم الزبون سالم");

    ui.answerText("73916458");
    ui.answer(Answer::Yes);
    EXPECT_TRUE(s->deleteInvoice());
    EXPECT_EQ(stored("SELECT count(*) FROM Looksys WHERE id = :id", id).toInt(), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM d_z WHERE id_m = :id", id).toInt(), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM d_z WHERE id_m = :id", keep).toInt(), 1);
}

TEST_F(SalesFixture, ALineAndItsTotalLandTogether) {
    addPricedItem(c(), "888", "حقيبة");
    const auto id = newInvoice(1);
    ASSERT_TRUE(s->scan("888", 1, true));
    // The engine refuses totals over 100: the line that would make one must not stay.
    c().execute("CREATE TRIGGER no_big BEFORE UPDATE OF Tot ON Looksys WHEN NEW.Tot > 100 "
                "BEGIN SELECT RAISE(ABORT, 'too big'); END");
    // 20 pieces at 10 would raise the total from 10 to 210, so the trigger stops the update of
    // Tot. The line and the total share one transaction, and the line has to go back with it.
    EXPECT_ANY_THROW(s->scan("888", 20, true));
    EXPECT_EQ(stored("SELECT count(*) FROM d_z WHERE id_m = :id", id).toInt(), 1);
    EXPECT_NEAR(tot(id), 10, 1e-3);
    // A scope left open by the failure would take in the writes that follow, so the depth has to
    // be back at zero.
    EXPECT_EQ(c().scopeDepth(), 0);
    header().cancel();
    EXPECT_EQ(s->lineCount(), 1);
    EXPECT_EQ(lines().state(), data::DatasetState::Browse) << "the scanned line is not left pending";

    // A line typed in the grid and posted by leaving its row, or by a navigator: the same.
    for (const char* path : {"next", "first", "last", "invoice moves"}) {
        SCOPED_TRACE(path);
        lines().append();
        lines().setValue("id_item", Value(1));
        lines().setValue("Qty", Value(20.0));
        lines().setValue("Price", Value(10.0));
        const std::string p = path;
        // Each of these moves posts the pending line before it leaves. Moving the invoice counts
        // as well, because its lines would otherwise change under a line still being typed. 20 at
        // 10 again passes the trigger's limit.
        EXPECT_ANY_THROW(p == "next" ? lines().next() : p == "first" ? lines().first()
                         : p == "last"  ? lines().last()
                                        : header().prior());
        EXPECT_EQ(stored("SELECT count(*) FROM d_z WHERE id_m = :id", id).toInt(), 1);
        EXPECT_NEAR(tot(id), 10, 1e-3);
        EXPECT_EQ(c().scopeDepth(), 0);
        // The typed line is kept open with its values, so that the user can correct it, while the
        // database has already gone back to the single stored line.
        EXPECT_EQ(lines().state(), data::DatasetState::Insert) << "the failed line is still being typed";
        EXPECT_NEAR(lines().amount("Qty"), 20, 1e-3);
        EXPECT_EQ(lines().recordCount(), 1) << "no row left that is not stored";
        header().cancel();
        EXPECT_EQ(header().integer("id"), id) << "the invoice stays where its line failed";
        // Throws the failed line away, so that each way of leaving starts from the same state.
        lines().cancel();
    }
    // Without the refusal, leaving the row stores the line and its total together.
    c().execute("DROP TRIGGER no_big");
    lines().append();
    lines().setValue("id_item", Value(1));
    lines().setValue("Qty", Value(3.0));
    lines().first();
    EXPECT_EQ(stored("SELECT count(*) FROM d_z WHERE id_m = :id", id).toInt(), 2);
    // No price was typed, so the line took the item's 10: the first line's 10 and 3 at 10 make 40.
    EXPECT_NEAR(tot(id), 40, 1e-3);

    // An invoice and its lines go together too.
    c().execute(
        "CREATE TRIGGER no_delete BEFORE DELETE ON Looksys BEGIN SELECT RAISE(ABORT, 'kept'); END");
    ui.answerText("73916458");
    ui.answer(Answer::Yes);
    // The code and the Yes are given, so the failure comes from the database. Lines deleted before
    // the invoice was refused have to be restored, and both are still there.
    EXPECT_ANY_THROW(s->deleteInvoice());
    EXPECT_EQ(stored("SELECT count(*) FROM d_z WHERE id_m = :id", id).toInt(), 2);
}

TEST_F(SalesFixture, OnlyInvoicesOfTodayAreEditedByTyping) {
    const auto old = test::addSale(c(), 0, "2020-01-01", 1, 0);
    s->showing();
    EXPECT_EQ(header().integer("id"), old) << "the screen opens on the last invoice";
    // Typing in a bound box starts an edit when autoEdit is on, which is turned off for an invoice
    // of an earlier day. The Edit operation below does not depend on it.
    EXPECT_FALSE(dm->Ds_Looksys->autoEdit());
    EXPECT_FALSE(dm->Ds_Looksys->beginControlEdit());
    s->edit();
    EXPECT_EQ(header().state(), data::DatasetState::Edit) << "Edit still edits";
    header().cancel();
    newInvoice(1);
    EXPECT_TRUE(dm->Ds_Looksys->autoEdit());
    header().locate("id", Value(static_cast<long long>(old)));
    // Moving to another invoice has to set the flag anew, or the old one would take over the
    // setting of today's.
    EXPECT_FALSE(dm->Ds_Looksys->autoEdit());
}

TEST_F(SalesFixture, TheDateBoxKeepsOnlyCalendarDates) {
    const auto id = newInvoice(1);
    // A day that does not exist, a word and a date written in another order: the text has to be a
    // real date and in the stored form.
    for (const char* bad : {"2026-02-30", "yesterday", "13/12/2026"}) {
        ui.clear();
        header().edit();
        header().setValue("dateTran", Value(bad));
        EXPECT_THROW(header().post(), data::AbortOperation) << bad;
        EXPECT_TRUE(ui.saw(sales::kBadDate)) << bad;
        // The refused date is still in the open record, and without the cancel the next round
        // would begin on it.
        header().cancel();
    }
    header().edit();
    header().setValue("dateTran", Value("2026-12-12"));
    header().post();
    EXPECT_EQ(stored("SELECT dateTran FROM Looksys WHERE id = :id", id).toString(), "2026-12-12");
}

TEST_F(SalesFixture, WithNoInvoiceEditSaveAndPostBeginOne) {
    // Saving with no current invoice creates one, and its user is filled in just as by the
    // ordinary creation.
    s->save();
    EXPECT_EQ(stored("SELECT count(*) FROM Looksys").toInt(), 1);
    EXPECT_EQ(stored("SELECT user_id FROM Looksys").toInt(), kUser);
    // Removing the invoice brings back the empty state, so that posting is tried from the same
    // start as saving.
    header().remove();
    ui.answer(Answer::Ok);
    EXPECT_TRUE(s->post());
    EXPECT_EQ(stored("SELECT ok FROM Looksys").toInt(), 1) << "stored already posted";
}

TEST_F(SalesFixture, AccountByNameSearchAndLineExtras) {
    const auto a = test::addAccount(c(), "أحمد", 8);
    const auto b = test::addAccount(c(), "بشير", 8);
    auto& find = *dm->ABSQuery_find;
    ui.onModal("F_SearchByNameAcc", [&] {
        find.close();
        find.open();
        find.locate("no_st", Value(static_cast<long long>(a)));
        return Answer::Ok;
    });
    const auto id = newInvoice(1);
    s->chooseAccountByName();
    EXPECT_EQ(header().integer("StNo"), a);
    // Posting stores the chosen account. The second search stands on another account and answers
    // OK, but StNo is already filled and is left alone.
    header().post();
    ui.onModal("F_SearchByNameAcc", [&] {
        find.locate("no_st", Value(static_cast<long long>(b)));
        return Answer::Ok;
    });
    s->chooseAccountByName();
    EXPECT_EQ(header().integer("StNo"), a) << "an account once set stays";
    header().cancel();

    // Lab and delivery date of a line; not posted by the button.
    addPricedItem(c(), "900", "طابعة");
    s->scan("900", 1, true);
    test::exec(c(), "INSERT INTO LEVEL (ID, LEVEL) VALUES (7, 'مختبر')");
    dm->Lab->refresh();
    // Escape in the lab list leaves the line as it was.
    ui.onModal("F_lab", [&] {
        // As with the payment method, the cursor moves although the dialog is cancelled, so the
        // line may change on OK alone.
        dm->Lab->locate("ID", Value(7));
        return Answer::Cancel;
    });
    EXPECT_EQ(s->gridEditButton(sales::kLabColumn), sales::kLabColumn);
    EXPECT_TRUE(lines().isNull("id_lab"));
    ui.onModal("F_lab", [&] {
        dm->Lab->locate("ID", Value(7));
        return Answer::Ok;
    });
    EXPECT_EQ(s->gridEditButton(sales::kLabColumn), sales::kLabColumn);
    EXPECT_EQ(lines().integer("id_lab"), 7);
    ui.onModal("F_Date", [] { return Answer::Ok; });
    // The date comes from this function and not from a dataset's cursor, so it has to be set
    // before the button is pressed.
    s->setDateChoice([] { return std::string("2027-01-05"); });
    s->gridEditButton(sales::kDeliveredColumn);
    EXPECT_EQ(lines().text("Date_Delivered"), "2027-01-05");
    // The lab shows in the line but is not stored yet: the button leaves the line in edit. Closing
    // the screen posts it, as the check after closing() shows.
    EXPECT_TRUE(stored("SELECT id_lab FROM d_z WHERE id_m = :id", id).isNull());
    s->closing();
    EXPECT_EQ(stored("SELECT id_lab FROM d_z WHERE id_m = :id", id).toInt(), 7);

    // Car service: the next reading from the current one.
    header().edit();
    // The current reading is taken from the notes and the next one goes into NuberCounter: 12000 +
    // 5000 = 17000.
    header().setValue("notes", Value("12000"));
    s->setNextReading(5000);
    EXPECT_EQ(header().text("NuberCounter"), "17000");
    header().setValue("notes", Value("12 km"));
    s->setNextReading(1000);
    // "12 km" is not a plain number. It is refused with one error, and the reading worked out
    // before stays rather than becoming 1012.
    EXPECT_EQ(header().text("NuberCounter"), "17000");
    EXPECT_EQ(ui.texts("error").size(), 1u);
}

TEST_F(SalesFixture, NoLineWithoutItsInvoiceOrItsItem) {
    const auto item = addPricedItem(c(), "121", "قلم");
    ASSERT_TRUE(header().isEmpty()) << "a shop with no invoice yet";
    // Before any invoice exists, no path stores a line (nor an empty header).
    EXPECT_FALSE(s->scan("121", 1, true));
    openItemSearchOn(item);
    ui.answerText("1");
    EXPECT_FALSE(s->addNewItem());
    // In the grid the refusal comes at the append, before anything can be typed, because a line
    // needs the id of an invoice to belong to.
    EXPECT_THROW(lines().append(), data::AbortOperation);
    // One message for each of the three tries: the scan, the add button and the grid's new row.
    EXPECT_EQ(ui.texts("inform"), std::vector<std::string>(3, sales::kNoInvoice));
    EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM Looksys").toInt(), 0);

    // OK on an item search that found nothing adds no line, by either button.
    const auto id = newInvoice(1);
    ui.onModal("F_QUERY_FIND_ITEM", [this] {
        auto& q = *dm->ABSQuery_FIND_ITEM_byname;
        q.close();
        // Both parameters are set to a text that no item has, so the search is open but empty and
        // there is no row to take an item from.
        q.setParam("S121", Value("لا شيء"));
        q.setParam("v121", Value("لا شيء"));
        q.open();
        return Answer::Ok;
    });
    ui.clear();
    ui.answerText("1");
    EXPECT_FALSE(s->addNewItem());
    ui.answerText("1");
    s->gridEditButton(sales::kItemColumn);
    // Each of the two buttons warns once. The quantity was ready for both, so the missing item is
    // what stopped them.
    EXPECT_EQ(ui.texts("warn"), std::vector<std::string>(2, sales::kNoItemChosen));
    // Nor a line typed in the grid without an item.
    lines().append();
    lines().setValue("Qty", Value(2.0));
    EXPECT_THROW(lines().post(), data::AbortOperation);
    lines().cancel();
    EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), 0);
    // The total is still NULL. A refused line must not even write a 0, which would look like an
    // invoice already saved.
    EXPECT_TRUE(stored("SELECT Tot FROM Looksys WHERE id = :id", id).isNull());
}

// Bad quantities from any path are refused before anything is stored.
TEST_F(SalesFixture, QuantitiesOutsideTheBoundsAreRefused) {
    addPricedItem(c(), "131", "قلم");
    const auto id = newInvoice(1);
    // Infinity and NaN are tried because they get past careless bounds: NaN compares false with
    // any limit, so a test that merely looks for values too small or too large would accept it.
    for (double q : {0.0, -5.0, 1e9, 1e308, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(q);
        ui.clear();
        EXPECT_FALSE(s->scan("131", q, true));
        EXPECT_EQ(ui.texts("warn").size(), 1u);
        // A refused scan leaves no pending line, unlike the quantity dialog, whose line stays open
        // for another try.
        EXPECT_EQ(lines().state(), data::DatasetState::Browse);
    }
    // Typed in the grid: refused at its post, the line still being typed.
    lines().append();
    lines().setValue("id_item", Value(1));
    lines().setValue("Qty", Value(-3.0));
    EXPECT_THROW(lines().post(), data::AbortOperation);
    lines().cancel();
    EXPECT_EQ(stored("SELECT count(*) FROM d_z WHERE id_m = :id", id).toInt(), 0);
    // The limit itself is allowed. A million pieces at 10 make 10,000,000, which is within the
    // bound of the total.
    EXPECT_TRUE(s->scan("131", 1e6, true)) << "the largest quantity a shop can mean";
}

TEST_F(SalesFixture, ALineKeepsThePiecesPerBoxItWasSoldWith) {
    const auto item = addPricedItem(c(), "141", "علبة اقلام"); // 12 pieces a box
    const auto other = addPricedItem(c(), "142", "علبة ممحاة");
    // This item has its own piece price and box size, so the checks can tell which item a line's
    // values came from. Its box price is 100 like the other's.
    test::exec(c(), "UPDATE ITEMS SET PRICE_ONE = 3, CAP = 20 WHERE ID = :i", {{"i", other}});
    const auto id = newInvoice(1);
    ASSERT_TRUE(s->scan("141", 2, false)); // two boxes
    // The box size is copied into the line when it is sold. Stock counts pieces, so two boxes of
    // 12 are 24, and the copy keeps that figure when the item changes.
    EXPECT_EQ(lines().integer("CAP"), 12);
    stock::MovementReader movement(c());
    EXPECT_NEAR(*movement.read(item)->sales, 24, 1e-9);

    // Editing the item's box size leaves past lines as they were sold.
    test::exec(c(), "UPDATE ITEMS SET CAP = 6 WHERE ID = :i", {{"i", item}});
    EXPECT_NEAR(*movement.read(item)->sales, 24, 1e-9);
    // A line stored before lines kept their box size counts with its item's.
    test::exec(c(), "INSERT INTO d_z (id_m, id_item, ID_uNIT, Qty, Price, Amount) VALUES (:m, :i, 2, 1, 100, 100)",
               {{"m", id}, {"i", item}});
    // The line without a CAP of its own uses the item's present 6, which gives 24 + 6 = 30. The
    // first line still counts 12 a box.
    EXPECT_NEAR(*movement.read(item)->sales, 30, 1e-9);
    // The row was inserted by SQL, so the lines are read again. first() then puts the cursor on
    // the scanned line of two boxes.
    lines().refresh();
    lines().first();

    // A line's unit or item changed in the grid is priced again by the rule of a new line.
    lines().edit();
    lines().setValue("ID_uNIT", Value(1));
    lines().post();
    EXPECT_NEAR(lines().amount("Price"), 10, 1e-9) << "a piece at the piece price";
    EXPECT_NEAR(lines().amount("Amount"), 20, 1e-9);
    lines().edit();
    lines().setValue("ID_uNIT", Value(2));
    lines().post();
    EXPECT_NEAR(lines().amount("Price"), 100, 1e-9) << "a box at the box price";
    // Changing the unit makes the line count as newly sold, so it takes the item's present box
    // size and gives up the 12 it had kept.
    EXPECT_EQ(lines().integer("CAP"), 6) << "the box as it is now";
    lines().edit();
    lines().setValue("id_item", Value(other));
    lines().post();
    EXPECT_EQ(lines().text("items"), "علبة ممحاة");
    EXPECT_NEAR(lines().amount("Price"), 100, 1e-9);
    EXPECT_EQ(lines().integer("CAP"), 20);
    // The line is now two boxes of 20 pieces of the other item, 40 in all, so changing the item
    // moves the sale in stock too.
    EXPECT_NEAR(*movement.read(other)->sales, 40, 1e-9);
    // The line inserted by SQL counts with its stored amount: 2 boxes at 100 and that line's 100.
    EXPECT_NEAR(tot(id), 200 + 100, 1e-9);
    // A price changed by hand on an unchanged item and unit stays.
    lines().edit();
    // Repricing is tied to a change of item or unit. Without this distinction a price agreed by
    // hand would be lost at the next post.
    lines().setValue("Price", Value(90.0));
    lines().post();
    EXPECT_NEAR(lines().amount("Price"), 90, 1e-9);
}

// Whichever path adds or changes a line, its pieces, its amount and the invoice's total after
// it stay within bounds; a refusal stores nothing.
TEST_F(SalesFixture, ALinesPiecesAmountAndTheTotalStayInBounds) {
    const auto big = addPricedItem(c(), "901", "ثمين");
    // One piece stays just under the limit of 1,000,000,000 by itself. It can therefore be refused
    // for its amount at two pieces, or for the total once another line is there.
    test::exec(c(), "UPDATE ITEMS SET PRICE_ONE = 999999999, PRICE_BOX = 999999999 WHERE ID = :i",
               {{"i", big}});
    const auto box = addPricedItem(c(), "902", "علبة"); // 10 a piece, 100 a box of 12
    const auto id = newInvoice(1);
    // The order of the cases matters. The one line that is stored brings the total to 8,333,300,
    // and the two cases after it are refused because of that total.
    struct Case {
        const char* path; // scan, add, grid (the item column's button), typed (a new grid row)
        std::int64_t item;
        double qty;
        int unit;
        bool ok;
    } cases[] = {
        {"scan", big, 1e6, 0, false},   // 999,999,999,000,000
        {"add", big, 2, 0, false},      {"grid", big, 2, 0, false}, {"typed", big, 2, 0, false},
        {"scan", box, 1e6, 1, false},   // 12,000,000 pieces
        {"add", box, 83334, 1, false},  // 1,000,008 pieces
        {"grid", box, 83334, 1, false},
        {"scan", box, 83333, 1, true},  // 999,996 pieces for 8,333,300
        {"scan", big, 1, 0, false},     // the total would pass 1,000,000,000
        {"typed", big, 1, 0, false},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(std::string(k.path) + " item " + std::to_string(k.item) + " qty " +
                     std::to_string(k.qty));
        ui.clear();
        unit = k.unit;
        // Counted anew in each case, because the accepted line is stored halfway through and
        // stays.
        const auto count = stored("SELECT count(*) FROM d_z").toInt();
        const std::string path = k.path;
        bool ok = false;
        if (path == "scan") {
            ok = s->scan(k.item == big ? "901" : "902", k.qty, k.unit == 0);
        } else if (path == "typed") {
            lines().append();
            lines().setValue("id_item", Value(static_cast<long long>(k.item)));
            lines().setValue("Qty", Value(k.qty));
            // The row was given no price and no unit. They are filled in while posting, so the
            // bounds have to be checked after that step.
            EXPECT_THROW(lines().post(), data::AbortOperation);
            lines().cancel();
        } else {
            openItemSearchOn(k.item);
            // Turned into a whole number first, because std::to_string of a double would type
            // "2.000000".
            ui.answerText(std::to_string(static_cast<long long>(k.qty)));
            if (path == "add") {
                ok = s->addNewItem();
            } else {
                s->gridEditButton(sales::kItemColumn);
                // On this path the button accepts the item and the quantity. The bounds are met
                // when the line is posted, after the user had the chance to change the price.
                EXPECT_THROW(s->postLine(), data::AbortOperation);
                lines().cancel();
            }
        }
        EXPECT_EQ(ok, k.ok);
        if (k.ok) continue;
        ASSERT_FALSE(ui.texts("warn").empty());
        EXPECT_NE(ui.texts("warn").back().find("out of range"), std::string::npos)
            << ui.texts("warn").back();
        EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), count);
        // No line stays pending after a refusal for bounds, not even through the add button, which
        // does keep one when the quantity cannot be read.
        EXPECT_EQ(lines().state(), data::DatasetState::Browse);
    }
    // 83,333 boxes at 100 make 8,333,300 and, at 12 pieces each, 999,996 pieces, just within the
    // million.
    EXPECT_NEAR(tot(id), 8333300, 1e-3);
    stock::MovementReader movement(c());
    EXPECT_NEAR(*movement.read(box)->sales, 999996, 1e-6);
    // The costly item was refused in each case, so it has either no sales figure or zero; value_or
    // covers the first.
    EXPECT_FALSE(movement.read(big)->sales.value_or(0));

    // The stored box line changed in the grid past the pieces' bound.
    lines().last();
    lines().edit();
    // One more box gives 83,334 x 12 = 1,000,008 pieces. The bound holds for a change of a stored
    // line as for a new one, and the stored quantity stays.
    lines().setValue("Qty", Value(83334.0));
    EXPECT_THROW(lines().post(), data::AbortOperation);
    lines().cancel();
    EXPECT_NEAR(stored("SELECT Qty FROM d_z").toDouble(), 83333, 1e-9);
}

// A box line is charged and leaves stock alike: an item with no box unit of its own or no
// pieces per box sells no boxes, and a box priced at the box price needs that price.
TEST_F(SalesFixture, ABoxLineNeedsTheItemsBoxUnitAndBoxPrice) {
    // Each of the four items lacks one thing. This one has a box size but no box unit; the next
    // uses the piece's unit for its box, which counts as having none.
    const auto noUnit = addPricedItem(c(), "911", "بلا وحدة");
    test::exec(c(), "UPDATE ITEMS SET UNIT_BOX = NULL, CAP = 2 WHERE ID = :i", {{"i", noUnit}});
    const auto sameUnit = addPricedItem(c(), "912", "وحدة واحدة");
    test::exec(c(), "UPDATE ITEMS SET UNIT_BOX = 1 WHERE ID = :i", {{"i", sameUnit}});
    const auto noCap = addPricedItem(c(), "913", "بلا عبوة");
    test::exec(c(), "UPDATE ITEMS SET CAP = NULL WHERE ID = :i", {{"i", noCap}});
    const auto noPrice = addPricedItem(c(), "914", "بلا سعر صندوق");
    test::exec(c(), "UPDATE ITEMS SET PRICE_BOX = NULL WHERE ID = :i", {{"i", noPrice}});
    const auto id = newInvoice(1);
    // The item search sells by the box throughout the table below; the scans ask for a box by
    // their last argument.
    unit = 1;
    // The item without a box price is refused by the scan and by the grid, which charge that
    // price, but not by the add button, which charges 12 pieces at 10.
    struct Case {
        const char* path;
        std::int64_t item;
        const char* refusal; // none: stored
    } cases[] = {
        {"scan", noUnit, sales::kNoBoxUnit},    {"add", noUnit, sales::kNoBoxUnit},
        {"grid", noUnit, sales::kNoBoxUnit},    {"add", sameUnit, sales::kNoBoxUnit},
        {"scan", noCap, sales::kNoBoxUnit},     {"add", noCap, sales::kNoBoxUnit},
        {"scan", noPrice, sales::kNoBoxPrice},  {"grid", noPrice, sales::kNoBoxPrice},
        {"add", noPrice, nullptr}, // the item search prices a box as its pieces
    };
    for (auto& k : cases) {
        SCOPED_TRACE(std::string(k.path) + " item " + std::to_string(k.item));
        ui.clear();
        const auto count = stored("SELECT count(*) FROM d_z").toInt();
        const std::string path = k.path;
        bool ok = false;
        if (path == "scan") {
            // The table holds row ids, while a scan needs the text code, so the code is looked up.
            const auto code = stored("SELECT ID_ITEM FROM ITEMS WHERE ID = :id", k.item).toString();
            ok = s->scan(code, 2, false);
        } else {
            openItemSearchOn(k.item);
            ui.answerText("2");
            if (path == "add") {
                ok = s->addNewItem();
            } else {
                s->gridEditButton(sales::kItemColumn);
                // The button reports a refusal by leaving no new line, not by its result, so the
                // state of the lines tells whether the item was taken.
                ok = lines().state() == data::DatasetState::Insert;
                if (ok) s->postLine();
            }
        }
        EXPECT_EQ(ok, k.refusal == nullptr);
        if (!k.refusal) continue;
        EXPECT_TRUE(ui.saw(k.refusal));
        EXPECT_EQ(stored("SELECT count(*) FROM d_z").toInt(), count);
        EXPECT_EQ(lines().state(), data::DatasetState::Browse);
    }
    // The add button's line is the single one stored: two boxes at 120 make 240 and take 24 pieces
    // from stock.
    EXPECT_NEAR(tot(id), 2 * 120, 1e-9);
    stock::MovementReader movement(c());
    EXPECT_NEAR(*movement.read(noPrice)->sales, 24, 1e-9);

    // A piece line turned into a box line in the grid meets the same rule.
    ui.clear();
    unit = 0;
    // The same item sells by the piece without trouble, since its piece price is there. That gives
    // a stored line to turn into a box line.
    ASSERT_TRUE(s->scan("914", 1, true));
    lines().edit();
    lines().setValue("ID_uNIT", Value(2));
    // The change of unit prices the line again by the box price, which this item lacks, so the
    // post is refused.
    EXPECT_THROW(lines().post(), data::AbortOperation);
    EXPECT_TRUE(ui.saw(sales::kNoBoxPrice));
    lines().cancel();
    // After the refusal the line still counts as one piece at 10 beside the 240 of the boxes.
    EXPECT_NEAR(tot(id), 2 * 120 + 10, 1e-9);
}
