/*
 * Checks which navigator buttons are enabled as the dataset changes state, and that the confirm
 * and before-action hooks can stop a click from changing the dataset. The first test turns the
 * buttons into one string and compares it with a pattern after each step. The second clicks the
 * buttons themselves and looks at the record count and the state.
 */
#include <QToolButton>

#include "ui/db_navigator.h"
#include "ui_test_support.h"

using namespace zumraqa;
using data::DatasetState;
using B = ui::DBNavigator::Button;

namespace {

using NavigatorTest = test::UiTest;

// The enabled buttons in their order, one letter each: First Prior Next Last Insert
// Delete Edit poSt Cancel Refresh, '-' for a disabled one.
std::string enabledButtons(const ui::DBNavigator& nav) {
    // Indexed by the value of Button, so the letters must keep the enum's order and cover all
    // kButtons.
    static const char letters[] = "FPNLIDESCR";
    std::string out;
    for (int i = 0; i < ui::DBNavigator::kButtons; ++i)
        out += nav.button(static_cast<B>(i))->isEnabled() ? letters[i] : '-';
    return out;
}

} // namespace

TEST_F(NavigatorTest, ButtonsEnabledByTheDatasetState) {
    addAccounts({"أحمد", "بشير", "جمال"});
    auto& ds = *dm->ABSTable_Accounts;
    ui::DBNavigator nav(dm->DS_Accounts);
    ui::DBNavigator onQuery(dm->Ds_ABSQuery_find);
    ui::DBNavigator onEmpty(dm->Ds_ABSTable_Looksys2);
    dm->ABSQuery_find->open();
    dm->ABSTable_Looksys2->open();

    struct Case {
        const char* state;
        std::function<void()> reach;
        const ui::DBNavigator* nav;
        const char* enabled;
    };
    // The cases run in this order and build on each other: next() needs the cursor that first()
    // left on row one of three, and edit() happens on the last row, hence the FP-- in its pattern.
    const std::vector<Case> cases = {
        {"first row", [&] { ds.first(); }, &nav, "--NLIDE--R"},
        {"a middle row", [&] { ds.next(); }, &nav, "FPNLIDE--R"},
        {"last row", [&] { ds.last(); }, &nav, "FP--IDE--R"},
        {"editing", [&] { ds.edit(); }, &nav, "FP--ID-SCR"},
        {"inserting", [&] { ds.cancel(), ds.append(); }, &nav, "FPNLID-SCR"},
        {"closed", [&] { ds.cancel(), ds.close(); }, &nav, "----------"},
        {"read-only query", [] {}, &onQuery, "--NL-----R"},
        {"empty table", [] {}, &onEmpty, "----I-E--R"},
    };
    for (const auto& c : cases) {
        c.reach();
        EXPECT_EQ(enabledButtons(*c.nav), c.enabled) << c.state;
    }
}

TEST_F(NavigatorTest, DeleteAsksFirstAndHooksCanStopAnAction) {
    addAccounts({"أحمد", "بشير"});
    auto& ds = *dm->ABSTable_Accounts;
    ui::DBNavigator nav(dm->DS_Accounts);
    // Captured by reference, so setting it to true later changes the reply of the hook already
    // installed.
    bool answer = false;
    int asked = 0;
    nav.setConfirmDelete([&] {
        ++asked;
        return answer;
    });
    auto* del = nav.findChild<QToolButton*>(u"nbDelete"_s);
    ASSERT_NE(del, nullptr);

    del->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ds.recordCount(), 2) << "answered no";
    answer = true;
    del->click();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.text("name_st"), "بشير");

    // False stops the action, so Insert leaves the dataset in Browse while Edit and Cancel still
    // go through.
    nav.setBeforeAction([](B b) { return b != B::Insert; });
    nav.findChild<QToolButton*>(u"nbInsert"_s)->click();
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    nav.findChild<QToolButton*>(u"nbEdit"_s)->click();
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    nav.findChild<QToolButton*>(u"nbCancel"_s)->click();
    EXPECT_EQ(ds.state(), DatasetState::Browse);
}
