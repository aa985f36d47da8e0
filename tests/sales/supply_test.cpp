/*
 * Checks purchase invoices from creation to posting, below the screen. A test makes an invoice
 * with newSupply, changes it through s or straight through the header and line datasets, and then
 * compares what the datasets show with what the database holds: the header row in Looksys1 and its
 * lines in d_z1, joined by id_m. Changes stay pending until they are saved, posted or cancelled,
 * so reading both sides tells a held change from a stored one. Dialogs are scripted through ui,
 * and an answer has to be queued before the call that asks for it.
 */
#include "supply_fixture.h"

#include "accounts/account_rules.h"
#include "common/limits.h"
#include "stock/stock.h"

#include <gtest/gtest.h>

using namespace zumraqa;
using data::Value;
using shell::Answer;

namespace {

// Works the balance out from the item's movements in the database, so a test sees what invoice
// lines do to stock without asking the invoice object. The result of read is dereferenced
// unchecked, so the helper suits items whose movements can be read.
double stockOf(data::Connection& c, std::int64_t item) {
    return stock::balanceOf(0, *stock::MovementReader(c).read(item));
}

} // namespace

TEST_F(SupplyFixture, CreateTakesTheCurrentPaymentMethodAndAsksNothing) {
    EXPECT_EQ(dm->X, 7);
    const auto id = newSupply(3);
    EXPECT_TRUE(ui.texts("modal").empty());
    EXPECT_EQ(stored("SELECT idDisplay FROM Looksys1 WHERE id = :id", id).toInt(), 3);
    EXPECT_EQ(stored("SELECT dateTran FROM Looksys1 WHERE id = :id", id).toString(), today);
    EXPECT_EQ(stored("SELECT TimeTran FROM Looksys1 WHERE id = :id", id).toString(), "09:30:00");
    EXPECT_EQ(stored("SELECT user_id FROM Looksys1 WHERE id = :id", id).toInt(), kUser);
    EXPECT_TRUE(stored("SELECT StNo FROM Looksys1 WHERE id = :id", id).isNull());

    // Shown again: the newest invoice is the current one.
    const auto second = newSupply(2);
    // Moving off the newest invoice first gives showing() something to do; without the move the
    // check would pass even if it left the current row alone.
    header().first();
    s->showing();
    EXPECT_EQ(header().integer("id"), second);
    EXPECT_NE(id, second);
}

TEST_F(SupplyFixture, LocalValuesAreTheLinesAtTheHeadersRate) {
    const auto id = newSupply(1, 0, "3.5");
    ASSERT_TRUE(s->addLine(pen, 10, 2.0, 0));
    // 10 pieces at 2.00 make 20 in the invoice's currency. At a rate of 3.5 the local price is 2 ×
    // 3.5 = 7 and the local line total 10 × 7 = 70.
    EXPECT_DOUBLE_EQ(lines().amount("Amount"), 20);
    EXPECT_DOUBLE_EQ(lines().amount("Rate"), 3.5);
    EXPECT_DOUBLE_EQ(lines().amount("Price_Local"), 7);
    EXPECT_DOUBLE_EQ(lines().amount("Tot_Local"), 70);
    EXPECT_DOUBLE_EQ(s->total(), 20);
    EXPECT_DOUBLE_EQ(s->localTotal(), 70);
    EXPECT_DOUBLE_EQ(s->sum().amount("s"), 20);
    EXPECT_FALSE(s->sum().text("display_DL").empty());

    // A second line, then a new rate: every line's local values follow at once.
    ASSERT_TRUE(s->addLine(book, 4, 1.5, 0));
    ASSERT_TRUE(s->setRate("2"));
    const int price = lines().fieldIndex("Price_Local"), total = lines().fieldIndex("Tot_Local");
    // At the new rate of 2 the pens cost 2.0 × 2 = 4 apiece and 10 × 4 = 40 together, the books
    // 1.5 × 2 = 3 and 4 × 3 = 12. The rate is not saved yet at this point, so the lines are
    // working from the pending header.
    const struct {
        double priceLocal, totLocal;
    } want[] = {{4, 40}, {3, 12}};
    for (int n = 0; n < 2; ++n) {
        const auto v = lines().valuesAt(n, {price, total});
        EXPECT_DOUBLE_EQ(v[0].toDouble(), want[n].priceLocal) << n;
        EXPECT_DOUBLE_EQ(v[1].toDouble(), want[n].totLocal) << n;
    }
    EXPECT_DOUBLE_EQ(lines().amount("Tot_Local"), 12) << "the line shown too";
    s->save();
    EXPECT_DOUBLE_EQ(stored("SELECT Rate FROM Looksys1 WHERE id = :id", id).toDouble(), 2);

    // No rate: the invoice is in local currency and the local columns stay empty.
    ASSERT_TRUE(s->setRate(""));
    s->save();
    EXPECT_TRUE(stored("SELECT Rate FROM Looksys1 WHERE id = :id", id).isNull());
    lines().first();
    EXPECT_TRUE(lines().isNull("Price_Local"));
    EXPECT_TRUE(lines().isNull("Tot_Local"));
    // Without a rate the local total is the invoice's own total: 10 × 2 + 4 × 1.5 = 26.
    EXPECT_DOUBLE_EQ(s->localTotal(), 26);
}

