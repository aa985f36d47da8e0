/*
 * Shows the journal: the entries in one grid, the lines of the current entry in another, and the
 * totals of its two sides. The operation buttons go through run, which calls the Journal under a
 * guard and then refreshes the buttons and the totals. Two dataset watches bring about the same
 * refresh when the data moves or changes by another path, such as scrolling to another entry. The
 * totals come from the stored entry, corrected by the line being typed. Closing first settles
 * pending edits, then may warn about the current entry before the dialog ends.
 */
#include "tf_tran_accounting.h"

#include "accounts/journal.h"
#include "data/data_module.h"
#include "shell/ui/screen_look.h"
#include "statement_parts.h"
#include "ui/conversions.h"
#include "ui/dataset_watch.h"
#include "ui/db_grid.h"
#include "ui/db_navigator.h"
#include "ui/guard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>

namespace zumraqa::accounts::ui {

using zumraqa::ui::DBGrid;
using zumraqa::ui::DBNavigator;
using zumraqa::ui::guarded;

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const char* const kDeleteLineQuestion = "هل تريد حذف السطر ؟ / delete the line?";
const char* const kEntryNotSaved =
    "القيد غير محفوظ: لا يدخل في ميزان المراجعة حتى يحفظ / the entry is not saved; it counts "
    "in the trial balance once it is saved";

// The state column of the entries: its text comes from the screen, by row.
class EntryStateDelegate : public QStyledItemDelegate {
public:
    // The callback is asked anew each time a cell's style is set up, so the text follows the row's
    // present state and nothing is cached here.
    EntryStateDelegate(QObject* parent, std::function<QString(int row)> text)
        : QStyledItemDelegate(parent), m_text(std::move(text)) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The base call fills the option from the model, so these changes must come after it. The
        // check box feature is removed to leave only the words in the cell.
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
        option->displayAlignment = Qt::AlignCenter;
        option->text = m_text(index.row());
    }

private:
    std::function<QString(int)> m_text;
};

} // namespace

// Posted wins over balanced: (false, true) and (true, true) both give the posted text, and
// balanced decides only for an entry that is not posted.
QString TF_TranAccounting::stateText(bool balanced, bool posted) {
    if (posted) return q("مرحل");
    return balanced ? q("محفوظ") : q("غير محفوظ");
}

// Both flags start as false, so a missing dataset, a row out of range, the insert row or a failed
// read gives the text of an entry not saved. The values are read by row number, without moving the
// current record.
QString TF_TranAccounting::stateShown(int row) const {
    zumraqa::ui::DatasetModel* model = m_entries->datasetModel();
    data::Dataset* ds = model->dataset();
    bool balanced = false, posted = false;
    if (ds && row >= 0 && row < model->rowCount() && !model->isInsertRow(row)) {
        try {
            const auto v = ds->valuesAt(row, {ds->fieldIndex("Balanced"), ds->fieldIndex("ok")});
            balanced = v[0].toBool();
            posted = v[1].toBool();
        } catch (const std::exception&) {
            // Asked while painting: the grid reports what it could not read.
        }
    }
    return stateText(balanced, posted);
}

