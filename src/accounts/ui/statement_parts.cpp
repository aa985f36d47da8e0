/*
 * Builds widgets for account statements and balances: a search box, a row of totals, a statement
 * table with the function that fills it, and a balance list with its buttons. Widgets are parented
 * to the one given, and placing the finished parts is left to the caller. BalanceList shows grids
 * on the data module's sources; its buttons lead to refreshBalances() and previewReport(), both
 * run under guarded().
 */
#include "statement_parts.h"

#include "accounts/account_balances.h"
#include "accounts/account_reports.h"
#include "accounts/cash_book.h"
#include "common/dates.h"
#include "data/data_module.h"
#include "report_runner.h"
#include "shell/interaction.h"
#include "ui/conversions.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zumraqa::accounts::ui {

using zumraqa::ui::DBGrid;
using zumraqa::ui::guarded;

// A missing amount gives a blank cell, while a zero is still written out by amountText().
QString statementMoney(const std::optional<double>& v) {
    return v ? zumraqa::ui::amountText(*v) : QString();
}

QLineEdit* accountSearchBox(QWidget* parent) {
    // Starts with %, which as an SQL LIKE pattern matches every name.
    auto* box = new QLineEdit(QStringLiteral("%"), parent);
    box->setObjectName(QStringLiteral("SearchBox1"));
    box->setToolTip(QStringLiteral("البحث بواسطة اسم الحساب "));
    return box;
}

// Returns the labels with no amounts in them; the caller fills them through the returned pointers.
// The third pair has its caption and object name passed in.
DebitCreditTotals debitCreditTotals(QWidget* parent, const char* debitsName,
                                    const char* creditsName, const QString& thirdCaption,
                                    const char* thirdName) {
    auto amount = [parent](const char* name) {
        auto* l = new QLabel(parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(130);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    // The row layout has no parent, so the caller must add it to a layout of its own, which then
    // takes ownership of it.
    DebitCreditTotals t{amount(debitsName), amount(creditsName), amount(thirdName),
                        new QHBoxLayout};
    t.row->addWidget(new QLabel(QString::fromUtf8("مجموع المدين"), parent));
    t.row->addWidget(t.debits);
    t.row->addSpacing(16);
    t.row->addWidget(new QLabel(QString::fromUtf8("مجموع الدائن"), parent));
    t.row->addWidget(t.credits);
    t.row->addSpacing(16);
    t.row->addWidget(new QLabel(thirdCaption, parent));
    t.row->addWidget(t.third);
    return t;
}

QTableWidget* statementTable(QWidget* parent) {
    // The six columns are filled by position in showStatementRows(), so a new column needs a
    // heading here, a cell there and both counts raised.
    auto* rows = new QTableWidget(0, 6, parent);
    rows->setObjectName(QStringLiteral("RzDBGrid1"));
    rows->setHorizontalHeaderLabels(
        {QStringLiteral("التاريخ Date "), QStringLiteral("المدين Credit"),
         QStringLiteral("الدائن Dbedit"), QStringLiteral("الرصيد Balance"),
         QStringLiteral("رقم المستند Doc ID"), QStringLiteral("البيان Note")});
    rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    rows->verticalHeader()->hide();
    rows->horizontalHeader()->setStretchLastSection(true);
    return rows;
}

void showStatementRows(QTableWidget* table, const std::vector<StatementRow>& rows,
                       bool blankOpeningNumber) {
    // Fits the table to this statement: going from 10 rows to 4 drops the last 6, and no rows
    // empties it.
    table->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const StatementRow& r = rows[static_cast<std::size_t>(i)];
        // The opening row is known only by its note text, so its number is blanked only while
        // Notes is exactly kNoteOpeningBalance. Other rows show ID_No whatever the flag says.
        const QString number = blankOpeningNumber && r.Notes == kNoteOpeningBalance
                                   ? QString()
                                   : QString::number(r.ID_No);
        const QString cells[] = {QString::fromStdString(common::shortDate(r.DateTran)),
                                 statementMoney(r.Value1),
                                 statementMoney(r.Value2),
                                 statementMoney(r.Balance),
                                 number,
                                 QString::fromStdString(r.Notes)};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignCenter);
            // The table takes ownership of the item and deletes the one it held in that cell, so
            // filling it again does not pile up items.
            table->setItem(i, c, item);
        }
    }
}

