// Sales returns: made from a sales invoice, lines copied from it or chosen by item, posted,
// deleted, shown and listed.
#include "cli.h"
#include "common/dates.h"
#include "common/text.h"
#include "sales/invoice_list.h"
#include "sales/sales.h"
#include "sales/sales_returns.h"

#include <optional>

namespace zumraqa::cli {
namespace {

using data::Value;
using shell::Answer;

// Creates, fills, posts, deletes and shows sales returns from the command line by driving the same
// Sales and SalesReturns objects for each sub-command. Both work on a current record, so runReturn
// first places them on the right invoice or return and then calls the action. The list and new
// branches come before the return number is read, because they have none. Dialogs raised along the
// way are answered through values set on ctx.ui beforehand. This helper wraps ids as Value for
// lookups by id.
Value integer(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

// Reads the header and lines again through the connection, so the output shows what is stored
// after the action and not what the objects hold in memory.
void printReturn(Context& ctx, std::int64_t id) {
    auto& c = ctx.dm().connection();
    const auto head = sales::returnHeader(c, id);
    const auto lines = sales::returnLines(c, id);
    ctx.printDocument(head.columns, head.rows, lines.columns, lines.rows);
}

// Puts the sales screen on invoice `id`; false (said) when there is none.
bool showInvoice(Context& ctx, sales::Sales& s, std::int64_t id) {
    // locate moves the shared Sales object. SalesReturns was built on that object, so the invoice
    // left current here is the one it then takes lines from.
    s.showing();
    if (s.header().locate("id", integer(id))) return true;
    ctx.ui->warn("الفاتورة غير موجودة / no such invoice: " + std::to_string(id));
    return false;
}

int runReturn(Context& ctx) {
    const std::string sub = ctx.args.at(0, "the sub-command (new, add, post, delete, show, list)");
    ctx.requireRight("B_Sales");
    auto& dm = ctx.dm();
    const std::int64_t userId = ctx.session().userId();
    DocumentInteraction ui(*ctx.ui);
    // r is built on s, so s must be declared first; it is then also destroyed last. The lambdas
    // copy userId and depend on no other local.
    sales::Sales s(dm, ui, [userId] { return userId; });
    sales::SalesReturns r(dm, ui, s, [userId] { return userId; });
    // Lines come by --line or --item: the item search shown after a new return is cancelled.
    ctx.ui->modals["F_QUERY_FIND_ITEM"] = [] { return Answer::Cancel; };

    if (sub == "list") {
        std::optional<std::int64_t> invoice;
        if (const auto inv = ctx.args.option("invoice")) invoice = documentNumber(*inv, "--invoice");
        const auto from = ctx.args.option("from");
        const auto to = ctx.args.option("to");
        // The test is true when exactly one of the two dates is given. With neither, the list gets
        // empty strings in their place.
        if (from.has_value() != to.has_value())
            throw UsageError("return list takes --from DATE and --to DATE together");
        if (from) {
            for (const auto& [name, value] : {std::pair{"--from", *from}, std::pair{"--to", *to}})
                if (!common::isDate(value))
                    throw UsageError(std::string(name) + " takes a date YYYY-MM-DD, not '" + value +
                                     "'");
        }
        const auto rows =
            sales::listReturns(dm.connection(), invoice, from.value_or(std::string()), to.value_or(std::string()));
        ctx.printRows(rows.columns, rows.rows);
        return kExitOk;
    }
    if (sub == "new") {
        const auto invoice = ctx.args.option("invoice");
        if (!invoice) throw UsageError("return new needs --invoice ID (the sales invoice)");
        const std::int64_t invoiceId = documentNumber(*invoice, "--invoice");
        // With no sales invoice at all the returns say so themselves.
        const bool anyInvoice =
            data::queryScalar(dm.connection(), "SELECT EXISTS (SELECT 1 FROM Looksys)").toInt() !=
            0;
        // With no invoices at all the lookup is skipped and addForShownInvoice below gives the
        // message. Otherwise an unknown number stops here, before a return is made.
        if (anyInvoice && !showInvoice(ctx, s, invoiceId)) return kExitRefused;
        r.showing();
        if (!r.addForShownInvoice()) return kExitRefused;
        // The id is known only now: it is read from the header, which addForShownInvoice has left
        // on the new return.
        printReturn(ctx, r.header().integer("id"));
        return kExitOk;
    }

    const std::int64_t id = documentNumber(ctx.args.at(1, "the return number"), "the return number");
    r.showing();
    // This does more than check that the return exists: it makes it the current record, which
    // addItem, copySalesLine, post and deleteReturn then act on.
    if (!r.header().locate("id", integer(id))) {
        ctx.ui->warn("فاتورة المردودات غير موجودة / no such return: " + std::to_string(id));
        return kExitRefused;
    }
    if (sub == "show") {
        printReturn(ctx, id);
        return kExitOk;
    }
    if (sub == "add") {
        const auto line = ctx.args.option("line");
        const auto item = ctx.args.option("item");
        const auto qty = ctx.args.option("qty");
        // Equal states mean both options or neither were given, and exactly one is needed.
        if (line.has_value() == item.has_value())
            throw UsageError("return add needs --line SALES_LINE_ID or --item ITEM_ID --qty Q");
        // Stays empty when --qty is absent, which --line allows and --item does not. Text that
        // parses without giving a value is refused like a bad number.
        std::optional<double> quantity;
        if (qty) {
            const auto parsed = common::parseQuantity(*qty);
            if (!parsed.ok || !parsed.value)
                throw UsageError(std::string(sales::kBadQuantity) + ": " + *qty);
            quantity = *parsed.value;
        }
        // A return may carry no invoice number. That still allows --item, while --line is refused
        // because there is no invoice to copy from.
        const auto invoice = r.invoiceOf();
        if (invoice && !showInvoice(ctx, s, *invoice)) return kExitRefused;
        if (line) {
            if (!invoice) {
                ctx.ui->warn("فاتورة المردودات لا تحمل رقم فاتورة مبيعات / the return keeps no "
                             "sales invoice");
                return kExitRefused;
            }
            const std::int64_t lineId = documentNumber(*line, "--line");
            // Searches only the lines of the invoice shown above, so a line id from another
            // invoice is not found. A hit also becomes the current line, which copySalesLine
            // takes.
            if (!s.lines().locate("id", integer(lineId))) {
                ctx.ui->warn("السطر غير موجود في الفاتورة / no such line in the invoice: " +
                             std::to_string(lineId));
                return kExitRefused;
            }
            // Without --qty the overload with no argument is called, leaving the quantity to
            // SalesReturns.
            if (!(quantity ? r.copySalesLine(*quantity) : r.copySalesLine()))
                throw Refused("refused");
        } else {
            if (!qty) throw UsageError("return add --item needs --qty Q");
            const std::string unit = ctx.args.option("unit", "piece");
            if (unit != "piece" && unit != "box") throw UsageError("--unit is piece or box");
            const std::int64_t itemId = documentNumber(*item, "--item");
            // The item, unit and quantity answers must all be in place before addItem, which asks
            // for them while it runs. missing is read only after addItem has failed, to tell an
            // unknown item from another refusal.
            bool missing = false;
            answerItemSearch(ctx, itemId, missing);
            // The choice is given as an index: 1 for a box, 0 for a piece.
            r.setUnitChoice([unit] { return unit == "box" ? 1 : 0; });
            ctx.ui->code = *qty; // the quantity dialog's answer
            if (!r.addItem()) {
                if (missing) ctx.ui->warn("الصنف غير موجود / no such item: " + *item);
                throw Refused("refused");
            }
        }
        printReturn(ctx, id);
        return kExitOk;
    }
    if (sub == "post") {
        // The confirmation takes its answer from --yes, so it must be set before post() is called.
        ctx.ui->yes = ctx.args.flag("yes");
        if (!r.post()) throw Refused("refused");
        printReturn(ctx, id);
        return kExitOk;
    }
    if (sub == "delete") {
        // Obtained before anything is deleted. Having no code at all is a usage error, while a
        // refusal by deleteReturn ends in the warning below.
        const auto code = supervisorCode(ctx);
        if (!code)
            throw UsageError(
                "return delete needs the supervisor code: --code CODE, ZUMRAQA_CODE or a terminal");
        ctx.ui->code = *code;
        ctx.ui->yes = ctx.args.flag("yes");
        // The code and the confirmation are already on ctx.ui at this point, because deleteReturn
        // takes no arguments.
        if (!r.deleteReturn()) {
            ctx.ui->warn("لم تحذف فاتورة المردودات / the return was not deleted");
            return kExitRefused;
        }
        // Only the number is reported, since the deleted return can no longer be printed as the
        // other actions do.
        ctx.ui->inform("تم حذف فاتورة المردودات / return deleted: " + std::to_string(id));
        return kExitOk;
    }
    throw UsageError("unknown sub-command " + sub);
}

// --yes stands in the second list because it is read with flag() and carries no value; the names
// in the first list are options followed by one.
const Registrar reg{{"return",
                     "sales returns: new, add, post, delete, show, list",
                     "return new --invoice ID\n"
                     "return add RID --line SALES_LINE_ID [--qty Q]\n"
                     "return add RID --item ITEM_ID --qty Q [--unit piece|box]\n"
                     "return post RID --yes\n"
                     "return delete RID --code CODE --yes\n"
                     "return show RID\n"
                     "return list [--invoice ID] [--from YYYY-MM-DD --to YYYY-MM-DD]",
                     {"invoice", "line", "item", "qty", "unit", "code", "from", "to"},
                     {"yes"},
                     runReturn}};

} // namespace
} // namespace zumraqa::cli
