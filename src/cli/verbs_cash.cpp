// The cash book of one payment method over a period.
#include "accounts/cash_book.h"
#include "cli.h"

#ifndef ZUMRAQA_WITHOUT_REPORTS
#include "accounts/cash_book_report.h"
#include "report_app.h"
#endif

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zumraqa::cli {
namespace {

using data::Value;

// Checks the arguments first, then the right, then the payment method, and only then computes the
// book. Usage errors are therefore reported without a login or an open database.
int runCash(Context& ctx) {
    if (!ctx.args.positional().empty())
        throw UsageError("cash takes no argument '" + ctx.args.positional()[0] + "'");
    const auto pay = ctx.args.option("pay");
    if (!pay) throw UsageError("cash needs --pay ID (the payment method)");
    // The parsed number is used for the queries, while the text as typed is kept for the refusal
    // message below.
    const std::int64_t method = documentNumber(*pay, "--pay");
    const std::string from = requiredDate(ctx, "cash", "from", "a date"),
                      to = requiredDate(ctx, "cash", "to", "a date");
#ifdef ZUMRAQA_WITHOUT_REPORTS
    if (ctx.args.option("pdf"))
        throw UsageError("this build has no reports: --pdf is not available");
#endif
    // The cash book's screen opens under the account statement's right.
    ctx.requireRight("B_Account_Sheet");
    auto& c = ctx.dm().connection();
    // A null scalar means that no Type_Pay row has this id. Without the check an unknown method
    // would go on to the book's computation instead of being named to the user.
    if (data::queryScalar(c, "SELECT 1 FROM Type_Pay WHERE id = :p", {{"p", Value(method)}})
            .isNull()) {
        ctx.ui->warn("طريقة الدفع غير موجودة / no such payment method: " + *pay);
        return kExitRefused;
    }
    // The book holds the results of run: period() and rows() are read below, and the PDF layout
    // takes the same object, so run must come before all of them.
    accounts::CashBook book;
    book.run(c, method, from, to);

#ifndef ZUMRAQA_WITHOUT_REPORTS
    // --pdf replaces the other output, so the verb returns here. The layout is passed as a
    // callable because writeDocumentPdf has to set up the report application before it is made;
    // the captured references stay valid since the call finishes before this method returns.
    if (const auto pdf = ctx.args.option("pdf")) {
        return writeDocumentPdf(ctx, *pdf,
                                [&] { return accounts::layoutCashBook(ctx.dm(), book); });
    }
#endif

    const auto& p = book.period();
    const std::vector<std::pair<std::string, Value>> period = {
        {"FromDate", Value(p.FromDate)},
        {"ToDate", Value(p.ToDate)},
        {"v1", Value(p.v1)},
        {"v2", Value(p.v2)},
        {"Balance_before", Value(p.Balance_before)}};
    // The names match the values pushed below by position. Value1 and Value2 are null where a row
    // has no such amount, and an ID_No of 0 is printed as null too.
    const std::vector<std::string> cols = {"DateTran", "Value1", "Value2",
                                           "Balance",  "ID_No",  "Notes"};
    std::vector<std::vector<Value>> rows;
    for (const auto& r : book.rows())
        // The opening row stands for no document.
        rows.push_back({Value(r.DateTran), orNull(r.Value1), orNull(r.Value2), Value(r.Balance),
                        r.ID_No ? Value(r.ID_No) : Value(), Value(r.Notes)});
    // The totals are nested under "period" and the lines under "rows", so the two sets of names
    // cannot collide.
    if (ctx.json) {
        nlohmann::json o = nlohmann::json::object();
        // `head` refers to the object stored inside o, so filling it fills o["period"] directly.
        nlohmann::json& head = o["period"] = nlohmann::json::object();
        for (const auto& [k, v] : period)
            head[k] = toJson(v);
        o["rows"] = rowsToJson(cols, rows);
        ctx.printJson(o);
        return kExitOk;
    }
    ctx.printObject(period);
    *ctx.out << "\n";
    ctx.printRows(cols, rows);
    return kExitOk;
}

// Registered at static initialisation like the other verbs. An option that runCash reads must also
// be in the set here, as those are the options the verb declares.
const Registrar cash{
    {"cash",
     "the cash book of one payment method over a period",
     "cash --pay ID --from YYYY-MM-DD --to YYYY-MM-DD [--pdf FILE]\n"
     "  The first row is the balance before --from, dated the day before; then every\n"
     "  document of the method by date: money in (Value1) from sales, purchase returns\n"
     "  and receipts, money out (Value2) for supply invoices, sales returns and payments.\n"
     "  --pdf writes the book's A4 print instead.",
     {"pay", "from", "to", "pdf"},
     {},
     runCash}};

} // namespace
} // namespace zumraqa::cli