namespace {
// Made as the screen makes its own buttons: Enter in a field does not press them.
QPushButton* button(QWidget* screen, const QString& objectName, const QString& caption) {
    auto* b = new QPushButton(caption, screen);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    return b;
}
} // namespace

// Makes both grids and the buttons on the screen, but puts only the types grid and the buttons
// into m_typeColumn. The balances grid and that column are left for the caller to place.
BalanceList::BalanceList(QWidget* screen, data::DataModule& dm, shell::Interaction& ui,
                         QString printTitle)
    : m_screen(screen), m_dm(dm), m_ui(ui), m_title(std::move(printTitle)) {
    auto* types = new DBGrid(dm.Ds_ABSTable_Type_Account, screen);
    types->setObjectName(QStringLiteral("RzDBGrid4"));
    types->setColumns({{QStringLiteral("id"), QStringLiteral("الرقم")},
                       {QStringLiteral("Diploma"), QStringLiteral("الحساب الرئيسي")}});
    types->setReadOnly(true);
    types->setRowSelect(true);
    types->horizontalHeader()->setStretchLastSection(true);
    auto* refreshButton = button(screen, QStringLiteral("Button1"), QStringLiteral("تحديث"));
    // The connection ends with the screen, not with this object, yet the slot uses this. The
    // BalanceList must therefore stay at the same address for as long as the buttons can be
    // pressed; the same holds for the print button.
    QObject::connect(refreshButton, &QPushButton::clicked, screen, [this] { refresh(); });
    m_byType = new QCheckBox(QStringLiteral("تجديد الحساب "), screen);
    m_byType->setObjectName(QStringLiteral("CheckBox1"));
    auto* printButton =
        button(screen, QStringLiteral("B_apply_Report"), QStringLiteral("طباعة القائمة "));
    QObject::connect(printButton, &QPushButton::clicked, screen, [this] { print(); });
    m_balances = new DBGrid(dm.Ds_MainAccountSubAcc, screen);
    m_balances->setObjectName(QStringLiteral("RzDBGrid3"));
    m_balances->setColumns({{QStringLiteral("no_st"), QStringLiteral("رقم الحساب")},
                            {QStringLiteral("Diploma"), QStringLiteral("الحساب الرئيسي")},
                            {QStringLiteral("Balance"), QStringLiteral("الرصيد")},
                            {QStringLiteral("Lookup_Account"), QStringLiteral("الحساب")}});
    m_balances->setReadOnly(true);
    m_balances->setRowSelect(true);
    m_balances->horizontalHeader()->setStretchLastSection(true);

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(refreshButton);
    listButtons->addWidget(m_byType);
    listButtons->addWidget(printButton);
    listButtons->addStretch();
    m_typeColumn = new QVBoxLayout;
    // The stretch of 1 gives the grid the spare height, and the buttons below keep their own.
    m_typeColumn->addWidget(types, 1);
    m_typeColumn->addLayout(listButtons);
}

void BalanceList::refresh() {
    // The box is read when the refresh runs; the constructor connects nothing to ticking it, so a
    // new tick counts from the next refresh.
    guarded(m_screen, [this] { refreshBalances(m_dm, m_byType->isChecked()); });
}

void BalanceList::print() {
    guarded(m_screen, [this] {
        // print() does not call refresh() first. An empty dataset ends in a warning, and no
        // preview is opened.
        if (m_dm.Main_Account_SubAccount->isEmpty()) {
            m_ui.warn(kNothingToPrint);
            return;
        }
        // previewReport() guards only its own preview window; the guard around this block also
        // covers building the data and a replaced preview handler.
        previewReport(m_screen, kBalanceListTemplate, balanceListData(m_dm, m_title));
    });
}

} // namespace zumraqa::accounts::ui