TEST_F(SupplyFixture, ARateIsAPositiveNumberOrNone) {
    const auto id = newSupply(1, 0, "4");
    // The rate member is what the database should hold after the attempt. A refused text leaves
    // the 4 the invoice started with, 1000000 is still taken while 1000001 is not, blanks around
    // 4.25 are ignored, and an empty text stores NULL.
    const struct {
        const char* typed;
        bool taken;
        std::optional<double> rate;
    } cases[] = {{"0", false, 4},      {"-1", false, 4},   {"abc", false, 4}, {"nan", false, 4},
                 {"inf", false, 4},    {"1e999", false, 4}, {"2x", false, 4},  {"1000001", false, 4}, {"1e308", false, 4},
                 {"1000000", true, 1000000}, {" 4.25 ", true, 4.25},
                 {"", true, std::nullopt}};
    for (const auto& k : cases) {
        ui.clear();
        EXPECT_EQ(s->setRate(k.typed), k.taken) << k.typed;
        EXPECT_EQ(ui.saw(sales::kBadRate), !k.taken) << k.typed;
        // Saved after a refusal as well, so that a bad rate left behind in the header would reach
        // the database and show up in the next check.
        s->save();
        const Value r = stored("SELECT Rate FROM Looksys1 WHERE id = :id", id);
        EXPECT_EQ(r.isNull(), !k.rate) << k.typed;
        if (k.rate) {
            EXPECT_DOUBLE_EQ(r.toDouble(), *k.rate) << k.typed;
        }
        if (!k.taken) {
            EXPECT_FALSE(s->pending()) << "nothing changed: " << k.typed;
        }
        ASSERT_TRUE(s->setRate("4"));
        s->save();
    }

    // A date box typed with what is not a calendar date: refused, the date kept.
    for (const char* bad : {"2026-13-45", "hello'; DROP TABLE d_z1;--", "14/12/2026"}) {
        ui.clear();
        header().edit();
        header().setValue("dateTran", Value(bad));
        EXPECT_THROW(s->save(), data::AbortOperation) << bad;
        EXPECT_TRUE(ui.saw(sales::kBadDate)) << bad;
        s->cancel();
        EXPECT_EQ(stored("SELECT dateTran FROM Looksys1 WHERE id = :id", id).toString(), today) << bad;
    }

    // Typed straight into the bound box: the post is refused and nothing is stored.
    for (double bad : {0.0, -2.0}) {
        ui.clear();
        header().edit();
        header().setValue("Rate", Value(bad));
        // Posting the dataset itself bypasses setRate and save(), which shows that the rule is
        // also kept at the dataset's own post.
        EXPECT_THROW(header().post(), data::AbortOperation);
        EXPECT_TRUE(ui.saw(sales::kBadRate));
        s->cancel();
        EXPECT_DOUBLE_EQ(stored("SELECT Rate FROM Looksys1 WHERE id = :id", id).toDouble(), 4);
    }
}

