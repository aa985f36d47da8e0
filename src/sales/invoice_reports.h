#pragma once

#include <QString>

#include "reports/layout.h"
#include "reports/report_data.h"

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::sales {

class InvoicePrint;

// Templates of the printed sales invoice.
inline const QString kInvoiceTemplate = QStringLiteral("sales/invoice_a5");
inline const QString kCarServiceTemplate = QStringLiteral("sales/car_service_a4");

// Report data of the current invoice: frxlook (header), frxd_z (its lines), frxSum (s,
// display_DL), frxDB_detals, frxCarinfo, FLOGO (the print row; empty before a print) and
// frxDBinfoCompany.
reports::ReportData invoiceReportData(data::DataModule& dm, const InvoicePrint& print);

// Lays out one of the two templates above (kInvoiceTemplate unless given); throws
// reports::TemplateError or std::runtime_error when the template is missing or wrong.
reports::Document layoutInvoice(data::DataModule& dm, const InvoicePrint& print,
                                const QString& templateName = kInvoiceTemplate);

// The current invoice as a PDF file (A5 unless another template is given); throws
// std::runtime_error naming the file when it cannot be written.
void writeInvoicePdf(data::DataModule& dm, const InvoicePrint& print, const QString& path,
                     const QString& templateName = kInvoiceTemplate);
// The car-service A4 invoice (frxReport3) as a PDF.
void writeCarServicePdf(data::DataModule& dm, const InvoicePrint& print, const QString& path);

} // namespace zumraqa::sales
