#include "accounts_screens.h"

#include "accounts/account_rules.h"
#include "shell/ui/qt_interaction.h"
#include "tf_accounts.h"
#include "tf_accounts_sheets.h"
#include "tf_list_customer.h"
#include "tf_search_by_name_acc.h"

namespace zumraqa::accounts::ui {

namespace {
using Accessor = shell::ui::ScreenDialog& (*)(AccountsScreens&);
const std::pair<const char*, Accessor> kScreens[] = {
    {"F_Accounts", [](AccountsScreens& s) -> shell::ui::ScreenDialog& { return s.accounts(); }},
    {"F_Accounts_Sheets", [](AccountsScreens& s) -> shell::ui::ScreenDialog& { return s.accountsSheets(); }},
    {"F_SearchByNameAcc", [](AccountsScreens& s) -> shell::ui::ScreenDialog& { return s.searchByNameAcc(); }},
    {"F_ListCustomer", [](AccountsScreens& s) -> shell::ui::ScreenDialog& { return s.listCustomer(); }},
};
} // namespace

AccountsScreens::AccountsScreens(data::DataModule& dm, shell::Interaction& ui, QWidget* parent)
    : m_dm(dm), m_ui(ui), m_parent(parent) {
    installAccountRules(dm);
}

AccountsScreens::~AccountsScreens() {
    for (auto& [name, screen] : m_screens) delete screen.data();
}

template <class T>
T& AccountsScreens::get(const std::string& name, const std::function<T*()>& make) {
    QPointer<shell::ui::ScreenDialog>& slot = m_screens[name];
    if (!slot) slot = make();
    return static_cast<T&>(*slot);
}

TF_Accounts& AccountsScreens::accounts() {
    return get<TF_Accounts>("F_Accounts", [this] { return new TF_Accounts(m_dm, m_ui, m_parent); });
}
TF_Accounts_Sheets& AccountsScreens::accountsSheets() {
    return get<TF_Accounts_Sheets>("F_Accounts_Sheets", [this] { return new TF_Accounts_Sheets(m_dm, m_ui, m_parent); });
}
TF_SearchByNameAcc& AccountsScreens::searchByNameAcc() {
    return get<TF_SearchByNameAcc>("F_SearchByNameAcc",
                                   [this] { return new TF_SearchByNameAcc(m_dm, m_ui, m_parent); });
}
TF_ListCustomer& AccountsScreens::listCustomer() {
    return get<TF_ListCustomer>("F_ListCustomer", [this] { return new TF_ListCustomer(m_dm, m_parent); });
}

std::optional<shell::Answer> AccountsScreens::show(const std::string& name) {
    for (const auto& [screenName, access] : kScreens)
        if (name == screenName) return access(*this).showModal();
    return std::nullopt;
}

void AccountsScreens::registerWith(shell::ui::QtInteraction& qt) {
    for (const auto& [name, access] : kScreens)
        qt.registerScreen(name, [this, access] { return access(*this).showModal(); });
}

} // namespace zumraqa::accounts::ui
