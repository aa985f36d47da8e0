// Supply (purchase) invoices, purchase returns and the currencies supply invoices are kept in.
#include "cli.h"
#include "common/dates.h"
#include "common/text.h"
#include "data/schema.h"
#include "sales/purchase_returns.h"
#include "sales/sales.h"
#include "sales/supply.h"

#ifndef ZUMRAQA_WITHOUT_REPORTS
#include "report_app.h"
#include "reports/report_template.h"
#include "sales/supply_reports.h"
#endif

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zumraqa::cli {
namespace {

using data::Value;
using shell::Answer;

// The right of the supply screen and of everything bought.
constexpr const char* kSupplyRight = "B_buy";
// Passed to common::textProblem before a name is stored; the help text of the currency verb
// repeats the 35, so the two must change together.
constexpr std::size_t kCurrencyNameChars = 35;
constexpr std::size_t kDocumentNumberChars = 20; // the supplier's own document number

// std::int64_t may be long or long long depending on the platform; the cast names one type, so the
// same Value constructor is chosen everywhere.
Value integer(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

// A whole query result held in memory. Each row has one value per column, in the order of
// `columns`.
struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;
};

// Runs one query to its end and copies everything out. Names in `params` come without the colon:
// {"id", ...} fills :id. What a user typed belongs in `params`, not in the SQL text.
Table select(data::Connection& c, const std::string& sql,
             const std::vector<std::pair<std::string, Value>>& params = {}) {
    auto st = c.prepare(sql);
    for (const auto& [n, v] : params)
        st->bind(n, v);
    Table t;
    // The names are taken before the first step, so a query that finds no rows still returns its
    // headings.
    for (int i = 0; i < st->columnCount(); ++i)
        t.columns.push_back(st->columnName(i));
    while (st->step()) {
        std::vector<Value> row;
        for (int i = 0; i < st->columnCount(); ++i)
            row.push_back(st->column(i));
        t.rows.push_back(std::move(row));
    }
    return t;
}

// Counts on queryScalar giving null when no row matches. The query must therefore select something
// that can't be null, such as the constant 1, and name its parameter :k.
bool exists(data::Connection& c, const std::string& sql, std::int64_t key) {
    return !data::queryScalar(c, sql, {{"k", integer(key)}}).isNull();
}

// A header of a supply invoice or purchase return with its payment method, currency, user and
// its total in local currency (the books count a document kept in a foreign currency at Tot x
// Rate).
std::string headerSql(const std::string& table) {
    // LEFT JOINs keep a header in the result when its payment method, currency or user has no
    // matching row; those columns are then null. Callers append their own WHERE and ORDER BY
    // through the alias L. The table name goes straight into the SQL, so it must be a fixed name
    // from the code, as Looksys1 and Looksys3 are here.
    return "SELECT L.id, L.dateTran, L.TimeTran, L.StNo, L.NameSt, L.idDisplay, P.Type_Pay, "
           "L.Type_Currency, C.Type_Currency AS Lookup_Type_Account, L.Rate, L.no_doc, L.ok, "
           "L.user_id, U.UserName, L.Tot, " +
           data::bookValueSql(table, "L") + " AS local, L.notes FROM " + table +
           " L LEFT JOIN Type_Pay P ON P.id = L.idDisplay LEFT JOIN Type_Currency C ON C.ID = "
           "L.Type_Currency LEFT JOIN users U ON U.id = L.user_id";
}

// Dates given to a list: both or neither, each YYYY-MM-DD.
std::optional<std::pair<std::string, std::string>> period(Context& ctx, const char* verb) {
    const auto from = ctx.args.option("from");
    const auto to = ctx.args.option("to");
    // One date alone is a usage error, so code after this point has to test only one of the two.
    if (from.has_value() != to.has_value())
        throw UsageError(std::string(verb) + " takes --from DATE and --to DATE together");
    if (!from) return std::nullopt;
    // The form is checked but not the order: a --from later than --to passes and, with BETWEEN,
    // matches no document.
    for (const auto& [name, value] : {std::pair{"--from", *from}, std::pair{"--to", *to}})
        if (!common::isDate(value))
            throw UsageError(std::string(name) + " takes a date YYYY-MM-DD, not '" + value + "'");
    return std::pair{*from, *to};
}

// An empty result means that --qty was not given. A quantity that can't be read never comes back
// as empty, it throws.
std::optional<double> quantityOption(Context& ctx) {
    const auto qty = ctx.args.option("qty");
    if (!qty) return std::nullopt;
    const auto parsed = common::parseQuantity(*qty);
    if (!parsed.ok || !parsed.value)
        throw UsageError(std::string(sales::kBadQuantity) + ": " + *qty);
    return *parsed.value;
}

// ---------------------------------------------------------------------------------------------
// supply

// The invoice the supply screen stands on: its header, then its lines with the calculated
// local prices the screen shows (empty while the invoice has no rate).
void printSupply(Context& ctx, sales::Supply& s) {
    auto& c = ctx.dm().connection();
    // The number comes from the record the screen stands on, so this also serves `supply new`,
    // where the caller doesn't know the number beforehand.
    const std::int64_t id = s.header().integer("id");
    // The header is read back from the database for the joined names and the local total, while
    // the lines come from the dataset, which has the calculated prices.
    const Table head =
        select(c, headerSql("Looksys1") + " WHERE L.id = :id", {{"id", integer(id)}});
    const std::vector<std::string> cols = {
        "id",  "id_item", "Lookup_id_item", "items", "ID_uNIT",     "Lookup_Unit",
        "Qty", "Price",   "Amount",         "Rate",  "Price_Local", "Tot_Local"};
    auto& lines = s.lines();
    // Field positions are looked up once here and reused for every line. Their order is that of
    // `cols`, which keeps the values under the right headings.
    std::vector<int> idx;
    for (const auto& col : cols)
        idx.push_back(lines.fieldIndex(col));
    std::vector<std::vector<Value>> rows;
    // A lines dataset that isn't open counts as having no lines, and the document is printed with
    // its header alone.
    const std::int64_t n = lines.active() ? lines.recordCount() : 0;
    for (std::int64_t i = 0; i < n; ++i)
        rows.push_back(lines.valuesAt(i, idx));
    ctx.printDocument(head.columns, head.rows, cols, rows);
}

// Puts the supply screen on invoice `id`; refuses (said) when there is none.
void goToSupply(Context& ctx, sales::Supply& s, std::int64_t id) {
    // showing() has to come before locate(). The record found here is the one that post(),
    // deleteInvoice(), lines() and the others work on afterwards, as none of them is given a
    // number.
    s.showing();
    if (!s.header().locate("id", integer(id))) {
        ctx.ui->warn("فاتورة التوريد غير موجودة / no such supply invoice: " + std::to_string(id));
        throw Refused("no such supply invoice");
    }
}

// What `supply new` and `supply set` change in the header: checked before anything is written.
struct HeaderChanges {
    // An empty optional leaves the field of the invoice as it is. This differs from an empty text:
    // an empty rate is a value, and keeps the invoice in local currency.
    std::optional<std::int64_t> supplier, currency;
    std::optional<std::string> rate, doc;
};

// Only reads and checks, so callers run it before their unit of work, and an unknown account or
// currency stops the command with the invoice untouched.
HeaderChanges headerChanges(Context& ctx) {
    HeaderChanges h;
    auto& c = ctx.dm().connection();
    if (const auto v = ctx.args.option("supplier")) {
        h.supplier = documentNumber(*v, "--supplier");
        if (!exists(c, "SELECT 1 FROM STUDENT WHERE no_st = :k", *h.supplier)) {
            ctx.ui->warn("الحساب غير موجود / no such account: " + *v);
            throw Refused("no such account");
        }
    }
    if (const auto v = ctx.args.option("currency")) {
        h.currency = documentNumber(*v, "--currency");
        if (!exists(c, "SELECT 1 FROM Type_Currency WHERE ID = :k", *h.currency)) {
            ctx.ui->warn("العملة غير موجودة / no such currency: " + *v);
            throw Refused("no such currency");
        }
    }
    // The rate stays as typed; whether it is acceptable is decided by setRate() in applyHeader.
    h.rate = ctx.args.option("rate");
    h.doc = ctx.args.option("doc");
    // What the screen's box would not let through: control characters, more than the field holds.
    if (h.doc) {
        // Blanks around the number don't count towards the 20 characters, as the trimmed text is
        // what gets measured.
        if (const std::string problem =
                common::textProblem(common::trimmed(*h.doc), kDocumentNumberChars);
            !problem.empty()) {
            ctx.ui->warn("no_doc: " + problem);
            throw Refused(problem);
        }
    }
    return h;
}

// Typed into the header as on the screen, the supplier through the account search; not posted.
void applyHeader(Context& ctx, sales::Supply& s, const HeaderChanges& h) {
    auto& dm = ctx.dm();
    // Call this inside s.atomically(): a later field can be refused by an exception after earlier
    // ones were already typed in. Saving is left to the caller.
    if (h.supplier) {
        const std::int64_t no = *h.supplier;
        // Stands in for the user in the account search that chooseSupplier() opens: it reruns the
        // search with the pattern "%", then picks the account by its number. The handler stays in
        // the map after this function returns, so `no` is captured by value, and `dm` refers to
        // the data module itself rather than to a local object.
        ctx.ui->modals["F_SearchByNameAcc"] = [&dm, no] {
            auto& find = *dm.ABSQuery_find;
            find.close();
            find.setParam("s121", Value("%"));
            find.open();
            return find.locate("no_st", integer(no)) ? Answer::Ok : Answer::Cancel;
        };
        // Whether the choice took effect is read from the header afterwards. With supplier 12
        // already set, asking for 15 leaves 12 there and is refused below, while asking for 12
        // again passes.
        s.chooseSupplier();
        if (s.header().isNull("StNo") || s.header().integer("StNo") != no) {
            // The account search keeps a supplier that is set already.
            ctx.ui->warn("عفواً للفاتورة مورد / the supply invoice has a supplier already: " +
                         s.header().text("NameSt"));
            throw Refused("supplier kept");
        }
    }
    // A refused rate throws, so the caller never reaches its s.save() and the currency set just
    // before isn't kept either.
    if (h.currency) s.setCurrency(*h.currency);
    if (h.rate && !s.setRate(*h.rate)) throw Refused("bad rate");
    if (h.doc) s.setDocumentNumber(*h.doc);
}

#ifndef ZUMRAQA_WITHOUT_REPORTS
int printSupplyPdf(Context& ctx, sales::Supply& s, const std::string& pdf) {
    // Held in a variable up to the end of the function, so that it outlives the writing of the
    // PDF.
    auto app = reportApplication();
    // As the print button does: Tot follows the lines and the header is saved, then the A4 list.
    s.preparePrint();
    // A missing or bad template and any other runtime error end as a message on the error stream
    // and a failure status, not as an exception passed on to the caller.
    try {
        // No invoice number is passed: the report prints the invoice the data module stands on, so
        // goToSupply() must have run before.
        sales::writeSupplyPdf(s.dm(), QString::fromStdString(pdf));
    } catch (const reports::TemplateError& e) {
        *ctx.err << e.what() << "\n";
        return kExitFailure;
    } catch (const std::runtime_error& e) {
        *ctx.err << e.what() << "\n";
        return kExitFailure;
    }
    if (ctx.json)
        ctx.printObject({{"pdf", Value(pdf)}});
    else
        *ctx.out << "frxReport2: " << pdf << "\n";
    return kExitOk;
}
#endif

// `list` and `new` are dealt with first because they take no invoice number. All the other
// sub-commands share the lookup in the middle and then work on the invoice found there.
int runSupply(Context& ctx) {
    const std::string sub = ctx.args.at(
        0, "the sub-command (new, add, set, delete-line, show, list, print, post, delete)");
    // Asked before any data is read, and for every sub-command, so even `list` and `show` need the
    // right.
    ctx.requireRight(kSupplyRight);
    auto& dm = ctx.dm();
    const std::int64_t userId = ctx.session().userId();
    // `s` is built on this object, so it must be declared first; locals are destroyed in reverse
    // order, and `s` goes before it.
    DocumentInteraction ui(*ctx.ui);
    sales::Supply s(dm, ui, [userId] { return userId; });
    s.created();

    if (sub == "list") {
        const auto dates = period(ctx, "supply list");
        std::string sql = headerSql("Looksys1");
        std::vector<std::pair<std::string, Value>> params;
        if (dates) {
            // BETWEEN includes both ends, so documents of the first and the last day are listed
            // too.
            sql += " WHERE L.dateTran BETWEEN :f AND :t";
            params = {{"f", Value(dates->first)}, {"t", Value(dates->second)}};
        }
        const Table t = select(dm.connection(), sql + " ORDER BY L.id", params);
        ctx.printRows(t.columns, t.rows);
        return kExitOk;
    }
    if (sub == "new") {
        std::optional<std::int64_t> payId;
        if (const auto pay = ctx.args.option("pay")) payId = documentNumber(*pay, "--pay");
        // Supplier, currency and document number are checked while no invoice exists yet; a
        // mistake in them leaves nothing to undo.
        const HeaderChanges h = headerChanges(ctx);
        s.showing();
        if (!dm.Type_Pay->active()) dm.Type_Pay->open();
        // The payment method is the current one of the payment methods; --pay chooses it first.
        if (payId && !dm.Type_Pay->locate("id", integer(*payId))) {
            ctx.ui->warn("طريقة الدفع غير موجودة / no such payment method: " +
                         std::to_string(*payId));
            // Nothing has been created at this point, so returning is enough.
            return kExitRefused;
        }
        // One unit of work: an invoice whose rate or supplier is refused is not kept.
        s.atomically([&] {
            // Refusals in here must throw. A plain return would only leave the lambda, and
            // atomically() would take the work as done.
            if (!s.create()) throw Refused("refused");
            applyHeader(ctx, s, h);
            s.save();
        });
        printSupply(ctx, s);
        return kExitOk;
    }

    // From here on a sub-command needs the number of an existing invoice.
    const std::int64_t id =
        documentNumber(ctx.args.at(1, "the supply invoice number"), "the supply invoice number");
    goToSupply(ctx, s, id);
    if (sub == "show") {
        printSupply(ctx, s);
        return kExitOk;
    }
    if (sub == "set") {
        const HeaderChanges h = headerChanges(ctx);
        // Tests whether the options were given, not whether they hold text, so an empty --rate
        // counts as a change.
        if (!h.supplier && !h.currency && !h.rate && !h.doc)
            throw UsageError("supply set needs --rate, --currency, --doc or --supplier");
        // Checked before the unit of work starts, so a posted invoice is refused with its own
        // message and no field is typed in.
        if (s.posted()) {
            ctx.ui->warn(sales::kSupplyPosted);
            return kExitRefused;
        }
        // Either all the given fields are changed or none: a bad rate also takes back a supplier
        // typed in just before.
        s.atomically([&] {
            applyHeader(ctx, s, h);
            s.save();
        });
        printSupply(ctx, s);
        return kExitOk;
    }
    if (sub == "add") {
        const auto item = ctx.args.option("item");
        if (!item || !ctx.args.option("qty"))
            throw UsageError("supply add needs --item ITEM_ID and --qty Q");
        const std::int64_t itemId = documentNumber(*item, "--item");
        // The optional has a value here: a missing --qty was stopped above, and an unreadable one
        // throws inside quantityOption.
        const double qty = *quantityOption(ctx);
        // Stays empty without --price, and addLine() gets to know that no price was named; this is
        // not the same as a price of 0.
        std::optional<double> price;
        if (const auto p = ctx.args.option("price")) {
            price = common::parseNumber(*p);
            if (!price) throw UsageError("--price takes a number, not '" + *p + "'");
        }
        const std::string unit = ctx.args.option("unit", "piece");
        if (unit != "piece" && unit != "box") throw UsageError("--unit is piece or box");
        // The last argument is the unit: 1 for a box, 0 for a piece.
        if (!s.addLine(itemId, qty, price, unit == "box" ? 1 : 0)) throw Refused("refused");
        printSupply(ctx, s);
        return kExitOk;
    }
    if (sub == "delete-line") {
        const std::int64_t line =
            documentNumber(ctx.args.at(2, "the line number"), "the line number");
        // Looks only among the lines of the invoice shown, and makes the line found the current
        // one. deleteLine() takes no number and removes the current line, so it must not run when
        // this fails.
        if (!s.lines().locate("id", integer(line))) {
            ctx.ui->warn("السطر غير موجود في الفاتورة / no such line in the supply invoice: " +
                         std::to_string(line));
            return kExitRefused;
        }
        if (!s.deleteLine()) throw Refused("refused");
        printSupply(ctx, s);
        return kExitOk;
    }
    if (sub == "post") {
        // Posts the invoice that goToSupply() found above.
        if (!s.post()) throw Refused("refused");
        printSupply(ctx, s);
        return kExitOk;
    }
    if (sub == "delete") {
        if (!s.deleteInvoice()) {
            ctx.ui->warn("لم تحذف فاتورة التوريد / the supply invoice was not deleted");
            return kExitRefused;
        }
        // Uses the number from the command line, as the invoice itself is gone by now.
        ctx.ui->inform("تم حذف فاتورة التوريد / supply invoice deleted: " + std::to_string(id));
        return kExitOk;
    }
    if (sub == "print") {
        const auto pdf = ctx.args.option("pdf");
        // Stands outside the #ifndef, so a missing --pdf gets the same answer in a build with
        // reports and in one without.
        if (!pdf) throw UsageError("supply print needs --pdf FILE");
#ifndef ZUMRAQA_WITHOUT_REPORTS
        return printSupplyPdf(ctx, s, *pdf);
#else
        throw UsageError("this build has no reports: --pdf is not available");
#endif
    }
    // An unknown word gets here only after an existing invoice was named with it; `supply foo`
    // alone is first asked for the number.
    throw UsageError("unknown sub-command " + sub);
}

// The list after the help text joins the options of all the sub-commands. An option that runSupply
// or its helpers start to read has to be added to it.
const Registrar supplyVerb{
    {"supply",
     "supply (purchase) invoices: new, add, set, delete-line, show, list, print, post, delete",
     "supply new [--supplier NO_ST] [--pay ID] [--currency ID --rate R] [--doc TEXT]\n"
     "  supply add ID --item ITEM_ID --qty Q [--price P] [--unit piece|box]\n"
     "  supply set ID [--rate R] [--currency ID] [--doc TEXT] [--supplier NO_ST]\n"
     "  supply delete-line ID LINE_ID --yes\n"
     "  supply show ID\n"
     "  supply list [--from YYYY-MM-DD --to YYYY-MM-DD]\n"
     "  supply print ID --pdf FILE\n"
     "  supply post ID --yes\n"
     "  supply delete ID --yes\n"
     "Prices are in the invoice's currency; --rate is the local value of one unit of it\n"
     "(a positive number; an empty rate keeps the invoice in local currency). Without --pay\n"
     "the invoice takes the current payment method. The local total is Tot x Rate.",
     {"supplier", "pay", "currency", "rate", "doc", "item", "qty", "price", "unit", "from", "to",
      "pdf"},
     {},
     runSupply}};

// ---------------------------------------------------------------------------------------------
// purchase-return

void printPurchaseReturn(Context& ctx, std::int64_t id) {
    // Header and lines both come from the database by number, so this doesn't depend on where the
    // datasets stand.
    auto& c = ctx.dm().connection();
    const Table head =
        select(c, headerSql("Looksys3") + " WHERE L.id = :id", {{"id", integer(id)}});
    const Table lines = select(c,
                               "SELECT id, id_item, items, Qty, ID_uNIT, CAP, Price, Amount FROM "
                               "d_z3 WHERE id_m = :id ORDER BY id",
                               {{"id", integer(id)}});
    ctx.printDocument(head.columns, head.rows, lines.columns, lines.rows);
}

int runPurchaseReturn(Context& ctx) {
    const std::string sub = ctx.args.at(0, "the sub-command (new, add, post, delete, show, list)");
    ctx.requireRight(kSupplyRight);
    auto& dm = ctx.dm();
    const std::int64_t userId = ctx.session().userId();
    DocumentInteraction ui(*ctx.ui);
    // The returns work on top of a supply screen: addForShownInvoice() makes a return for the
    // invoice `s` stands on. `s` is declared first, so it is still there when `r` is destroyed.
    sales::Supply s(dm, ui, [userId] { return userId; });
    sales::PurchaseReturns r(dm, ui, s, [userId] { return userId; });
    s.created();
    // Lines come by --line: the item search shown after a new return is cancelled.
    ctx.ui->modals["F_QUERY_FIND_ITEM"] = [] { return Answer::Cancel; };

    if (sub == "list") {
        std::string sql = headerSql("Looksys3");
        std::vector<std::pair<std::string, Value>> params;
        if (const auto v = ctx.args.option("supply")) {
            sql += " WHERE L.no_doc = :doc";
            // A return holds the number of its supply invoice in no_doc. Passing the option
            // through documentNumber refuses what isn't a number and gives its plain decimal text
            // for the comparison.
            params.emplace_back("doc", Value(std::to_string(documentNumber(*v, "--supply"))));
        }
        const Table t = select(dm.connection(), sql + " ORDER BY L.id", params);
        ctx.printRows(t.columns, t.rows);
        return kExitOk;
    }
    if (sub == "new") {
        const auto v = ctx.args.option("supply");
        if (!v) throw UsageError("purchase-return new needs --supply ID (the supply invoice)");
        const std::int64_t invoiceId = documentNumber(*v, "--supply");
        // With no supply invoice at all the returns say so themselves.
        const bool anyInvoice =
            data::queryScalar(dm.connection(), "SELECT EXISTS (SELECT 1 FROM Looksys1)").toInt() !=
            0;
        // With no supply invoices at all, goToSupply() would stop here with "no such supply
        // invoice"; showing() alone lets addForShownInvoice() give the refusal.
        if (anyInvoice)
            goToSupply(ctx, s, invoiceId);
        else
            s.showing();
        // Comes after `s` has been put on the invoice, since the new return is made for the
        // invoice shown.
        r.showing();
        if (!r.addForShownInvoice()) return kExitRefused;
        // The number of the new return is known only from the header, which stands on it now.
        printPurchaseReturn(ctx, r.header().integer("id"));
        return kExitOk;
    }

    const std::int64_t id =
        documentNumber(ctx.args.at(1, "the purchase return number"), "the purchase return number");
    // The supply screen is shown but not put on any invoice; only the returns are moved to a
    // record.
    s.showing();
    r.showing();
    if (!r.header().locate("id", integer(id))) {
        ctx.ui->warn("فاتورة مردودات المشتريات غير موجودة / no such purchase return: " +
                     std::to_string(id));
        return kExitRefused;
    }
    if (sub == "show") {
        printPurchaseReturn(ctx, id);
        return kExitOk;
    }
    if (sub == "add") {
        const auto line = ctx.args.option("line");
        if (!line) throw UsageError("purchase-return add needs --line SUPPLY_LINE_ID [--qty Q]");
        const std::int64_t lineId = documentNumber(*line, "--line");
        // May stay empty: --qty is optional here, unlike in `supply add`, and addFromLine() deals
        // with a missing quantity.
        const auto qty = quantityOption(ctx);
        // The returns put a line on the return of the line's own invoice: a line of another
        // invoice would land on another return than the one named.
        const Value lineInvoice = data::queryScalar(
            dm.connection(), "SELECT id_m FROM d_z1 WHERE id = :id", {{"id", integer(lineId)}});
        const auto invoice = r.invoiceOf();
        if (!lineInvoice.isNull() && (!invoice || lineInvoice.toInt() != *invoice)) {
            ctx.ui->warn(std::string(sales::kItemNotBought) + ": " + *line);
            return kExitRefused;
        }
        if (!r.addFromLine(lineId, qty)) throw Refused("refused");
        printPurchaseReturn(ctx, id);
        return kExitOk;
    }
    if (sub == "delete-line") {
        const std::int64_t line =
            documentNumber(ctx.args.at(2, "the line number"), "the line number");
        // Finds the line among those of this return and makes it current, which is what
        // deleteLine() goes by.
        if (!r.lines().locate("id", integer(line))) {
            ctx.ui->warn("السطر غير موجود في فاتورة المردودات / no such line in the purchase return: " +
                         std::to_string(line));
            return kExitRefused;
        }
        if (!r.deleteLine()) throw Refused("refused");
        printPurchaseReturn(ctx, id);
        return kExitOk;
    }
    if (sub == "post") {
        if (!r.post()) throw Refused("refused");
        printPurchaseReturn(ctx, id);
        return kExitOk;
    }
    if (sub == "delete") {
        // Without a code the command stops here, before deleteReturn() is tried.
        const auto code = supervisorCode(ctx);
        if (!code)
            throw UsageError("purchase-return delete needs the supervisor code: --code CODE, "
                             "ZUMRAQA_CODE or a terminal");
        // Has to be in place before deleteReturn() runs, as that call isn't given the code itself.
        ctx.ui->code = *code;
        if (!r.deleteReturn()) {
            ctx.ui->warn("لم تحذف فاتورة مردودات المشتريات / the purchase return was not deleted");
            return kExitRefused;
        }
        ctx.ui->inform("تم حذف فاتورة مردودات المشتريات / purchase return deleted: " +
                       std::to_string(id));
        return kExitOk;
    }
    throw UsageError("unknown sub-command " + sub);
}

const Registrar purchaseReturnVerb{
    {"purchase-return",
     "purchase returns (goods sent back to a supplier): new, add, delete-line, post, delete, show, list",
     "purchase-return new --supply ID\n"
     "  purchase-return add RID --line SUPPLY_LINE_ID [--qty Q]\n"
     "  purchase-return delete-line RID LINE_ID --yes\n"
     "  purchase-return post RID --yes\n"
     "  purchase-return delete RID --code CODE --yes\n"
     "  purchase-return show RID\n"
     "  purchase-return list [--supply ID]\n"
     "A return keeps its supply invoice's supplier, payment method, currency and rate; a line\n"
     "sends back no more than the invoice bought less what was sent back already.",
     {"supply", "line", "qty", "code"},
     {},
     runPurchaseReturn}};

// ---------------------------------------------------------------------------------------------
// currency

int runCurrency(Context& ctx) {
    const std::string sub = ctx.args.at(0, "the sub-command (list, add)");
    // Currencies have no right of their own; whoever may work with supply invoices may list and
    // add them.
    ctx.requireRight(kSupplyRight);
    auto& dm = ctx.dm();
    if (sub == "list") {
        const Table t =
            select(dm.connection(), "SELECT ID, Type_Currency FROM Type_Currency ORDER BY ID");
        ctx.printRows(t.columns, t.rows);
        return kExitOk;
    }
    if (sub == "add") {
        // Trimming first makes a name of blanks alone count as empty, and keeps outer blanks out
        // of both the 35 characters and the stored name.
        const std::string name = common::trimmed(ctx.args.at(1, "the currency name"));
        if (name.empty()) {
            ctx.ui->warn("عفواً اسم العملة فارغ / the currency name is empty");
            return kExitRefused;
        }
        if (const std::string problem = common::textProblem(name, kCurrencyNameChars);
            !problem.empty()) {
            ctx.ui->warn("عفواً اسم العملة غير مقبول / the currency name cannot be stored: " +
                         problem);
            return kExitRefused;
        }
        // The row goes in through the dataset in the order append, setValue, post. The dataset
        // then stands on the new row, and its ID can be read back for the output.
        auto& t = *dm.Type_Currency;
        if (!t.active()) t.open();
        t.append();
        t.setValue("Type_Currency", Value(name));
        t.post();
        ctx.printObject({{"ID", t.value("ID")}, {"Type_Currency", t.value("Type_Currency")}});
        return kExitOk;
    }
    throw UsageError("unknown sub-command " + sub);
}

const Registrar currencyVerb{{"currency",
                              "the currencies supply invoices are kept in: list, add",
                              "currency list\n"
                              "  currency add NAME   (up to 35 characters)",
                              {},
                              {},
                              runCurrency}};

} // namespace
} // namespace zumraqa::cli
