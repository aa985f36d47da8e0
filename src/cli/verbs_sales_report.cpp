// The sales invoices of a period, of one payment method if asked, with the period's total and
// the method's: the list the sales movement screen shows, prints and exports.
#include "cli.h"
#include "sales/sales_movement.h"

#include <nlohmann/json.hpp>

#ifndef ZUMRAQA_WITHOUT_REPORTS
#include "report_app.h"
#include "sales/sales_movement_report.h"
#endif

#include <optional>
#include <string>
#include <vector>

namespace zumraqa::cli {
namespace {

using data::Value;

constexpr const char* kNothingToPrint =
    "لا توجد فواتير في الفترة / there are no sales invoices in the period: nothing was printed";

using cli::orNull;
// The using line above is needed: a function declared here hides those of the same name in the
// enclosing namespace, and orNull(pay) below, on an optional number, calls one of those.
Value orNull(const std::string& s) {
    return s.empty() ? Value() : Value(s);
}

#ifndef ZUMRAQA_WITHOUT_REPORTS
int writePdf(Context& ctx, const sales::SalesMovement& report,
             const std::vector<sales::SalesMovementRow>& rows, const std::string& file) {
    // Only the PDF refuses an empty list; the table, the JSON and the worksheet go ahead with no
    // rows.
    if (rows.empty()) {
        ctx.ui->warn(kNothingToPrint);
        return kExitRefused;
    }
    return writeDocumentPdf(ctx, file, [&] {
        return layoutWithProgress(ctx, "sales report", [&](const reports::LayoutOptions& options) {
            // Uses the rows the caller has already read, together with what the report last
            // applied, so apply() must have succeeded before this runs.
            return sales::layoutSalesMovement(ctx.dm(), report.applied(), rows, options);
        });
    });
}

int writeXlsx(Context& ctx, const std::vector<sales::SalesMovementRow>& rows,
              const std::string& file) {
    const std::string caption = "Exporting to MS Excel...";
    sales::writeSalesMovementXlsx(file, rows, [&](long long done, long long total) {
        ctx.ui->progress(caption, done, total);
    });
    // A closing call with 0 of 0 once the worksheet is written; if the export throws, it is
    // skipped.
    ctx.ui->progress(caption, 0, 0);
    if (ctx.json)
        ctx.printObject(
            {{"xlsx", Value(file)}, {"rows", integer(static_cast<std::int64_t>(rows.size()))}});
    else
        *ctx.out << file << ": " << rows.size()
                 << (rows.size() == 1 ? " invoice\n" : " invoices\n");
    return kExitOk;
}
#endif

// Options are checked first, then the report is applied, and rows and totals are taken from it
// once. The single output chosen is made from those same values, so the formats agree with each
// other.
int runSalesReport(Context& ctx) {
    ctx.requireRight("B_Reports");
    const std::string from = requiredDate(ctx, "sales-report", "from");
    const std::string to = requiredDate(ctx, "sales-report", "to");
    std::optional<std::int64_t> pay;
    // Without --pay this stays empty, which stands for every method and not for a method 0.
    if (const auto v = ctx.args.option("pay")) pay = documentNumber(*v, "--pay");
    const auto pdf = ctx.args.option("pdf");
    const auto xlsx = ctx.args.option("xlsx");
    // Counts the formats asked for: --json with --pdf makes 2 and is refused, one alone is fine,
    // and 0 leaves the plain table.
    if ((ctx.json ? 1 : 0) + (pdf ? 1 : 0) + (xlsx ? 1 : 0) > 1)
        throw UsageError("give one of --json, --pdf and --xlsx");
#ifdef ZUMRAQA_WITHOUT_REPORTS
    if (pdf || xlsx)
        throw UsageError("this build has no reports: --pdf and --xlsx are not available");
#endif

    sales::SalesMovement report(ctx.dm(), *ctx.ui);
    // Method and filter are set before apply(). The filter is on only when --pay was given.
    report.chooseMethod(pay);
    report.setMethodFilter(pay.has_value());
    if (!report.apply(from, to)) throw Refused("period refused");
    const std::vector<sales::SalesMovementRow> rows = report.rows();
    const Value periodTotal = orNull(report.periodTotal());
    // Stays null when the report shows no method total, so that it cannot be taken for a total of
    // 0.
    const Value methodTotal = report.methodTotalShown() ? orNull(report.methodTotal()) : Value();

#ifndef ZUMRAQA_WITHOUT_REPORTS
    if (pdf) return writePdf(ctx, report, rows, *pdf);
    if (xlsx) return writeXlsx(ctx, rows, *xlsx);
#endif

    // The rows under the stored field names, with the method's name.
    const std::vector<std::string> cols = {"id",     "dateTran",  "TimeTran",        "StNo",
                                           "NameSt", "idDisplay", "Lookup_Type_Pay", "notes",
                                           "Tot"};
    std::vector<std::vector<Value>> out;
    out.reserve(rows.size());
    // The values must keep the order of `cols`, as nothing but position ties them together: nine
    // names, nine values. idDisplay takes the payment method's number and Lookup_Type_Pay its
    // name. Empty text becomes null.
    for (const auto& r : rows)
        out.push_back({integer(r.id), orNull(r.date), orNull(r.time), orNull(r.account),
                       orNull(r.accountName), orNull(r.payType), orNull(r.payTypeName),
                       orNull(r.notes), Value(r.total)});
    if (ctx.json) {
        nlohmann::json o = nlohmann::json::object();
        o["from"] = from;
        o["to"] = to;
        // The JSON keeps the same keys in every case: without --pay, Type_Pay is there as null.
        // The table below leaves the method's total out instead.
        o["Type_Pay"] = toJson(orNull(pay));
        o["rows"] = rowsToJson(cols, out);
        o["Sum_tot"] = toJson(periodTotal);
        o["Sum_tot_Type_Pay"] = toJson(methodTotal);
        ctx.printJson(o);
        return kExitOk;
    }
    ctx.printRows(cols, out);
    *ctx.out << "\n";
    // `invoices` counts the listed rows, so with --pay it covers that method only, while Sum_tot
    // beside it is the total of the whole period.
    std::vector<std::pair<std::string, Value>> totals = {
        {"invoices", integer(static_cast<std::int64_t>(rows.size()))}, {"Sum_tot", periodTotal}};
    if (pay) totals.emplace_back("Sum_tot_Type_Pay", methodTotal);
    ctx.printObject(totals);
    return kExitOk;
}

// --json is not among the options listed here; the verb sees it as ctx.json.
const Registrar salesReport{
    {"sales-report",
     "the sales invoices of a period (of one payment method) with the period's total, their "
     "printed list or their worksheet",
     "sales-report --from YYYY-MM-DD --to YYYY-MM-DD [--pay ID] [--json | --pdf FILE | --xlsx "
     "FILE]\n"
     "Both days are included. --pay takes only the invoices of that payment method and gives its\n"
     "total (Sum_tot_Type_Pay) beside the period's total of every method (Sum_tot); a total with\n"
     "no invoice in it is empty. --pdf prints the list with its total, the period and the method\n"
     "(refused when the list is empty); --xlsx writes the list's grid as a worksheet. Needs the\n"
     "reports right.",
     {"from", "to", "pay", "pdf", "xlsx"},
     {},
     runSalesReport}};

} // namespace
} // namespace zumraqa::cli
