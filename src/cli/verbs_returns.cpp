// Sales returns: made from a sales invoice, lines copied from it or chosen by item, posted,
// deleted, shown and listed.
#include "cli.h"
#include "common/dates.h"
#include "common/text.h"
#include "sales/sales.h"
#include "sales/sales_returns.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace zumraqa::cli {
namespace {

using data::Value;
using shell::Answer;

std::int64_t number(const std::string& text, const char* what) {
    const std::string t = common::asciiDigits(text);
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (t.empty() || *end != '\0')
        throw UsageError(std::string(what) + " must be a whole number: " + text);
    return v;
}

Value integer(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

nlohmann::json toJson(const Value& v) {
    if (v.isNull()) return nullptr;
    if (v.isInt()) return v.toInt();
    if (v.isReal()) return v.toDouble();
    return v.toString();
}

struct Rows {
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;
};

Rows read(data::Connection& c, const std::string& sql,
          const std::vector<std::pair<std::string, Value>>& params) {
    Rows out;
    auto st = c.prepare(sql);
    for (const auto& [name, value] : params)
        st->bind(name, value);
    for (int i = 0; i < st->columnCount(); ++i)
        out.columns.push_back(st->columnName(i));
    while (st->step()) {
        std::vector<Value> row;
        for (int i = 0; i < st->columnCount(); ++i)
            row.push_back(st->column(i));
        out.rows.push_back(std::move(row));
    }
    return out;
}

const char* const kHeaderColumns = "id, dateTran, TimeTran, idDisplay, StNo, NameSt, notes, "
                                   "no_doc, Tot, ok, user_id FROM Looksys2";

void printReturn(Context& ctx, std::int64_t id) {
    auto& c = ctx.dm().connection();
    const Rows head =
        read(c, std::string("SELECT ") + kHeaderColumns + " WHERE id = :id", {{"id", integer(id)}});
    const Rows lines = read(c,
                            "SELECT id, id_item, items, Qty, ID_uNIT, CAP, Price, Amount FROM d_z2 "
                            "WHERE id_m = :id ORDER BY id",
                            {{"id", integer(id)}});
    if (head.rows.empty()) return;
    if (ctx.json) {
        nlohmann::json o = nlohmann::json::object();
        for (std::size_t i = 0; i < head.columns.size(); ++i)
            o[head.columns[i]] = toJson(head.rows[0][i]);
        nlohmann::json arr = nlohmann::json::array();
        for (const auto& r : lines.rows) {
            nlohmann::json l = nlohmann::json::object();
            for (std::size_t i = 0; i < lines.columns.size(); ++i)
                l[lines.columns[i]] = toJson(r[i]);
            arr.push_back(l);
        }
        o["lines"] = arr;
        *ctx.out << o.dump(2) << "\n";
        return;
    }
    std::vector<std::pair<std::string, Value>> fields;
    for (std::size_t i = 0; i < head.columns.size(); ++i)
        fields.emplace_back(head.columns[i], head.rows[0][i]);
    ctx.printObject(fields);
    *ctx.out << "\n";
    ctx.printRows(lines.columns, lines.rows);
}

// The returns' plain messages are refusals here: they go to standard error.
class ReturnInteraction : public shell::Interaction {
public:
    explicit ReturnInteraction(CommandLineInteraction& base) : m_base(base) {}
    void inform(const std::string& text) override { m_base.warn(text); }
    void warn(const std::string& text) override { m_base.warn(text); }
    void error(const std::string& text) override { m_base.error(text); }
    Answer confirm(const std::string& text, shell::Buttons b) override {
        return m_base.confirm(text, b);
    }
    Answer showModal(const std::string& screen) override { return m_base.showModal(screen); }
    std::optional<std::string> askText(const std::string& prompt, bool secret) override {
        return m_base.askText(prompt, secret);
    }

private:
    CommandLineInteraction& m_base;
};

// Puts the sales screen on invoice `id`; false (said) when there is none.
bool showInvoice(Context& ctx, sales::Sales& s, std::int64_t id) {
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
    ReturnInteraction ui(*ctx.ui);
    sales::Sales s(dm, ui, [userId] { return userId; });
    sales::SalesReturns r(dm, ui, s, [userId] { return userId; });
    // Lines come by --line or --item: the item search shown after a new return is cancelled.
    ctx.ui->modals["F_QUERY_FIND_ITEM"] = [] { return Answer::Cancel; };

    if (sub == "list") {
        std::string sql = std::string("SELECT ") + kHeaderColumns + " WHERE 1";
        std::vector<std::pair<std::string, Value>> params;
        if (const auto inv = ctx.args.option("invoice")) {
            sql += " AND no_doc = :doc";
            params.emplace_back("doc", Value(std::to_string(number(*inv, "--invoice"))));
        }
        const auto from = ctx.args.option("from");
        const auto to = ctx.args.option("to");
        if (from.has_value() != to.has_value())
            throw UsageError("return list takes --from DATE and --to DATE together");
        if (from) {
            for (const auto& [name, value] : {std::pair{"--from", *from}, std::pair{"--to", *to}})
                if (!common::isDate(value))
                    throw UsageError(std::string(name) + " takes a date YYYY-MM-DD, not '" + value +
                                     "'");
            sql += " AND dateTran >= :d1 AND dateTran <= :d2";
            params.emplace_back("d1", Value(*from));
            params.emplace_back("d2", Value(*to));
        }
        sql += " ORDER BY id";
        const Rows rows = read(dm.connection(), sql, params);
        ctx.printRows(rows.columns, rows.rows);
        return kExitOk;
    }
    if (sub == "new") {
        const auto invoice = ctx.args.option("invoice");
        if (!invoice) throw UsageError("return new needs --invoice ID (the sales invoice)");
        const std::int64_t invoiceId = number(*invoice, "--invoice");
        // With no sales invoice at all the returns say so themselves.
        const bool anyInvoice =
            data::queryScalar(dm.connection(), "SELECT EXISTS (SELECT 1 FROM Looksys)").toInt() !=
            0;
        if (anyInvoice && !showInvoice(ctx, s, invoiceId)) return kExitRefused;
        r.showing();
        if (!r.addForShownInvoice()) return kExitRefused;
        printReturn(ctx, r.header().integer("id"));
        return kExitOk;
    }

    const std::int64_t id = number(ctx.args.at(1, "the return number"), "the return number");
    r.showing();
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
        if (line.has_value() == item.has_value())
            throw UsageError("return add needs --line SALES_LINE_ID or --item ITEM_ID --qty Q");
        std::optional<double> quantity;
        if (qty) {
            const auto parsed = common::parseQuantity(*qty);
            if (!parsed.ok || !parsed.value)
                throw UsageError(std::string(sales::kBadQuantity) + ": " + *qty);
            quantity = *parsed.value;
        }
        const auto invoice = r.invoiceOf();
        if (invoice && !showInvoice(ctx, s, *invoice)) return kExitRefused;
        if (line) {
            if (!invoice) {
                ctx.ui->warn("فاتورة المردودات لا تحمل رقم فاتورة مبيعات / the return keeps no "
                             "sales invoice");
                return kExitRefused;
            }
            const std::int64_t lineId = number(*line, "--line");
            if (!s.lines().locate("id", integer(lineId))) {
                ctx.ui->warn("السطر غير موجود في الفاتورة / no such line in the invoice: " +
                             std::to_string(lineId));
                return kExitRefused;
            }
            if (!(quantity ? r.copySalesLine(*quantity) : r.copySalesLine()))
                throw Refused("refused");
        } else {
            if (!qty) throw UsageError("return add --item needs --qty Q");
            const std::string unit = ctx.args.option("unit", "piece");
            if (unit != "piece" && unit != "box") throw UsageError("--unit is piece or box");
            const std::int64_t itemId = number(*item, "--item");
            auto& found = *dm.ABSQuery_FIND_ITEM_byname;
            bool missing = false;
            ctx.ui->modals["F_QUERY_FIND_ITEM"] = [&found, &missing, itemId] {
                found.close();
                found.setParam("S121", Value("%"));
                found.setParam("v121", Value("%"));
                found.open();
                missing = !found.locate("ID", integer(itemId));
                return missing ? Answer::Cancel : Answer::Ok;
            };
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
        ctx.ui->yes = ctx.args.flag("yes");
        if (!r.post()) throw Refused("refused");
        printReturn(ctx, id);
        return kExitOk;
    }
    if (sub == "delete") {
        const auto code = supervisorCode(ctx);
        if (!code)
            throw UsageError(
                "return delete needs the supervisor code: --code CODE, ZUMRAQA_CODE or a terminal");
        ctx.ui->code = *code;
        ctx.ui->yes = ctx.args.flag("yes");
        if (!r.deleteReturn()) {
            ctx.ui->warn("لم تحذف فاتورة المردودات / the return was not deleted");
            return kExitRefused;
        }
        ctx.ui->inform("تم حذف فاتورة المردودات / return deleted: " + std::to_string(id));
        return kExitOk;
    }
    throw UsageError("unknown sub-command " + sub);
}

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
