/*
 * Shows the chart of accounts on one page, with a grid and navigator for each of its four levels,
 * and the trial balance on another. On the chart page, m_pathLevel records the level last used,
 * and showPath writes the path and name of that level's current account; focus, navigator buttons
 * and dataset events all lead there. On the trial page, runTrialBalance stores its result in
 * m_trial, from which both the table and the printed report are made. Showing the screen opens the
 * four levels, and closing it settles their pending edits.
 */
#include "tf_tree_accounts.h"

#include "accounts/chart.h"
#include "accounts/trial_balance_report.h"
#include "data/data_module.h"
#include "report_runner.h"
#include "shell/ui/screen_look.h"
#include "statement_parts.h"
#include "ui/conversions.h"
#include "ui/dataset_watch.h"
#include "ui/db_grid.h"
#include "ui/db_navigator.h"
#include "ui/guard.h"
#include "ui/period_bar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zumraqa::accounts::ui {

using zumraqa::ui::DBGrid;
using zumraqa::ui::DBNavigator;
using zumraqa::ui::guarded;
using zumraqa::ui::pickedDate;

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const char* const kDeleteAccountQuestion = "هل تريد حذف الحساب ؟ / delete the account?";

// The grids of the four levels, from the top.
const char* const kGridNames[4] = {"RzDBGrid1", "RzDBGrid2", "RzDBGrid5", "RzDBGrid4"};
// Indexed like kGridNames: entry i belongs to level i + 1, so the order must match the data
// sources in buildChartPage.
const char* const kNameFields[4] = {"AccName1", "AccName2", "AccName3", "AccName4"};

} // namespace

TF_TreeAccounts::TF_TreeAccounts(data::DataModule& dm, shell::Interaction& ui, Chart& chart,
                                 QWidget* parent)
    : ScreenDialog(QStringLiteral("F_TreeAccounts"), q("دليل الحسابات"), parent), m_dm(dm),
      m_ui(ui), m_chart(chart) {
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Pg"));
    m_pages->addTab(buildChartPage(), q("دليل الحسابات"));
    m_pages->addTab(buildTrialPage(), q("ميزان المراجعة"));

    auto* close = addButton(QStringLiteral("B_Close"), q("اغلاق Close"));
    close->setMinimumHeight(30);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);
    resize(1100, 680);
    setWindowState(Qt::WindowMaximized);
}

TF_TreeAccounts::~TF_TreeAccounts() {
    // The watches end before the other members and the child widgets go, so no late event can call
    // showPath and write to a deleted label.
    for (auto& w : m_watches)
        w.reset();
}

// Builds one column per level. The arrays count from 0 while the chart counts levels from 1, hence
// the i + 1 throughout. The page is made without a parent and gets one when the constructor adds
// it as a tab.
QWidget* TF_TreeAccounts::buildChartPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    data::DataSource* const sources[4] = {m_dm.ds_ACC1, m_dm.ds_ACC2, m_dm.ds_ACC3, m_dm.ds_acc4};

    auto* levels = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* title = new QLabel(q(kChartLevelTitles[i]), page);
        title->setObjectName(QStringLiteral("L_Level%1").arg(i + 1));
        auto* nav = new DBNavigator(sources[i], page);
        nav->setObjectName(QStringLiteral("DBNavigator%1").arg(i + 1));
        nav->setVisibleButtons({DBNavigator::First, DBNavigator::Prior, DBNavigator::Next,
                                DBNavigator::Last, DBNavigator::Insert, DBNavigator::Delete,
                                DBNavigator::Edit, DBNavigator::Post, DBNavigator::Cancel});
        nav->setConfirmDelete([this] { return confirmDelete(); });
        // A navigator button may be pressed while the focus is in another level's grid, so the
        // press itself selects the level whose path is shown.
        connect(nav, &DBNavigator::pressed, this, [this, i] {
            m_pathLevel = i + 1;
            showPath();
        });
        auto* grid = new DBGrid(sources[i], page);
        grid->setObjectName(QString::fromLatin1(kGridNames[i]));
        grid->setColumns({{QStringLiteral("code_id"), q("الرمز"), 70},
                          {QString::fromLatin1(kNameFields[i]), q(kChartLevelTitles[i])}});
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setConfirmDelete([this] { return confirmDelete(); });
        // Lets eventFilter see when the user enters this grid, which makes its level the one for
        // the path.
        grid->installEventFilter(this);
        title->setBuddy(grid);
        m_grids[std::size_t(i)] = grid;
        m_navigators[std::size_t(i)] = nav;

        m_watches[std::size_t(i)] =
            std::make_unique<zumraqa::ui::DatasetWatch>([this](data::DatasetEvent ev) {
                // StateChanged is needed along with the moves: showPath does nothing while a row
                // is typed, and the change of state at the end of typing brings the path up to
                // date.
                if (ev == data::DatasetEvent::Scrolled || ev == data::DatasetEvent::DataChanged ||
                    ev == data::DatasetEvent::StateChanged || ev == data::DatasetEvent::Opened)
                    showPath();
            });
        // Watching starts inside the loop, before m_path is created below, so showPath has to bear
        // being called without the label.
        m_watches[std::size_t(i)]->watch(&m_chart.level(i + 1));

        auto* column = new QVBoxLayout;
        column->addWidget(title);
        column->addWidget(nav);
        column->addWidget(grid, 1);
        levels->addLayout(column, 1);
    }

    m_path = new QLabel(page);
    m_path->setObjectName(QStringLiteral("L_Path"));
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(q("الحساب:"), page));
    pathRow->addWidget(m_path, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(levels, 1);
    layout->addLayout(pathRow);
    return page;
}

