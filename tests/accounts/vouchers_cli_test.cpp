// The command line's receipt and payment vouchers, run through the real program on a real
// database.
#include "accounts/vouchers.h"
#include "shell/database_setup.h"
#include "shell/session.h"
#include "support/cli_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zumraqa;
using nlohmann::json;
using test::has;
using test::str;
using test::supervisorCode;

namespace {

// The refusal cases use this user to show that posting any voucher and editing a payment need an
// administrator, even with both voucher rights.
constexpr const char* kClerk = "clerk"; // both voucher rights, not an administrator
constexpr const char* kClerkPassword = "clerk-pw";

// A shop database with one account of type 8, one of type 7 and two users of limited rights, ready
// before the first command runs. The constructor writes through its own connection, and the tests
// then reach the data through the program's commands, apart from the old rows that the printing
// test inserts itself.
struct Desk : test::CliShop {
    std::int64_t customer = 0, supplier = 0;

    Desk() {
        auto c = db.connect();
        customer = test::addAccount(*c, "زبون الايصالات", 8);
        supplier = test::addAccount(*c, "مورد الورق", 7);
        shell::addUser(*c, kClerk, kClerkPassword, {"B_in_money", "B_out_money"});
        // The cashier lacks B_out_money, so "payment list" must be refused to this user while the
        // clerk has that right.
        shell::addUser(*c, "cashier", "cashier-pw", {"B_in_money"});
    }
    // Command arguments are strings, while the JSON answers give account numbers as numbers; the
    // tests compare those with the fields directly.
    std::string account(std::int64_t no) const { return std::to_string(no); }
};

} // namespace

