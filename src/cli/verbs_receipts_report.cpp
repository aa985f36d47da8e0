// The receipts of a period, of one method or account if asked, with their total: the list the
// receipts-by-period screen shows and prints.
#include "accounts/receipts_by_period.h"
#include "cli.h"
#include "voucher_list.h"

#include <nlohmann/json.hpp>

#ifndef ZUMRAQA_WITHOUT_REPORTS
#include "accounts/voucher_reports.h"
#include "report_app.h"
#endif

#include <optional>
#include <string>
#include <vector>

namespace zumraqa::cli {
namespace {

using data::Value;

// Lists the receipts between two days, narrowed by payment method or account if asked, as a table,
// JSON or a PDF. runReceiptsReport checks the right and the options first, sets the filters on
// ReceiptsByPeriod, applies the period and then takes the rows. The total and whichever output was
// chosen come from that one set of rows, so they agree with each other.
constexpr const char* kNothingToPrint =
    "لا توجد ايصالات في الفترة / there are no receipts in the period: nothing was printed";

int runReceiptsReport(Context& ctx) {
    ctx.requireRight("B_in_money");
    const std::string from = requiredDate(ctx, "receipts-report", "from");
    const std::string to = requiredDate(ctx, "receipts-report", "to");
    // An empty optional means the filter was not asked for, which keeps it distinct from any
    // number the user could type.
    std::optional<std::int64_t> pay, account;
    if (const auto v = ctx.args.option("pay")) pay = documentNumber(*v, "--pay");
    if (const auto v = ctx.args.option("account")) account = documentNumber(*v, "--account");
    const auto pdf = ctx.args.option("pdf");
    if (pdf && ctx.json) throw UsageError("give --json or --pdf, not both");

    auto& dm = ctx.dm();
    accounts::ReceiptsByPeriod report(dm, *ctx.ui);
    // Filters go in before apply, which runs the period with them. The method filter is switched
    // on only when --pay was given.
    report.chooseMethod(pay);
    report.setMethodFilter(pay.has_value());
    report.setAccount(account);
    if (!report.apply(from, to)) throw Refused("period refused");
    const std::vector<accounts::VoucherRow> rows = report.printRows();
    // Summed from the rows that are output: amounts of 100 and 50.5 give 150.5, and a period
    // without receipts gives 0.
    double total = 0;
    for (const auto& r : rows)
        total += r.amount;

    // This branch never falls through: with reports built in it returns, without them it throws.
    // The code below therefore serves only the table and JSON.
    if (pdf) {
#ifndef ZUMRAQA_WITHOUT_REPORTS
        // Checked before writeDocumentPdf so that an empty period creates no file. The table and
        // JSON forms accept an empty period and show a total of 0.
        if (rows.empty()) {
            ctx.ui->warn(kNothingToPrint);
            return kExitRefused;
        }
        // The lambda borrows dm and rows by reference. Both are locals that stay alive while
        // writeDocumentPdf runs.
        return writeDocumentPdf(ctx, *pdf, [&] {
            return accounts::layoutVoucherList(dm, accounts::VoucherKind::Receipt, rows);
        });
#else
        throw UsageError("this build has no reports: --pdf is not available");
#endif
    }

    // The rows under the stored field names, as the receipts list gives them.
    const std::vector<std::string>& cols = voucherListColumns();
    // Cells must stand in the same order as cols, since the JSON and the table both pair the two
    // by position.
    const std::vector<std::vector<Value>> out = voucherListRows(rows);
    if (ctx.json) {
        nlohmann::json o = nlohmann::json::object();
        o["from"] = from;
        o["to"] = to;
        o["Type_Pay"] = toJson(orNull(pay));
        o["no_st"] = toJson(orNull(account));
        o["rows"] = rowsToJson(cols, out);
        o["total"] = total;
        ctx.printJson(o);
        return kExitOk;
    }
    ctx.printRows(cols, out);
    *ctx.out << "\n";
    // The count and total follow the table as a separate object after a blank line, whereas JSON
    // carries the total inside its single object.
    ctx.printObject(
        {{"receipts", integer(static_cast<std::int64_t>(rows.size()))}, {"total", Value(total)}});
    return kExitOk;
}

const Registrar receiptsReport{
    {"receipts-report",
     "the receipts of a period (of one payment method or account) with their total, or their "
     "printed list",
     "receipts-report --from YYYY-MM-DD --to YYYY-MM-DD [--pay ID] [--account NO_ST] [--json | "
     "--pdf FILE]\n"
     "Both days are included. --pay takes only the receipts of that payment method, --account\n"
     "only those of that account. --pdf prints the list with its total (refused when the period\n"
     "has no receipt). Needs the receipts right.",
     {"from", "to", "pay", "account", "pdf"},
     {},
     runReceiptsReport}};

} // namespace
} // namespace zumraqa::cli
