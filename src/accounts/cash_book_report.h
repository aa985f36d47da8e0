#pragma once

#include <QString>

#include "reports/layout.h"
#include "reports/report_data.h"

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::accounts {

class CashBook;

// The cash book's A4 landscape print.
inline const QString kCashBookTemplate = QStringLiteral("accounts/cash_book");

// The book's rows (sheet), its period (frxDB_DateFromTo), the payment method (frxDBpay, the
// method's row of Type_Pay) and the company (frxDBinfoCompany).
reports::ReportData cashBookData(data::DataModule& dm, const CashBook& book);

// Lays out the print; throws reports::TemplateError or std::runtime_error when the template is
// missing or wrong.
reports::Document layoutCashBook(data::DataModule& dm, const CashBook& book);

} // namespace zumraqa::accounts
