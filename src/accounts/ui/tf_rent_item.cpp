/*
 * Shows the cash movements of a payment method over a range of dates, and opens the sales invoice
 * behind a row. Apply runs the book with the two picked dates and stores the result in m_book; the
 * table, the invoice lookup and the printout all work from that stored result. The method grid,
 * the account search and the balance list sit around the table and use datasets of the shared data
 * module. Those datasets are opened when the dialog is shown, while the book waits for Apply.
 */
#include "tf_rent_item.h"

#include "accounts/account_balances.h"
#include "accounts/account_reports.h"
#include "accounts/account_statement.h"
#include "accounts/accounts_register.h"
#include "accounts/cash_book_report.h"
#include "data/data_module.h"
#include "data/query_dataset.h"
#include "report_runner.h"
#include "ui/db_date_edit.h"
#include "ui/db_grid.h"
#include "ui/guard.h"
#include "ui/period_bar.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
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

namespace {
// Zero-based index of the notes column. The columns before it, 0 to 4, get explicit widths in the
// constructor.
constexpr int kNotesColumn = 5;
} // namespace

TF_rent_item::TF_rent_item(data::DataModule& dm, shell::Interaction& ui, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_rent_item"),
                   QStringLiteral(
                       "كشف الحركة النقدية (الكاش - الصكوك - ادفع لي - موبي كاش - حساب زبون معبن "),
                   parent),
      m_dm(dm), m_ui(ui) {
    setLayoutDirection(Qt::RightToLeft);

    // --- the method and the range ---
    auto* methods = new DBGrid(addSource("DS_Type_Pay", dm.Type_Pay, false), this);
    methods->setObjectName(QStringLiteral("RzDBGrid5"));
    methods->setColumns({{QStringLiteral("id"), QStringLiteral("الرقم")},
                         {QStringLiteral("Type_Pay"), QStringLiteral("طريقة الدفع")}});
    methods->setReadOnly(true);
    methods->setRowSelect(true);
    methods->horizontalHeader()->setStretchLastSection(true);

    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("CalendarPicker1"));
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("CalendarPicker2"));
    auto* range = new QFormLayout;
    // Both pickers go through the same setup, so the two ends of the range look and behave alike.
    for (auto [d, label] : {std::pair{m_from, "من تاريخ"}, std::pair{m_to, "الي تاريخ"}}) {
        d->setCalendarPopup(true);
        zumraqa::ui::DBDateEdit::useShortFormat(*d);
        d->setToolTip(QString::fromUtf8(label));
        range->addRow(new QLabel(QString::fromUtf8(label), this), d);
    }

    auto* apply = addButton(QStringLiteral("B_apply"), QStringLiteral("تطبيق Apply"));
    connect(apply, &QPushButton::clicked, this, &TF_rent_item::runBook);
    auto* print = addButton(QStringLiteral("B_Print"), QStringLiteral("طباعة Print "));
    connect(print, &QPushButton::clicked, this, &TF_rent_item::printBook);
    auto* close = addButton(QStringLiteral("B_Close"), QStringLiteral("اغلاق Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* actions = new QHBoxLayout;
    actions->addWidget(apply);
    actions->addWidget(print);
    actions->addStretch();
    actions->addWidget(close);

    // --- the book's rows ---
    m_rows = statementTable(this);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    // Wide enough for each title; the notes take the rest.
    for (int c = 0; c < kNotesColumn; ++c)
        m_rows->setColumnWidth(
            c, qMax(110, m_rows->horizontalHeader()->fontMetrics().horizontalAdvance(
                             m_rows->horizontalHeaderItem(c)->text()) +
                             24));
    // The filter sees key presses before the table does; otherwise the table would use typed
    // characters for its own keyboard search.
    m_rows->installEventFilter(this);

    // --- the account search (shown only; the book does not depend on it) ---
    m_search = accountSearchBox(this);
    m_search->setPlaceholderText(m_search->toolTip());
    // Unlike a search on each keystroke, this one runs only on Enter.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // The typed pattern as it is, without outer blanks: no wildcard is added here.
        guarded(this, [this] {
            // The query is closed, given its new pattern and opened again, so that it runs with
            // the new value. Typing " ali " searches for "ali", and a wildcard must be typed by
            // the user.
            m_dm.ABSQuery_find->close();
            m_dm.ABSQuery_find->setParam("s121",
                                         data::Value(m_search->text().trimmed().toStdString()));
            m_dm.ABSQuery_find->open();
        });
    });
    auto* found = new DBGrid(dm.Ds_ABSQuery_find, this);
    found->setObjectName(QStringLiteral("RzDBGrid2"));
    found->setColumns({{QStringLiteral("name_st"), QStringLiteral("الحساب")}});
    found->setReadOnly(true);
    found->setRowSelect(true);
    found->horizontalHeader()->setStretchLastSection(true);

    // --- the balances ---
    m_balanceList.emplace(this, dm, ui, kCashBalanceListTitle);

    auto* left = new QVBoxLayout;
    left->addWidget(methods, 1);
    left->addLayout(range);
    left->addLayout(actions);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(m_rows, 3);
    auto* search = new QVBoxLayout;
    search->addWidget(m_search);
    search->addWidget(found, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(search, 1);
    // The balance list supplies two separate parts, a column for the types and a grid of balances,
    // which are placed side by side here.
    bottom->addLayout(m_balanceList->typeColumn(), 1);
    bottom->addWidget(m_balanceList->balances(), 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addLayout(bottom, 2);
    resize(1100, 720);
    setWindowState(Qt::WindowMaximized);
}

// Sets both ends of the range back to today at each showing, so dates picked earlier do not carry
// over. The table keeps its rows, since only runBook refills it.
void TF_rent_item::showEvent(QShowEvent* e) {
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    guarded(this, [this] {
        // Datasets that are already open are left alone, so other users of the shared module do
        // not have them reopened underneath. All four share one guard: an exception from one skips
        // those after it.
        if (!m_dm.Type_Pay->active()) m_dm.Type_Pay->open();
        if (!m_dm.ABSQuery_find->active()) m_dm.ABSQuery_find->open();
        if (!m_dm.ABSTable_Type_Account->active()) m_dm.ABSTable_Type_Account->open();
        if (!m_dm.Main_Account_SubAccount->active()) m_dm.Main_Account_SubAccount->open();
    });
    ScreenDialog::showEvent(e);
}

void TF_rent_item::runBook() {
    // Hidden while the rows are built, so that a long book is drawn once.
    m_rows->setVisible(false);
    // The run is guarded on its own, so the lines after it still redraw the table from whatever
    // m_book holds and make it visible again.
    guarded(this, [this] { m_book.run(m_dm, pickedDate(*m_from), pickedDate(*m_to)); });
    showRows();
    m_rows->setVisible(true);
}

// Copies the stored book into the table in the same order; openCurrentInvoice relies on this,
// using the table's row number as an index into the book.
void TF_rent_item::showRows() {
    showStatementRows(m_rows, m_book.rows(), true);
    // Makes the first row current, so a key pressed right after Apply already has a row to act on.
    // An empty book has no cell to select.
    if (!m_book.rows().empty()) m_rows->setCurrentCell(0, 0);
}

// Handles only key presses on the table. Enter carries text too, so it opens the invoice just as a
// letter does.
bool TF_rent_item::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_rows && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A character key opens the row's invoice; arrows and other keys without text only move.
        if (!k->text().isEmpty()) {
            openCurrentInvoice();
            // Returning true ends the handling here, so neither the table nor the dialog acts on
            // the same key.
            return true;
        }
    }
    return ScreenDialog::eventFilter(watched, e);
}

// Finds the book row behind the current table row and opens it only if its note marks a sale;
// other rows are ignored silently.
void TF_rent_item::openCurrentInvoice() {
    const int row = m_rows->currentRow();
    // With no current cell the row is -1. For a book of three rows, 0 to 2 pass and 3 is turned
    // away before the list is indexed.
    if (row < 0 || row >= static_cast<int>(m_book.rows().size())) return;
    const StatementRow& r = m_book.rows()[static_cast<std::size_t>(row)];
    if (r.Notes != kNoteSale) return;
    // The viewer gets the invoice number of the row, whereas the modal fallback is opened by name
    // alone and receives no number.
    guarded(this, [&] {
        if (m_viewer)
            m_viewer(r.ID_No);
        else
            m_ui.showModal("Form1");
    });
}

// Prints m_book as the last Apply left it. The pickers are not read here, so dates changed since
// then have no effect until Apply is pressed again.
void TF_rent_item::printBook() {
    guarded(this, [this] { previewReport(this, kCashBookTemplate, cashBookData(m_dm, m_book)); });
}

} // namespace zumraqa::accounts::ui
