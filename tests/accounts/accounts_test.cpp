/*
 * Tests the account logic below the windows: the rules on new and changed accounts, the searches,
 * the guarded deletions, the balance list and the statement. Tests seed rows through a plain
 * connection, open the data module, call the functions in accounts:: and then read the shared
 * datasets or query the database again. Functions that ask the user get a scripted interaction
 * whose answers are set in advance. The last test ties the two calculations together by checking
 * that a full statement ends on the balance the list shows.
 */
#include <gtest/gtest.h>

#include <random>

#include "accounts/account_balances.h"
#include "accounts/account_rules.h"
#include "common/dates.h"
#include "common/text.h"
#include "accounts/account_statement.h"
#include "accounts/accounts_register.h"
#include "shell/interaction.h"
#include "support/test_support.h"

using namespace zumraqa;
using data::Value;

namespace {

// Balances are sums of doubles, so they are compared within a thousandth, not for equality.
constexpr double kTol = 1e-3;

// Holds two ways into one database: c for seeding before open() and for reading back what was
// really stored, and the module's own connection behind dm. Once open() has run, new rows are
// written through dm->connection(). The members are declared in the order they depend on each
// other, since c is made from db.
struct Fixture {
    test::TestDatabase db;
    std::unique_ptr<data::Connection> c = db.connect();
    std::unique_ptr<data::DataModule> dm;
    void open() {
        dm = db.dataModule();
        accounts::installAccountRules(*dm);
    }
};

// One document of any kind on an account.
void addDocument(data::Connection& c, const std::string& table, std::int64_t account, const std::string& date,
                 int pay, double amount) {
    // Money tables and invoice tables name their columns differently, and on invoices the payment
    // method goes into idDisplay. A table name cannot be a bound parameter, so it is joined into
    // the SQL; callers pass the literal names listed in this file.
    if (table == "in_money" || table == "out_money")
        test::exec(c, "INSERT INTO " + table + " (no_st, value1, TranDate, Type_Pay) VALUES (:a, :v, :d, :p)",
                   {{"a", account}, {"v", amount}, {"d", date}, {"p", pay}});
    else
        test::exec(c, "INSERT INTO " + table + " (idDisplay, dateTran, StNo, Tot) VALUES (:p, :d, :a, :t)",
                   {{"p", pay}, {"d", date}, {"a", account}, {"t", amount}});
}

std::vector<std::string> names(data::Dataset& d) {
    std::vector<std::string> out;
    // Walks the dataset itself, so its cursor is left past the last row. A test that needs a
    // current row has to locate it again.
    for (d.first(); !d.eof(); d.next()) out.push_back(d.text("name_st"));
    return out;
}

// The balance the list shows; the dataset's calculated row and the printed rows agree.
double listedBalance(data::DataModule& dm, std::int64_t account) {
    auto& q = *dm.Main_Account_SubAccount;
    // Checks three figures per account along two paths: the row from balanceRows and the
    // calculated fields of the dataset after locating the same account. An account that is not
    // listed records a failure and returns 0, so the caller's own comparison may report a second
    // one.
    for (auto& r : accounts::balanceRows(dm))
        if (r.no_st == account) {
            EXPECT_TRUE(q.locate("no_st", Value(account)));
            EXPECT_NEAR(q.amount("value1"), r.value1, kTol);
            EXPECT_NEAR(q.amount("Value2"), r.Value2, kTol);
            EXPECT_NEAR(q.amount("Balance"), r.Balance, kTol);
            return r.Balance;
        }
    ADD_FAILURE() << "account " << account << " not in the balance list";
    return 0;
}

} // namespace

