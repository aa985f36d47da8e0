/*
 * Extends the common voucher screen for payments with a printed list, a spreadsheet export and a
 * running clock. The constructor hands the base two callbacks, one filling the toolbar and one the
 * bottom bar, and then locks the grid. Printing and exporting each read the payments afresh from
 * the database connection inside run, and go on to the preview or the opened file only when run
 * reports success. The path chooser and the file opener are replaceable functions, so the export
 * itself does not depend on a dialog or a desktop.
 */
#include "tf_out_money.h"

#include "accounts/voucher_reports.h"
#include "data/data_module.h"
#include "report_runner.h"
#include "stock/xlsx_export.h"
#include "ui/db_grid.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace zumraqa::accounts::ui {

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Suggests a name in the documents folder that carries the current time to the second, such as
// payments-20300105-093000.xlsx for 09:30 on 5 January 2030. Cancelling the dialog gives an empty
// path.
QString askSpreadsheetPath(QWidget* parent) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name =
        QStringLiteral("payments-%1.xlsx")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path = QFileDialog::getSaveFileName(
        parent, q("Excel استخراج"), QDir(folder).filePath(name), QStringLiteral("Excel (*.xlsx)"));
    // Any letter case of the ending counts: "june" becomes "june.xlsx" and "JUNE.XLSX" stays. An
    // empty path must stay empty, because the caller takes it as a cancelled export.
    if (!path.isEmpty() && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    return path;
}

} // namespace

TF_Out_Money::TF_Out_Money(data::DataModule& dm, shell::Interaction& ui,
                           std::function<const shell::Session*()> session, QWidget* parent)
    : VoucherScreen(dm, ui, VoucherKind::Payment, std::move(session), QStringLiteral("F_Out_Money"),
                    q("المدفوعات"),
                    Captions{q("التاريخ"), q("طريقة الدفع"), q("الحساب"), q("رقم الحساب"),
                             q("المبلغ"), q("البيان"), q("المعاينة بعد تخزين الايصال المالي")},
                    parent),
      m_choosePath(askSpreadsheetPath), m_open([](const QString& path) {
          return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
      }) {
    build(
        [this](QHBoxLayout* toolbar) {
            toolbar->addWidget(toolButton(QStringLiteral("Button1"), q("طباعة حركة المدفوعات"),
                                          [this] { printList(); }));
            toolbar->addWidget(toolButton(QStringLiteral("Button2"), q("Excel استخراج"),
                                          [this] { exportToSpreadsheet(); }));
        },
        [this](QWidget* bar, QHBoxLayout* l) {
            l->addStretch();
            auto* clock = new QLabel(bar);
            clock->setObjectName(QStringLiteral("Clock1"));
            clock->setFrameShape(QFrame::StyledPanel);
            clock->setAlignment(Qt::AlignCenter);
            clock->setMinimumWidth(110);
            QFont f = clock->font();
            f.setBold(true);
            clock->setFont(f);
            // The label is captured by value because this function outlives the callback. The
            // timer is the label's child and the label is the connection's context, so the ticking
            // ends with the label.
            auto tick = [clock] {
                clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
            };
            // The first timeout comes only after a second; without this call the clock would start
            // blank.
            tick();
            auto* timer = new QTimer(clock);
            connect(timer, &QTimer::timeout, clock, tick);
            timer->start(1000);
            l->addWidget(clock);
        });
    // Payments are changed through Edit or the pickers, never in the grid.
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
}

void TF_Out_Money::printList() {
    reports::ReportData data;
    // The data is filled inside run and previewed outside it, so a failed read opens no empty
    // report.
    if (run([&] {
            data = voucherListData(m_dm, VoucherKind::Payment,
                                   listVouchers(m_dm.connection(), VoucherKind::Payment));
        }))
        previewReport(this, kPaymentListTemplate, std::move(data));
}

QString TF_Out_Money::exportToSpreadsheet() {
    // A chooser replaced by an empty function counts as a cancelled dialog.
    const QString path = m_choosePath ? m_choosePath(this) : QString();
    if (path.isEmpty()) return {};
    const bool written = run([&] {
        const std::vector<VoucherRow> payments =
            listVouchers(m_dm.connection(), VoucherKind::Payment);
        // Widened before the doubling below, as the progress calls work in long long.
        const long long total = static_cast<long long>(payments.size());
        std::vector<std::vector<data::Value>> rows;
        rows.reserve(payments.size());
        // Reading counts for the first half of the progress, writing for the second.
        for (const VoucherRow& r : payments) {
            rows.push_back(voucherCells(r));
            // Reports every 500th row only: 1200 payments give 500 and 1000 out of 2400.
            if (rows.size() % 500 == 0)
                m_ui.progress(kProgress, static_cast<long long>(rows.size()), total * 2);
        }
        // The extra 1 keeps the maximum above zero when there are no payments, giving 0 of 1.
        m_ui.progress(kProgress, total, total * 2 + 1);
        stock::writeXlsx(path.toStdString(), voucherColumnTitles(), rows,
                         [&](long long done, long long all) {
                             // Writing continues where reading stopped: 600 of 1200 rows written
                             // is shown as 1800 of 2401.
                             m_ui.progress(kProgress, all + done, all * 2 + 1);
                         });
        m_ui.progress(kProgress, 0, 0);
    });
    if (!written) {
        // An exception in the block above skips its closing 0 of 0 report, so it is sent here for
        // the failed case.
        m_ui.progress(kProgress, 0, 0);
        return {};
    }
    // The file exists by now, so a missing or failing opener only leads to a message with its
    // path, and the path is still returned.
    if (!m_open || !m_open(path))
        m_ui.inform("تم حفظ الملف / The spreadsheet was saved as:\n" + path.toStdString());
    return path;
}

} // namespace zumraqa::accounts::ui