TEST_F(SupplyFixture, TotFollowsTheLinesWithoutAPrint) {
    const auto id = newSupply();
    // Two items through the search: a box of pens, another item, a notebook, no more.
    int round = 0;
    // Stands in for the search dialog and runs whenever it opens: round 0 picks the pens with unit
    // 1, later rounds the notebook with unit 0. Ok accepts the row located in the search query.
    ui.onModal("F_QUERY_FIND_ITEM", [&] {
        auto& q = *dm->ABSQuery_FIND_ITEM_byname;
        q.close();
        q.open();
        q.locate("ID", Value(static_cast<long long>(round == 0 ? pen : book)));
        unit = round == 0 ? 1 : 0;
        ++round;
        return Answer::Ok;
    });
    // The script for two rounds: quantity 2, typed with blanks around it, then quantity 3; Ok to
    // the question about another item, then Cancel, which ends the loop after the second line.
    ui.answerText(std::string(" 2 "));
    ui.answerText(std::string("3"));
    ui.answer(Answer::Ok);
    ui.answer(Answer::Cancel);
    EXPECT_EQ(s->addItems(), 2);
    EXPECT_EQ(ui.texts("confirm"), (std::vector<std::string>{sales::kAnotherItemQuestion, sales::kAnotherItemQuestion}));
    EXPECT_EQ(stored("SELECT count(*) FROM d_z1 WHERE id_m = :id", id).toInt(), 2);
    EXPECT_EQ(stored("SELECT ID_uNIT FROM d_z1 WHERE id_m = :id AND id_item = " + std::to_string(pen), id).toInt(), 2);
    EXPECT_DOUBLE_EQ(stored("SELECT Price FROM d_z1 WHERE id_m = :id AND id_item = " + std::to_string(pen), id)
                         .toDouble(),
                     20);
    // The box of pens is priced at 20, not at the piece price: 2 × 20 + 3 × 5 = 55.
    EXPECT_DOUBLE_EQ(tot(id), 2 * 20 + 3 * 5);
    EXPECT_DOUBLE_EQ(header().amount("Tot"), 55);
    EXPECT_DOUBLE_EQ(s->sum().amount("s"), 55);

    // The buyer's price typed in the grid.
    ASSERT_TRUE(lines().locate("id_item", Value(static_cast<long long>(book))));
    lines().edit();
    lines().setValue("Price", Value(4.0));
    // The stored total follows as soon as the line is posted, with no save() of the invoice: 2 ×
    // 20 + 3 × 4 = 52.
    EXPECT_TRUE(s->postLine());
    EXPECT_DOUBLE_EQ(tot(id), 52);

    // A line deleted.
    ASSERT_TRUE(lines().locate("id_item", Value(static_cast<long long>(pen))));
    ui.answer(Answer::Yes);
    ASSERT_TRUE(s->deleteLine());
    EXPECT_DOUBLE_EQ(tot(id), 12);
    EXPECT_DOUBLE_EQ(header().amount("Tot"), 12);

    // A total stored by hand out of step is put right on save and on print.
    test::exec(c(), "UPDATE Looksys1 SET Tot = 999 WHERE id = " + std::to_string(id));
    // The update went past the dataset, so the header is read again to pick up the 999. save()
    // then has no edit pending and still recomputes the total.
    header().refresh();
    s->save();
    EXPECT_DOUBLE_EQ(tot(id), 12);
    test::exec(c(), "UPDATE Looksys1 SET Tot = 999 WHERE id = " + std::to_string(id));
    header().refresh();
    s->preparePrint();
    EXPECT_DOUBLE_EQ(tot(id), 12);
}