// Follows two receipts and one payment from entry through lists, totals and edits. The later
// numbers depend on the earlier steps: the totals count what was entered above them, and the edit
// moves the first receipt from the banks to cash.
TEST(VouchersCli, ReceiptsAndPaymentsRoundTripWithFiltersAndTotals) {
    Desk desk;
    // Method 2 is given on purpose: a receipt falls back to 1, so only another number shows that
    // --pay was read.
    const json r1 =
        desk.ok({"receipt", "new", "--account", desk.account(desk.customer), "--amount", "1234.5",
                 "--pay", "2", "--date", "2026-03-01", "--notes", "دفعة اولى"});
    const std::string id1 = str(r1["id"]);
    // The same checks run on the answer of "new" and on a separate "show", so the answer cannot
    // differ from what was stored.
    for (const json& shown : {r1, desk.ok({"receipt", "show", id1})}) {
        EXPECT_EQ(shown["no_st"], desk.customer);
        EXPECT_EQ(shown["Lookup_Customer"], "زبون الايصالات");
        EXPECT_NEAR(shown["value1"].get<double>(), 1234.5, 0.001);
        EXPECT_EQ(shown["Type_Pay"], 2);
        EXPECT_EQ(shown["Lookup_Type_Pay"], "صكوك");
        EXPECT_EQ(shown["TranDate"], "2026-03-01");
        EXPECT_EQ(shown["notes"], "دفعة اولى");
        // No user is named in these commands, and the voucher must still carry the one it was
        // entered by.
        EXPECT_EQ(shown["Lookup_User"], test::kAdmin);
        // A new voucher starts unposted; the refusal test below sees this field turn to 1 after
        // "post".
        EXPECT_EQ(shown["flag"], 0);
        EXPECT_FALSE(shown["AmountText"].get<std::string>().empty());
    }
    // A receipt is in cash unless told otherwise.
    const json r2 = desk.ok({"receipt", "new", "--account", desk.account(desk.supplier), "--amount",
                             "100", "--date", "2026-03-05"});
    // 1 is the method that the cash total counts, as the totals further down show.
    EXPECT_EQ(r2["Type_Pay"], 1);
    // The method is spelled out because a payment has no default one and is refused without it.
    const json p1 = desk.ok({"payment", "new", "--account", desk.account(desk.supplier), "--amount",
                             "40,25", "--pay", "1", "--date", "2026-03-02"});
    EXPECT_NEAR(p1["value1"].get<double>(), 40.25, 0.001) << "the decimal comma";

    // `args` are added to "receipt list"; `ids` are the vouchers expected back, in the order
    // listed.
    struct Filter {
        std::vector<std::string> args;
        std::vector<std::string> ids;
    };
    const std::string id2 = str(r2["id"]);
    // The first receipt is of 1 March, by method 2, for the customer; the second of 5 March, in
    // cash, for the supplier. A range from 1 to 4 March keeps the first, so the start date itself
    // is included. The supplier with method 2 matches neither, since the filters are combined, and
    // gives an empty list rather than a failure.
    for (const Filter& f :
         {Filter{{}, {id1, id2}}, Filter{{"--from", "2026-03-02"}, {id2}},
          Filter{{"--from", "2026-03-01", "--to", "2026-03-04"}, {id1}},
          Filter{{"--pay", "2"}, {id1}}, Filter{{"--account", desk.account(desk.supplier)}, {id2}},
          Filter{{"--account", desk.account(desk.supplier), "--pay", "2"}, {}}}) {
        std::vector<std::string> args = {"receipt", "list"};
        args.insert(args.end(), f.args.begin(), f.args.end());
        std::vector<std::string> ids;
        for (const json& row : desk.ok(args))
            ids.push_back(str(row["id"]));
        // Comparing whole vectors checks the order and the absence of extra rows as well as the
        // matches.
        EXPECT_EQ(ids, f.ids) << json(f.args).dump();
    }
    const json payments = desk.ok({"payment", "list"});
    // Two receipts exist by now, so a single row shows that the payments list leaves them out.
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0]["Lookup_Customer"], "مورد الورق");

    json totals = desk.ok({"receipt", "totals"});
    // 1234.5 by method 2 and 100 in cash make 1334.5; each part then appears alone in its own
    // total.
    EXPECT_NEAR(totals["Q_In_money_Sum_All"].get<double>(), 1334.5, 0.001);
    EXPECT_NEAR(totals["Q_in_money_Sum_Cash"].get<double>(), 100, 0.001);
    EXPECT_NEAR(totals["Q_in_money_Bank"].get<double>(), 1234.5, 0.001);

    // Edit: what is given changes, the rest stays.
    const json edited = desk.ok({"receipt", "edit", id1, "--amount", "200", "--pay", "1"});
    EXPECT_NEAR(edited["value1"].get<double>(), 200, 0.001);
    EXPECT_EQ(edited["notes"], "دفعة اولى");
    EXPECT_EQ(edited["TranDate"], "2026-03-01");
    // The words are made from the amount, so going from 1234.5 to 200 has to change them too.
    EXPECT_NE(edited["AmountText"], r1["AmountText"]);
    totals = desk.ok({"receipt", "totals"});
    // The edited receipt is now 200 in cash, and with the other 100 that makes 300.
    EXPECT_NEAR(totals["Q_in_money_Sum_Cash"].get<double>(), 300, 0.001);
    // With no bank receipt left the total is null, not 0; a reader of this JSON has to allow for
    // that.
    EXPECT_TRUE(totals["Q_in_money_Bank"].is_null());

    // Only the notes and the date are given here, so the amount of 40.25 has to survive the edit.
    const json p =
        desk.ok({"payment", "edit", str(p1["id"]), "--notes", "ورق طباعة", "--date", "2026-03-03"});
    EXPECT_EQ(p["notes"], "ورق طباعة");
    EXPECT_EQ(p["TranDate"], "2026-03-03");
    EXPECT_NEAR(p["value1"].get<double>(), 40.25, 0.001);
}

