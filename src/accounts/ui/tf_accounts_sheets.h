#pragma once

#include "accounts/account_statement.h"
#include "shell/ui/screen_dialog.h"
#include "statement_parts.h"

#include <optional>

class QDateEdit;
class QLineEdit;
class QTableWidget;

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::accounts::ui {

// The account statement of the account chosen in its search, and the balance list.
class TF_Accounts_Sheets : public shell::ui::ScreenDialog {
    Q_OBJECT
public:
    TF_Accounts_Sheets(data::DataModule& dm, shell::Interaction& ui, QWidget* parent = nullptr);

    // "تطبيق Apply": the statement of the current search row over the pickers' range.
    void runStatement();
    const AccountStatement& statement() const { return m_statement; }
    // "تحديث": the balance list read anew (of the chosen type when "تجديد الحساب " is ticked).
    void refreshBalanceList();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showRows();
    void printStatement();

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    AccountStatement m_statement;
    QLineEdit* m_search;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QTableWidget* m_rows;
    // Made where its controls stand in the screen, so that Tab visits them in order.
    std::optional<BalanceList> m_balanceList;
};

} // namespace zumraqa::accounts::ui
