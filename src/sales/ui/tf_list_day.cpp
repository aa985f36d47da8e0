#include "tf_list_day.h"

#include "data/data_module.h"
#include "sales/sales.h"
#include "shell/ui/screen_look.h"
#include "ui/db_grid.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QWindow>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace zumraqa::sales::ui {

TF__ListDay::TF__ListDay(data::DataModule& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_watch([this](data::DatasetEvent ev) {
          if (ev != data::DatasetEvent::FieldChanged && ev != data::DatasetEvent::UpdateRecord) showPostedState();
      }) {
    setObjectName(QStringLiteral("F__ListDay"));
    setWindowTitle(QString::fromUtf8("التاريخ"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // A dialog-type window, so that the window manager keeps it in front of the screen it
    // belongs to (a plain window is not told whose it is).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    shell::ui::followPlacement(this);
    auto* l = new QVBoxLayout(this);
    m_grid = new zumraqa::ui::DBGrid(dm.Ds_Looksys, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumns({{QStringLiteral("id"), QString::fromUtf8("رقم الفاتورة")},
                        {QStringLiteral("dateTran"), QString::fromUtf8("التاريخ")},
                        {QStringLiteral("NameSt"), QString::fromUtf8("اسم الزيون"), 140},
                        {QStringLiteral("ok"), QString::fromUtf8("تم الترحيل")},
                        {QStringLiteral("Lookup_User"), QString::fromUtf8("المستخدم")}});
    m_grid->verticalHeader()->setDefaultSectionSize(39);
    m_grid->setDeleteAllowed(false);
    // Posting goes through the sales screen's post button, never through the check box.
    m_grid->setColumnReadOnly(QStringLiteral("ok"), true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(m_grid, 1);
    auto* close = new QPushButton(QString::fromUtf8("اغلاق Close"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    l->addWidget(close);
    // Docked to the right of the screen.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        setGeometry(area.right() - 520, area.top(), 520, area.height());
    }
    m_watch.watch(dm.ABSTable1_Looksys);
    showPostedState();
}

void TF__ListDay::showPostedState() {
    const auto& h = *m_dm.ABSTable1_Looksys;
    const bool editing = h.state() == data::DatasetState::Edit || h.state() == data::DatasetState::Insert;
    m_grid->setReadOnly(!editing && sales::invoicePosted(h));
}

void TF__ListDay::showEvent(QShowEvent* e) {
    // Opened from the sales screen, which is application-modal: the list belongs to it, or
    // the modal screen would block it.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this) {
        create();
        if (QWindow* w = windowHandle()) w->setTransientParent(modal->windowHandle());
        // Window managers keep a dialog in front of the window it belongs to, but not always
        // of a modal one brought forward again: the list raises itself whenever its screen
        // becomes active, so that it stays in sight beside it.
        if (m_owner != modal) {
            if (m_owner) m_owner->removeEventFilter(this);
            m_owner = modal;
            m_owner->installEventFilter(this);
        }
    }
    QDialog::showEvent(e);
}

bool TF__ListDay::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_owner && e->type() == QEvent::WindowActivate && isVisible())
        QTimer::singleShot(0, this, [this] { raise(); });
    return QDialog::eventFilter(watched, e);
}

} // namespace zumraqa::sales::ui
