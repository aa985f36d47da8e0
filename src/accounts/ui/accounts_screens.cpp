/*
 * Registers the accounts' screens by name in one ScreenRegistry and owns the Chart and Journal
 * that some of them work on. The constructor installs the dataset rules, makes the Chart and
 * Journal, and only then adds the factories that refer to them. The typed getters and show() go
 * through the same registry, and the current user is asked from the session function at each call.
 */
#include "accounts_screens.h"

#include "accounts/account_rules.h"
#include "accounts/chart.h"
#include "accounts/journal.h"
#include "data/data_module.h"
#include "data/dataset.h"
#include "shell/session.h"
#include "shell/ui/qt_interaction.h"
#include "tf_accounts.h"
#include "tf_accounts_sheets.h"
#include "tf_in_money.h"
#include "tf_list_customer.h"
#include "tf_out_money.h"
#include "tf_rent_item.h"
#include "tf_search_by_name_acc.h"
#include "tf_select_accounts.h"
#include "tf_tran_accounting.h"
#include "tf_tran_day_in_money.h"
#include "tf_tree_accounts.h"

namespace zumraqa::accounts::ui {

// Passes an empty session function, so userId() gives 0 and isAdmin() gives false for this object.
AccountsScreens::AccountsScreens(data::DataModule& dm, shell::Interaction& ui, QWidget* parent)
    : AccountsScreens(dm, ui, {}, parent) {}

// m_session takes over the parameter and m_screens is then built from the member. This relies on
// m_session being declared before m_screens in the class, since members are initialised in
// declaration order.
AccountsScreens::AccountsScreens(data::DataModule& dm, shell::Interaction& ui,
                                 std::function<const shell::Session*()> session, QWidget* parent)
    : m_dm(dm), m_ui(ui), m_parent(parent), m_session(std::move(session)),
      m_screens(ui, m_session) {
    installAccountRules(dm);
    installAccountTextRule(dm, ui);
    // The user is asked when the rule needs it, not now, so a login after construction is
    // followed.
    m_chart = std::make_unique<Chart>(dm, ui, [this] { return userId(); });
    m_journal = std::make_unique<Journal>(
        dm, ui, [this] { return userId(); }, [this] { return isAdmin(); });
    // The lines' account is the one the picker chose when it last closed with OK.
    m_journal->setAccountChoice([this] { return selectAccounts().result(); });
    // The factories keep references to the data module and the interaction, so both must outlive
    // this object.
    m_screens.add("F_Accounts", [&dm, &ui, parent] { return new TF_Accounts(dm, ui, parent); });
    m_screens.add("F_Accounts_Sheets",
                  [&dm, &ui, parent] { return new TF_Accounts_Sheets(dm, ui, parent); });
    m_screens.add("F_SearchByNameAcc",
                  [&dm, &ui, parent] { return new TF_SearchByNameAcc(dm, ui, parent); });
    m_screens.add("F_ListCustomer", [&dm, parent] { return new TF_ListCustomer(dm, parent); });
    // The vouchers' screens bring their core (the rules of the receipts' and payments' datasets).
    m_screens.add("F_in_money",
                  [this] { return new TF_in_money(m_dm, m_ui, m_session, m_parent); });
    m_screens.add("F_Out_Money",
                  [this] { return new TF_Out_Money(m_dm, m_ui, m_session, m_parent); });
    m_screens.add("F_TranDayIn_Money",
                  [this] { return new TF_TranDayIn_Money(m_dm, m_ui, m_parent); });
    m_screens.add("F_rent_item", [this] {
        auto* w = new TF_rent_item(m_dm, m_ui, m_parent);
        // Gives the screen the viewer stored at the time it is made. For the call at the end of
        // the constructor that is still empty; setInvoiceViewer() supplies it later.
        w->setInvoiceViewer(m_invoiceViewer);
        return w;
    });
    m_screens.add("F_TreeAccounts",
                  [this] { return new TF_TreeAccounts(m_dm, m_ui, *m_chart, m_parent); });
    m_screens.add("F_Select_Accounts",
                  [this] { return new TF_Select_Accounts(m_dm, m_ui, m_parent); });
    m_screens.add("F_TranAccounting", [this] {
        return new TF_TranAccounting(
            m_dm, m_ui, *m_journal, [this] { return isAdmin(); }, m_parent);
    });
    // Made now: its callers give it their own caption before showing it by name.
    rentItem();
}

AccountsScreens::~AccountsScreens() {
    // The screens go while the rules they call still stand.
    m_screens.destroyAll();
}

// Gives 0 both when there is no session function and when that function returns no session.
std::int64_t AccountsScreens::userId() const {
    const shell::Session* s = m_session ? m_session() : nullptr;
    return s ? s->userId() : std::int64_t{0};
}

// Without a session nobody counts as administrator.
bool AccountsScreens::isAdmin() const {
    const shell::Session* s = m_session ? m_session() : nullptr;
    return s && s->isAdmin();
}

// In this and the getters below, the name must be one added in the constructor, and the type must
// be the class its factory makes.
TF_Accounts& AccountsScreens::accounts() {
    return m_screens.get<TF_Accounts>("F_Accounts");
}
TF_Accounts_Sheets& AccountsScreens::accountsSheets() {
    return m_screens.get<TF_Accounts_Sheets>("F_Accounts_Sheets");
}
TF_SearchByNameAcc& AccountsScreens::searchByNameAcc() {
    return m_screens.get<TF_SearchByNameAcc>("F_SearchByNameAcc");
}
TF_ListCustomer& AccountsScreens::listCustomer() {
    return m_screens.get<TF_ListCustomer>("F_ListCustomer");
}
TF_in_money& AccountsScreens::inMoney() {
    return m_screens.get<TF_in_money>("F_in_money");
}
TF_Out_Money& AccountsScreens::outMoney() {
    return m_screens.get<TF_Out_Money>("F_Out_Money");
}
TF_TranDayIn_Money& AccountsScreens::tranDayInMoney() {
    return m_screens.get<TF_TranDayIn_Money>("F_TranDayIn_Money");
}

TF_rent_item& AccountsScreens::rentItem() {
    return m_screens.get<TF_rent_item>("F_rent_item");
}
TF_TreeAccounts& AccountsScreens::treeAccounts() {
    return m_screens.get<TF_TreeAccounts>("F_TreeAccounts");
}
// The journal's account choice calls this too, so asking for the chosen account can be what first
// makes the picker.
TF_Select_Accounts& AccountsScreens::selectAccounts() {
    return m_screens.get<TF_Select_Accounts>("F_Select_Accounts");
}
TF_TranAccounting& AccountsScreens::tranAccounting() {
    return m_screens.get<TF_TranAccounting>("F_TranAccounting");
}

void AccountsScreens::setInvoiceViewer(std::function<void(std::int64_t)> viewer) {
    // The copy is kept for the factory and the screen already made gets the viewer directly. The
    // copy comes first because the next line moves the argument away.
    m_invoiceViewer = viewer;
    rentItem().setInvoiceViewer(std::move(viewer));
}

std::optional<shell::Answer> AccountsScreens::show(const std::string& name) {
    return m_screens.show(name);
}

void AccountsScreens::registerWith(shell::ui::QtInteraction& qt) {
    m_screens.registerWith(qt);
}

} // namespace zumraqa::accounts::ui
