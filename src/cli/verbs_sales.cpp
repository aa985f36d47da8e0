// Sales invoices: create, add lines by code or by item, post, delete, show and list.
#include "cli.h"
#include "sale_subcommands.h"
#include "sales/invoice_list.h"
#include "common/dates.h"
#include "common/text.h"
#include "sales/sales.h"

namespace zumraqa::cli {
namespace {

using data::Value;
using shell::Answer;

// Puts the invoice screen on invoice `id`, as choosing it in the invoice list would.
void goToInvoice(Context& ctx, sales::Sales& s, std::int64_t id) {
    s.showing();
    // locate() also moves the header to the invoice, and what follows works on that current row:
    // finish() takes its id from there, and post() and deleteInvoice() are given no number.
    if (!s.header().locate("id", Value(static_cast<long long>(id)))) {
        ctx.ui->warn("الفاتورة غير موجودة / no such invoice: " + std::to_string(id));
        throw Refused("no such invoice");
    }
}

// Reads the invoice again by its id over the connection, not from the rows the invoice screen
// holds.
void printInvoice(Context& ctx, std::int64_t id) {
    auto& c = ctx.dm().connection();
    const auto head = sales::invoiceHeader(c, id);
    const auto lines = sales::invoiceLines(c, id);
    ctx.printDocument(head.columns, head.rows, lines.columns, lines.rows);
}

// Common ending of the sub-commands that change an invoice. The id is taken from the header after
// the change, because for `new` no number exists before create() has run.
int finish(Context& ctx, sales::Sales& s, bool done) {
    if (!done) throw Refused("refused");
    printInvoice(ctx, s.header().integer("id"));
    return kExitOk;
}

// Drives the same invoice object as the screen does, but with the dialogs answered beforehand:
// each branch puts its answers into ctx.ui (modals, code, yes) and then calls the method that asks
// for them. An answer set after the call would come too late. `list` and `new` take no invoice
// number and return before one is read; everything below them works on an existing invoice.
int runSale(Context& ctx) {
    const std::string sub =
        ctx.args.at(0, "the sub-command (new, scan, add, delete-line, post, delete, show, list, print, receipt, qr, email)");
    // Asked once for the whole verb, so show, list and the registered sub-commands need this right
    // as well.
    ctx.requireRight("B_Sales");
    auto& dm = ctx.dm();
    const std::int64_t userId = ctx.session().userId();
    DocumentInteraction ui(*ctx.ui);
    sales::Sales s(dm, ui, [userId] { return userId; });
    // The command line shows no item search after creating an invoice: lines come by scan or add.
    ctx.ui->modals["F_QUERY_FIND_ITEM"] = [] { return Answer::Cancel; };

    if (sub == "list") {
        const auto from = ctx.args.option("from");
        const auto to = ctx.args.option("to");
        if (!from || !to) throw UsageError("sale list needs --from DATE and --to DATE");
        // Each date is paired with its option's name so that the error says which of the two is
        // wrong.
        for (const auto& [name, value] : {std::pair{"--from", *from}, std::pair{"--to", *to}})
            if (!common::isDate(value))
                throw UsageError(std::string(name) + " takes a date YYYY-MM-DD, not '" + value + "'");
        const auto rows = sales::listInvoices(dm.connection(), *from, *to);
        ctx.printRows(rows.columns, rows.rows);
        return kExitOk;
    }
    if (sub == "new") {
        const auto pay = ctx.args.option("pay");
        if (!pay) throw UsageError("sale new needs --pay ID (the payment method)");
        const std::int64_t payId = documentNumber(*pay, "--pay");
        const std::int64_t type = documentNumber(ctx.args.option("type", "1"), "--type");
        if (type != 1 && type != 2) throw UsageError("--type is 1 (retail) or 2 (wholesale)");
        const auto customer = ctx.args.option("customer");
        // Only method 4 makes the customer compulsory; with the other methods --customer may still
        // be given and is then looked up in the same way.
        if (payId == 4 && !customer)
            throw UsageError("a sale on account (--pay 4) needs --customer NO_ST");
        s.showing();
        if (!dm.Type_Pay->active()) dm.Type_Pay->open();
        // Leaves Type_Pay standing on the chosen method. The F_type_pay answer below only says Ok
        // and moves nothing, so this row has to be right before create().
        if (!dm.Type_Pay->locate("id", Value(static_cast<long long>(payId)))) {
            ctx.ui->warn("طريقة الدفع غير موجودة / no such payment method: " + *pay);
            return kExitRefused;
        }
        std::int64_t customerNo = 0;
        if (customer) {
            customerNo = documentNumber(*customer, "--customer");
            // This `type` is the account's class and hides the invoice type of the same name until
            // the block ends; setInvoiceType() below gets the outer one.
            const auto type = data::queryScalar(dm.connection(),
                                                "SELECT type_class FROM STUDENT WHERE no_st = :n",
                                                {{"n", Value(static_cast<long long>(customerNo))}});
            // count(*) gives a row in either case, so 0 clearly means no such account, while an
            // empty type_class could also belong to an account that has no class.
            if (data::queryScalar(dm.connection(), "SELECT count(*) FROM STUDENT WHERE no_st = :n",
                                  {{"n", Value(static_cast<long long>(customerNo))}})
                    .toInt() == 0) {
                ctx.ui->warn("الحساب غير موجود / no such account: " + *customer);
                return kExitRefused;
            }
            // The customer list of its account type, standing on the customer.
            ctx.ui->modals["F_ListCustomer"] = [&dm, customerNo, type] {
                // This answer can run only after the block has ended, from create() on, so the
                // customer number and the class are captured by value; `dm` outlives the call and
                // is held by reference.
                auto* list =
                    dynamic_cast<data::QueryDataset*>(dm.dataset(sales::kCustomerListQuery));
                // Closed first, so that the list is opened anew with this account's class as its
                // parameter; only then can the customer be looked up in it.
                list->close();
                list->setParam("id121", type);
                list->open();
                list->locate("no_st", Value(static_cast<long long>(customerNo)));
                return Answer::Ok;
            };
            // For a method other than 4, ABSQuery_find is also reopened, with % as its parameter,
            // and left standing on the customer before create() runs.
            if (payId != 4) {
                auto& find = *dm.ABSQuery_find;
                find.close();
                find.setParam("s121", Value("%"));
                find.open();
                find.locate("no_st", Value(static_cast<long long>(customerNo)));
            }
        }
        ctx.ui->modals["F_Type_of_voucher"] = [] { return Answer::Ok; };
        ctx.ui->modals["F_type_pay"] = [] { return Answer::Ok; };
        if (!s.create()) return kExitRefused;
        // Type 1 is not set at all: such an invoice keeps the type create() gave it.
        if (type != 1) s.setInvoiceType(type);
        return finish(ctx, s, true);
    }

    // From here on the second argument is the invoice number, also for an unknown sub-command: the
    // number is checked and the invoice looked up before the name is refused.
    const std::int64_t id = documentNumber(ctx.args.at(1, "the invoice number"), "the invoice number");
    goToInvoice(ctx, s, id);
    if (sub == "show") {
        printInvoice(ctx, id);
        return kExitOk;
    }
    if (sub == "scan") {
        const std::string code = ctx.args.at(2, "the item code");
        double qty = 1;
        if (auto q = ctx.args.option("qty")) {
            const auto parsed = common::parseQuantity(*q);
            // A text that parses but holds no quantity is refused like a malformed one; the
            // default of 1 stands only when --qty is absent.
            if (!parsed.ok || !parsed.value)
                throw UsageError(std::string(sales::kBadQuantity) + ": " + *q);
            qty = *parsed.value;
        }
        // The last argument is the flag reversed: with --box it is false, without it true.
        return finish(ctx, s, s.scan(code, qty, !ctx.args.flag("box")));
    }
    if (sub == "add") {
        const auto item = ctx.args.option("item");
        const auto qty = ctx.args.option("qty");
        if (!item || !qty) throw UsageError("sale add needs --item ITEM_ID and --qty Q");
        const std::string unit = ctx.args.option("unit", "piece");
        if (unit != "piece" && unit != "box") throw UsageError("--unit is piece or box");
        const std::int64_t itemId = documentNumber(*item, "--item");
        // Only the item search not finding the item is this verb's own refusal; every other
        // refusal (a posted invoice, a bad quantity, a box) was already said by the invoice.
        bool missing = false;
        // Prepares the answer before addNewItem() asks for the item. `missing` is read again after
        // that call, to tell an unknown item from the other refusals.
        answerItemSearch(ctx, itemId, missing);
        // The unit dialog's answer is an index: 0 for piece, 1 for box.
        s.setUnitChoice([unit] { return unit == "box" ? 1 : 0; });
        // Handed over as typed, without the parsing that `scan` does. The same field carries the
        // supervisor code in `delete`.
        ctx.ui->code = *qty; // the quantity dialog's answer
        if (!s.addNewItem()) {
            if (missing) ctx.ui->warn("الصنف غير موجود / no such item: " + *item);
            throw Refused("refused");
        }
        return finish(ctx, s, true);
    }
    if (sub == "delete-line") {
        const std::int64_t line = documentNumber(ctx.args.at(2, "the line number"), "the line number");
        // Besides checking the number, this makes the line current; deleteLine() takes no argument
        // and depends on it.
        if (!s.lines().locate("id", Value(static_cast<long long>(line)))) {
            ctx.ui->warn("السطر غير موجود في الفاتورة / no such line in the invoice: " +
                         std::to_string(line));
            return kExitRefused;
        }
        // Without --yes the answer to the confirmation is no. It has to be set before deleteLine()
        // asks.
        ctx.ui->yes = ctx.args.flag("yes");
        return finish(ctx, s, s.deleteLine());
    }
    if (sub == "post") {
        ctx.ui->yes = ctx.args.flag("yes");
        return finish(ctx, s, s.post());
    }
    if (sub == "delete") {
        // Comes back empty when no code could be had from any source; this is a usage error, and
        // the invoice is left alone.
        const auto code = supervisorCode(ctx);
        if (!code)
            throw UsageError("sale delete needs the supervisor code: --code CODE, ZUMRAQA_CODE or a terminal");
        ctx.ui->code = *code;
        ctx.ui->yes = ctx.args.flag("yes");
        // Does not end in finish(), since after a deletion there is no invoice left to print.
        if (!s.deleteInvoice()) {
            ctx.ui->warn("لم تحذف الفاتورة / the invoice was not deleted");
            return kExitRefused;
        }
        ctx.ui->inform("تم حذف الفاتورة / invoice deleted: " + std::to_string(id));
        return kExitOk;
    }
    // Sub-commands from the other files, entered by their registrars before main() starts. They
    // get `s` already standing on invoice `id`. In a build without reports, print, receipt and
    // email are not registered and end in the error below.
    const auto extra = saleSubcommands().find(sub);
    if (extra != saleSubcommands().end()) return extra->second.run(ctx, s, id);
    throw UsageError("unknown sub-command " + sub);
}

// The options are declared for the verb as a whole, so each one is accepted with every
// sub-command. `to` has two meanings: the last day for `list` and the address for `email`.
const Registrar reg{{"sale",
                     "sales invoices: new, scan, add, delete-line, post, delete, show, list, "
                     "print, receipt, qr, email",
                     "sale new --pay ID [--type 1|2] [--customer NO_ST]\n"
                     "sale scan ID CODE [--qty Q] [--box]\n"
                     "sale add ID --item ITEM_ID --qty Q [--unit piece|box]\n"
                     "sale delete-line ID LINE_ID --yes\n"
                     "sale post ID --yes\n"
                     "sale delete ID --code CODE --yes\n"
                     "sale show ID\n"
                     "sale list --from YYYY-MM-DD --to YYYY-MM-DD\n"
                     "sale print ID --pdf FILE | --png PREFIX\n"
                     "sale receipt ID --pdf FILE | --printer NAME\n"
                     "sale qr ID [--png FILE]\n"
                     "sale email ID [--to ADDRESS]",
                     {"pay", "type", "customer", "qty", "item", "unit", "code", "from", "to", "pdf", "png",
                      "printer"},
                     {"box", "yes"},
                     runSale}};

} // namespace
} // namespace zumraqa::cli
