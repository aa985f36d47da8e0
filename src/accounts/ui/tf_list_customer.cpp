/*
 * Lets the user narrow a customer list by account type and by name. Double-clicking a type and
 * changing the search text both call register functions on the shared data module. The two grids
 * only display data sources of that module, so the resulting rows and the current row live there
 * and not in the dialog. Each showing prepares the picker data first and then puts the cursor in
 * the search box.
 */
#include "tf_list_customer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/accounts_register.h"
#include "data/data_module.h"
#include "ui/db_grid.h"
#include "ui/guard.h"

namespace zumraqa::accounts::ui {

TF_ListCustomer::TF_ListCustomer(data::DataModule& dm, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_ListCustomer"), QStringLiteral("الحسابات (الزيائن)"), parent), m_dm(dm) {
    setLayoutDirection(Qt::RightToLeft);
    auto* types = new zumraqa::ui::DBGrid(dm.dataSource("Ds_ABSQuery_List_AccMain"), this);
    types->setObjectName(QStringLiteral("dbgrd1"));
    types->setColumns({{QStringLiteral("id"), QStringLiteral("رقم الحساب")},
                       {QStringLiteral("Diploma"), QStringLiteral("الحساب")}});
    types->setReadOnly(true);
    types->setRowSelect(true);
    types->horizontalHeader()->setStretchLastSection(true);
    types->setMaximumHeight(110);
    // Only the module is passed, not the clicked index, so the chosen type has to be found from
    // the module's own state.
    connect(types, &QAbstractItemView::doubleClicked, this,
            [this] { zumraqa::ui::guarded(this, [this] { chooseCustomerType(m_dm); }); });

    m_box = new QLineEdit(this);
    m_box->setObjectName(QStringLiteral("SearchBox1"));
    m_box->setPlaceholderText(QStringLiteral("البحث بواسطة اسم الحساب"));
    // textChanged fires for changes made by code as well as by typing, so the search runs at each
    // change without waiting for Enter.
    connect(m_box, &QLineEdit::textChanged, this, [this](const QString& t) {
        zumraqa::ui::guarded(this, [&] { searchCustomers(m_dm, t.toStdString()); });
    });

    auto* customers = new zumraqa::ui::DBGrid(dm.dataSource("Ds_ABSQuery_List_Cust"), this);
    customers->setObjectName(QStringLiteral("RzDBGrid1"));
    customers->setColumns({{QStringLiteral("no_st"), QStringLiteral("رقم الحساب")},
                           {QStringLiteral("name_st"), QStringLiteral("الحساب")},
                           {QStringLiteral("mobile_st"), QStringLiteral("رقم النقال")},
                           {QStringLiteral("bal"), QStringLiteral("رصيد اول المدة")}});
    customers->setReadOnly(true);
    customers->setRowSelect(true);
    customers->horizontalHeader()->setStretchLastSection(true);

    auto* close = addButton(QStringLiteral("RzBitBtn1"), QStringLiteral("اغلاق Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(types);
    layout->addWidget(m_box);
    layout->addWidget(customers, 1);
    layout->addLayout(row);
    resize(620, 460);
}

void TF_ListCustomer::showEvent(QShowEvent* e) {
    zumraqa::ui::guarded(this, [this] { showCustomerPicker(m_dm); });
    m_box->setFocus();
    // Text left from an earlier showing stays in the box; selecting it lets the first typed
    // character replace it.
    m_box->selectAll();
    ScreenDialog::showEvent(e);
}

} // namespace zumraqa::accounts::ui