QWidget* TF_TreeAccounts::buildTrialPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    const zumraqa::ui::PeriodPickers period = zumraqa::ui::periodPickers(page);
    m_from = period.from;
    m_to = period.to;

    m_level = new QComboBox(page);
    m_level->setObjectName(QStringLiteral("CB_Level"));
    // Each item carries its level as data, and runTrialBalance reads that instead of the index:
    // the first item has index 0 but holds 1.
    for (int i = 0; i < 4; ++i)
        m_level->addItem(
            QStringLiteral("%1 - %2").arg(i + 1).arg(q(kChartLevelTitles[i]).trimmed()), i + 1);

    auto* apply = addButton(QStringLiteral("B_apply"), q("تطبيق Apply"));
    connect(apply, &QPushButton::clicked, this, [this] { runTrialBalance(); });
    auto* print = addButton(QStringLiteral("B_Print"), q("طباعة Print "));
    connect(print, &QPushButton::clicked, this, &TF_TreeAccounts::printTrialBalance);

    QHBoxLayout* bar = zumraqa::ui::periodRow(period);
    bar->addSpacing(8);
    bar->addWidget(zumraqa::ui::captionFor(q("المستوى"), m_level, page));
    bar->addWidget(m_level);
    bar->addSpacing(8);
    bar->addWidget(apply);
    bar->addWidget(print);
    bar->addStretch();

    m_rows = new QTableWidget(0, 5, page);
    m_rows->setObjectName(QStringLiteral("Grid_Trial"));
    m_rows->setHorizontalHeaderLabels(
        {q("رمز الحساب"), q("الحساب"), q("المدين"), q("الدائن"), q("الرصيد")});
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->verticalHeader()->setVisible(false);
    // The account name in column 1 takes the width left over by the code and the three amount
    // columns, which are given starting widths below.
    m_rows->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_rows->setColumnWidth(0, 110);
    for (int c = 2; c < 5; ++c)
        m_rows->setColumnWidth(c, 150);

    const DebitCreditTotals totals =
        debitCreditTotals(page, "L_TotalDebit", "L_TotalCredit", q("الرصيد"), "L_TotalBalance");
    m_debits = totals.debits;
    m_credits = totals.credits;
    m_balance = totals.third;
    totals.row->insertStretch(0);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(bar);
    layout->addWidget(m_rows, 1);
    layout->addLayout(totals.row);
    return page;
}

// Shared by the navigators and the grids, so both ways of deleting ask the same question; any
// answer other than Yes refuses.
bool TF_TreeAccounts::confirmDelete() {
    return m_ui.confirm(kDeleteAccountQuestion, shell::Buttons::YesNo) == shell::Answer::Yes;
}