TEST(AccountRules, NewAccountIsDatedTodayAndShowsAtOnceInTheNameList) {
    Fixture f;
    f.open();
    auto& a = *f.dm->ABSTable_Accounts;
    a.append();
    // The date is filled in by append(), not at post(), so the user sees it in the empty row.
    // TIMECREATE stays null at that point.
    EXPECT_EQ(a.text("DATECREATE"), common::today()) << "before anything is typed";
    EXPECT_TRUE(a.isNull("TIMECREATE"));
    a.setValue("name_st", Value("parent"));
    a.setValue("type_class", Value(8));
    a.post();
    const auto parent = a.integer("no_st");
    // The name list is a separate dataset. It has to know the new account straight after post(),
    // with no refresh by the caller, or the account could not be shown as a parent.
    EXPECT_EQ(f.dm->List_Accounts->lookup({"no_st"}, {Value(parent)}, "name_st")->toString(), "parent");

    a.append();
    a.setValue("name_st", Value("child"));
    a.setValue("Pre_Acc", Value(parent));
    a.post();
    EXPECT_EQ(a.text("Lookup_Account"), "parent");
    a.locate("no_st", Value(parent));
    a.edit();
    a.setValue("name_st", Value("renamed"));
    a.post();
    a.locate("name_st", Value("child"));
    // The child row itself was not touched: its Pre_Acc still holds the same number, and only the
    // name looked up through it has changed.
    EXPECT_EQ(a.text("Lookup_Account"), "renamed") << "a changed name shows in the parent lookup";
}

TEST(AccountRules, NamePrefixFilterIsCaseSensitiveAndCountsTheTypedBlanks) {
    struct Case {
        const char* typed;
        std::vector<std::string> shown;
    } cases[] = {
        {"ab", {"abc", "ab", "abd x"}},
        {"ab ", {}},
        {"  ab", {}},
        {"Ab", {"Abc"}},
        {"", {"abc", "ab", "Abc", "xab", "abd x", "علي"}},
        {"عل", {"علي"}},
        {"abd x", {"abd x"}},
    };
    Fixture f;
    for (auto n : {"abc", "ab", "Abc", "xab", "abd x", "علي"}) test::addAccount(*f.c, n, 8);
    f.open();
    for (auto& c : cases) {
        accounts::searchAccountsByPrefix(*f.dm, c.typed);
        EXPECT_EQ(names(*f.dm->ABSTable_Accounts), c.shown) << "'" << c.typed << "'";
    }
    accounts::searchAccountsByPrefix(*f.dm, "ab ");
    accounts::showAllAccounts(*f.dm);
    EXPECT_EQ(f.dm->ABSTable_Accounts->recordCount(), 6) << "Esc shows every account";
    // showAllAccounts lifts the filter without clearing the search text kept in the module, so the
    // box and the list may differ on purpose after Esc.
    EXPECT_EQ(f.dm->s, "ab ") << "the box keeps its text";

    accounts::searchAccountsByPrefix(*f.dm, "zz");
    accounts::closeAccountsScreen(*f.dm);
    EXPECT_EQ(f.dm->ABSTable_Accounts->recordCount(), 6) << "closing the screen lifts the filter";
    // Closing removes the filter but leaves the table open, as the dataset is shared through the
    // module.
    EXPECT_TRUE(f.dm->ABSTable_Accounts->active());
}

TEST(AccountSearch, ContainsAnywhereWithOptionalTypeFilter) {
    Fixture f;
    test::addAccount(*f.c, "xaby", 8);
    test::addAccount(*f.c, "ab supplier", 7);
    test::addAccount(*f.c, "other", 8);
    f.open();
    // Unlike the prefix filter, this search trims the typed text and matches anywhere in the name,
    // so "  ab " finds "xaby" too.
    accounts::findAccounts(*f.dm, "  ab ");
    EXPECT_EQ(names(*f.dm->ABSQuery_find), (std::vector<std::string>{"xaby", "ab supplier"}));
    accounts::findAccounts(*f.dm, "");
    EXPECT_EQ(f.dm->ABSQuery_find->recordCount(), 3) << "an empty box lists every account";
    accounts::findAccounts(*f.dm, "%");
    // None of the three names contains a percent sign, so finding them all shows that it works as
    // a wildcard and is not matched literally.
    EXPECT_EQ(f.dm->ABSQuery_find->recordCount(), 3);

    accounts::setFindTypeFilter(*f.dm, accounts::kCustomersType);
    accounts::findAccounts(*f.dm, "ab");
    EXPECT_EQ(names(*f.dm->ABSQuery_find), (std::vector<std::string>{"xaby"}));
    accounts::setFindTypeFilter(*f.dm, std::nullopt);
    // The type filter lies on top of the last search. Lifting it brings back both matches for "ab"
    // without searching again.
    EXPECT_EQ(f.dm->ABSQuery_find->recordCount(), 2);
}