TEST_F(SupplyFixture, LinesAreRefusedWithoutInvoiceItemOrSoundNumbers) {
    // Has to run before newSupply: with no invoice yet, the refusal is about the invoice and not
    // about the line.
    EXPECT_FALSE(s->addLine(pen, 1, std::nullopt, 0));
    EXPECT_TRUE(ui.saw(sales::kNoSupplyInvoice));
    const auto id = newSupply();
    // In turn: an unknown item; a quantity of zero, below zero, NaN and infinite; a price below
    // zero and an infinite one; and the notebook in unit 1, which is taken for the pens but not
    // for the notebook.
    const struct {
        std::int64_t item;
        double qty;
        std::optional<double> price;
        int unit;
    } refused[] = {{9999, 1, std::nullopt, 0},
                   {pen, 0, std::nullopt, 0},
                   {pen, -1, std::nullopt, 0},
                   {pen, std::numeric_limits<double>::quiet_NaN(), std::nullopt, 0},
                   {pen, std::numeric_limits<double>::infinity(), std::nullopt, 0},
                   {pen, 1, -1.0, 0},
                   {pen, 1, std::numeric_limits<double>::infinity(), 0},
                   {book, 1, std::nullopt, 1}};
    for (const auto& k : refused) {
        ui.clear();
        EXPECT_FALSE(s->addLine(k.item, k.qty, k.price, k.unit)) << k.item << " " << k.qty;
        EXPECT_FALSE(ui.texts("warn").empty());
        EXPECT_FALSE(s->pending());
    }
    EXPECT_EQ(stored("SELECT count(*) FROM d_z1").toInt(), 0);

    // A line typed in the grid without its item, or with a quantity of nothing.
    lines().append();
    lines().setValue("Qty", Value(2.0));
    // The refused row stays open for editing, so the following setValue calls correct the same row
    // instead of starting another.
    EXPECT_FALSE(s->postLine());
    lines().setValue("id_item", Value(static_cast<long long>(pen)));
    lines().setValue("Qty", Value(0.0));
    EXPECT_FALSE(s->postLine());
    lines().setValue("Qty", Value(2.0));
    EXPECT_TRUE(s->postLine());
    EXPECT_DOUBLE_EQ(tot(id), 4) << "priced from the item";
    // A free line is fine.
    EXPECT_TRUE(s->addLine(book, 1, 0.0, 0));
}

TEST_F(SupplyFixture, CancelDiscardsPendingHeaderAndLineChanges) {
    const auto id = newSupply(1, 0, "3");
    ASSERT_TRUE(s->addLine(pen, 5, 2.0, 0));
    EXPECT_FALSE(s->pending());
    ASSERT_TRUE(s->setRate("9"));
    s->setDocumentNumber("INV-77");
    EXPECT_TRUE(s->pending());
    s->cancel();
    // Header and line edits are cancelled in separate steps, since either one alone has to make
    // the invoice pending.
    lines().edit();
    lines().setValue("Qty", Value(50.0));
    EXPECT_TRUE(s->pending());
    s->cancel();
    EXPECT_FALSE(s->pending());
    EXPECT_DOUBLE_EQ(stored("SELECT Rate FROM Looksys1 WHERE id = :id", id).toDouble(), 3);
    EXPECT_TRUE(stored("SELECT no_doc FROM Looksys1 WHERE id = :id", id).isNull());
    EXPECT_DOUBLE_EQ(stored("SELECT Qty FROM d_z1 WHERE id_m = :id", id).toDouble(), 5);
    EXPECT_DOUBLE_EQ(header().amount("Rate"), 3);
    EXPECT_DOUBLE_EQ(lines().amount("Qty"), 5);
    EXPECT_DOUBLE_EQ(tot(id), 10);
}

