/*
 * Gathers the current invoice into named report datasets, lays them out with a template and can
 * write the result as a PDF. Templates find their data by these dataset and field names, so a
 * rename here has to be matched there. invoiceReportData() takes header, lines and totals from the
 * data module as they stand, and the balances and QR picture from an InvoicePrint, whose prepare()
 * must have run for those to appear. layoutInvoice() joins that data to the loaded template, and
 * both PDF writers go through it. Gathering opens the car and company tables when they are closed
 * and leaves them open.
 */
#include "invoice_reports.h"

#include "invoice_print.h"

#include "data/data_module.h"
#include "reports/report_output.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"

#include <QByteArray>
#include <QDate>
#include <stdexcept>

namespace zumraqa::sales {

using reports::ReportData;
using reports::ReportDataset;
using reports::RowScope;

namespace {

// Integers go out as doubles too, so a template sees one numeric type; whole numbers stay exact up
// to 2^53. Null becomes an invalid QVariant, not 0.
QVariant valueOf(const data::Value& v) {
    if (v.isNull()) return {};
    if (v.isInt() || v.isReal()) return v.toDouble();
    return QString::fromStdString(v.toString());
}

// An empty label becomes an invalid QVariant, the same as a null balance beside it, so both halves
// of a blank balance line are empty in the same way.
QVariant textOf(const std::string& s) { return s.empty() ? QVariant() : QVariant(QString::fromStdString(s)); }

ReportDataset printRowDataset(const InvoicePrint& print) {
    ReportDataset out(QStringLiteral("FLOGO"),
                      {QStringLiteral("LOGO"), QStringLiteral("Balance"), QStringLiteral("outBal"),
                       QStringLiteral("Balance_now"), QStringLiteral("outBal_now"), QStringLiteral("Date_last")});
    if (!print.hasRow()) return out;
    const InvoicePrintRow& r = print.row();
    const QDate last = QDate::fromString(QString::fromStdString(r.Date_last.toString()), Qt::ISODate);
    // Values are matched to the field names above by position, so both lists must change together.
    // The QByteArray copies the picture, so the dataset does not depend on `print` staying alive.
    out.appendRow({r.LOGO.empty() ? QVariant()
                                  : QVariant(QByteArray(reinterpret_cast<const char*>(r.LOGO.data()),
                                                        static_cast<qsizetype>(r.LOGO.size()))),
                   valueOf(r.Balance), textOf(r.outBal), valueOf(r.Balance_now), textOf(r.outBal_now),
                   last.isValid() ? QVariant(last) : QVariant()});
    return out;
}

} // namespace

ReportData invoiceReportData(data::DataModule& dm, const InvoicePrint& print) {
    ReportData out;
    out.add(reports::adaptDataset(QStringLiteral("frxlook"), *dm.ABSTable1_Looksys, RowScope::CurrentRow));
    out.add(reports::adaptDataset(QStringLiteral("frxd_z"), *dm.ABSTable2_d_z, RowScope::AllRows));
    const std::vector<reports::PublishedField> sumFields{{QStringLiteral("s"), "s"},
                                                         {QStringLiteral("display_DL"), "display_DL"}};
    // Without the query an empty dataset with the same two fields is added, so frxSum is still
    // there for the template to refer to.
    if (auto* sum = dm.dataset("ABSQuery_sum"))
        out.add(reports::adaptDataset(QStringLiteral("frxSum"), *sum, RowScope::CurrentRow, sumFields));
    else
        out.add(ReportDataset(QStringLiteral("frxSum"), {QStringLiteral("s"), QStringLiteral("display_DL")}));
    out.add(reports::adaptDataset(QStringLiteral("frxDB_detals"), *dm.ABSTable_d_z_details_db, RowScope::AllRows));
    // The car of the invoice, when it names one.
    ReportDataset car(QStringLiteral("frxCarinfo"),
                      {QStringLiteral("id"), QStringLiteral("ModelCar"), QStringLiteral("BrandLogo")});
    const data::Value idCar = dm.ABSTable1_Looksys->active() && dm.ABSTable1_Looksys->hasField("idCar")
                                  ? dm.ABSTable1_Looksys->value("idCar")
                                  : data::Value();
    if (!idCar.isNull()) {
        if (!dm.cAR->active()) dm.cAR->open();
        // An id that matches no car leaves the dataset without a row. A car without a stored
        // picture still gets its row, with BrandLogo empty.
        const auto model = dm.cAR->lookup({"id"}, {idCar}, "ModelCar");
        if (model) {
            const auto logo = dm.cAR->lookup({"id"}, {idCar}, "BrandLogo");
            QVariant picture;
            if (logo && logo->isBlob())
                picture = QByteArray(reinterpret_cast<const char*>(logo->blob().data()),
                                     static_cast<qsizetype>(logo->blob().size()));
            car.appendRow({QVariant(static_cast<qlonglong>(idCar.toInt())), valueOf(*model), picture});
        }
    }
    out.add(std::move(car));
    out.add(printRowDataset(print));
    if (!dm.infoCompany->active()) dm.infoCompany->open();
    out.add(reports::companyInfoDataset(*dm.infoCompany));
    return out;
}

reports::Document layoutInvoice(data::DataModule& dm, const InvoicePrint& print, const QString& templateName) {
    const QString path = reports::findTemplate(templateName);
    if (path.isEmpty()) throw std::runtime_error("no report template " + templateName.toStdString());
    // C++ does not fix which of the two arguments is evaluated first, so loading the template and
    // gathering the data must not depend on each other.
    return reports::layoutReport(reports::loadTemplate(path), invoiceReportData(dm, print));
}

void writeInvoicePdf(data::DataModule& dm, const InvoicePrint& print, const QString& path,
                     const QString& templateName) {
    reports::writePdf(layoutInvoice(dm, print, templateName), path);
}

void writeCarServicePdf(data::DataModule& dm, const InvoicePrint& print, const QString& path) {
    writeInvoicePdf(dm, print, path, kCarServiceTemplate);
}

} // namespace zumraqa::sales
