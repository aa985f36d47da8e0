/*
 * Finds an account by name while the keyboard stays in the search box. Each change of the text
 * passes through search to the shared ABSQuery_find, whose rows the grid shows. The event filter
 * turns Up and Down into moves of that query's current row, and Enter into a step to the OK
 * button. No choice is copied into the dialog: the query's position is the result.
 */
#include "tf_search_by_name_acc.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/accounts_register.h"
#include "data/data_module.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

namespace zumraqa::accounts::ui {

TF_SearchByNameAcc::TF_SearchByNameAcc(data::DataModule& dm, shell::Interaction& ui, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_SearchByNameAcc"), QStringLiteral("البحث بواسطة اسم الحساب "), parent), m_dm(dm),
      m_ui(ui) {
    setLayoutDirection(Qt::RightToLeft);
    m_box = new QLineEdit(this);
    m_box->setObjectName(QStringLiteral("SearchBox1"));
    // Lets eventFilter take the arrow keys and Enter before the line edit handles them.
    m_box->installEventFilter(this);
    connect(m_box, &QLineEdit::textChanged, this, &TF_SearchByNameAcc::search);

    m_grid = new zumraqa::ui::DBGrid(dm.Ds_ABSQuery_find, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumns({{QStringLiteral("no_st"), QStringLiteral("رقم الحساب")},
                        {QStringLiteral("name_st"), QStringLiteral("الحساب")},
                        {QStringLiteral("Lookup_Accounting"), QStringLiteral("الحساب الرئيسي")}});
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* open = new QAction(QStringLiteral("فتح حس&اب جديد"), m_grid);
    open->setObjectName(QStringLiteral("N1"));
    m_grid->addAction(open);
    connect(open, &QAction::triggered, this, [this] { m_ui.showModal("F_Accounts"); });

    auto* buttons = addOkCancel(QStringLiteral("BitBtn1"), QStringLiteral("موافق"), QStringLiteral("BitBtn2"),
                                QStringLiteral("الغاء الامر"));
    // addOkCancel returns only the layout, so the button is fetched by its object name. This name
    // must match the one passed above, since eventFilter uses m_ok without a null check.
    m_ok = findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_box);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(560, 420);
}

void TF_SearchByNameAcc::search(const QString& text) {
    zumraqa::ui::guarded(this, [&] { findAccounts(m_dm, text.toStdString()); });
}

void TF_SearchByNameAcc::showEvent(QShowEvent* e) {
    // Each change runs the search, so the dialog opens on every account.
    m_box->setText(QStringLiteral("%"));
    m_box->setPlaceholderText(QStringLiteral("%"));
    m_box->setToolTip(QStringLiteral("%"));
    // Clearing a box that is already empty sends no textChanged. Because "%" was put in first,
    // this is a real change, and the last search of the showing runs with empty text.
    m_box->clear();
    m_box->setFocus();
    m_box->selectAll();
    ScreenDialog::showEvent(e);
}

bool TF_SearchByNameAcc::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_box && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Refers to the same query the grid displays, so moving it moves the highlighted row while
        // the focus stays in the box.
        data::Dataset& find = *m_dm.ABSQuery_find;
        switch (k->key()) {
        case Qt::Key_Down:
            zumraqa::ui::guarded(this, [&] { if (find.active()) find.next(); });
            return true;
        case Qt::Key_Up:
            zumraqa::ui::guarded(this, [&] { if (find.active()) find.prior(); });
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter only moves the focus to OK, so a second press is needed to confirm. Returning
            // true keeps the key from reaching the dialog's default button.
            m_ok->setFocus();
            return true;
        default: break;
        }
    }
    return ScreenDialog::eventFilter(watched, e);
}

} // namespace zumraqa::accounts::ui