TEST_F(SupplyFixture, DeletingAnInvoiceTakesItsLinesAndTheirStock) {
    const auto keep = newSupply();
    ASSERT_TRUE(s->addLine(book, 1, 1.0, 0));
    const auto id = newSupply();
    ASSERT_TRUE(s->addLine(pen, 3, 2.0, 1));
    ASSERT_TRUE(s->addLine(book, 4, 1.0, 0));
    // Unit 1 of the pens is a box of 12, so 3 boxes put 36 in stock. The books come to 5: 1 from
    // the invoice kept and 4 from this one.
    EXPECT_DOUBLE_EQ(stockOf(c(), pen), 36);
    EXPECT_DOUBLE_EQ(stockOf(c(), book), 5);

    ui.answer(Answer::No);
    EXPECT_FALSE(s->deleteInvoice());
    EXPECT_EQ(ui.texts("confirm").back(), sales::kDeleteSupplyQuestion);
    ui.answer(Answer::Yes);
    ASSERT_TRUE(s->deleteInvoice());
    EXPECT_TRUE(stored("SELECT id FROM Looksys1 WHERE id = :id", id).isNull());
    EXPECT_EQ(stored("SELECT count(*) FROM d_z1 WHERE id_m = :id", id).toInt(), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM d_z1").toInt(), 1);
    EXPECT_DOUBLE_EQ(stockOf(c(), pen), 0);
    EXPECT_DOUBLE_EQ(stockOf(c(), book), 1);
    EXPECT_EQ(header().integer("id"), keep);
}

TEST_F(SupplyFixture, APostedInvoiceIsLocked) {
    const auto id = newSupply(1, 0, "2");
    ASSERT_TRUE(s->addLine(pen, 5, 2.0, 0));
    // The posted flag is set by the post button only.
    header().edit();
    header().setValue("ok", Value(true));
    EXPECT_THROW(header().post(), data::AbortOperation);
    s->cancel();
    EXPECT_FALSE(stored("SELECT ok FROM Looksys1 WHERE id = :id", id).toBool());

    ui.answer(Answer::Cancel);
    EXPECT_FALSE(s->post());
    ui.answer(Answer::Ok);
    ASSERT_TRUE(s->post());
    EXPECT_TRUE(s->posted());
    EXPECT_TRUE(stored("SELECT ok FROM Looksys1 WHERE id = :id", id).toBool());

    // Flattens the header and its lines into one string, so that one comparison covers these
    // columns. The ifnull calls matter: in SQL, joining text with NULL gives NULL, and
    // group_concat skips NULL, so one empty column would drop the whole header row from the
    // snapshot.
    const auto snapshot = [&] {
        return stored("SELECT group_concat(x, '|') FROM (SELECT idDisplay || ',' || ifnull(StNo, '') || ',' || "
                      "ifnull(Rate, '') || ',' || ifnull(no_doc, '') || ',' || ifnull(Type_Currency, '') || ',' || "
                      "ok || ',' || Tot AS x FROM Looksys1 WHERE id = :id UNION ALL SELECT id || ',' || id_item || "
                      "',' || Qty || ',' || Price || ',' || Amount FROM d_z1 WHERE id_m = :id)",
                      id)
            .toString();
    };
    const std::string before = snapshot();
    // The pickers accept at once if they are reached, so a command that got past the lock could
    // change the invoice and be seen in the snapshot.
    ui.onModal("F_type_pay", [] { return Answer::Ok; });
    ui.onModal("F_SearchByNameAcc", [] { return Answer::Ok; });
    openItemSearchOn(book);
    // The first entries go through the invoice object, the grid and header ones straight to the
    // datasets, where the lock shows as an AbortOperation. Either way the user has to be told that
    // the invoice is posted.
    const struct {
        const char* verb;
        std::function<void()> run;
    } verbs[] = {
        {"edit", [&] { s->edit(); }},
        {"rate", [&] { EXPECT_FALSE(s->setRate("5")); }},
        {"currency", [&] { s->setCurrency(1); }},
        {"document number", [&] { s->setDocumentNumber("X"); }},
        {"payment method", [&] { s->changePayType(); }},
        {"supplier", [&] { s->chooseSupplier(); }},
        {"add line", [&] { EXPECT_FALSE(s->addLine(book, 1, 1.0, 0)); }},
        {"add items", [&] { EXPECT_EQ(s->addItems(), 0); }},
        {"delete line", [&] { EXPECT_FALSE(s->deleteLine()); }},
        {"delete invoice", [&] { EXPECT_FALSE(s->deleteInvoice()); }},
        {"post again", [&] {
             ui.answer(Answer::Ok);
             EXPECT_FALSE(s->post());
         }},
        {"save", [&] { s->save(); }},
        {"grid edit", [&] { EXPECT_THROW(lines().edit(), data::AbortOperation); }},
        {"grid insert", [&] { EXPECT_THROW(lines().append(), data::AbortOperation); }},
        {"grid delete", [&] { EXPECT_THROW(lines().remove(), data::AbortOperation); }},
        {"header edit", [&] { EXPECT_THROW(header().edit(), data::AbortOperation); }},
        {"header delete", [&] { EXPECT_THROW(header().remove(), data::AbortOperation); }},
    };
    for (const auto& v : verbs) {
        ui.clear();
        v.run();
        EXPECT_TRUE(ui.saw(sales::kSupplyPosted)) << v.verb;
        EXPECT_FALSE(s->pending()) << v.verb;
        EXPECT_EQ(snapshot(), before) << v.verb;
    }
    // The print still brings the total into step with the lines.
    test::exec(c(), "UPDATE Looksys1 SET Tot = 0 WHERE id = " + std::to_string(id));
    header().refresh();
    s->preparePrint();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SupplyFixture, ChoosingASupplierKeepsOneAlreadySet) {
    const auto a = test::addAccount(c(), "مورد اول", accounts::kSuppliersType);
    const auto b = test::addAccount(c(), "مورد ثان", accounts::kSuppliersType);
    const auto id = newSupply(4, a);
    EXPECT_EQ(stored("SELECT StNo FROM Looksys1 WHERE id = :id", id).toInt(), a);
    EXPECT_EQ(stored("SELECT NameSt FROM Looksys1 WHERE id = :id", id).toString(), "مورد اول");
    // The picker offers another supplier and accepts it, yet the header already has one, and that
    // one is kept.
    ui.onModal("F_SearchByNameAcc", [&] {
        dm->ABSQuery_find->locate("no_st", Value(static_cast<long long>(b)));
        return Answer::Ok;
    });
    s->chooseSupplier();
    s->save();
    EXPECT_EQ(stored("SELECT StNo FROM Looksys1 WHERE id = :id", id).toInt(), a);

    // The payment-method picker: changed in the header, stored on save.
    ui.onModal("F_type_pay", [&] {
        dm->Type_Pay->locate("id", Value(2));
        return Answer::Ok;
    });
    s->changePayType();
    // The choice is still pending in the header, so the database keeps 4 until save().
    EXPECT_EQ(stored("SELECT idDisplay FROM Looksys1 WHERE id = :id", id).toInt(), 4);
    s->save();
    EXPECT_EQ(stored("SELECT idDisplay FROM Looksys1 WHERE id = :id", id).toInt(), 2);
}

TEST_F(SupplyFixture, APurchaseOnAccountIsChargedToASupplierOnly) {
    const auto customer = test::addAccount(c(), "زبون", accounts::kCustomersType);
    const auto supplier = test::addAccount(c(), "مورد", accounts::kSuppliersType);

    // On account to nobody: kept while it is being made, never posted.
    const auto id = newSupply(4);
    ASSERT_TRUE(s->addLine(pen, 1, 2.0, 0));
    ui.answer(Answer::Ok);
    EXPECT_FALSE(s->post());
    EXPECT_TRUE(ui.saw(sales::kNoSupplierOnAccount));
    EXPECT_FALSE(stored("SELECT ifnull(ok, 0) FROM Looksys1 WHERE id = :id", id).toBool());

    // A customer's account is refused; a supplier's is taken, then the invoice posts.
    for (const auto& [account, taken] : {std::pair{customer, false}, std::pair{supplier, true}}) {
        ui.clear();
        header().edit();
        header().setValue("StNo", Value(static_cast<long long>(account)));
        if (taken) {
            s->save();
        } else {
            EXPECT_THROW(header().post(), data::AbortOperation);
            EXPECT_TRUE(ui.saw(sales::kNotSupplier));
            s->cancel();
        }
        EXPECT_EQ(stored("SELECT StNo FROM Looksys1 WHERE id = :id", id).isNull(), !taken);
    }
    ui.answer(Answer::Ok);
    EXPECT_TRUE(s->post());
}
