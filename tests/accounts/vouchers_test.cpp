/*
 * Runs accounts::Vouchers directly on a fresh database and checks the outcome both in its dataset
 * and by plain SQL. The fixture hands out voucher objects that ask it for the user, the
 * administrator flag and today's date through callbacks, so a test can change `admin` halfway and
 * the next call sees it. Dialogs are answered from a script, and the answers have to be set before
 * the call that asks for them. Rows changed by SQL behind the dataset stand for the work of
 * another program.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "accounts/account_balances.h"
#include "accounts/account_rules.h"
#include "accounts/account_statement.h"
#include "accounts/vouchers.h"
#include "common/amount_words.h"
#include "shell/codes.h"
#include "shell/interaction.h"
#include "support/test_support.h"

using namespace zumraqa;
using accounts::VoucherKind;
using data::DatasetState;
using data::Value;
using shell::Answer;

namespace {

// Amounts are doubles with up to three decimals, so they are compared to within a thousandth.
constexpr double kTol = 1e-3;
// A fixed day keeps the default dates independent of the clock. The list test needs it to fall
// after its filter date of 2026-02-01.
const std::string kToday = "2026-12-13";

// The code that a fresh database accepts, looked up in the shell's own list so that the tests do
// not repeat it.
std::string supervisorCode() {
    for (const auto& c : shell::allCodes())
        if (c.code == shell::Code::Supervisor) return c.defaultValue;
    return {};
}

// Scripted dialogs; `whileAsked` runs once while the next question is on the screen (what
// another program does meanwhile).
class Dialogs : public shell::ScriptedInteraction {
public:
    std::function<void()> whileAsked;
    Answer confirm(const std::string& text, shell::Buttons buttons) override {
        // The hook is emptied before it is called, so it runs for one question only, and a test
        // can tell from the empty hook that the question was asked. It runs before the scripted
        // answer is given, when the operation has made its first checks but not yet written.
        if (auto f = std::exchange(whileAsked, nullptr)) f();
        return ScriptedInteraction::confirm(text, buttons);
    }
};

// A fresh database with its data module, two accounts, scripted dialogs and a user who is an
// administrator or not as the test says.
class VoucherTest : public ::testing::Test {
protected:
    // `dm` is made from `db` and so has to be declared after it; members are destroyed in reverse
    // order, which closes the module first.
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    Dialogs ui;
    std::int64_t user = 0;
    // Read again by the callback at each check, not fixed when the voucher object is made.
    bool admin = true;
    std::int64_t customer = 0, supplier = 0;

    void SetUp() override {
        accounts::installAccountRules(*dm);
        user = data::queryScalar(c(), "SELECT id FROM users WHERE UserName = :n", {{"n", Value(test::kAdmin)}}).toInt();
        customer = test::addAccount(c(), "زبون", accounts::kCustomersType);
        supplier = test::addAccount(c(), "مورد", accounts::kSuppliersType);
        // The accounts were added by SQL, which an open dataset does not notice; without the
        // refresh the new rows could be missing from it.
        dm->ABSTable_Accounts->refresh();
    }

    data::Connection& c() { return dm->connection(); }

    // Calls created() and then showing(), so that tests start with an object as the screen would
    // have it. The callbacks point into the fixture, so the object must not outlive the test.
    std::unique_ptr<accounts::Vouchers> make(VoucherKind kind) {
        auto v = std::make_unique<accounts::Vouchers>(
            *dm, ui, kind, [this] { return user; }, [this] { return admin; }, [] { return kToday; });
        v->created();
        v->showing();
        return v;
    }

    // The account search answers OK on `account`, or is cancelled when it is 0.
    void accountSearchAnswers(std::int64_t account) {
        ui.onModal("F_SearchByNameAcc", [this, account] {
            if (!account) return Answer::Cancel;
            // The choice is handed over as the current row of this query, and Ok only says that
            // there is one. The query is reopened with the pattern % so that the account can be
            // among its rows.
            auto& find = *dm->ABSQuery_find;
            find.close();
            find.setParam("s121", Value("%"));
            find.open();
            EXPECT_TRUE(find.locate("no_st", Value(static_cast<long long>(account))));
            return Answer::Ok;
        });
    }
    // The payment-method picker answers OK on `method`, or is cancelled when it is 0.
    void methodPickerAnswers(int method) {
        ui.onModal("F_type_pay", [this, method] {
            if (!method) return Answer::Cancel;
            // The chosen method is likewise the current row of the module's table, which may still
            // be closed at this point.
            auto& pay = *dm->Type_Pay;
            if (!pay.active()) pay.open();
            EXPECT_TRUE(pay.locate("id", Value(method)));
            return Answer::Ok;
        });
    }

    // A stored voucher through the command line's path.
    std::int64_t addVoucher(accounts::Vouchers& v, int method, const std::string& amount, std::int64_t account = 0) {
        // Account 0 cancels the search and leaves the voucher without an account. These calls
        // replace the answers set earlier, so a test that needs its own pickers has to set them
        // after addVoucher.
        accountSearchAnswers(account);
        // A new payment asks for its method while it is being created; that question is cancelled
        // and the method set directly below, which works alike for receipts.
        methodPickerAnswers(0);
        EXPECT_TRUE(v.create());
        EXPECT_TRUE(v.setPayType(method));
        EXPECT_TRUE(v.setAmount(amount));
        EXPECT_TRUE(v.store());
        // After the store the table still stands on the new row, so this is the number it was
        // given.
        return v.table().integer("id");
    }

    // `field` goes into the statement as it is, so an expression works too: the delete tests pass
    // count(*) to learn whether the row exists.
    Value stored(VoucherKind kind, const std::string& field, std::int64_t id) {
        const std::string table = kind == VoucherKind::Receipt ? "in_money" : "out_money";
        return data::queryScalar(c(), "SELECT " + field + " FROM " + table + " WHERE id = :id",
                                 {{"id", Value(static_cast<long long>(id))}});
    }
    std::int64_t count(VoucherKind kind) {
        return data::queryScalar(c(), kind == VoucherKind::Receipt ? "SELECT count(*) FROM in_money"
                                                                   : "SELECT count(*) FROM out_money")
            .toInt();
    }
};

const VoucherKind kKinds[] = {VoucherKind::Receipt, VoucherKind::Payment};

// No value and 0 are different results: a total over no rows has no value. The presence is
// asserted first because reading an empty optional is undefined. That assertion leaves only this
// function, and the calling test goes on.
void expectTotals(const accounts::VoucherTotals& t, std::optional<double> all, std::optional<double> cash,
                  std::optional<double> banks) {
    const std::pair<std::optional<double>, std::optional<double>> pairs[] = {
        {t.all, all}, {t.cash, cash}, {t.banks, banks}};
    for (const auto& [got, want] : pairs) {
        ASSERT_EQ(got.has_value(), want.has_value());
        if (want) {
            EXPECT_NEAR(*got, *want, kTol);
        }
    }
}

} // namespace

// Adds receipts one at a time to the same table, so each expected total includes all the cases
// before it.
TEST_F(VoucherTest, ReceiptTotalsCountCashBanksAndAllAndFollowEverySave) {
    auto v = make(VoucherKind::Receipt);
    ASSERT_NE(v->totalAll(), nullptr);
    EXPECT_EQ(v->totalAll(), dm->dataset("Q_In_money_Sum_All"));
    EXPECT_EQ(v->totalCash(), dm->dataset("Q_in_money_Sum_Cash"));
    EXPECT_EQ(v->totalBanks(), dm->dataset("Q_in_money_Bank"));
    EXPECT_TRUE(v->totalAll()->active()) << "shown from the start";
    // A sum over an empty table is NULL in SQL, which arrives here as no value.
    expectTotals(v->totals(), std::nullopt, std::nullopt, std::nullopt);

    // Method 42 counts only in the grand total; every other method but cash is a bank's.
    struct Case {
        int method;
        const char* amount;
        std::optional<double> all, cash, banks;
    } cases[] = {
        {1, "100", 100, 100, std::nullopt},
        {42, "7", 107, 100, std::nullopt},
        {2, "30.5", 137.5, 100, 30.5},
        {3, "-0.5", 137, 100, 30},
        {1, "0", 137, 100, 30},
    };
    // The grand total goes 100, 107, 137.5, 137 and 137. Method 42 leaves cash and banks alone,
    // method 3 takes 0.5 off the 30.5 of method 2, and the last receipt shows that an amount of 0
    // is accepted and changes nothing.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.method);
        addVoucher(*v, k.method, k.amount, customer);
        expectTotals(v->totals(), k.all, k.cash, k.banks);
        // The free function works from the connection alone and has to agree with the object's own
        // datasets.
        expectTotals(accounts::receiptTotals(c()), k.all, k.cash, k.banks);
    }

    // Rows no screen makes (no method, no amount) count as plain SQL sums count them.
    test::exec(c(), "INSERT INTO in_money (value1, Type_Pay) VALUES (11, NULL), (NULL, 2), (NULL, 1)");
    // The rows came in by plain SQL, so no save has refreshed the totals.
    v->refreshTotals();
    const auto sum = [&](const char* where) -> std::optional<double> {
        const Value s = data::queryScalar(c(), std::string("SELECT Sum(Value1) FROM in_money") + where);
        return s.isNull() ? std::nullopt : std::optional<double>(s.toDouble());
    };
    // A comparison with NULL is not true in SQL, so the 11 without a method is neither cash nor
    // bank and counts only in the grand total: 137 + 11 = 148. The rows without an amount add
    // nothing.
    expectTotals(v->totals(), sum(""), sum(" WHERE Type_Pay = 1"), sum(" WHERE Type_Pay <> 1 AND Type_Pay <> 42"));
    EXPECT_NEAR(*v->totals().all, 148, kTol);

    // A second receipts object shares the module's queries; payments have none.
    auto again = make(VoucherKind::Receipt);
    EXPECT_EQ(again->totalAll(), v->totalAll());
    again.reset();
    auto p = make(VoucherKind::Payment);
    EXPECT_EQ(p->totalAll(), nullptr);
    expectTotals(p->totals(), std::nullopt, std::nullopt, std::nullopt);
}

// Creates each kind with its pickers cancelled, then takes the voucher through a first save and a
// change of amount.
TEST_F(VoucherTest, NewVoucherWithTheDialogsCancelledHasItsDefaultsAndSavesWithoutAccount) {
    for (auto kind : kKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto v = make(kind);
        accountSearchAnswers(0);
        methodPickerAnswers(0);
        // Forgets earlier dialogs, so that the list of modals below holds only those opened by
        // create().
        ui.clear();
        ASSERT_TRUE(v->create());
        auto& t = v->table();
        EXPECT_EQ(t.state(), DatasetState::Insert);
        EXPECT_EQ(t.text("TranDate"), kToday);
        EXPECT_EQ(t.integer("USer_id"), user);
        EXPECT_TRUE(t.isNull("no_st"));
        const bool receipt = kind == VoucherKind::Receipt;
        // Only the receipt has a default method; a payment must have one chosen, which the refused
        // save below depends on.
        EXPECT_EQ(t.isNull("Type_Pay"), !receipt);
        if (receipt) {
            EXPECT_EQ(t.integer("Type_Pay"), 1);
        }
        // Receipts ask for the account; payments for the account, then the method.
        std::vector<std::string> modals = {"F_SearchByNameAcc"};
        if (!receipt) modals.push_back("F_type_pay");
        // Compares the order as well as the names of the dialogs.
        EXPECT_EQ(ui.texts("modal"), modals);

        ASSERT_TRUE(v->setAmount("١٢,٥")); // Arabic digits and a decimal comma
        if (!receipt) {
            // The refusal comes before the question, so no answer is set for it, and the voucher
            // stays open for the method to be added.
            EXPECT_FALSE(v->save());
            EXPECT_TRUE(ui.saw(accounts::kPaymentNeedsMethod));
            EXPECT_EQ(t.state(), DatasetState::Insert);
            ASSERT_TRUE(v->setPayType(2));
        }
        // Answers the confirmation that save() asks; store() has none.
        ui.answer(Answer::Yes);
        ASSERT_TRUE(v->save());
        EXPECT_EQ(t.state(), DatasetState::Browse);
        const auto id = t.integer("id");
        // A missing account is allowed, unlike a missing amount or a payment's missing method.
        EXPECT_TRUE(stored(kind, "no_st", id).isNull());
        EXPECT_NEAR(stored(kind, "value1", id).toDouble(), 12.5, kTol);
        EXPECT_EQ(stored(kind, "TranDate", id).toString(), kToday);
        EXPECT_EQ(t.text("Lookup_User"), test::kAdmin);
        EXPECT_EQ(t.text("AmountText"), common::A1(12.5));
        EXPECT_FALSE(t.text("AmountText").empty());

        // The words of a large amount run past a hundred characters and are shown whole.
        ASSERT_TRUE(v->setAmount("373737373.373"));
        const std::string words = common::A1(373737373.373);
        // size() counts bytes, and an Arabic letter takes two in UTF-8, so more than 200 bytes are
        // needed to be past a hundred characters. The assertion keeps the test from passing on an
        // amount whose words are too short to be cut.
        ASSERT_GT(words.size(), 200u);
        EXPECT_EQ(t.text("AmountText"), words);
        // setAmount() left the stored voucher in edit; the change is dropped before the next kind
        // begins.
        v->cancel();
    }
}

// Tells edit() apart from the pickers: edit() checks the administrator for payments, while
// choosing a method or an account opens the row without that check.
TEST_F(VoucherTest, EditIsRefusedDuringAReceiptInsertAndForAPaymentByANonAdministrator) {
    auto r = make(VoucherKind::Receipt);
    accountSearchAnswers(0);
    ASSERT_TRUE(r->create());
    // The refusal must leave the half-typed receipt as it is, in insert state.
    EXPECT_FALSE(r->edit());
    EXPECT_TRUE(ui.saw(accounts::kEditDuringInsert));
    EXPECT_EQ(r->table().state(), DatasetState::Insert);
    r->cancel();

    auto p = make(VoucherKind::Payment);
    const auto id = addVoucher(*p, 1, "50");
    admin = false;
    // Clears what addVoucher showed, so that the warning below is the only one.
    ui.clear();
    EXPECT_FALSE(p->edit());
    EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{accounts::kEditAdminOnly});
    EXPECT_EQ(p->table().state(), DatasetState::Browse);

    // The pickers still put the payment into edit state for anyone.
    methodPickerAnswers(3);
    // The row goes from browse to edit through the picker itself, with `admin` still false.
    ASSERT_TRUE(p->choosePayType());
    EXPECT_EQ(p->table().state(), DatasetState::Edit);
    accountSearchAnswers(supplier);
    // The row is already being edited here, so both choices go into one save.
    ASSERT_TRUE(p->chooseAccount());
    ui.answer(Answer::Yes);
    ASSERT_TRUE(p->save());
    EXPECT_EQ(stored(VoucherKind::Payment, "Type_Pay", id).toInt(), 3);
    EXPECT_EQ(stored(VoucherKind::Payment, "no_st", id).toInt(), supplier);
    EXPECT_EQ(p->table().text("Lookup_Customer"), "مورد");

    admin = true;
    // The call refused above succeeds on the same object once the callback answers true.
    EXPECT_TRUE(p->edit());
    EXPECT_EQ(p->table().state(), DatasetState::Edit);
}

TEST_F(VoucherTest, AVoucherWithoutAmountOrAPaymentWithoutMethodIsNeverStored) {
    // `amount` and `method` say what is filled in. A receipt without a method is no case, because
    // it starts in cash.
    struct Case {
        VoucherKind kind;
        bool amount, method;
        const char* refusal;
    } cases[] = {
        {VoucherKind::Receipt, false, true, accounts::kAmountRequired},
        {VoucherKind::Payment, false, true, accounts::kAmountRequired},
        {VoucherKind::Payment, true, false, accounts::kPaymentNeedsMethod},
    };
    // Save (the button, F5, Enter in the notes), the command line's store, and the grid's post.
    enum Path { Save, Store, GridPost };
    // Each refusal is tried on every path to the table, since a check made only in save() would
    // let store() and a direct post through.
    for (const auto& k : cases) {
        for (Path path : {Save, Store, GridPost}) {
            SCOPED_TRACE(std::string(k.refusal) + " path " + std::to_string(path));
            auto v = make(k.kind);
            accountSearchAnswers(customer);
            methodPickerAnswers(0);
            ASSERT_TRUE(v->create());
            if (k.amount) {
                ASSERT_TRUE(v->setAmount("10"));
            }
            if (k.method && k.kind == VoucherKind::Payment) {
                ASSERT_TRUE(v->setPayType(1));
            }
            // Creating the voucher opened dialogs of its own; from here on only those of the
            // refusal count.
            ui.clear();
            if (path == Save) {
                EXPECT_FALSE(v->save());
            }
            if (path == Store) {
                EXPECT_FALSE(v->store());
            }
            if (path == GridPost) {
                // The dataset has no result to return, so it refuses by throwing, after giving the
                // same warning as the other two paths.
                EXPECT_THROW(v->table().post(), data::AbortOperation);
            }
            // The whole list is compared, so a second warning for the same fault would fail too.
            EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{k.refusal});
            EXPECT_TRUE(ui.texts("confirm").empty()) << "refused before the question";
            EXPECT_EQ(v->table().state(), DatasetState::Insert) << "kept for the user to finish";
            EXPECT_EQ(count(k.kind), 0);
            // Drops the unfinished voucher so that the next path starts from a clean table.
            v->cancel();
        }
    }

    // The receipt's amount box refuses to be left empty; the payment's has no check.
    auto r = make(VoucherKind::Receipt);
    ui.clear();
    // Blanks alone count as empty.
    EXPECT_FALSE(r->amountLeft("  "));
    EXPECT_TRUE(ui.saw(accounts::kAmountRequired));
    EXPECT_TRUE(r->amountLeft("5"));
    r.reset();
    EXPECT_TRUE(make(VoucherKind::Payment)->amountLeft(""));
}

// Checks the bound twice: in setAmount(), which reads typed text, and in store(), for a number put
// into the dataset directly.
TEST_F(VoucherTest, AmountsAreNumbersWithinABillionEitherWay) {
    auto v = make(VoucherKind::Receipt);
    accountSearchAnswers(0);
    ASSERT_TRUE(v->create());
    // Both ends of the range are allowed, so 1000000000 passes and 1000000001 does not. 1e400 is
    // too large for a double, and "inf" is a word that number parsers often accept; both must be
    // refused. `value` is not looked at for refused texts.
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"0", true, 0},       {"-250.75", true, -250.75}, {"1000000000", true, 1e9}, {"-1000000000", true, -1e9},
        {"1000000001", false, 0}, {"1e400", false, 0},    {"abc", false, 0},         {"", false, 0},
        {"inf", false, 0},    {"٣٤٥", true, 345},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ui.clear();
        EXPECT_EQ(v->setAmount(k.text), k.ok);
        EXPECT_EQ(ui.texts("warn").empty(), k.ok);
        if (k.ok) {
            EXPECT_NEAR(v->table().amount("value1"), k.value, kTol);
        }
    }
    // A number beyond the bound never reaches the books, whatever path typed it.
    v->table().setValue("value1", Value(5e9));
    EXPECT_FALSE(v->store());
    EXPECT_EQ(count(VoucherKind::Receipt), 0);
}

// Deletes one of two vouchers, and only in the last case, so the same voucher serves every refusal
// before it.
TEST_F(VoucherTest, DeleteAsksTheSupervisorCodeAndConfirmationAndRefreshesTheTotals) {
    for (auto kind : kKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto v = make(kind);
        const auto keep = addVoucher(*v, 1, "40");
        const auto id = addVoucher(*v, 1, "60");
        // An empty `code` is a cancelled prompt; an empty `answer` means that the question must
        // not come up at all.
        struct Case {
            std::optional<std::string> code;
            std::optional<Answer> answer;
            bool deleted;
        } cases[] = {
            {std::nullopt, std::nullopt, false},     // code prompt cancelled
            {"12345", std::nullopt, false},          // wrong code
            {supervisorCode() + " ", std::nullopt, false},
            {supervisorCode(), Answer::No, false},
            {supervisorCode(), Answer::Yes, true},
        };
        for (const auto& k : cases) {
            ASSERT_TRUE(v->locate(id));
            // Clearing comes before the new answers are set, so nothing left from the previous
            // case can be taken for this one.
            ui.clear();
            ui.answerText(k.code);
            if (k.answer) ui.answer(*k.answer);
            EXPECT_EQ(v->deleteVoucher(), k.deleted);
            EXPECT_TRUE(ui.texts("warn").empty()) << "a wrong or cancelled code stops silently";
            // The confirmation is asked only after the right code. The right code with a blank
            // after it counts as wrong, so the input is not trimmed.
            EXPECT_EQ(ui.texts("confirm").size(), k.answer ? 1u : 0u);
            EXPECT_EQ(stored(kind, "count(*)", id).toInt(), k.deleted ? 0 : 1);
        }
        // The other voucher shows that the delete took the one located and no more.
        EXPECT_EQ(stored(kind, "count(*)", keep).toInt(), 1);
        // The totals held 40 and 60; they have to be down to 40 without a call to refreshTotals()
        // here.
        if (kind == VoucherKind::Receipt) expectTotals(v->totals(), 40, 40, std::nullopt);
    }
}

// Goes through a voucher's states in order: refused to a non-administrator, flag typed by hand,
// question declined, posted, and then locked.
TEST_F(VoucherTest, OnlyAnAdministratorPostsAndAPostedVoucherIsLockedOnEveryPath) {
    for (auto kind : kKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto v = make(kind);
        const auto id = addVoucher(*v, 1, "75", customer);
        auto& t = v->table();

        admin = false;
        ui.clear();
        EXPECT_FALSE(v->post());
        EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{accounts::kPostAdminOnly});
        EXPECT_FALSE(stored(kind, "flag", id).toBool());

        // The flag is set by Post only, not by typing it.
        ASSERT_TRUE(v->setNotes("x"));
        t.setValue("flag", Value(true));
        ui.clear();
        EXPECT_THROW(t.post(), data::AbortOperation);
        EXPECT_TRUE(ui.saw(accounts::kPostThroughPost));
        v->cancel();
        EXPECT_FALSE(stored(kind, "flag", id).toBool());

        admin = true;
        ui.answer(Answer::No);
        // Declining leaves the voucher unposted and still free to be posted by the next call.
        EXPECT_FALSE(v->post());
        EXPECT_FALSE(v->posted());
        ui.answer(Answer::Yes);
        ASSERT_TRUE(v->post());
        EXPECT_TRUE(stored(kind, "flag", id).toBool());
        EXPECT_TRUE(v->posted());
        EXPECT_EQ(t.state(), DatasetState::Browse);

        // Locked: the operations, the pickers, the setters, the dataset itself, the delete.
        ui.clear();
        // From here to the second post() there are six attempts, one of them on the dataset
        // itself, and each gives exactly one warning, which is the count checked below.
        EXPECT_FALSE(v->edit());
        EXPECT_FALSE(v->setAmount("1"));
        EXPECT_FALSE(v->setNotes("changed"));
        methodPickerAnswers(2);
        EXPECT_FALSE(v->choosePayType());
        EXPECT_EQ(t.state(), DatasetState::Browse);
        // The lock holds in the dataset too, so a grid that edits it directly is stopped as well.
        EXPECT_THROW(t.edit(), data::AbortOperation);
        EXPECT_FALSE(v->post());
        for (const auto& w : ui.texts("warn")) EXPECT_EQ(w, accounts::kVoucherPosted);
        EXPECT_EQ(ui.texts("warn").size(), 6u);

        ui.clear();
        EXPECT_FALSE(v->deleteVoucher());
        EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{accounts::kDeletePostedVoucher});
        EXPECT_TRUE(ui.texts("ask").empty()) << "refused before the code is asked";
        // As with edit(), the refusal does not depend on going through the voucher object.
        EXPECT_THROW(t.remove(), data::AbortOperation);

        // Posted by another program while being typed here: refused on save, the typing dropped.
        const auto other = addVoucher(*v, 1, "5");
        ASSERT_TRUE(v->setAmount("6"));
        // The dataset is not told of this change: its own copy of the row still shows the voucher
        // as unposted.
        test::exec(c(), std::string("UPDATE ") + (kind == VoucherKind::Receipt ? "in_money" : "out_money") +
                            " SET flag = 1 WHERE id = :id",
                   {{"id", Value(static_cast<long long>(other))}});
        ui.clear();
        // The store has to look at the flag in the database again, since the copy held here is out
        // of date.
        EXPECT_FALSE(v->store());
        EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{accounts::kVoucherPosted});
        EXPECT_NEAR(stored(kind, "value1", other).toDouble(), 5, kTol);
        // Unlike a voucher with a missing amount, this one is not kept for correction: nothing
        // typed into it could be saved any more.
        EXPECT_FALSE(v->pending());
        EXPECT_NEAR(stored(kind, "value1", id).toDouble(), 75, kTol);
    }
}

TEST_F(VoucherTest, PickersAndDateAndAccountSettersFillTheVoucher) {
    auto v = make(VoucherKind::Receipt);
    const auto id = addVoucher(*v, 1, "10");
    // The dialog's answer says only Ok; the day itself comes from this callback, so both are
    // needed for chooseDate().
    v->setDateChoice([] { return std::string("2026-01-31"); });
    ui.onModal("F_Date", [] { return Answer::Ok; });
    ASSERT_TRUE(v->chooseDate());
    EXPECT_EQ(v->table().text("TranDate"), "2026-01-31");
    // Year 0000 passes the calendar arithmetic but no screen or printout can show it.
    for (const char* bad : {"2026-02-30", "0000-01-01", "2026-1-5"}) {
        SCOPED_TRACE(bad);
        ui.clear();
        EXPECT_FALSE(v->setDate(bad));
        EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{accounts::kBadVoucherDate});
    }
    // A refused date leaves the one chosen before it in place.
    EXPECT_EQ(v->table().text("TranDate"), "2026-01-31");
    ui.clear();
    EXPECT_FALSE(v->setAccount(999999));
    EXPECT_TRUE(ui.saw(accounts::kNoSuchAccount));
    EXPECT_FALSE(v->setPayType(999));
    EXPECT_TRUE(ui.saw(accounts::kNoSuchPayType));
    ASSERT_TRUE(v->setAccount(customer));
    // Notes longer than the field, not UTF-8 or with control characters are refused, never cut.
    struct NotesCase {
        std::string text;
        bool ok;
    } notes[] = {
        {std::string(150, 'n'), false}, {"a\tb", false}, {"a\xff", false},
        {"x" + std::string("\xc2\x85"), false}, {std::string(100, 'n'), true},
    };
    for (const auto& k : notes) {
        SCOPED_TRACE(k.text.size());
        ui.clear();
        EXPECT_EQ(v->setNotes(k.text), k.ok);
        EXPECT_EQ(ui.texts("warn").size(), k.ok ? 0u : 1u);
    }
    // Had a refused text been cut to fit, its warning would be missing above; the field holds the
    // one text that was accepted.
    EXPECT_EQ(v->table().text("notes"), std::string(100, 'n'));
    // Nor does a path that types into the dataset itself store them.
    v->table().setValue("notes", Value("a\x1b[31m"));
    EXPECT_FALSE(v->store());
    // The refused store left the voucher in edit, so replacing the notes is enough to save it
    // together with the date and account set before.
    v->table().setValue("notes", Value(std::string(100, 'n')));
    ASSERT_TRUE(v->store());
    EXPECT_EQ(stored(VoucherKind::Receipt, "TranDate", id).toString(), "2026-01-31");
    EXPECT_EQ(stored(VoucherKind::Receipt, "no_st", id).toInt(), customer);
    EXPECT_EQ(v->table().text("Lookup_Customer"), "زبون");
}

// Uses two payments that differ in date, method and account, so each filter alone can pick out one
// of them.
TEST_F(VoucherTest, ListsJoinTheNamesAndFilterByDateMethodAndAccount) {
    auto v = make(VoucherKind::Payment);
    const auto a = addVoucher(*v, 1, "10", supplier);
    // addVoucher stored the payment with today's date; the setters open it again and store()
    // writes it a second time.
    ASSERT_TRUE(v->setDate("2026-01-05"));
    ASSERT_TRUE(v->setNotes("ايجار"));
    ASSERT_TRUE(v->store());
    const auto b = addVoucher(*v, 2, "20", customer);
    const auto all = accounts::listVouchers(c(), VoucherKind::Payment);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, a);
    EXPECT_EQ(all[0].payTypeName, "نقداً");
    EXPECT_EQ(all[0].accountName, "مورد");
    EXPECT_EQ(all[0].userName, test::kAdmin);
    EXPECT_EQ(all[0].notes, "ايجار");
    EXPECT_EQ(all[1].id, b);
    const auto cells = accounts::voucherCells(all[0]);
    // Cells and titles are matched by position, so a column added to one must be added to the
    // other. The date, account number and amount stand at 1, 3 and 5.
    ASSERT_EQ(cells.size(), accounts::voucherColumnTitles().size());
    EXPECT_EQ(cells[1].toString(), "2026-01-05");
    EXPECT_EQ(cells[3].toInt(), supplier);
    EXPECT_NEAR(cells[5].toDouble(), 10, kTol);

    // Payment a is of 2026-01-05, method 1, for the supplier; b is of today, method 2, for the
    // customer. An end date of 2026-01-05 still includes a. The last case fits each payment in
    // part but neither in full, so it gives nothing.
    struct Case {
        accounts::VoucherFilter filter;
        std::vector<std::int64_t> ids;
    } cases[] = {
        {{"2026-02-01", std::nullopt, std::nullopt, std::nullopt}, {b}},
        {{std::nullopt, "2026-01-05", std::nullopt, std::nullopt}, {a}},
        {{std::nullopt, std::nullopt, 2, std::nullopt}, {b}},
        {{std::nullopt, std::nullopt, std::nullopt, supplier}, {a}},
        {{"2026-01-01", kToday, 1, customer}, {}},
    };
    for (const auto& k : cases) {
        std::vector<std::int64_t> ids;
        for (const auto& r : accounts::listVouchers(c(), VoucherKind::Payment, k.filter)) ids.push_back(r.id);
        EXPECT_EQ(ids, k.ids);
    }
    // Both vouchers are payments, so the receipts list has to stay empty.
    EXPECT_TRUE(accounts::listVouchers(c(), VoucherKind::Receipt).empty());
}

// One receipt of 100 and one payment of 30 for the same account give 0 - 100 + 30 = -70, which the
// balances and the statement have to agree on.
TEST_F(VoucherTest, AReceiptLowersAndAPaymentRaisesTheBalanceAndBothShowInTheStatement) {
    auto r = make(VoucherKind::Receipt);
    auto p = make(VoucherKind::Payment);
    const auto rid = addVoucher(*r, 1, "100", customer);
    const auto pid = addVoucher(*p, 2, "30", customer);

    // The balance rows are worked out beforehand, so they are refreshed after the vouchers are
    // stored and before they are read.
    accounts::refreshBalances(*dm, false);
    bool found = false;
    for (const auto& row : accounts::balanceRows(*dm)) {
        if (row.no_st != customer) continue;
        found = true;
        EXPECT_NEAR(row.Balance, -70, kTol);
    }
    EXPECT_TRUE(found);

    accounts::AccountStatement s;
    // Both vouchers carry today's date, so the end of the range has to be included for them to
    // appear.
    s.run(c(), customer, 0, "2026-01-01", kToday);
    ASSERT_EQ(s.rows().size(), 2u);
    EXPECT_EQ(s.rows()[0].ID_No, rid);
    EXPECT_EQ(s.rows()[0].Notes, accounts::kNoteReceipt);
    // The receipt's amount stands in Value2 and the payment's in Value1, matching their opposite
    // effects on the balance.
    EXPECT_NEAR(s.rows()[0].Value2.value_or(0), 100, kTol);
    EXPECT_EQ(s.rows()[1].ID_No, pid);
    EXPECT_EQ(s.rows()[1].Notes, accounts::kNotePayment);
    EXPECT_NEAR(s.rows()[1].Value1.value_or(0), 30, kTol);
    EXPECT_NEAR(s.bal121_now(), -70, kTol);
}


TEST_F(VoucherTest, AVoucherAnotherProgramDeletedIsNeitherPostedNorChangedNorDeletedAgain) {
    enum Path { Post, Save, Store, GridPost, Delete };
    // Deleted before the operation, or while its question is on the screen.
    struct Case {
        Path path;
        bool whileAsked;
    } cases[] = {
        {Post, false}, {Post, true}, {Save, true}, {Store, false}, {GridPost, false}, {Delete, false}, {Delete, true},
    };
    for (auto kind : kKinds) {
        const std::string table = kind == VoucherKind::Receipt ? "in_money" : "out_money";
        for (const auto& k : cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " path " + std::to_string(k.path) +
                         (k.whileAsked ? " while asked" : ""));
            auto v = make(kind);
            const auto id = addVoucher(*v, 2, "20", customer);
            // These three paths need a pending change to write. Post and Delete act on a row that
            // is merely being looked at.
            if (k.path == Save || k.path == Store || k.path == GridPost) {
                ASSERT_TRUE(v->setAmount("30"));
            }
            // Plain SQL leaves the dataset unaware, so it still shows the voucher when the
            // operation begins.
            const auto deleteIt = [&] {
                test::exec(c(), "DELETE FROM " + table + " WHERE id = :id", {{"id", Value(static_cast<long long>(id))}});
            };
            ui.clear();
            if (k.whileAsked) {
                ui.whileAsked = deleteIt;
                // The code is asked before the confirmation, and the hook waits for the
                // confirmation, so the row disappears after the code was accepted.
                if (k.path == Delete) ui.answerText(supervisorCode());
                ui.answer(Answer::Yes);
            } else {
                deleteIt();
            }
            switch (k.path) {
            case Post: EXPECT_FALSE(v->post()); break;
            case Save: EXPECT_FALSE(v->save()); break;
            case Store: EXPECT_FALSE(v->store()); break;
            case GridPost: EXPECT_THROW(v->table().post(), data::AbortOperation); break;
            case Delete: EXPECT_FALSE(v->deleteVoucher()); break;
            }
            // Whichever path noticed it, there is this one warning and no second message about the
            // same voucher.
            EXPECT_EQ(ui.texts("warn"), std::vector<std::string>{accounts::kVoucherGone});
            EXPECT_EQ(stored(kind, "count(*)", id).toInt(), 0) << "not brought back";
            // When the row was deleted beforehand the hook was never set, so this says something
            // only for the cases with a question.
            EXPECT_TRUE(ui.whileAsked == nullptr) << "the question was asked";
            // A change may still be pending after the refusal; it is dropped before the next case
            // makes its own object.
            v->cancel();
        }
    }
}