TEST(AccountSearch, ParentAccountIsTakenOnOkOnlyAndStoredOnlyBySave) {
    Fixture f;
    const auto parent = test::addAccount(*f.c, "the parent", 7);
    const auto child = test::addAccount(*f.c, "the child", 8);
    f.open();
    auto& a = *f.dm->ABSTable_Accounts;
    a.locate("no_st", Value(child));
    shell::ScriptedInteraction ui;
    f.dm->X = 8;
    // Sets up a filter left on by an earlier search. chooseParentAccount has to switch it off
    // before the dialog opens, since a parent may be of another type: here the parent has type 7
    // and the child type 8.
    f.dm->ABSQuery_find->setFiltered(true);
    ui.onModal("F_SearchByNameAcc", [&] {
        EXPECT_FALSE(f.dm->ABSQuery_find->filtered()) << "the type filter is off for the parent";
        accounts::findAccounts(*f.dm, "parent");
        // The search row already stands on the parent when Cancel is returned, so only the answer
        // decides whether it is taken, not where the cursor was left.
        return shell::Answer::Cancel;
    });
    EXPECT_FALSE(accounts::chooseParentAccount(*f.dm, ui));
    EXPECT_EQ(a.state(), data::DatasetState::Browse);

    ui.onModal("F_SearchByNameAcc", [&] {
        accounts::findAccounts(*f.dm, "parent");
        return shell::Answer::Ok;
    });
    EXPECT_TRUE(accounts::chooseParentAccount(*f.dm, ui));
    EXPECT_EQ(a.state(), data::DatasetState::Edit);
    EXPECT_EQ(a.integer("Pre_Acc"), parent);
    // Choosing a parent only puts the account into Edit state with the new Pre_Acc. The second
    // connection still reads null, and it sees the parent's number only after post().
    EXPECT_TRUE(data::queryScalar(*f.c, "SELECT Pre_Acc FROM STUDENT WHERE no_st = :c", {{"c", Value(child)}}).isNull());
    a.post();
    EXPECT_EQ(data::queryScalar(*f.c, "SELECT Pre_Acc FROM STUDENT WHERE no_st = :c", {{"c", Value(child)}}).toInt(),
              parent);
}

TEST(CustomerPicker, ListsCustomersOfTheTypeByNamePart) {
    Fixture f;
    test::addAccount(*f.c, "supplier ali", 7);
    test::addAccount(*f.c, "customer ali", 8, 12.5);
    test::addAccount(*f.c, "customer omar", 8);
    f.open();
    accounts::showCustomerPicker(*f.dm);
    auto& cust = *f.dm->dataset("ABSQuery_List_Cust");
    EXPECT_EQ(cust.text("name_st"), "customer ali") << "first use: the first customer";
    EXPECT_DOUBLE_EQ(cust.amount("bal"), 12.5);
    accounts::searchCustomers(*f.dm, " omar ");
    EXPECT_EQ(names(cust), (std::vector<std::string>{"customer omar"}));
    accounts::searchCustomers(*f.dm, "ali");
    // "ali" is in the names of a supplier and a customer. Only the type 8 account is listed, so
    // the type condition holds together with the name search.
    EXPECT_EQ(names(cust), (std::vector<std::string>{"customer ali"})) << "suppliers are not customers";
}

