#pragma once

#include <QString>

#include <vector>

#include "accounts/vouchers.h"
#include "reports/layout.h"
#include "reports/report_data.h"

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::accounts {

// Templates of the vouchers and their lists.
inline const QString kReceiptVoucherTemplate = QStringLiteral("accounts/receipt_voucher");
inline const QString kPaymentVoucherTemplate = QStringLiteral("accounts/payment_voucher");
inline const QString kReceiptListTemplate = QStringLiteral("accounts/receipt_list");
inline const QString kPaymentListTemplate = QStringLiteral("accounts/payment_list");

// The current voucher of the kind's dataset (frxDBDataset_in_money for receipts, frxdboutMoney
// for payments, every field of the dataset with its lookups and amount in words) and the
// company (frxDBinfoCompany, with its logo).
reports::ReportData voucherData(data::DataModule& dm, VoucherKind kind);
// The rows of a list, under the same dataset name, with the company.
reports::ReportData voucherListData(data::DataModule& dm, VoucherKind kind, const std::vector<VoucherRow>& rows);

// Lays out the voucher or the list (the template of the kind); throws reports::TemplateError
// or std::runtime_error when the template is missing or wrong.
reports::Document layoutVoucher(data::DataModule& dm, VoucherKind kind);
reports::Document layoutVoucherList(data::DataModule& dm, VoucherKind kind, const std::vector<VoucherRow>& rows);

} // namespace zumraqa::accounts
