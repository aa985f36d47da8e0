#pragma once

#include "reports/layout.h"
#include "reports/report_data.h"
#include "sales/sales_movement.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::sales {

// The sales movement report's print (letter, portrait).
inline const QString kSalesMovementTemplate = QStringLiteral("sales/sales_movement");

// The invoices listed (frxDBTran, with Lookup_Type_Pay), the period and the method the list
// covers (frxDB_Period: "من تاريخ", "الي تاريخ", "طريقة الدفع", empty for every method) and
// the company (frxDBinfoCompany).
reports::ReportData salesMovementData(data::DataModule& dm, const SalesMovementFilter& filter,
                                      const std::vector<SalesMovementRow>& rows);

// Lays out the print; throws reports::TemplateError or std::runtime_error when the template is
// missing or wrong.
reports::Document layoutSalesMovement(data::DataModule& dm, const SalesMovementFilter& filter,
                                      const std::vector<SalesMovementRow>& rows);
// The same, told how far the layout is (a year of a busy shop runs to thousands of pages).
reports::Document layoutSalesMovement(data::DataModule& dm, const SalesMovementFilter& filter,
                                      const std::vector<SalesMovementRow>& rows,
                                      const reports::LayoutOptions& options);

// The list as a worksheet: the grid's columns ("رقم الفاتورة", "التاريخ", "الوقت", "رقم الحساب",
// "الحساب", "طريقة الدفع", "البيان", "المجموع") and one row per invoice. Throws
// std::runtime_error naming the file when it cannot be written.
void writeSalesMovementXlsx(
    const std::string& path, const std::vector<SalesMovementRow>& rows,
    const std::function<void(long long done, long long total)>& progress = {});

} // namespace zumraqa::sales