TEST(AccountsRegister, DeleteIsRefusedWhileAnythingNamesTheAccountAndNamesIt) {
    const char* refs[] = {"Looksys", "Looksys1", "Looksys2", "Looksys3", "in_money", "out_money", "Child", "STUDENT"};
    // Each reference gets a new database, so the refusal can come only from the one row under
    // test.
    for (const char* ref : refs) {
        Fixture f;
        const auto acc = test::addAccount(*f.c, "busy", 8);
        if (std::string(ref) == "Child")
            test::exec(*f.c, "INSERT INTO Child (id_M, Name_Child) VALUES (:a, 'kid')", {{"a", acc}});
        else if (std::string(ref) == "STUDENT")
            test::exec(*f.c, "INSERT INTO STUDENT (name_st, Pre_Acc) VALUES ('sub', :a)", {{"a", acc}});
        else
            addDocument(*f.c, ref, acc, "2026-01-01", 1, 5);
        f.open();
        f.dm->ABSTable_Accounts->locate("no_st", Value(acc));
        shell::ScriptedInteraction ui;
        EXPECT_FALSE(accounts::deleteAccount(*f.dm, ui)) << ref;
        EXPECT_TRUE(ui.saw(accounts::kAccountInUse)) << ref;
        EXPECT_EQ(data::queryScalar(*f.c, "SELECT count(*) FROM STUDENT WHERE no_st = :a", {{"a", acc}}).toInt(), 1);
    }
    Fixture f;
    const auto free = test::addAccount(*f.c, "free one", 8);
    f.open();
    f.dm->ABSTable_Accounts->locate("no_st", Value(free));
    shell::ScriptedInteraction ui;
    ui.answer(shell::Answer::No);
    EXPECT_FALSE(accounts::deleteAccount(*f.dm, ui));
    // The question carries the account's name. Answering No keeps the account, which is why the
    // same row can be deleted in the next step.
    EXPECT_EQ(ui.texts("confirm"), (std::vector<std::string>{std::string(accounts::kDeleteQuestion) + "free one"}));
    ui.answer(shell::Answer::Yes);
    EXPECT_TRUE(accounts::deleteAccount(*f.dm, ui));
    EXPECT_TRUE(data::queryScalar(*f.c, "SELECT 1 FROM STUDENT WHERE no_st = :a", {{"a", free}}).isNull());

    // A type in use stays; a free one goes after a question naming it. The open module
    // holds a read on its connection: write through it.
    auto& mc = f.dm->connection();
    test::exec(mc, "INSERT INTO Diplomas (Diploma) VALUES ('spare type')");
    const auto spare = mc.lastInsertId();
    // The new type was inserted by SQL behind the dataset's back, so the table has to be refreshed
    // before locate() can find it.
    f.dm->ABSTable_Type_Account->refresh();
    f.dm->ABSTable_Type_Account->locate("id", Value(8));
    test::addAccount(mc, "keeps type 8", 8);
    EXPECT_FALSE(accounts::deleteAccountType(*f.dm, ui));
    EXPECT_TRUE(ui.saw(accounts::kTypeInUse));
    f.dm->ABSTable_Type_Account->locate("id", Value(spare));
    ui.clear();
    ui.answer(shell::Answer::Yes);
    EXPECT_TRUE(accounts::deleteAccountType(*f.dm, ui));
    EXPECT_TRUE(ui.saw(std::string(accounts::kDeleteQuestion) + "spare type"));
}

TEST(Balances, EachKindOfDocumentOnItsSideAndOnlyOnAccountInvoices) {
    // One row per rule. For instance Looksys with method 4 and effect +1 turns 1000 into 1070,
    // in_money turns it into 930, and Looksys with method 1 leaves 1000. Invoices count only with
    // method 4, while receipts and payments count with each method tried here.
    struct Case {
        const char* table;
        int pay;
        double effect; // on the balance, per unit of amount
    } cases[] = {
        {"Looksys", 4, +1},  {"Looksys", 1, 0},    {"Looksys1", 4, -1}, {"Looksys1", 2, 0},
        {"Looksys2", 4, -1}, {"Looksys2", 1, 0},   {"Looksys3", 4, +1}, {"Looksys3", 1, 0},
        {"in_money", 1, -1}, {"in_money", 3, -1}, {"out_money", 1, +1}, {"out_money", 5, +1},
    };
    Fixture f;
    std::vector<std::int64_t> acc;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        acc.push_back(test::addAccount(*f.c, "acc" + std::to_string(i), 8, 1000));
        addDocument(*f.c, cases[i].table, acc[i], "2026-02-01", cases[i].pay, 70);
    }
    const auto idle = test::addAccount(*f.c, "no documents", 7);
    f.open();
    // false lists accounts of every type; true, further down, limits the list to the type on which
    // ABSTable_Type_Account stands.
    accounts::refreshBalances(*f.dm, false);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(listedBalance(*f.dm, acc[i]), 1000 + 70 * cases[i].effect, kTol)
            << cases[i].table << " method " << cases[i].pay;
    // An account without documents is still listed, with a balance of 0, and is not dropped from
    // the result.
    EXPECT_NEAR(listedBalance(*f.dm, idle), 0, kTol);

    f.dm->ABSTable_Type_Account->locate("id", Value(7));
    accounts::refreshBalances(*f.dm, true);
    auto rows = accounts::balanceRows(*f.dm);
    ASSERT_EQ(rows.size(), 1u) << "only the accounts of the chosen type";
    EXPECT_EQ(rows[0].no_st, idle);
}

