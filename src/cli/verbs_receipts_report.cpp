// The receipts of a period, of one method or account if asked, with their total: the list the
// receipts-by-period screen shows and prints.
#include "accounts/receipts_by_period.h"
#include "cli.h"
#include "common/dates.h"

#include <nlohmann/json.hpp>

#ifndef ZUMRAQA_WITHOUT_REPORTS
#include "accounts/voucher_reports.h"
#include "report_app.h"
#include "reports/report_output.h"
#include "reports/report_template.h"
#endif

#include <optional>
#include <string>
#include <vector>

namespace zumraqa::cli {
namespace {

using data::Value;

constexpr const char* kNothingToPrint =
    "لا توجد ايصالات في الفترة / there are no receipts in the period: nothing was printed";

Value integer(std::int64_t v) {
    return Value(static_cast<long long>(v));
}
Value orNull(const std::optional<std::int64_t>& v) {
    return v ? integer(*v) : Value();
}

std::string requiredDate(Context& ctx, const char* name) {
    const auto d = ctx.args.option(name);
    if (!d) throw UsageError(std::string("receipts-report needs --") + name + " YYYY-MM-DD");
    if (!common::isDate(*d))
        throw UsageError(std::string("--") + name + " takes a calendar date YYYY-MM-DD, not '" +
                         *d + "'");
    return *d;
}

nlohmann::json toJson(const Value& v) {
    if (v.isNull()) return nullptr;
    if (v.isInt()) return v.toInt();
    if (v.isReal()) return v.toDouble();
    return v.toString();
}

int runReceiptsReport(Context& ctx) {
    ctx.requireRight("B_in_money");
    const std::string from = requiredDate(ctx, "from");
    const std::string to = requiredDate(ctx, "to");
    std::optional<std::int64_t> pay, account;
    if (const auto v = ctx.args.option("pay")) pay = documentNumber(*v, "--pay");
    if (const auto v = ctx.args.option("account")) account = documentNumber(*v, "--account");
    const auto pdf = ctx.args.option("pdf");
    if (pdf && ctx.json) throw UsageError("give --json or --pdf, not both");

    auto& dm = ctx.dm();
    accounts::ReceiptsByPeriod report(dm, *ctx.ui);
    report.chooseMethod(pay);
    report.setMethodFilter(pay.has_value());
    report.setAccount(account);
    if (!report.apply(from, to)) throw Refused("period refused");
    const std::vector<accounts::VoucherRow> rows = report.printRows();
    double total = 0;
    for (const auto& r : rows)
        total += r.amount;

    if (pdf) {
#ifndef ZUMRAQA_WITHOUT_REPORTS
        if (rows.empty()) {
            ctx.ui->warn(kNothingToPrint);
            return kExitRefused;
        }
        const auto app = reportApplication();
        try {
            reports::writePdf(accounts::layoutVoucherList(dm, accounts::VoucherKind::Receipt, rows),
                              QString::fromStdString(*pdf));
        } catch (const reports::TemplateError& e) {
            *ctx.err << e.what() << "\n";
            return kExitFailure;
        }
        *ctx.out << *pdf << "\n";
        return kExitOk;
#else
        throw UsageError("this build has no reports: --pdf is not available");
#endif
    }

    // The rows under the stored field names, as the receipts list gives them.
    const std::vector<std::string> cols = {
        "id",     "TranDate", "Type_Pay", "Lookup_Type_Pay", "no_st", "Lookup_Customer",
        "value1", "notes",    "USer_id",  "Lookup_User",     "flag"};
    std::vector<std::vector<Value>> out;
    out.reserve(rows.size());
    for (const auto& r : rows)
        out.push_back({integer(r.id), r.date.empty() ? Value() : Value(r.date), orNull(r.payType),
                       Value(r.payTypeName), orNull(r.account), Value(r.accountName),
                       Value(r.amount), Value(r.notes), orNull(r.userId), Value(r.userName),
                       integer(r.posted ? 1 : 0)});
    if (ctx.json) {
        nlohmann::json o = nlohmann::json::object();
        o["from"] = from;
        o["to"] = to;
        o["Type_Pay"] = toJson(orNull(pay));
        o["no_st"] = toJson(orNull(account));
        nlohmann::json arr = nlohmann::json::array();
        for (const auto& r : out) {
            nlohmann::json row = nlohmann::json::object();
            for (std::size_t i = 0; i < cols.size(); ++i)
                row[cols[i]] = toJson(r[i]);
            arr.push_back(std::move(row));
        }
        o["rows"] = std::move(arr);
        o["total"] = total;
        *ctx.out << o.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        return kExitOk;
    }
    ctx.printRows(cols, out);
    *ctx.out << "\n";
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