// Enters a receipt of 10, a payment of 20 and a posted receipt of 30, runs commands that must each
// fail, and then checks that the three vouchers are as they were. Because the cases share these
// vouchers, a command that wrongly succeeded would also show in the lists at the end.
TEST(VouchersCli, RefusalsChangeNothing) {
    Desk desk;
    const std::string acc = desk.account(desk.customer);
    const std::string receipt =
        str(desk.ok({"receipt", "new", "--account", acc, "--amount", "10"})["id"]);
    const std::string payment =
        str(desk.ok({"payment", "new", "--account", acc, "--amount", "20", "--pay", "1"})["id"]);
    const std::string posted =
        str(desk.ok({"receipt", "new", "--account", acc, "--amount", "30"})["id"]);
    // Posting is final for these tests: the cases that need a locked voucher all use this one.
    EXPECT_EQ(desk.ok({"receipt", "post", posted, "--yes"})["flag"], 1);
    // Cases about something other than the code pass the right one, so that the refusal can only
    // come from the rule under test.
    const std::string code = supervisorCode();

    // In this table status 2 goes with a command line that is itself incomplete or malformed, such
    // as a missing --yes, an unknown option or an impossible date. Status 1 goes with a command
    // that was understood and then refused, by a voucher rule, a right or a bad value such as the
    // amount "five".
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message; // in standard error; empty: any
        // Rows that leave this out run as the administrator, so a refusal there is not about
        // rights.
        const char* user = test::kAdmin;
    };
    // Several values sit just past a limit: 101 letters for notes that hold 100, 1e999 for a
    // double, which ends near 1.8e308, and a twenty-digit number for a 64-bit integer. The wrong
    // code is the right one with a character added, which shows that the whole code is compared.
    const std::vector<Case> cases = {
        {"no such account",
         {"receipt", "new", "--account", "999", "--amount", "5"},
         1,
         accounts::kNoSuchAccount},
        {"payment without a method",
         {"payment", "new", "--account", acc, "--amount", "5"},
         1,
         accounts::kPaymentNeedsMethod},
        {"no such method",
         {"payment", "new", "--account", acc, "--amount", "5", "--pay", "77"},
         1,
         accounts::kNoSuchPayType},
        {"not a calendar date",
         {"receipt", "new", "--account", acc, "--amount", "5", "--date", "2026-02-30"},
         2,
         "2026-02-30"},
        {"not an amount", {"receipt", "new", "--account", acc, "--amount", "five"}, 1, ""},
        {"no amount", {"receipt", "new", "--account", acc}, 2, "--amount"},
        {"a control character in the notes",
         {"receipt", "new", "--account", acc, "--amount", "5", "--notes", "a\x01b"},
         1,
         "notes"},
        {"notes longer than their field",
         {"payment", "edit", payment, "--notes", std::string(101, 'n')},
         1,
         "100"},
        {"edit of nothing", {"receipt", "edit", receipt}, 2, ""},
        {"bad amount on edit", {"receipt", "edit", receipt, "--amount", "1e999"}, 1, ""},
        {"no such voucher", {"receipt", "show", "999"}, 1, accounts::kNoVoucher},
        {"payment edit by a clerk",
         {"payment", "edit", payment, "--amount", "1"},
         1,
         accounts::kEditAdminOnly,
         kClerk},
        {"post by a clerk",
         {"receipt", "post", receipt, "--yes"},
         1,
         accounts::kPostAdminOnly,
         kClerk},
        {"post unanswered", {"receipt", "post", receipt}, 2, "--yes"},
        {"delete with a wrong code",
         {"receipt", "delete", receipt, "--code", code + "0", "--yes"},
         1,
         ""},
        {"delete unanswered", {"receipt", "delete", receipt, "--code", code}, 2, "--yes"},
        {"delete without a code", {"receipt", "delete", receipt, "--yes"}, 2, "--code"},
        {"delete of a posted receipt",
         {"receipt", "delete", posted, "--code", code, "--yes"},
         1,
         accounts::kDeletePostedVoucher},
        {"edit of a posted receipt",
         {"receipt", "edit", posted, "--amount", "1"},
         1,
         accounts::kVoucherPosted},
        {"payments without their right",
         {"payment", "list"},
         1,
         shell::noRightMessage("B_out_money"),
         "cashier"},
        {"payments have no totals", {"payment", "totals"}, 2, ""},
        {"an unknown sub-command", {"receipt", "frob", "999"}, 2, "frob"},
        {"an option of another sub-command",
         {"receipt", "new", "--account", acc, "--amount", "5", "--xlsx", "x.xlsx"},
         2,
         "--xlsx"},
        {"a number beyond any voucher", {"receipt", "show", "99999999999999999999"}, 2, ""},
        {"the year 0", {"receipt", "new", "--account", acc, "--amount", "5", "--date", "0000-01-01"}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last branch takes every user who is neither the administrator nor the clerk, so a
        // case with a new user needs a branch here.
        const std::string password = std::string(c.user) == test::kAdmin ? test::kAdminPassword
                                     : std::string(c.user) == kClerk     ? kClerkPassword
                                                                         : "cashier-pw";
        const auto r = desk.as(c.user, password, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
    }

    // The amounts and flags are compared as well as the row count, because a refused edit or post
    // could change a row without adding or removing one.
    const json receipts = desk.ok({"receipt", "list"});
    ASSERT_EQ(receipts.size(), 2u);
    EXPECT_NEAR(receipts[0]["value1"].get<double>(), 10, 0.001);
    EXPECT_EQ(receipts[0]["flag"], 0);
    EXPECT_NEAR(receipts[1]["value1"].get<double>(), 30, 0.001);
    EXPECT_EQ(receipts[1]["flag"], 1);
    const json payments = desk.ok({"payment", "list"});
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_NEAR(payments[0]["value1"].get<double>(), 20, 0.001);

    // The right code and the answer delete it; a clerk may change a receipt.
    EXPECT_EQ(desk.as(kClerk, kClerkPassword, {"receipt", "edit", receipt, "--notes", "x"}).status,
              0);
    // This is the command refused above for a missing code, a wrong code and a missing --yes; with
    // all of them right it goes through.
    const auto r = desk.cli({"receipt", "delete", receipt, "--code", code, "--yes"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(desk.ok({"receipt", "list"}).size(), 1u);
    // A deleted voucher is answered like a number that never existed.
    EXPECT_EQ(desk.cli({"receipt", "show", receipt}).status, 1);
    // Payments are deleted as receipts are.
    EXPECT_EQ(desk.cli({"payment", "delete", payment, "--code", code + "0", "--yes"}).status, 1);
    EXPECT_EQ(desk.cli({"payment", "delete", payment, "--code", code, "--yes"}).status, 0);
    EXPECT_EQ(desk.ok({"payment", "list"}).size(), 0u);
}

// Prints vouchers and lists to files and reads the files back as text, so that the whole way from
// option to finished file is covered.
TEST(VouchersCli, PrintedVoucherListAndSpreadsheetReadBack) {
    Desk desk;
    {
        // Numbers go on from an old voucher, so the number printed stands out.
        auto c = desk.db.connect();
        // The next receipt becomes 5119. With a fresh database the number would be a small one
        // that could be found anywhere on the page.
        test::exec(
            *c,
            "INSERT INTO in_money (id, no_st, value1, TranDate, Type_Pay) VALUES (5118, :a, 1, "
            "'2025-01-01', 1)",
            {{"a", desk.customer}});
        // Payments are numbered apart from receipts, so this row makes the next payment 6229. Its
        // date in 2025 also puts it outside the spreadsheet's filter.
        test::exec(
            *c,
            "INSERT INTO out_money (id, no_st, value1, TranDate, Type_Pay) VALUES (6228, :a, 1, "
            "'2025-01-01', 1)",
            {{"a", desk.customer}});
    }
    const std::string acc = desk.account(desk.customer);
    const json r =
        desk.ok({"receipt", "new", "--account", acc, "--amount", "1234.5", "--date", "2026-04-02"});
    // The print command below names 5119 outright, so a wrong number is caught here first.
    EXPECT_EQ(r["id"], 5119);
    const std::string pdf = desk.dir.file("receipt.pdf");
    auto run = desk.cli({"receipt", "print", "5119", "--pdf", pdf});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string text = test::pdfText(pdf);
    for (const char* want : {"5119", "1,234.500", acc.c_str()})
        EXPECT_TRUE(has(text, want)) << want << " in\n" << text;

    // No date is given, so the filter from 2026-01-01 below relies on the date that the voucher
    // gets by itself.
    desk.ok({"payment", "new", "--account", acc, "--amount", "2500.126", "--pay", "2", "--notes",
             "ايجار"});
    const std::string voucher = desk.dir.file("payment.pdf");
    run = desk.cli({"payment", "print", "6229", "--pdf", voucher});
    ASSERT_EQ(run.status, 0) << run.err;
    text = test::pdfText(voucher);
    for (const char* want : {"6229", "2,500.126"})
        EXPECT_TRUE(has(text, want)) << want << " in\n" << text;

    const std::string list = desk.dir.file("payments.pdf");
    run = desk.cli({"payment", "list", "--pdf", list});
    ASSERT_EQ(run.status, 0) << run.err;
    text = test::pdfText(list);
    // The list ends with the total of all its rows: 1 and 2500.126 make 2501.126, printed with two
    // decimals as 2,501.13.
    for (const char* want : {"6228", "6229", "2,501.13"})
        EXPECT_TRUE(has(text, want)) << want << " in\n" << text;

    const std::string sheet = desk.dir.file("payments.xlsx");
    run = desk.cli({"payment", "list", "--from", "2026-01-01", "--xlsx", sheet});
    ASSERT_EQ(run.status, 0) << run.err;
    // An xlsx file is a zip archive; -p writes the sheet's XML to standard output, so nothing has
    // to be unpacked on disk. The test needs unzip at this path.
    const auto xml = test::runProgram("/usr/bin/unzip", {"-p", sheet, "xl/worksheets/sheet1.xml"});
    ASSERT_EQ(xml.status, 0) << xml.err;
    EXPECT_TRUE(has(xml.out, "6229")) << xml.out;
    // The sheet holds the number itself, with all three decimals and no thousands separator,
    // unlike the printed list.
    EXPECT_TRUE(has(xml.out, "2500.126")) << xml.out;
    EXPECT_FALSE(has(xml.out, "6228")) << "outside the dates";
    // One list goes to one kind of file; asking for both is a usage error.
    EXPECT_EQ(desk.cli({"payment", "list", "--pdf", list, "--xlsx", sheet}).status, 2);
}

// Checks the sign of each voucher in the account's balance: 0 less the receipt of 300 plus the
// payment of 120.5 gives -179.5, both in the balances and in the statement.
TEST(VouchersCli, ReceiptsLowerAndPaymentsRaiseTheBalance) {
    Desk desk;
    const std::string acc = desk.account(desk.customer);
    desk.ok({"receipt", "new", "--account", acc, "--amount", "300", "--date", "2026-05-01"});
    desk.ok({"payment", "new", "--account", acc, "--amount", "120.5", "--pay", "1", "--date",
             "2026-05-02"});
    double balance = 0;
    // Keeps a missing account apart from one with a wrong balance.
    bool found = false;
    for (const json& row : desk.ok({"balances"}))
        if (row["no_st"] == desk.customer) {
            found = true;
            balance = row["Balance"].get<double>();
        }
    ASSERT_TRUE(found);
    EXPECT_NEAR(balance, -179.5, 0.001);
    const json st = desk.ok({"statement", acc, "--from", "2026-05-01", "--to", "2026-05-31"});
    ASSERT_EQ(st["rows"].size(), 2u);
    // The receipt is the older voucher and comes first; its amount stands in the Value2 column.
    EXPECT_NEAR(st["rows"][0]["Value2"].get<double>(), 300, 0.001);
    EXPECT_NEAR(st["bal121_now"].get<double>(), -179.5, 0.001);
}
