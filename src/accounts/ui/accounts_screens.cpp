#include "accounts_screens.h"

#include "accounts/account_rules.h"
#include "data/data_module.h"
#include "data/dataset.h"
#include "shell/ui/qt_interaction.h"
#include "tf_accounts.h"
#include "tf_accounts_sheets.h"
#include "tf_in_money.h"
#include "tf_list_customer.h"
#include "tf_out_money.h"
#include "tf_search_by_name_acc.h"
#include "tf_tran_day_in_money.h"
#include "tf_rent_item.h"

namespace zumraqa::accounts::ui {

AccountsScreens::AccountsScreens(data::DataModule& dm, shell::Interaction& ui, QWidget* parent)
    : AccountsScreens(dm, ui, {}, parent) {}

AccountsScreens::AccountsScreens(data::DataModule& dm, shell::Interaction& ui,
                                 std::function<const shell::Session*()> session, QWidget* parent)
    : m_dm(dm), m_ui(ui), m_parent(parent), m_session(std::move(session)),
      m_screens(ui, m_session) {
    installAccountRules(dm);
    installAccountTextRule(dm, ui);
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
        w->setInvoiceViewer(m_invoiceViewer);
        return w;
    });
    // Made now: its callers give it their own caption before showing it by name.
    rentItem();
}

AccountsScreens::~AccountsScreens() = default;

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

void AccountsScreens::setInvoiceViewer(std::function<void(std::int64_t)> viewer) {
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
