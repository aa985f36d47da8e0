#pragma once

#include "accounts/account_statement.h"

#include <QString>
#include <optional>
#include <vector>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::shell {
class Interaction;
}
namespace zumraqa::ui {
class DBGrid;
}

namespace zumraqa::accounts::ui {

// What the account statement and the cash book show alike: the account search box, the rows
// of a statement and the balance list under them; and the debit and credit totals the journal
// and the trial balance show.

// A money amount as the statement rows show it (empty when there is none).
QString statementMoney(const std::optional<double>& v);

// "SearchBox1", holding "%" to begin with; what a typed pattern does is the screen's own.
QLineEdit* accountSearchBox(QWidget* parent);

// The totals under debits and credits: "مجموع المدين", "مجموع الدائن" and a third (the
// difference, the balance), each an amount box of the given name beside its caption, in a row
// the screen lays out.
struct DebitCreditTotals {
    QLabel* debits;
    QLabel* credits;
    QLabel* third;
    QHBoxLayout* row;
};
DebitCreditTotals debitCreditTotals(QWidget* parent, const char* debitsName,
                                    const char* creditsName, const QString& thirdCaption,
                                    const char* thirdName);

// "RzDBGrid1": the rows of a statement, read-only, selected by whole rows.
QTableWidget* statementTable(QWidget* parent);
// Fills the table with the rows. The opening row has no document: with blankOpeningNumber its
// number cell stays empty.
void showStatementRows(QTableWidget* table, const std::vector<StatementRow>& rows,
                       bool blankOpeningNumber);

// The balance list: the account types ("RzDBGrid4") with "تحديث" ("Button1"),
// "تجديد الحساب " ("CheckBox1") and "طباعة القائمة " ("B_apply_Report") under them, and the
// balances ("RzDBGrid3"). The buttons are wired to refresh() and print().
class BalanceList {
public:
    // The printed list carries the given title (the report's own when empty).
    BalanceList(QWidget* screen, data::DataModule& dm, shell::Interaction& ui,
                QString printTitle = {});

    // The types with the list's buttons under them, and the balances, for the screen's layout.
    QVBoxLayout* typeColumn() const { return m_typeColumn; }
    zumraqa::ui::DBGrid* balances() const { return m_balances; }

    // The list read anew (of the chosen type when "تجديد الحساب " is ticked).
    void refresh();
    // The list in the preview; "nothing to print" when it is empty.
    void print();

private:
    QWidget* m_screen;
    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    QString m_title;
    QCheckBox* m_byType;
    QVBoxLayout* m_typeColumn;
    zumraqa::ui::DBGrid* m_balances;
};

} // namespace zumraqa::accounts::ui
