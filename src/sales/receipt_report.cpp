/*
 * Turns the invoice the header dataset stands on into a till receipt. The invoice's fields, lines,
 * total and company details are first collected into named report datasets, then laid out with the
 * receipt template into a document. PDF and printer output both take that same document, so they
 * show the same receipt. The data module's datasets are read where they stand, so the header has
 * to be open on a row beforehand.
 */
#include "receipt_report.h"

#include "invoice_print.h"
#include "sales.h"

#include "common/amount_words.h"
#include "data/data_module.h"
#include "reports/report_output.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"

#include <QByteArray>
#include <QPrinter>
#include <QPrinterInfo>

namespace zumraqa::sales {

using reports::PublishedField;
using reports::ReportData;
using reports::ReportDataset;
using reports::RowScope;

namespace {

// Payment method of a sale charged to the customer's account.
constexpr long long kOnAccount = 4;

// Adds up the Amount column of rows already adapted for the report, so the result matches the
// lines printed. An invoice without lines gives 0.
double linesTotal(const ReportDataset& lines) {
    const int amount = lines.fieldIndex(QStringLiteral("Amount"));
    double total = 0;
    for (qsizetype r = 0; r < lines.rowCount(); ++r)
        total += lines.value(r, amount).toDouble();
    return total;
}

reports::ReportTemplate receiptTemplate() {
    const QString path = reports::findTemplate(kReceiptTemplate);
    // An empty path means the template was not found; failing here names the template instead of
    // leaving the loader with an empty path.
    if (path.isEmpty()) throw std::runtime_error("no report template " + kReceiptTemplate.toStdString());
    return reports::loadTemplate(path);
}

} // namespace

ReportData receiptData(data::DataModule& dm) {
    data::TableDataset& header = *dm.ABSTable1_Looksys;
    if (!header.active() || header.isEmpty()) throw std::runtime_error(kNoInvoice);

    ReportData out;
    // The header goes in as its current row alone, while the lines below go in whole.
    out.add(reports::adaptDataset(QStringLiteral("frxlook"), header, RowScope::CurrentRow,
                                  {{QStringLiteral("id"), "id"},
                                   {QStringLiteral("dateTran"), "dateTran"},
                                   {QStringLiteral("TimeTran"), "TimeTran"},
                                   {QStringLiteral("StNo"), "StNo"},
                                   {QStringLiteral("NameSt"), "NameSt"},
                                   {QStringLiteral("idDisplay"), "idDisplay"},
                                   {QStringLiteral("Tot"), "Tot"},
                                   {QStringLiteral("Lookup_User"), "Lookup_User"},
                                   {QStringLiteral("Lookup_type_pay"), "Lookup_type_pay"}}));
    ReportDataset lines = reports::adaptDataset(QStringLiteral("frxd_z"), *dm.ABSTable2_d_z, RowScope::AllRows,
                                                {{QStringLiteral("items"), "items"},
                                                 {QStringLiteral("Qty"), "Qty"},
                                                 {QStringLiteral("Price"), "Price"},
                                                 {QStringLiteral("Amount"), "Amount"}});
    // The total has to be taken before the lines are moved into the report data.
    const double total = linesTotal(lines);
    out.add(std::move(lines));

    // The amount in words as the sales screen holds it; worked out here when it is not open.
    QString words;
    auto* sum = dm.dataset("ABSQuery_sum");
    if (sum && sum->active() && !sum->isEmpty()) {
        out.add(reports::adaptDataset(QStringLiteral("frxSum"), *sum, RowScope::CurrentRow,
                                      {{QStringLiteral("s"), "s"}, {QStringLiteral("display_DL"), "display_DL"}}));
        words = QString::fromStdString(sum->text("display_DL"));
    } else {
        words = QString::fromStdString(common::A1(total));
        // Built with the same dataset and field names as the branch above, so the template finds
        // frxSum either way.
        ReportDataset s(QStringLiteral("frxSum"), {QStringLiteral("s"), QStringLiteral("display_DL")});
        s.appendRow({QVariant(total), QVariant(words)});
        out.add(std::move(s));
    }

    // A sale paid otherwise can carry an account name too, because Sales::create fills it from the
    // last search. The method decides, not whether NameSt is empty.
    const bool onAccount = header.value("idDisplay").toInt() == kOnAccount;
    const InvoiceQr qr = currentInvoiceQr(header);
    ReportDataset receipt(QStringLiteral("frxReceipt"),
                          {QStringLiteral("Customer"), QStringLiteral("Words"), QStringLiteral("QR")});
    // The byte array copies the picture, so it outlives the local qr. Without a picture the field
    // is null.
    receipt.appendRow({onAccount ? QVariant(QString::fromStdString(header.text("NameSt")).trimmed()) : QVariant(),
                       QVariant(words),
                       qr.png.empty() ? QVariant()
                                      : QVariant(QByteArray(reinterpret_cast<const char*>(qr.png.data()),
                                                            static_cast<qsizetype>(qr.png.size())))});
    out.add(std::move(receipt));

    if (!dm.infoCompany->active()) dm.infoCompany->open();
    out.add(reports::companyInfoDataset(*dm.infoCompany));
    return out;
}

reports::Document layoutReceipt(const ReportData& data) {
    return reports::layoutReport(receiptTemplate(), data);
}

reports::Document layoutReceipt(data::DataModule& dm) { return layoutReceipt(receiptData(dm)); }

void writeReceiptPdf(data::DataModule& dm, const QString& path) {
    reports::writePdf(layoutReceipt(dm), path);
}

void paintReceipt(QPrinter& printer, const reports::Document& receipt) {
    // Puts the painting origin at the paper's edge instead of inside the printer's margins.
    printer.setFullPage(true);
    printer.setDocName(receipt.title);
    reports::paintDocument(printer, receipt);
}

QString receiptPrinterProblem(const QString& printerName) {
    if (printerName.trimmed().isEmpty())
        return QStringLiteral("لم تحدد طابعة الإيصالات / no receipt printer is set (%1)")
            .arg(QString::fromUtf8(kReceiptPrinterSetting));
    // Trimming serves the blank test alone: the name is compared as given, so one with a trailing
    // space matches no printer.
    if (!QPrinterInfo::availablePrinterNames().contains(printerName))
        return QStringLiteral("الطابعة غير موجودة: %1 / there is no printer named \"%1\"").arg(printerName);
    return {};
}

void printReceipt(data::DataModule& dm, const QString& printerName) {
    // Checked first: a receipt must never come out of another printer.
    if (const QString problem = receiptPrinterProblem(printerName); !problem.isEmpty())
        throw ReceiptPrinterError(problem.toStdString());
    // Laid out before the printer object exists, so a missing invoice or template throws before a
    // print job can start.
    const reports::Document doc = layoutReceipt(dm);
    QPrinter printer(QPrinterInfo::printerInfo(printerName), QPrinter::HighResolution);
    // The printer may have gone since the check above, so the name QPrinter really took is
    // compared before painting.
    if (printer.printerName() != printerName)
        throw ReceiptPrinterError(
            QStringLiteral("الطابعة غير موجودة: %1 / there is no printer named \"%1\"").arg(printerName).toStdString());
    paintReceipt(printer, doc);
    // Catches an error the printer reports by the time painting has returned.
    if (printer.printerState() == QPrinter::Error)
        throw std::runtime_error(
            QStringLiteral("لم تتم الطباعة على %1 / the receipt could not be printed on \"%1\"").arg(printerName).toStdString());
}

} // namespace zumraqa::sales