TF_TranAccounting::TF_TranAccounting(data::DataModule& dm, shell::Interaction& ui, Journal& journal,
                                     std::function<bool()> isAdmin, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_TranAccounting"), q("القيود اليومية(المحاسبية)"), parent),
      m_dm(dm), m_ui(ui), m_journal(journal), m_isAdmin(std::move(isAdmin)) {
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    // --- the buttons ---
    auto button = [this](const char* name, const QString& caption, std::function<void()> op) {
        QPushButton* b = addButton(QString::fromLatin1(name), caption);
        b->setMinimumHeight(32);
        // Each click goes through run, so a failing operation is caught there and the buttons and
        // totals are refreshed afterwards.
        connect(b, &QPushButton::clicked, this, [this, op = std::move(op)] { run(op); });
        return b;
    };
    // The focus moves to the lines only when newEntry reports success. m_lines is still null here;
    // the lambda reads it through this at the click, when the grid exists.
    QPushButton* add = button("StyledButton1", q("اضافة"), [this] {
        if (m_journal.newEntry()) m_lines->setFocus();
    });
    m_save = button("B_Save", q("حفظ Save"), [this] { m_journal.save(); });
    m_post = button("B_Post", q("ترحيل Post"), [this] { m_journal.post(); });
    m_post->setIcon(shell::ui::padlock(false));
    m_delete = button("B_Delete", q("حذف Delete"), [this] { m_journal.deleteEntry(); });
    auto* close = addButton(QStringLiteral("btn1"), q("اغلاق Close"));
    close->setMinimumHeight(32);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    m_navigator = new DBNavigator(dm.dsTranMaster, this);
    m_navigator->setObjectName(QStringLiteral("DBNavigator1"));
    // An entry goes with its lines, as the delete button takes it.
    m_navigator->setBeforeAction([this](DBNavigator::Button b) {
        if (b != DBNavigator::Delete) return true;
        // Returning false after this keeps the navigator from doing its own delete on top of the
        // journal's. The other navigator buttons return true above and go on as usual.
        run([this] { m_journal.deleteEntry(); });
        return false;
    });

    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(m_navigator);
    toolbar->addSpacing(12);
    for (QPushButton* b : {add, m_save, m_post, m_delete})
        toolbar->addWidget(b);
    toolbar->addStretch();
    toolbar->addWidget(close);

    // --- the entries ---
    m_entries = new DBGrid(dm.dsTranMaster, this);
    m_entries->setObjectName(QStringLiteral("RzDBGrid1"));
    m_entries->setColumns({{QStringLiteral("id"), q("رقم القبد"), 90},
                           {QStringLiteral("DateTran"), q("التاريخ"), 120},
                           {QStringLiteral("notes"), q("البيانا"), 420},
                           {QStringLiteral("ok"), q("الحالة"), 110}});
    m_entries->setColumnReadOnly(QStringLiteral("id"), true);
    m_entries->setColumnReadOnly(QStringLiteral("ok"), true);
    // The 3 is the position of the "ok" column in the setColumns call above (id 0, DateTran 1,
    // notes 2, ok 3). Moving that column means changing this number too, or another column would
    // show the state.
    m_entries->setItemDelegateForColumn(
        3, new EntryStateDelegate(m_entries, [this](int row) { return stateShown(row); }));
    m_entries->setDeleteAllowed(false);
    m_entries->horizontalHeader()->setStretchLastSection(true);

    // --- the lines of the current entry ---
    m_lines = new DBGrid(dm.dsTranDetails, this);
    m_lines->setObjectName(QStringLiteral("RzDBGrid2"));
    std::vector<zumraqa::ui::DatasetModel::Column> cols = {
        {QStringLiteral("Value1"), q("المدين"), 130},
        {QStringLiteral("Value2"), q("الدائن"), 130},
        {QStringLiteral("Lookup_Acc1"), q(kChartLevelTitles[0]), 200},
        {QStringLiteral("Lookup_Acc2_List"), q(kChartLevelTitles[1]), 200},
        {QStringLiteral("Lookup_Acc3"), q(kChartLevelTitles[2]), 200},
        {QStringLiteral("Lookup_Acc4"), q(kChartLevelTitles[3]), 200}};
    // Index 2 is Lookup_Acc1, the one column with an ellipsis button. The loop below makes columns
    // 2 to 5 read-only, so only the two amounts are typed in the grid and the account is picked
    // through chooseAccount.
    cols[2].ellipsis = true;
    for (std::size_t c = 2; c < cols.size(); ++c)
        cols[c].readOnly = true;
    m_lines->setColumns(cols);
    m_lines->horizontalHeader()->setStretchLastSection(true);
    m_lines->setConfirmDelete([this] {
        return m_ui.confirm(kDeleteLineQuestion, shell::Buttons::YesNo) == shell::Answer::Yes;
    });
    connect(m_lines, &DBGrid::ellipsisClicked, this, [this](const QString& field) {
        if (field == QLatin1String("Lookup_Acc1")) run([this] { m_journal.chooseAccount(); });
    });

    // --- the totals of the current entry ---
    const DebitCreditTotals totals =
        debitCreditTotals(this, "L_Debits", "L_Credits", q("الفرق"), "L_Difference");
    m_debits = totals.debits;
    m_credits = totals.credits;
    m_difference = totals.third;
    totals.row->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(toolbar);
    layout->addWidget(new QLabel(q("القيود"), this));
    layout->addWidget(m_entries, 2);
    layout->addWidget(new QLabel(q("سطور القيد"), this));
    layout->addWidget(m_lines, 3);
    layout->addLayout(totals.row);
    setTabOrder(m_entries, m_lines);
    resize(1200, 700);

    // Typing in an entry's fields changes neither its stored lines nor the buttons by itself, so
    // FieldChanged is passed over here. A state change still gets through, which matters because
    // showState enables posting only while browsing.
    m_entriesWatch = std::make_unique<zumraqa::ui::DatasetWatch>([this](data::DatasetEvent ev) {
        if (ev == data::DatasetEvent::FieldChanged || ev == data::DatasetEvent::UpdateRecord)
            return;
        showState();
        showTotals();
    });
    m_entriesWatch->watch(&m_journal.entries());
    // Unlike the watch on the entries, this one reacts to FieldChanged, because the totals include
    // the amounts of the line being typed.
    m_linesWatch = std::make_unique<zumraqa::ui::DatasetWatch>([this](data::DatasetEvent ev) {
        if (ev != data::DatasetEvent::UpdateRecord) showTotals();
    });
    // Watching begins at the end of the constructor because the callbacks use the buttons, grids
    // and labels created above.
    m_linesWatch->watch(&m_journal.lines());
}

// The watches end first, so that no dataset event calls showState or showTotals while the rest of
// the screen is being taken apart.
TF_TranAccounting::~TF_TranAccounting() {
    m_entriesWatch.reset();
    m_linesWatch.reset();
}

// The result of guarded is not looked at: the refresh follows a failed operation as well, since it
// may have changed part of the data before it stopped.
void TF_TranAccounting::run(const std::function<void()>& op) {
    guarded(this, op);
    showState();
    showTotals();
}

// Derives what the buttons and grids allow from the current entry. A closed or empty dataset
// leaves empty true, which turns off saving, posting and deleting; currentPosted is asked only
// when there is an entry.
void TF_TranAccounting::showState() {
    bool posted = false;
    bool empty = true;
    guarded(this, [&] {
        data::Dataset& entries = m_journal.entries();
        empty = !entries.active() || entries.isEmpty();
        posted = !empty && m_journal.currentPosted();
    });
    const bool browsing = m_journal.entries().state() == data::DatasetState::Browse;
    // m_isAdmin is tested before it is called, because calling an empty std::function throws.
    // Without such a function nobody can post from here.
    m_post->setEnabled(m_isAdmin && m_isAdmin() && !posted && !empty && browsing);
    m_post->setIcon(shell::ui::padlock(posted));
    m_post->setText(posted ? q("مرحل Posted") : q("ترحيل Post"));
    // Browsing is not required here, unlike for posting, so an entry can be saved while it is
    // still being edited.
    m_save->setEnabled(!posted && !empty);
    m_delete->setEnabled(!posted && !empty);
    // A posted entry is locked: its rows say so before the journal refuses a change.
    m_entries->setReadOnly(posted);
    m_lines->setReadOnly(posted);
}

// Adds up the stored lines and puts the line in hand in place of its stored copy. With stored
// debits of 100 and 50, and the 50 being edited to 70, the stored 50 is skipped and 70 added,
// giving 170. When there is no current entry the totals are 0.
void TF_TranAccounting::showTotals() {
    double debits = 0, credits = 0;
    guarded(this, [&] {
        data::Dataset& entries = m_journal.entries();
        data::Dataset& lines = m_journal.lines();
        if (!entries.active() || entries.isEmpty() || entries.isNull("id")) return;
        const std::optional<JournalEntry> entry =
            readEntry(m_dm.connection(), entries.value("id").toInt());
        // The stored lines, with the one being typed as it stands now.
        const data::DatasetState state = lines.state();
        const bool typing =
            state == data::DatasetState::Edit || state == data::DatasetState::Insert;
        // Only an edited line has a stored copy to leave out. A line being inserted gives -1, so
        // the stored lines are counted and the new one is added to them.
        const std::int64_t typed = state == data::DatasetState::Edit && !lines.isNull("id")
                                       ? lines.value("id").toInt()
                                       : -1;
        if (entry)
            for (const JournalLine& l : entry->lines) {
                if (l.id == typed) continue;
                debits += l.debit;
                credits += l.credit;
            }
        if (typing) {
            // An amount not yet typed is null and counts as 0, so a line with one side filled in
            // can already be totalled.
            debits += lines.isNull("Value1") ? 0.0 : lines.amount("Value1");
            credits += lines.isNull("Value2") ? 0.0 : lines.amount("Value2");
        }
    });
    using zumraqa::ui::amountText;
    m_debits->setText(amountText(debits));
    m_credits->setText(amountText(credits));
    // To the thousandth, as the journal compares the two sides.
    const auto diff = std::llround(debits * 1000) - std::llround(credits * 1000);
    m_difference->setText(amountText(double(diff) / 1000));
}

void TF_TranAccounting::showEvent(QShowEvent* e) {
    // The datasets are opened before the state and the totals are read, as both come out empty
    // from a closed dataset.
    shell::ui::ensureOpen(this, m_journal.entries());
    shell::ui::ensureOpen(this, m_journal.lines());
    showState();
    showTotals();
    m_entries->setFocus();
    ScreenDialog::showEvent(e);
}

void TF_TranAccounting::done(int r) {
    // When the edits are not settled the function returns without calling the base, so the screen
    // stays open. The check below reads the stored entry, so it has to come after this step.
    if (!shell::ui::settleEdits(this, m_ui, {&m_journal.lines(), &m_journal.entries()})) return;
    std::string warning;
    guarded(this, [&] {
        data::Dataset& entries = m_journal.entries();
        if (!entries.active() || entries.isEmpty() || entries.isNull("id")) return;
        const std::optional<JournalEntry> entry =
            readEntry(m_dm.connection(), entries.value("id").toInt());
        // An entry without lines is empty, not unbalanced.
        if (!entry || entry->balanced || entry->posted || entry->lines.empty()) return;
        // The stored entry is not marked balanced at this point. If its lines show no problem, all
        // that is lacking is the save, and the warning says so; otherwise the problems are listed,
        // one to a line.
        const std::vector<std::string> problems = entryProblems(entry->lines);
        if (problems.empty()) {
            warning = kEntryNotSaved;
            return;
        }
        for (const std::string& p : problems)
            warning += (warning.empty() ? "" : "\n") + p;
    });
    if (!warning.empty()) m_ui.warn(warning);
    ScreenDialog::done(r);
}

} // namespace zumraqa::accounts::ui