TEST(Balances, ARefreshSeesDocumentsAddedSinceTheModuleOpened) {
    Fixture f;
    const auto a = test::addAccount(*f.c, "late", 8);
    f.open();
    accounts::refreshBalances(*f.dm, false);
    EXPECT_NEAR(listedBalance(*f.dm, a), 0, kTol);
    test::addSale(f.dm->connection(), a, "2026-03-01", 4, 40);
    // The list is a snapshot: a document added later shows only after another refresh, which takes
    // the balance from 0 to 40.
    accounts::refreshBalances(*f.dm, false);
    EXPECT_NEAR(listedBalance(*f.dm, a), 40, kTol);
}

TEST(Statement, WorkedExampleWithInvoicesOnAccount) {
    Fixture f;
    const auto a = test::addAccount(*f.c, "worked", 8, 100);
    test::addSale(*f.c, a, "2026-01-05", 4, 40);
    test::addSale(*f.c, a, "2026-01-06", 4, 60);
    addDocument(*f.c, "in_money", a, "2026-01-07", 1, 30);
    addDocument(*f.c, "in_money", a, "2026-02-01", 1, 20); // day 1, added before the invoice
    test::addSale(*f.c, a, "2026-02-01", 4, 50);
    test::addSale(*f.c, a, "2026-02-03", 4, 10);
    test::addSale(*f.c, a, "2026-02-03", 1, 999); // cash: never on the account
    test::addSale(*f.c, a, "2026-03-01", 4, 5);   // after the range
    f.open();
    // This form of run() gets its account from the current row of the search, so findAccounts has
    // to come first and leave the wanted account current.
    accounts::findAccounts(*f.dm, "worked");
    accounts::AccountStatement st;
    st.run(*f.dm, "2026-02-01", "2026-02-28");
    // v1 sums what raised the balance before the range, 40 + 60, and v2 what lowered it, 30.
    // Balance_before is 100 - 30 = 70 and leaves out the opening balance of 100.
    EXPECT_NEAR(st.period().v1, 100, kTol);
    EXPECT_NEAR(st.period().v2, 30, kTol);
    EXPECT_NEAR(st.period().Balance_before, 70, kTol);
    ASSERT_EQ(st.rows().size(), 3u);
    const struct {
        const char* date;
        // The first row starts from opening 100 + 70 carried forward and adds the sale of 50,
        // giving 220. The receipt of 20 makes it 200 and the sale of 10 makes it 210. On a shared
        // date the sale comes before the receipt, although the receipt was entered first.
        const char* note;
        double balance;
    } want[] = {{"2026-02-01", accounts::kNoteSale, 220}, {"2026-02-01", accounts::kNoteReceipt, 200},
                {"2026-02-03", accounts::kNoteSale, 210}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(st.rows()[i].DateTran, want[i].date) << i;
        EXPECT_EQ(st.rows()[i].Notes, want[i].note) << i;
        EXPECT_NEAR(st.rows()[i].Balance, want[i].balance, kTol) << i;
        // Rows are numbered from 1 in the order shown; these are not the ids of the documents.
        EXPECT_EQ(st.rows()[i].id, static_cast<std::int64_t>(i + 1));
    }
    EXPECT_NEAR(st.bal121_now(), 210, kTol);
    // bal121 and date121 come from the row before the last, here the receipt, while bal121_now
    // comes from the last one.
    EXPECT_NEAR(st.bal121(), 200, kTol);
    EXPECT_EQ(st.date121(), "2026-02-01");

    // The same object is used again: each run has to drop the rows and results of the one before,
    // down to 0 and an empty date when nothing falls in the range.
    st.run(*f.dm, "2026-02-02", "2026-02-02"); // a range with no document
    EXPECT_TRUE(st.rows().empty());
    EXPECT_EQ(st.bal121_now(), 0);
    EXPECT_EQ(st.date121(), "");

    st.run(*f.dm, "2026-02-03", "2026-02-03"); // one row: both results from it
    ASSERT_EQ(st.rows().size(), 1u);
    EXPECT_NEAR(st.bal121(), st.bal121_now(), kTol);
    EXPECT_EQ(st.date121(), "2026-02-03");

    st.run(*f.dm, "2026-02-10", "2026-02-01"); // from after to
    EXPECT_TRUE(st.rows().empty());
    // With the range reversed the carried balance still covers documents dated before the
    // from-date: 160 of sales less 50 of receipts is 110. The cash sale and the March sale are not
    // in it.
    EXPECT_NEAR(st.period().Balance_before, 40 + 60 + 50 + 10 - 30 - 20, kTol) << "worked out up to the from-date";
}

