#include <gtest/gtest.h>

#include "support/test_support.h"

using namespace zumraqa;
using data::Value;

// The opening balance is entered on the accounts dataset and read by the balance list.
TEST(AccountDatasets, OpeningBalanceIsOnTheAccountsAndTheBalanceRows) {
    test::TestDatabase db;
    {
        auto c = db.connect();
        test::addAccount(*c, "opening", 8, 42.5);
    }
    auto dm = db.dataModule();
    EXPECT_DOUBLE_EQ(dm->Main_Account_SubAccount->amount("bal"), 42.5);
    auto& a = *dm->ABSTable_Accounts;
    a.edit();
    a.setValue("bal", Value(10.25));
    a.post();
    dm->Main_Account_SubAccount->refresh();
    EXPECT_DOUBLE_EQ(dm->Main_Account_SubAccount->amount("bal"), 10.25);
}
