/*
 * Shows the sales invoices of a period with their totals, and sends the same rows to a print
 * preview or a spreadsheet. The widgets hold no report state: the dates, the payment method and
 * its tick box are passed to the SalesMovement object, which keeps the list, the applied filter
 * and the totals, and showTotals reads the totals back from it. Printing and exporting use the
 * filter last applied, not what the pickers show now. Work that can fail runs inside guarded,
 * whose result tells print and export whether to go on.
 */
#include "tf_trans_day_type.h"

#include "data/data_module.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"
#include "reports/ui/report_preview.h"
#include "sales/sales_movement_report.h"
#include "ui/conversions.h"
#include "ui/db_grid.h"
#include "ui/guard.h"
#include "ui/period_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

namespace zumraqa::sales::ui {

using zumraqa::ui::guarded;
using zumraqa::ui::pickedDate;

namespace {

// The Arabic captions are UTF-8 bytes, so they must pass through here; fromLatin1 would garble
// them and is used only for plain object names.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString askSpreadsheetPath(QWidget* parent, const QString& suggested) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path =
        QFileDialog::getSaveFileName(parent, q("تصدير Excel"), QDir(folder).filePath(suggested),
                                     QStringLiteral("Excel (*.xlsx)"));
    // A typed name "may" becomes "may.xlsx", while "MAY.XLSX" is kept as it is. An empty path
    // means the user cancelled and must stay empty, since the export tests for that.
    if (!path.isEmpty() && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    return path;
}

// A total at the bottom: framed, bold, wide enough for a large amount.
QLabel* totalBox(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(160);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    l->setFont(f);
    return l;
}

} // namespace

// The save dialog and the desktop opener are only the starting values of m_choosePath and m_open;
// the setters can replace both, so the export calls them through these members.
TF_TransDayType::TF_TransDayType(data::DataModule& dm, shell::Interaction& ui, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_TransDayType"), q("تفرير عن الحركة المبيعات "), parent),
      m_dm(dm), m_ui(ui), m_choosePath(askSpreadsheetPath), m_open([](const QString& path) {
          return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
      }) {
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Made before the widgets, because the grid is built on its list source and the handlers below
    // call into it.
    m_movement = std::make_unique<SalesMovement>(dm, ui);

    const zumraqa::ui::PeriodPickers period = zumraqa::ui::periodPickers(this);
    m_from = period.from;
    m_to = period.to;
    auto button = [this](const char* name, const char* text, std::function<void()> action) {
        QPushButton* b = addButton(QString::fromLatin1(name), q(text));
        b->setMinimumHeight(34);
        connect(b, &QPushButton::clicked, this, std::move(action));
        return b;
    };
    QPushButton* apply = button("B_apply", "تطبيق Apply", [this] { this->apply(); });
    QPushButton* print = button("B_Print", "طباعة Print ", [this] { this->print(); });
    QPushButton* exportButton = button("B_Excel", "تصدير Excel", [this] { exportToSpreadsheet(); });
    QPushButton* close = button("B_Close", "اغلاق Close", [this] { reject(); });

    // The payment methods by name, each holding its number.
    m_methods = zumraqa::ui::paymentMethodList(this);
    // Picking a different entry fires this signal and activated as well, so methodChosen runs
    // twice for one pick and must bear being repeated.
    connect(m_methods, &QComboBox::currentIndexChanged, this, [this] { methodChosen(); });
    // Choosing the method already shown counts as a choice too.
    connect(m_methods, &QComboBox::activated, this, [this] { methodChosen(); });
    m_byMethod = new QCheckBox(q("تحديد"), this);
    m_byMethod->setObjectName(QStringLiteral("CheckBox1"));
    m_byMethod->setToolTip(q("فواتير طريقة الدفع المختارة فقط"));
    // The tick only hands the setting on. No totals are redrawn here, unlike after a choice of
    // method.
    connect(m_byMethod, &QCheckBox::toggled, this,
            [this](bool on) { guarded(this, [&] { m_movement->setMethodFilter(on); }); });

    QHBoxLayout* bar = zumraqa::ui::periodRow(period);
    bar->addSpacing(24);
    bar->addWidget(zumraqa::ui::captionFor(q("طريقة الدفع"), m_methods, this));
    bar->addWidget(m_methods);
    bar->addWidget(m_byMethod);
    bar->addSpacing(24);
    bar->addWidget(apply);
    bar->addWidget(print);
    bar->addWidget(exportButton);
    bar->addStretch();
    bar->addWidget(close);

    // The grid keeps using a source that lives inside m_movement, which is why the destructor has
    // to remove the widgets first.
    m_grid = new zumraqa::ui::DBGrid(&m_movement->listSource(), this);
    m_grid->setObjectName(QStringLiteral("RzDBGrid1"));
    m_grid->setColumns({{QStringLiteral("id"), q("رقم الفاتورة"), 100},
                        {QStringLiteral("dateTran"), q("التاريخ"), 110},
                        {QStringLiteral("TimeTran"), q("الوقت"), 90},
                        {QStringLiteral("StNo"), q("رقم الحساب"), 100},
                        {QStringLiteral("NameSt"), q("الحساب"), 260},
                        {QStringLiteral("Lookup_Type_Pay"), q("طريقة الدفع"), 150},
                        {QStringLiteral("notes"), q("البيان"), 330},
                        {QStringLiteral("Tot"), q("المجموع"), 130}});
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->setDeleteAllowed(false);
    // Open with no period until the first apply: no rows, but the columns and their titles.
    guarded(this, [this] {
        if (!m_movement->list().active()) m_movement->list().open();
    });

    // Right: the period's total; left: the chosen method's, shown after an apply with "تحديد".
    auto* bottom = new QHBoxLayout;
    auto* periodLabel = new QLabel(q("المجموع"), this);
    periodLabel->setObjectName(QStringLiteral("Label_Sum_tot"));
    m_periodTotal = totalBox("DBText_Sum_tot", this);
    periodLabel->setBuddy(m_periodTotal);
    m_methodLabel = new QLabel(this);
    m_methodLabel->setObjectName(QStringLiteral("Label_Sum_Tot_Type_Pay"));
    m_methodTotal = totalBox("DBText_Sum_Tot_Type_Pay", this);
    for (QLabel* l : {periodLabel, m_methodLabel}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    bottom->addWidget(periodLabel);
    bottom->addWidget(m_periodTotal);
    bottom->addStretch();
    bottom->addWidget(m_methodLabel);
    bottom->addWidget(m_methodTotal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(1200, 720);
    // Comes last because it writes to the three total labels, which must exist by now. It also
    // hides the method's pair until there is a method total to show.
    showTotals();
}

// Members are destroyed before the QWidget base deletes its children, so without this m_movement
// would be gone while the grid still pointed at its list. Only direct children are deleted: each
// takes its own descendants along, and a recursive list would hold pointers already deleted.
TF_TransDayType::~TF_TransDayType() {
    // The grid goes before the core whose list it shows.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TF_TransDayType::fillMethods() {
    // The list is read anew at each showing; the method chosen stays chosen.
    m_filling = true;
    zumraqa::ui::fillPaymentMethods(this, *m_methods, m_movement->payTypes(),
                                    m_movement->chosenMethod());
    m_filling = false;
}

void TF_TransDayType::methodChosen() {
    if (m_filling) return;
    const std::optional<std::int64_t> id = zumraqa::ui::chosenPaymentMethod(*m_methods);
    // The totals are redrawn even if this step fails, so the labels follow what m_movement holds
    // rather than what the box shows.
    guarded(this, [&] { m_movement->chooseMethod(id); });
    showTotals();
}

// No amount gives empty text, which keeps "nothing computed yet" apart from a total of zero. A
// failure while formatting leaves the text empty too.
QString TF_TransDayType::amountText(std::optional<double> amount) {
    if (!amount) return {};
    // As the list's total column shows its amounts.
    QString text;
    guarded(this, [&] {
        data::QueryDataset& list = m_movement->list();
        // The display format comes from the Tot field, which is asked for only while the list is
        // open; with a closed list the plain value is written instead.
        text = list.active() ? zumraqa::ui::displayText(list.fieldDef("Tot"), data::Value(*amount))
                             : QString::fromStdString(data::Value(*amount).toString());
    });
    return text;
}

void TF_TransDayType::showTotals() {
    m_periodTotal->setText(amountText(m_movement->periodTotal()));
    const bool shown = m_movement->methodTotalShown();
    // Visibility is set before the early return, so a method total from an earlier apply
    // disappears once it no longer counts.
    m_methodLabel->setVisible(shown);
    m_methodTotal->setVisible(shown);
    if (!shown) return;
    m_methodLabel->setText(QString::fromStdString(m_movement->methodName()));
    m_methodTotal->setText(amountText(m_movement->methodTotal()));
}

void TF_TransDayType::apply() {
    // Both dates are read inside the guard, together with the query. The totals are refreshed
    // afterwards whether or not it succeeded.
    guarded(this, [this] { m_movement->apply(pickedDate(*m_from), pickedDate(*m_to)); });
    showTotals();
}

void TF_TransDayType::print() {
    reports::ReportData data;
    // The rows are gathered in a step of their own, so a failure here ends the printing before a
    // template is looked for or a window opens.
    if (!guarded(this, [&] {
            data = salesMovementData(m_dm, m_movement->applied(), m_movement->rows());
        }))
        return;
    guarded(this, [&] {
        const QString path = reports::findTemplate(kSalesMovementTemplate);
        // Thrown inside the guard, so a missing template is handled like any other failure of this
        // step and does not escape into the click handler.
        if (path.isEmpty())
            throw std::runtime_error("no report template " + kSalesMovementTemplate.toStdString());
        // The preview takes over the gathered data by move, so data must not be read after this
        // line.
        reports::ReportPreview window(reports::loadTemplate(path), std::move(data), this);
        window.setObjectName(QStringLiteral("frxReport1"));
        window.exec();
    });
}

QString TF_TransDayType::exportToSpreadsheet() {
    // Named after the period listed (the pickers' before the first apply).
    const SalesMovementFilter& shown = m_movement->applied();
    const QString from = shown.from.empty() ? m_from->date().toString(Qt::ISODate)
                                            : QString::fromStdString(shown.from);
    // Tests shown.from, not shown.to, so both ends come from the same place: an empty start means
    // nothing was applied yet. Pickers at 1 and 31 May 2024 suggest
    // sales-movement-2024-05-01-2024-05-31.xlsx.
    const QString to =
        shown.from.empty() ? m_to->date().toString(Qt::ISODate) : QString::fromStdString(shown.to);
    const QString suggested = QStringLiteral("sales-movement-%1-%2.xlsx").arg(from, to);
    const QString path = m_choosePath ? m_choosePath(this, suggested) : QString();
    if (path.isEmpty()) return {};
    const bool written = guarded(this, [&] {
        writeSalesMovementXlsx(
            path.toStdString(), m_movement->rows(),
            [this](long long done, long long total) { m_ui.progress(kProgress, done, total); });
        m_ui.progress(kProgress, 0, 0);
    });
    if (!written) {
        // An exception in the writer skips the closing progress call inside the guard, so it is
        // repeated here; otherwise the last progress reported would be that of an unfinished
        // export.
        m_ui.progress(kProgress, 0, 0);
        return {};
    }
    // The file is already written at this point. A missing or failing opener therefore only leads
    // to a message naming the file, and the path is still returned.
    if (!m_open || !m_open(path))
        m_ui.inform("تم حفظ الملف / The spreadsheet was saved as:\n" + path.toStdString());
    return path;
}

void TF_TransDayType::showEvent(QShowEvent* e) {
    ScreenDialog::showEvent(e);
    if (!(windowState() & Qt::WindowMaximized)) setWindowState(windowState() | Qt::WindowMaximized);
    // Each showing: the last month up to today, the method total hidden; the list stays.
    const QDate today = QDate::currentDate();
    // Counting both ends this covers 31 days: on 31 March the range starts on 1 March.
    m_from->setDate(today.addDays(-30));
    m_to->setDate(today);
    // Runs before the next two calls, because fillMethods and showTotals read the method and the
    // totals from m_movement.
    guarded(this, [this] { m_movement->showing(); });
    fillMethods();
    showTotals();
    // Only the first showing moves the focus to the start date.
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_from->setFocus();
    }
}

} // namespace zumraqa::sales::ui
