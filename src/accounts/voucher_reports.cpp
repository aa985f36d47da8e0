/*
 * Turns vouchers into report data and finished page layouts, either the current voucher of the
 * dataset or a list of rows handed in by the caller. Each result holds the vouchers first and the
 * company's details second, and the amount in words is made here from the number, not taken from
 * the stored text. The layout functions gather this data, then find and load the template for the
 * kind and throw when there is none. The list never reads the voucher table, while the single
 * voucher depends on that table's current row.
 */
#include "voucher_reports.h"

#include "common/amount_words.h"
#include "data/data_module.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"

#include <QDate>
#include <stdexcept>

namespace zumraqa::accounts {

using reports::ReportData;
using reports::ReportDataset;
using reports::RowScope;

namespace {

QString datasetName(VoucherKind kind) {
    return kind == VoucherKind::Receipt ? QStringLiteral("frxDBDataset_in_money")
                                        : QStringLiteral("frxdboutMoney");
}

// This is the module's own dataset, not a copy, so opening it here opens it for its other users,
// and its current row is taken as it stands.
data::Dataset& voucherTable(data::DataModule& dm, VoucherKind kind) {
    return kind == VoucherKind::Receipt ? *dm.ABSTable_in_money : *dm.out_money;
}

// The fields a voucher and its list print, in one order for both.
QStringList voucherFields() {
    return {QStringLiteral("id"),
            QStringLiteral("no_st"),
            QStringLiteral("value1"),
            QStringLiteral("notes"),
            QStringLiteral("flag"),
            QStringLiteral("USer_id"),
            QStringLiteral("TranDate"),
            QStringLiteral("Type_Pay"),
            QStringLiteral("Lookup_Type_Pay"),
            QStringLiteral("Lookup_Customer"),
            QStringLiteral("Lookup_User"),
            QStringLiteral("AmountText")};
}

QVariant words(double amount) {
    return QString::fromStdString(common::A1(amount));
}

QVariant optionalId(const std::optional<std::int64_t>& v) {
    // A missing id becomes a null value, not 0, which could pass for a real number. The cast picks
    // an integer type for which QVariant has a constructor on every platform.
    return v ? QVariant(static_cast<qlonglong>(*v)) : QVariant();
}

QVariant text(const std::string& s) {
    // Empty text is passed on as null, so the report treats it as a missing value.
    return s.empty() ? QVariant() : QVariant(QString::fromStdString(s));
}

ReportDataset company(data::DataModule& dm) {
    if (!dm.infoCompany->active()) dm.infoCompany->open();
    return reports::companyInfoDataset(*dm.infoCompany);
}

reports::Document layout(VoucherKind kind, bool list, const ReportData& data) {
    const QString name =
        list ? (kind == VoucherKind::Receipt ? kReceiptListTemplate : kPaymentListTemplate)
             : (kind == VoucherKind::Receipt ? kReceiptVoucherTemplate : kPaymentVoucherTemplate);
    const QString path = reports::findTemplate(name);
    // The exception names the template that was looked for; callers have to catch it, as nothing
    // here does.
    if (path.isEmpty()) throw std::runtime_error("no report template " + name.toStdString());
    return reports::layoutReport(reports::loadTemplate(path), data);
}

} // namespace

ReportData voucherData(data::DataModule& dm, VoucherKind kind) {
    data::Dataset& ds = voucherTable(dm, kind);
    if (!ds.active()) ds.open();
    // Every field of the dataset under its own name (receipts also carry `ok`).
    const ReportDataset read = reports::adaptDataset(datasetName(kind), ds, RowScope::CurrentRow);

    // The words are those of the amount printed beside them: the amount as it stands in a
    // voucher being typed, and never cut short at the size of the screen's field.
    ReportDataset out(read.name(), read.fields());
    const int amountAt = read.fieldIndex(QStringLiteral("value1"));
    int wordsAt = read.fieldIndex(QStringLiteral("AmountText"));
    // A dataset without the field gets it added at the end: with 12 fields read, wordsAt becomes
    // 12 and each row below has 13 values.
    if (wordsAt < 0) wordsAt = out.addField(QStringLiteral("AmountText"));
    for (qsizetype r = 0; r < read.rowCount(); ++r) {
        std::vector<QVariant> row;
        // The loop counts the fields of `out`, not of `read`, so the row has a slot for the words
        // even when that field was just added.
        for (int f = 0; f < static_cast<int>(out.fields().size()); ++f)
            row.push_back(read.value(r, f));
        const QVariant amount = read.value(r, amountAt);
        // Without an amount there is nothing to put into words, and the slot keeps what was read.
        if (amount.isValid() && !amount.isNull())
            row[static_cast<std::size_t>(wordsAt)] = words(amount.toDouble());
        out.appendRow(std::move(row));
    }

    ReportData data;
    data.add(std::move(out));
    data.add(company(dm));
    return data;
}

ReportData voucherListData(data::DataModule& dm, VoucherKind kind,
                           const std::vector<VoucherRow>& rows) {
    // With no rows the dataset still has its name and fields, so the template finds them and has
    // nothing to list.
    ReportDataset list(datasetName(kind), voucherFields());
    for (const VoucherRow& r : rows) {
        const QDate date = QDate::fromString(QString::fromStdString(r.date), Qt::ISODate);
        // Values are matched to voucherFields() by position, twelve on each side, with `posted`
        // under flag. A field added or moved there must be added or moved here too. A date that is
        // not valid ISO text goes in as null.
        list.appendRow({QVariant(static_cast<qlonglong>(r.id)), optionalId(r.account),
                        QVariant(r.amount), text(r.notes), QVariant(r.posted), optionalId(r.userId),
                        date.isValid() ? QVariant(date) : QVariant(), optionalId(r.payType),
                        text(r.payTypeName), text(r.accountName), text(r.userName),
                        words(r.amount)});
    }
    ReportData data;
    data.add(std::move(list));
    data.add(company(dm));
    return data;
}

reports::Document layoutVoucher(data::DataModule& dm, VoucherKind kind) {
    return layout(kind, false, voucherData(dm, kind));
}

reports::Document layoutVoucherList(data::DataModule& dm, VoucherKind kind,
                                    const std::vector<VoucherRow>& rows) {
    return layout(kind, true, voucherListData(dm, kind, rows));
}

} // namespace zumraqa::accounts
