// The item catalogue: list, show, add and import items.
#include "cli.h"
#include "common/text.h"
#include "stock/item_catalogue.h"
#include "stock/item_codes.h"
#include "stock/item_import.h"
#include "stock/item_search.h"
#include "stock/stock.h"

#include <fstream>
#include <set>

namespace zumraqa::cli {
namespace {

using data::Value;

// The catalogue is an administrator's screen; so is its command.
data::DataModule& catalogue(Context& ctx) {
    // Each sub-command in this file takes its data module from here, so the administrator check
    // comes before any of them touches the catalogue. The stock rules must be in place before add
    // posts an item, and the search before list uses it.
    ctx.session().requireAdmin(*ctx.ui);
    auto& dm = ctx.dm();
    stock::installStockRules(dm, *ctx.ui);
    stock::installItemSearch(dm);
    return dm;
}

// An option that was not given yields an empty Value, not zero, so the caller can store "nothing"
// in the field. Text that is no number ends the command as a usage error.
Value numberOption(Context& ctx, const std::string& name, bool whole = false) {
    const auto text = ctx.args.option(name);
    if (!text) return {};
    const auto n = common::parseNumber(*text);
    // A number is whole when cutting off its fraction changes nothing: 3.0 passes as 3, while 2.5
    // becomes 2, differs and is refused.
    if (!n || (whole && *n != static_cast<double>(static_cast<long long>(*n))))
        throw UsageError("--" + name + " takes " + (whole ? "a whole number" : "a number") +
                         ", not '" + *text + "'");
    return whole ? Value(static_cast<long long>(*n)) : Value(*n);
}

int list(Context& ctx) {
    auto& dm = catalogue(ctx);
    // Three states: no value means no search was asked for and all items are listed; an empty set
    // means the search matched nothing and no row is listed; otherwise only the ids in it.
    std::optional<std::set<std::int64_t>> wanted;
    if (auto text = ctx.args.option("search")) {
        // The text is judged before the search runs; an empty answer means there is no objection
        // to it.
        if (const std::string problem = stock::searchProblem(*text); !problem.empty()) {
            ctx.ui->warn(problem);
            return kExitRefused;
        }
        stock::searchItems(dm, *text);
        wanted.emplace();
        // searchItems hands nothing back directly: its matches are read from this query, and only
        // their ids are kept.
        auto& q = *dm.ABSQuery_FIND_ITEM_byname;
        for (q.first(); !q.eof(); q.next())
            wanted->insert(q.integer("ID"));
    }
    std::vector<std::string> cols;
    // The headings come from the stock module's own column list, so they must agree in order with
    // what stockValues gives for each row.
    for (const auto& c : stock::stockColumns())
        cols.push_back(c.field);
    std::vector<std::vector<Value>> rows;
    // The whole stock list is read and then filtered by id, so a search keeps the list's order and
    // its figures are the same as without one.
    for (const auto& r : stock::stockList(dm.connection()))
        if (!wanted || wanted->count(r.id)) rows.push_back(stock::stockValues(r));
    ctx.printRows(cols, rows);
    return kExitOk;
}

int show(Context& ctx) {
    auto& dm = catalogue(ctx);
    data::Dataset& items = *dm.iTEMS;
    bool found = false;
    // --id wins over a code: when it is given, the positional argument is not even looked at.
    if (auto id = ctx.args.option("id")) {
        found = items.locate("ID", numberOption(ctx, "id", true));
    } else {
        const std::string code = ctx.args.at(1, "the item's code (or --id N)");
        // The code is first turned into an id and the item then located by it, so both ways in
        // leave the dataset on the item's row. An unknown code leaves found false.
        if (auto id = stock::findItemByCode(dm.connection(), code))
            found = items.locate("ID", Value(static_cast<long long>(*id)));
    }
    if (!found) {
        ctx.ui->warn("الصنف غير موجود / no such item");
        return kExitRefused;
    }
    std::vector<std::pair<std::string, Value>> fields;
    // The names are fields of the items dataset and are printed under those same names, in this
    // order.
    for (const char* f : {"ID",
                          "ID_ITEM",
                          "ITEM",
                          "COST",
                          "PRICE_ONE",
                          "PRICE_BOX",
                          "Rate",
                          "UNIT_ONE",
                          "Lookup_UnitOne",
                          "UNIT_BOX",
                          "Lookup_UnitBox",
                          "CAP",
                          "Type_Currency",
                          "Balance_First",
                          "Lookup_Qty_Come",
                          "Lookup_Qty",
                          "Lookup_Come_Sales",
                          "Lookup_Qty_Out_Come",
                          "Balance",
                          "BoxQty",
                          "Amount_of_Value"})
        fields.emplace_back(f, items.value(f));
    std::string codes;
    data::Dataset& barcodes = *dm.barcode;
    // Joined by commas with none in front of the first: 111 and 222 give "111,222", and no
    // barcodes give an empty text. The loop depends on the items dataset already standing on the
    // item.
    for (barcodes.first(); !barcodes.eof(); barcodes.next())
        codes += (codes.empty() ? "" : ",") + barcodes.text("barcode");
    fields.emplace_back("barcodes", Value(codes));
    ctx.printObject(fields);
    return kExitOk;
}

int add(Context& ctx) {
    auto& dm = catalogue(ctx);
    const auto name = ctx.args.option("name");
    // Tested before append(), so a missing or blank name leaves the dataset untouched.
    if (!name || common::trimmed(*name).empty()) throw UsageError("item add needs --name NAME");
    // Names, codes and numbers are checked by the catalogue's rules when the item is posted.
    data::Dataset& items = *dm.iTEMS;
    // From here on a new row is pending, and each way out has to post it or cancel it. That is why
    // the option checks below, which throw, sit inside the try.
    items.append();
    try {
        items.setValue("ITEM", Value(common::trimmed(*name)));
        // Texts longer than their columns would be stored cut short.
        auto fits = [](const std::string& s, std::size_t n) { return common::utf8Length(s) <= n; };
        if (!fits(common::trimmed(*name), 45)) throw UsageError("--name holds at most 45 characters");
        // A blank --code counts as none given: ID_ITEM is then not set at all.
        if (auto code = ctx.args.option("code"); code && !common::trimmed(*code).empty()) {
            if (!fits(common::trimmed(*code), 30)) throw UsageError("--code holds at most 30 characters");
            items.setValue("ID_ITEM", Value(common::trimmed(*code)));
        }
        const std::pair<const char*, const char*> numbers[] = {
            {"cost", "COST"}, {"price", "PRICE_ONE"}, {"box-price", "PRICE_BOX"},
            {"rate", "Rate"}, {"cap", "CAP"},         {"opening", "Balance_First"}};
        // All six fields are set, those without an option to an empty Value.
        for (auto [option, field] : numbers)
            items.setValue(field, numberOption(ctx, option));
        items.setValue("UNIT_ONE", numberOption(ctx, "unit-one", true));
        items.setValue("UNIT_BOX", numberOption(ctx, "unit-box", true));
        // Opened only once the values are in, so a bad option throws before there is any
        // transaction.
        data::Transaction tx(dm.connection());
        items.post();
        tx.commit();
    } catch (...) {
        // Drops the half-filled row and passes the same exception on, so a usage error stays a
        // usage error for the caller.
        items.cancel();
        throw;
    }
    // Read from the dataset after the post, so the answer shows the values as the row holds them
    // and not the options as typed.
    ctx.printObject({{"ID", items.value("ID")},
                     {"ID_ITEM", items.value("ID_ITEM")},
                     {"ITEM", items.value("ITEM")}});
    return kExitOk;
}

int import(Context& ctx) {
    auto& dm = catalogue(ctx);
    const std::string file = ctx.args.at(1, "the CSV file");
    // Binary mode hands the importer the file's bytes unchanged, line endings included.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw UsageError("cannot read " + file);
    stock::ImportResult r;
    try {
        // Two kinds of failure are kept apart: an ImportError stops the command with one message
        // about the file, while rejected rows come back in the result beside the number stored.
        r = stock::importItems(dm.connection(), in);
    } catch (const stock::ImportError& e) {
        ctx.ui->warn(file + ": " + e.what());
        return kExitRefused;
    }
    // One line per rejected row as file:line: reason, on the error stream so that the summary or
    // JSON on standard output stays clear of them.
    for (const auto& j : r.rejected)
        *ctx.err << file << ":" << j.line << ": " << j.reason << "\n";
    if (ctx.json) {
        std::vector<std::pair<std::string, Value>> o = {
            {"stored", Value(r.stored)},
            {"rejected", Value(static_cast<long long>(r.rejected.size()))}};
        ctx.printObject(o);
    } else {
        *ctx.out << r.stored << " items stored, " << r.rejected.size() << " rows rejected\n";
    }
    // A partly successful import still reports refusal: with 98 rows stored and 2 rejected the
    // count is printed, yet the exit code is kExitRefused.
    return r.rejected.empty() ? kExitOk : kExitRefused;
}

int runItem(Context& ctx) {
    const std::string sub = ctx.args.at(0, "the sub-command (list, show, add, import)");
    if (sub == "list") return list(ctx);
    if (sub == "show") return show(ctx);
    if (sub == "add") return add(ctx);
    if (sub == "import") return import(ctx);
    throw UsageError("unknown sub-command " + sub + " (list, show, add, import)");
}

// One option list serves all four sub-commands: search belongs to list, id to show, and the rest
// to add.
const Registrar item{
    {"item",
     "the item catalogue: list, show, add or import items (administrators)",
     "item list [--search TEXT]\n"
     "       item show CODE | item show --id N\n"
     "       item add --name NAME [--code CODE] [--cost N] [--price N] [--box-price N] [--rate N]\n"
     "                [--unit-one N] [--unit-box N] [--cap N] [--opening N]\n"
     "       item import FILE.csv\n"
     "  list and show give each item's stock (opening + purchases + sales returns - purchase\n"
     "  returns - sales, boxes counted in pieces); CODE is an item's code or one of its barcodes.\n"
     "  import reads a CSV whose first row names the columns (ITEM, ID_ITEM, COST, PRICE_ONE,\n"
     "  PRICE_BOX, Rate, UNIT_ONE, UNIT_BOX, CAP, Balance_First, Type_Currency); rejected rows\n"
     "  are named on standard error with their reason, the others stored together (exit 1 when\n"
     "  any row was rejected).",
     {"search", "id", "name", "code", "cost", "price", "box-price", "rate", "unit-one", "unit-box",
      "cap", "opening"},
     {},
     runItem}};

} // namespace
} // namespace zumraqa::cli
