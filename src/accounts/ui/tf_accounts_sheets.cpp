/*
 * Finds an account, runs its statement over a range of dates, and shows and prints the result
 * beside a list of balances. Typing in the search box refills the find query, and the grid and
 * text labels bound to it follow its current row. runStatement() fills m_statement from the picked
 * dates; showRows() and printStatement() then read that object, not the query, so they keep to the
 * last run while the search moves on. Each showing resets the dates, empties the statement and
 * reads the balances again.
 */
#include "tf_accounts_sheets.h"

#include "accounts/account_balances.h"
#include "accounts/account_reports.h"
#include "accounts/accounts_register.h"
#include "data/data_module.h"
#include "report_runner.h"
#include "ui/db_date_edit.h"
#include "ui/db_grid.h"
#include "ui/db_text.h"
#include "ui/guard.h"
#include "ui/period_bar.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zumraqa::accounts::ui {

using zumraqa::ui::DBGrid;
using zumraqa::ui::guarded;
using zumraqa::ui::pickedDate;

// The data module and the interaction are kept by reference and passed on to the balance list, so
// both must outlive the window.
TF_Accounts_Sheets::TF_Accounts_Sheets(data::DataModule& dm, shell::Interaction& ui,
                                       QWidget* parent)
    : ScreenDialog(QStringLiteral("F_Accounts_Sheets"), QStringLiteral("كشف الحساب"), parent),
      m_dm(dm), m_ui(ui) {
    setLayoutDirection(Qt::RightToLeft);

    // --- the account ---
    m_search = accountSearchBox(this);
    // Connected after the box has received its first text, so that text starts no search here;
    // showEvent() runs the first one.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& t) {
        guarded(this, [&] { findAccounts(m_dm, t.toStdString()); });
    });
    auto* found = new DBGrid(dm.Ds_ABSQuery_find, this);
    found->setObjectName(QStringLiteral("RzDBGrid2"));
    found->setColumns({{QStringLiteral("name_st"), QStringLiteral(" Account الحساب")},
                       {QStringLiteral("bal"), QStringLiteral("رصيد اول المدة")}});
    found->setReadOnly(true);
    found->setRowSelect(true);
    found->horizontalHeader()->setStretchLastSection(true);
    // A double click on a found account does the same as the apply button. The clicked index is
    // not needed, since the click has already made that row current.
    connect(found, &QAbstractItemView::doubleClicked, this, &TF_Accounts_Sheets::runStatement);

    auto* accountBox = new QFormLayout;
    // Makes a label on the same source as the grid of found accounts, so name, number and opening
    // balance change with the selected row without further code.
    auto bound = [&](const char* name, const char* field) {
        auto* t = new zumraqa::ui::DBText(dm.Ds_ABSQuery_find, QString::fromLatin1(field), this);
        t->setObjectName(QString::fromLatin1(name));
        return t;
    };
    accountBox->addRow(new QLabel(QStringLiteral("الحساب / Account"), this),
                       bound("DBText_name_st", "name_st"));
    accountBox->addRow(new QLabel(QStringLiteral("رقم الحساب / Account No"), this),
                       bound("DBText_no_st", "no_st"));
    accountBox->addRow(new QLabel(QStringLiteral("رصيد اول المدة"), this),
                       bound("DBText_bal", "bal"));

    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("CalendarPicker1"));
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("CalendarPicker2"));
    // Both pickers get the same date format and a drop-down calendar. Their dates are set in
    // showEvent(), not here.
    for (QDateEdit* d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        zumraqa::ui::DBDateEdit::useShortFormat(*d);
    }
    accountBox->addRow(new QLabel(QStringLiteral("من تاريخ"), this), m_from);
    accountBox->addRow(new QLabel(QStringLiteral("الي تاريخ"), this), m_to);

    auto* apply = addButton(QStringLiteral("B_apply"), QStringLiteral("تطبيق Apply"));
    connect(apply, &QPushButton::clicked, this, &TF_Accounts_Sheets::runStatement);
    auto* print = addButton(QStringLiteral("B_Print"), QStringLiteral("طباعة Print "));
    connect(print, &QPushButton::clicked, this, &TF_Accounts_Sheets::printStatement);
    auto* close = addButton(QStringLiteral("B_Close"), QStringLiteral("اغلاق Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* actions = new QHBoxLayout;
    actions->addWidget(apply);
    actions->addWidget(print);
    actions->addStretch();
    actions->addWidget(close);

    // --- the statement rows ---
    m_rows = statementTable(this);

    // --- the balances ---
    m_balanceList.emplace(this, dm, ui);

    auto* left = new QVBoxLayout;
    left->addWidget(m_search);
    left->addWidget(found, 1);
    left->addLayout(accountBox);
    left->addLayout(actions);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(m_rows, 2);
    auto* bottom = new QHBoxLayout;
    // The balance list makes its own widgets and hands them over; only their place is decided
    // here.
    bottom->addLayout(m_balanceList->typeColumn(), 1);
    bottom->addWidget(m_balanceList->balances(), 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addLayout(bottom, 2);
    resize(1100, 720);
    setWindowState(Qt::WindowMaximized);
}

// Everything is reset before the window appears, so a screen shown again does not carry over rows
// from its last use.
void TF_Accounts_Sheets::showEvent(QShowEvent* e) {
    const QDate today = QDate::currentDate();
    // The range starts 30 days back: shown on 31 March, it runs from 1 March to 31 March.
    m_from->setDate(today.addDays(-30));
    m_to->setDate(today);
    // Must come before showRows(), which copies whatever the statement holds into the table;
    // cleared first, the old rows disappear.
    m_statement.clear();
    showRows();
    guarded(this, [this] {
        // The search text survives from the last showing, so the query is run with it again to
        // match what the box says.
        findAccounts(m_dm, m_search->text().toStdString());
        if (!m_dm.ABSTable_Type_Account->active()) m_dm.ABSTable_Type_Account->open();
    });
    // Balances change with every document: the list is read anew on each showing.
    refreshBalanceList();
    // With the text selected, the first key typed replaces the old pattern.
    m_search->setFocus();
    m_search->selectAll();
    ScreenDialog::showEvent(e);
}

// Leaves its result in m_statement, where the table, the printout and statement() find it.
void TF_Accounts_Sheets::runStatement() {
    // The dates are read from the pickers at this moment; changing them later has no effect until
    // the next run.
    guarded(this, [this] { m_statement.run(m_dm, pickedDate(*m_from), pickedDate(*m_to)); });
    // Stands outside the guard, so the table is refilled from the statement even when the run
    // fails.
    showRows();
}

// False leaves the number cell of the opening row filled; the other choice would blank it.
void TF_Accounts_Sheets::showRows() {
    showStatementRows(m_rows, m_statement.rows(), false);
}

// Public, so code outside the window can also have the balances read again.
void TF_Accounts_Sheets::refreshBalanceList() {
    m_balanceList->refresh();
}

void TF_Accounts_Sheets::printStatement() {
    guarded(this, [this] {
        // The account of the last run, even when the search has moved since.
        const std::string name =
            data::queryScalar(m_dm.connection(), "SELECT name_st FROM STUDENT WHERE no_st = :a",
                              {{"a", data::Value(m_statement.account())}})
                .toString();
        // Rows, account number and opening balance come from the same m_statement, and the name
        // was read by that number. Taking any of them from the find query could put one account's
        // heading over another's rows.
        previewReport(this, kStatementTemplate,
                      statementData(m_dm, m_statement, m_statement.account(),
                                    QString::fromStdString(name), m_statement.openingBalance()));
    });
}

} // namespace zumraqa::accounts::ui