TEST(Statement, OneDateInSourceOrderWhateverTheOrderOfEntry) {
    Fixture f;
    const auto a = test::addAccount(*f.c, "same day", 8);
    // Entered in exactly the reverse of the expected order, so neither insertion order nor row ids
    // could give the right result by chance.
    const char* entered[] = {"out_money", "in_money", "Looksys3", "Looksys2", "Looksys1", "Looksys"};
    // Invoices need method 4 to appear on a statement at all; for money documents 1 will do.
    for (const char* t : entered) addDocument(*f.c, t, a, "2026-05-05", t[0] == 'L' ? 4 : 1, 10);
    f.open();
    accounts::AccountStatement st;
    st.run(*f.c, a, 0, "2026-05-05", "2026-05-05");
    std::vector<std::string> notes;
    for (auto& r : st.rows()) notes.push_back(r.Notes);
    EXPECT_EQ(notes, (std::vector<std::string>{accounts::kNoteSale, accounts::kNoteSupply, accounts::kNoteSalesReturn,
                                               accounts::kNotePurchaseReturn, accounts::kNoteReceipt,
                                               accounts::kNotePayment}));
    // A row fills just one of the two amounts: Value1 for a document that raises the balance, such
    // as a sale, and Value2 for one that lowers it, such as a supply.
    EXPECT_TRUE(st.rows()[0].Value1 && !st.rows()[0].Value2);
    EXPECT_TRUE(st.rows()[1].Value2 && !st.rows()[1].Value1);
}

TEST(Statement, FromTheFirstDocumentToTodayEndsOnTheListedBalance) {
    Fixture f;
    // The fixed seed makes a failure repeatable with the same build.
    std::mt19937 rng(6);
    const char* tables[] = {"Looksys", "Looksys1", "Looksys2", "Looksys3", "in_money", "out_money"};
    std::vector<std::int64_t> acc;
    // Types alternate between 7 and 8, and opening balances run from 0 to 69 in steps of 17.25, so
    // accounts with and without an opening amount are both covered.
    for (int i = 0; i < 5; ++i) acc.push_back(test::addAccount(*f.c, "gen" + std::to_string(i), 7 + i % 2, i * 17.25));
    for (int n = 0; n < 400; ++n) {
        const auto a = acc[rng() % acc.size()];
        // Ten characters and the terminating zero. Days stop at 28, so that each date exists in
        // every month.
        char date[11];
        std::snprintf(date, sizeof date, "2025-%02d-%02d", static_cast<int>(1 + rng() % 12),
                      static_cast<int>(1 + rng() % 28));
        addDocument(*f.c, tables[rng() % 6], a, date, static_cast<int>(1 + rng() % 5), (rng() % 100000) / 100.0);
    }
    f.open();
    accounts::refreshBalances(*f.dm, false);
    for (auto a : acc) {
        const double bal = data::queryScalar(*f.c, "SELECT bal FROM STUDENT WHERE no_st = :a", {{"a", a}}).toDouble();
        accounts::AccountStatement whole, split;
        // Starts on the earliest date the generator can give, so nothing is carried forward and
        // each document that counts has a row of its own.
        whole.run(*f.c, a, bal, "2025-01-01", common::today());
        ASSERT_FALSE(whole.rows().empty());
        // The statement adds up row by row while the list sums per account. They have to agree, so
        // a change to how one of them treats a kind of document has to be made in the other too.
        EXPECT_NEAR(whole.bal121_now(), listedBalance(*f.dm, a), kTol) << "account " << a;
        split.run(*f.c, a, bal, "2025-07-01", common::today()); // the rest carried in Balance_before
        // Starting in July moves the first half of the year from rows into Balance_before. The
        // closing balance must not depend on where the range begins.
        EXPECT_NEAR(split.rows().back().Balance, whole.rows().back().Balance, kTol);
    }
}
