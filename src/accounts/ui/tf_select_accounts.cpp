/*
 * Walks a four-level chart of accounts, showing one grid at a time, until an account is chosen.
 * ChartPicker holds the queries, the depth and the choice; the dialog asks it to descend or ascend
 * and then redraws through showLevel. Watches on the four queries refresh the path text whenever a
 * row changes. OK and opening a row with nothing beneath it both end in done, which closes with
 * acceptance only if the picker confirms a choice. The grids must be destroyed before the picker
 * whose queries they show.
 */
#include "tf_select_accounts.h"

#include "data/data_module.h"
#include "data/query_dataset.h"
#include "ui/dataset_watch.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zumraqa::accounts::ui {

using zumraqa::ui::DBGrid;
using zumraqa::ui::guarded;

namespace {
// The name column of each level's query, indexed from zero: entry 0 belongs to level 1.
const char* const kNameFields[4] = {"AccName1", "AccName2", "AccName3", "AccName4"};
const char* const kNoAccountHere =
    "عفواً لا توجد حسابات في هذا المستوى / there is no account at this level to choose";
} // namespace

TF_Select_Accounts::TF_Select_Accounts(data::DataModule& dm, shell::Interaction& ui,
                                       QWidget* parent)
    : ScreenDialog(QStringLiteral("F_Select_Accounts"), QStringLiteral("دليل الحسابات"), parent),
      m_ui(ui), m_picker(std::make_unique<ChartPicker>(dm.connection())) {
    setLayoutDirection(Qt::RightToLeft);

    m_level = new QLabel(this);
    m_level->setObjectName(QStringLiteral("L_Level"));
    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("L_Path"));
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_level);
    // The loop counts from 0 but the picker's levels count from 1, so i = 0 joins query(1),
    // RzDBGrid1, AccName1 and the first level title.
    for (int i = 0; i < 4; ++i) {
        data::DataSource* source =
            addSource("ds_ABSQuery" + std::to_string(i + 1), &m_picker->query(i + 1), false);
        auto* grid = new DBGrid(source, this);
        grid->setObjectName(QStringLiteral("RzDBGrid%1").arg(i + 1));
        grid->setColumns(
            {{QStringLiteral("code_id"), QStringLiteral("الرمز"), 80},
             {QString::fromLatin1(kNameFields[i]), QString::fromUtf8(kChartLevelTitles[i])}});
        grid->setReadOnly(true);
        grid->setRowSelect(true);
        grid->setDeleteAllowed(false);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->installEventFilter(this);
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] { openRow(); });
        layout->addWidget(grid, 1);
        m_grids[std::size_t(i)] = grid;
        m_watches[std::size_t(i)] =
            std::make_unique<zumraqa::ui::DatasetWatch>([this](data::DatasetEvent ev) {
                // Other dataset events do not change which row is current for this purpose, so the
                // path is worked out again only on these two.
                if (ev == data::DatasetEvent::Scrolled || ev == data::DatasetEvent::Opened)
                    showPath();
            });
        m_watches[std::size_t(i)]->watch(&m_picker->query(i + 1));
    }
    layout->addWidget(m_path);
    layout->addLayout(addOkCancel(QStringLiteral("BitBtn1"), QStringLiteral("موافق OK"),
                                  QStringLiteral("BitBtn2"), QStringLiteral("الغاء Cancel")));
    // Until the first showing opens the queries: the top level, with no path yet.
    for (int i = 1; i < 4; ++i)
        m_grids[std::size_t(i)]->setVisible(false);
    m_level->setText(QString::fromUtf8(kChartLevelTitles[0]));
    resize(560, 460);
}

// The watches go first, so that no dataset event can call showPath during the teardown. Left to
// the base class, the child widgets would be deleted only after m_picker, a member, was already
// gone.
TF_Select_Accounts::~TF_Select_Accounts() {
    for (auto& w : m_watches)
        w.reset();
    // The grids go while the picker's queries they show still stand.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TF_Select_Accounts::showEvent(QShowEvent* e) {
    guarded(this, [this] { m_picker->showing(); });
    // Runs even if the guarded step failed, so the grids, title and path match the depth the
    // picker reports.
    showLevel();
    ScreenDialog::showEvent(e);
}

// Brings the screen in line with the picker's depth, which must be 1 to 4. At depth 2 only the
// grid at index 1 is visible, the title is entry 1, and that grid takes the focus.
void TF_Select_Accounts::showLevel() {
    const int depth = m_picker->depth();
    for (int i = 0; i < 4; ++i)
        m_grids[std::size_t(i)]->setVisible(i + 1 == depth);
    m_level->setText(QString::fromUtf8(kChartLevelTitles[depth - 1]));
    m_grids[std::size_t(depth - 1)]->setFocus();
    showPath();
}

void TF_Select_Accounts::showPath() {
    QString path;
    // The text starts empty, so a failed lookup clears the label and no outdated path remains.
    guarded(this, [&] { path = QString::fromStdString(m_picker->currentPath()); });
    m_path->setText(path);
}

// Tries to go one level down from the current row. The flags are set inside the guard and acted on
// after it, so an exception leaves both false and the screen unchanged.
void TF_Select_Accounts::openRow() {
    bool down = false;
    bool chosen = false;
    guarded(this, [&] {
        down = m_picker->descend();
        // A row with nothing under it is the account wanted.
        if (!down && m_picker->current().level > 0) chosen = true;
    });
    if (down)
        showLevel();
    else if (chosen)
        accept();
}

void TF_Select_Accounts::goUp() {
    bool up = false;
    // When ascend reports that it did not move, the grid and its focus are left as they are.
    guarded(this, [&] { up = m_picker->ascend(); });
    if (up) showLevel();
}

// Acceptance from the OK button and from openRow both arrive here, so the choice is checked in one
// place. Cancelling skips the check.
void TF_Select_Accounts::done(int r) {
    if (r == QDialog::Accepted) {
        bool chosen = false;
        guarded(this, [&] { chosen = m_picker->choose(); });
        if (!chosen) {
            m_ui.warn(kNoAccountHere);
            // Returning without calling the base keeps the dialog open after the warning, so the
            // user can pick another row.
            return;
        }
    }
    ScreenDialog::done(r);
}

bool TF_Select_Accounts::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        // The filter is installed on all four grids, so the watched object is compared with each
        // of them. Keys for other objects fall through to the base.
        for (DBGrid* g : m_grids) {
            if (watched != g) continue;
            switch (static_cast<QKeyEvent*>(e)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                openRow();
                // Taking Enter here keeps it from triggering the dialog's default button, which
                // would close the dialog where a lower level should open.
                return true;
            case Qt::Key_Backspace:
                goUp();
                return true;
            default:
                break;
            }
        }
    }
    return ScreenDialog::eventFilter(watched, e);
}

} // namespace zumraqa::accounts::ui