void TF_TreeAccounts::showPath() {
    // The level watches can call this while the page is still being built, before the label
    // exists.
    if (!m_path) return;
    data::Dataset& ds = m_chart.level(m_pathLevel);
    // While a row is typed its chain is not yet in the chart: the path waits for the store.
    if (ds.state() == data::DatasetState::Edit || ds.state() == data::DatasetState::Insert) return;
    QString text;
    guarded(this, [&] {
        const ChartKey key = m_chart.current(m_pathLevel);
        // A level of 0 means there is no current account. Leaving the lambda here or below keeps
        // text empty, so the label is cleared and does not keep the path of an earlier account.
        if (key.level == 0) return;
        const std::optional<ChartAccount> account = chartAccount(m_dm.connection(), key);
        if (!account) return;
        text = QString::fromStdString(account->path) + QStringLiteral("   ") +
               QString::fromStdString(chartPathName(m_dm.connection(), key));
    });
    m_path->setText(text);
}

// Only watches and never consumes: after noting the level the event goes on to the base class. A
// grid whose level is already selected causes no new reading of the path.
bool TF_TreeAccounts::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn)
        for (int i = 0; i < 4; ++i)
            if (watched == m_grids[std::size_t(i)] && m_pathLevel != i + 1) {
                m_pathLevel = i + 1;
                showPath();
            }
    return ScreenDialog::eventFilter(watched, e);
}

// If trialBalance throws, the assignment does not happen and m_trial keeps its former contents, so
// the table shows the previous result again. The returned flag lets printTrialBalance tell that
// case apart.
bool TF_TreeAccounts::runTrialBalance() {
    const bool ran = guarded(this, [this] {
        m_trial = trialBalance(m_dm.connection(), pickedDate(*m_from), pickedDate(*m_to),
                               m_level->currentData().toInt());
    });
    showTrialRows();
    return ran;
}

void TF_TreeAccounts::showTrialRows() {
    using zumraqa::ui::amountText;
    // Setting the count drops surplus rows from a longer earlier result. The remaining cells are
    // overwritten below, since setItem takes ownership of the new item and deletes the one it
    // replaces.
    m_rows->setRowCount(int(m_trial.rows.size()));
    for (int r = 0; r < int(m_trial.rows.size()); ++r) {
        const TrialRow& row = m_trial.rows[std::size_t(r)];
        const QString cells[5] = {QString::fromStdString(row.path),
                                  QString::fromStdString(row.name), amountText(row.debit),
                                  amountText(row.credit), amountText(row.balance())};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 2 to 4 hold the amounts and are set apart from the two text columns by their
            // alignment.
            if (c >= 2) item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_rows->setItem(r, c, item);
        }
    }
    m_debits->setText(amountText(m_trial.debits));
    m_credits->setText(amountText(m_trial.credits));
    // The sign tells the side: debits of 500 and credits of 300 give 200, the reverse gives -200.
    m_balance->setText(amountText(m_trial.debits - m_trial.credits));
}

void TF_TreeAccounts::printTrialBalance() {
    // What is printed is the balance the pickers ask for, shown as well.
    if (!runTrialBalance()) return;
    guarded(this, [this] {
        previewReport(this, kTrialBalanceTemplate, trialBalanceData(m_dm, m_trial));
    });
}

void TF_TreeAccounts::showEvent(QShowEvent* e) {
    // The levels are opened from the top down, before showPath asks the chart for its current
    // account.
    for (int i = 1; i <= 4; ++i)
        shell::ui::ensureOpen(this, m_chart.level(i));
    m_pages->setCurrentIndex(0);
    // Set before the focus moves to the first grid, so the FocusIn seen by eventFilter finds level
    // 1 already selected and does not read the path a second time.
    m_pathLevel = 1;
    showPath();
    m_grids[0]->setFocus();
    ScreenDialog::showEvent(e);
}

void TF_TreeAccounts::done(int r) {
    // The lowest level first: storing a row above moves the levels under it.
    if (!shell::ui::settleEdits(
            this, m_ui,
            {&m_chart.level(4), &m_chart.level(3), &m_chart.level(2), &m_chart.level(1)}))
        return;
    // Reached only when the edits of all four levels are settled; the early return above leaves
    // the screen open with the typing still in hand.
    ScreenDialog::done(r);
}

} // namespace zumraqa::accounts::ui
