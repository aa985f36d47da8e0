#include "tf_list_day.h"

#include "data/data_module.h"
#include "ui/db_grid.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zumraqa::sales::ui {

TF__ListDay::TF__ListDay(data::DataModule& dm, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F__ListDay"));
    setWindowTitle(QString::fromUtf8("التاريخ"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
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
}

} // namespace zumraqa::sales::ui
