/*
 * Shows the receipts of a period, optionally narrowed to one payment method, and previews them as
 * a printed list. The screen holds pickers, a combo box and a read-only grid, while the selection
 * itself is kept by a ReceiptsByPeriod object whose list source feeds the grid. User actions are
 * passed to that object under a guard. Each showing notifies it first and then refills the payment
 * methods.
 */
#include "tf_tran_day_in_money.h"

#include "accounts/voucher_reports.h"
#include "data/data_module.h"
#include "report_runner.h"
#include "ui/db_grid.h"
#include "ui/guard.h"
#include "ui/period_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zumraqa::accounts::ui {

using zumraqa::ui::guarded;
using zumraqa::ui::pickedDate;

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

TF_TranDayIn_Money::TF_TranDayIn_Money(data::DataModule& dm, shell::Interaction& ui,
                                       QWidget* parent)
    : ScreenDialog(QStringLiteral("F_TranDayIn_Money"), q("حركة المقبوضات "), parent), m_dm(dm),
      m_ui(ui) {
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Created before the widgets because the grid below is built on its list source.
    m_receipts = std::make_unique<ReceiptsByPeriod>(dm, ui);

    const zumraqa::ui::PeriodPickers period = zumraqa::ui::periodPickers(this);
    m_from = period.from;
    m_to = period.to;

    auto* apply = addButton(QStringLiteral("B_apply"), q("تطبيق Apply"));
    apply->setMinimumHeight(34);
    connect(apply, &QPushButton::clicked, this, &TF_TranDayIn_Money::apply);
    auto* print = addButton(QStringLiteral("B_Print"), q("طباعة Print "));
    print->setMinimumHeight(34);
    connect(print, &QPushButton::clicked, this, &TF_TranDayIn_Money::print);
    auto* close = addButton(QStringLiteral("B_Close"), q("اغلاق Close"));
    close->setMinimumHeight(34);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // The payment methods by name, each holding its number.
    m_methods = zumraqa::ui::paymentMethodList(this);
    // Filling the list can change the current index too, so methodChanged checks m_filling to tell
    // that from a choice by the user.
    connect(m_methods, &QComboBox::currentIndexChanged, this, [this] { methodChanged(); });
    m_byMethod = new QCheckBox(q("تحديد"), this);
    m_byMethod->setObjectName(QStringLiteral("CheckBox1"));
    m_byMethod->setToolTip(q("الايصالات بطريقة الدفع المختارة فقط"));
    // The box only switches the filter on or off; which method it uses is passed separately by
    // methodChanged.
    connect(m_byMethod, &QCheckBox::toggled, this,
            [this](bool on) { guarded(this, [&] { m_receipts->setMethodFilter(on); }); });

    QHBoxLayout* bar = zumraqa::ui::periodRow(period);
    bar->addSpacing(8);
    bar->addWidget(apply);
    bar->addSpacing(24);
    bar->addWidget(zumraqa::ui::captionFor(q("طريقة الدفع"), m_methods, this));
    bar->addWidget(m_methods);
    bar->addWidget(m_byMethod);
    bar->addSpacing(24);
    bar->addWidget(print);
    bar->addStretch();
    bar->addWidget(close);

    m_grid = new zumraqa::ui::DBGrid(&m_receipts->listSource(), this);
    m_grid->setObjectName(QStringLiteral("RzDBGrid1"));
    m_grid->setColumns({{QStringLiteral("id"), q("رقم الايصال")},
                        {QStringLiteral("no_st"), q("رقم الحساب")},
                        {QStringLiteral("TranDate"), q("التاريخ")},
                        {QStringLiteral("Lookup_AccName"), q("الحساب"), 260},
                        {QStringLiteral("Lookup_Type"), q("طريقة الدفع"), 160},
                        {QStringLiteral("value1"), q("المبلغ"), 130},
                        {QStringLiteral("notes"), q("البيان"), 320}});
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->setDeleteAllowed(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    resize(1100, 700);
}

TF_TranDayIn_Money::~TF_TranDayIn_Money() {
    // The grid goes before the core whose list it shows.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TF_TranDayIn_Money::fillMethods() {
    // The list is read anew at each showing; the method chosen stays chosen.
    m_filling = true;
    zumraqa::ui::fillPaymentMethods(this, *m_methods, m_receipts->payTypes(),
                                    m_receipts->chosenMethod());
    m_filling = false;
}

void TF_TranDayIn_Money::methodChanged() {
    if (m_filling) return;
    // The id is optional, and an empty one is handed on as it is, so having no method chosen also
    // reaches m_receipts.
    const std::optional<std::int64_t> id = zumraqa::ui::chosenPaymentMethod(*m_methods);
    guarded(this, [&] { m_receipts->chooseMethod(id); });
}

void TF_TranDayIn_Money::apply() {
    // The dates are read from the pickers at this moment; changing a picker alone does not call
    // apply.
    guarded(this, [this] { m_receipts->apply(pickedDate(*m_from), pickedDate(*m_to)); });
}

// Works in two guarded steps, first the rows, then the report data made from them. A failure in
// either, or an empty list, ends it without a preview.
void TF_TranDayIn_Money::print() {
    std::vector<VoucherRow> rows;
    if (!guarded(this, [&] { rows = m_receipts->printRows(); }) || rows.empty()) return;
    reports::ReportData data;
    if (guarded(this, [&] { data = voucherListData(m_dm, VoucherKind::Receipt, rows); }))
        previewReport(this, kReceiptListTemplate, std::move(data));
}

void TF_TranDayIn_Money::showEvent(QShowEvent* e) {
    ScreenDialog::showEvent(e);
    // The flag is added to the present window state, so other state bits are kept, and nothing is
    // set when the window is already maximized.
    if (!(windowState() & Qt::WindowMaximized)) setWindowState(windowState() | Qt::WindowMaximized);
    guarded(this, [this] { m_receipts->showing(); });
    fillMethods();
    // The start date takes the focus at the first showing only; later showings leave the focus
    // alone.
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_from->setFocus();
    }
}

} // namespace zumraqa::accounts::ui
