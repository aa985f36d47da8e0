#pragma once

#include <QString>
#include <stdexcept>

#include "reports/layout.h"
#include "reports/report_data.h"

class QPrinter;

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::sales {

// Settings: the receipt printer's name, and whether Print gives the receipt ("1") or the
// A5 invoice ("0"), as last chosen beside the Print button.
inline constexpr const char* kReceiptPrinterSetting = "printer.receipt";
inline constexpr const char* kPrintReceiptSetting = "print.receipt";

// The 80 mm till receipt (RepPOS), on roll paper as long as the invoice.
inline const QString kReceiptTemplate = QStringLiteral("sales/receipt_80mm");

// The receipt printer is not set or is not one of the system's printers: nothing printed.
class ReceiptPrinterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Report data of the current invoice of DM.ABSTable1_Looksys: frxlook (header, with its
// cashier Lookup_User and payment method Lookup_type_pay), frxd_z (its lines), frxSum (s,
// display_DL), frxReceipt (Customer: the account's name on an invoice on account, else
// empty; QR: the invoice's QR picture) and frxDBinfoCompany. Throws std::runtime_error when
// there is no invoice.
reports::ReportData receiptData(data::DataModule& dm);

// The receipt of the current invoice laid out (one page); throws reports::TemplateError or
// std::runtime_error when the template is missing or wrong.
reports::Document layoutReceipt(data::DataModule& dm);
reports::Document layoutReceipt(const reports::ReportData& data);

// The receipt as a PDF file; throws std::runtime_error naming the file when it cannot be
// written.
void writeReceiptPdf(data::DataModule& dm, const QString& path);

// Prints the receipt on the named printer at the receipt's own paper size. An empty name or
// a name the system does not know is refused (ReceiptPrinterError naming it) before anything
// is sent: never printed on another printer.
void printReceipt(data::DataModule& dm, const QString& printerName);

// Paints a laid-out receipt on a printer (or a PDF printer) at the receipt's own paper size,
// from the paper's edge.
void paintReceipt(QPrinter& printer, const reports::Document& receipt);

// Why a receipt printer name cannot be used, in Arabic and English; empty when it can.
QString receiptPrinterProblem(const QString& printerName);

} // namespace zumraqa::sales
