#pragma once

#include "shell/interaction.h"
#include "shell/ui/screen_registry.h"

#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::shell {
class Session;
namespace ui {
class QtInteraction;
class ScreenDialog;
} // namespace ui
} // namespace zumraqa::shell

namespace zumraqa::accounts {
class Chart;
class Journal;
} // namespace zumraqa::accounts

namespace zumraqa::accounts::ui {

class TF_Accounts;
class TF_Accounts_Sheets;
class TF_ListCustomer;
class TF_SearchByNameAcc;
class TF_in_money;
class TF_Out_Money;
class TF_TranDayIn_Money;
class TF_rent_item;
class TF_TreeAccounts;
class TF_Select_Accounts;
class TF_TranAccounting;

// The accounts' screens, each made on first use and kept for the rest of the run. Making
// the registry attaches the rules of the accounts' datasets to the data module, those of the
// chart of accounts and of the journal entries included. With a session source, a screen
// shown by name is refused to a user without its right.
class AccountsScreens {
public:
    AccountsScreens(data::DataModule& dm, shell::Interaction& ui, QWidget* parent = nullptr);
    AccountsScreens(data::DataModule& dm, shell::Interaction& ui,
                    std::function<const shell::Session*()> session, QWidget* parent = nullptr);
    ~AccountsScreens();
    AccountsScreens(const AccountsScreens&) = delete;
    AccountsScreens& operator=(const AccountsScreens&) = delete;

    TF_Accounts& accounts();
    TF_Accounts_Sheets& accountsSheets();
    TF_SearchByNameAcc& searchByNameAcc();
    TF_ListCustomer& listCustomer();
    TF_in_money& inMoney();
    TF_Out_Money& outMoney();
    TF_TranDayIn_Money& tranDayInMoney();
    TF_rent_item& rentItem();
    TF_TreeAccounts& treeAccounts();
    TF_Select_Accounts& selectAccounts();
    TF_TranAccounting& tranAccounting();
    Chart& chart() { return *m_chart; }
    Journal& journal() { return *m_journal; }
    // How the cash book shows a sales invoice (the invoice view belongs to the sales screens).
    void setInvoiceViewer(std::function<void(std::int64_t)> viewer);

    // Shows a screen by its name modally (F_Accounts, F_Accounts_Sheets, F_SearchByNameAcc,
    // F_ListCustomer, F_in_money, F_Out_Money, F_TranDayIn_Money, F_rent_item, F_TreeAccounts,
    // F_Select_Accounts, F_TranAccounting); empty for any other name.
    std::optional<shell::Answer> show(const std::string& name);
    void registerWith(shell::ui::QtInteraction& qt);

private:
    std::int64_t userId() const;
    bool isAdmin() const;

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    QWidget* m_parent;
    std::function<const shell::Session*()> m_session;
    std::function<void(std::int64_t)> m_invoiceViewer;
    // The rules of the chart and of the journal, kept while the screens that use them stand.
    std::unique_ptr<Chart> m_chart;
    std::unique_ptr<Journal> m_journal;
    shell::ui::ScreenRegistry m_screens;
};

} // namespace zumraqa::accounts::ui
