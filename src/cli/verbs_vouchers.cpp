// Receipt and payment vouchers: entered, changed, listed, printed, posted and deleted through
// the same operations as their screens.
#include "accounts/vouchers.h"
#include "cli.h"
#include "common/text.h"
#include "stock/xlsx_export.h"
#include "voucher_list.h"

#ifndef ZUMRAQA_WITHOUT_REPORTS
#include "accounts/voucher_reports.h"
#include "report_app.h"
#include "reports/report_output.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"
#endif

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zumraqa::cli {
namespace {

using accounts::VoucherKind;
using data::Value;
using shell::Answer;

struct Kind {
    VoucherKind kind;
    const char* verb;
    const char* right; // the right of the kind's screen
    const char* noun;
};

constexpr Kind kReceipt{VoucherKind::Receipt, "receipt", "B_in_money", "receipt"};
constexpr Kind kPayment{VoucherKind::Payment, "payment", "B_out_money", "payment"};

// The fields of one voucher as its dataset holds them, lookups and amount in words included.
const std::vector<std::string>& voucherFields() {
    static const std::vector<std::string> f = {
        "id",      "no_st", "value1",          "notes",           "TranDate",    "Type_Pay",
        "USer_id", "flag",  "Lookup_Type_Pay", "Lookup_Customer", "Lookup_User", "AmountText"};
    return f;
}

// The current voucher of the kind's dataset.
void printVoucher(Context& ctx, accounts::Vouchers& v) {
    auto& t = v.table();
    std::vector<std::pair<std::string, Value>> out;
    for (const auto& name : voucherFields()) {
        Value value = t.value(name);
        // Nothing but a post sets the flag: an empty one is "not posted".
        if (name == "flag") value = integer(value.isNull() ? 0 : value.toBool());
        out.emplace_back(name, value);
    }
    ctx.printObject(out);
}

// What `new` and `edit` type into the voucher; checked for form before anything is written,
// the values themselves by the vouchers' own setters.
struct Changes {
    std::optional<std::int64_t> account, pay;
    std::optional<std::string> amount, date, notes;
    bool any() const { return account || pay || amount || date || notes; }
};

Changes changes(Context& ctx) {
    Changes c;
    if (const auto v = ctx.args.option("account")) c.account = documentNumber(*v, "--account");
    if (const auto v = ctx.args.option("pay")) c.pay = documentNumber(*v, "--pay");
    c.amount = ctx.args.option("amount");
    c.date = dateOption(ctx, "date");
    c.notes = ctx.args.option("notes");
    // What the notes box would not let through (the vouchers also refuse a text longer than
    // the field).
    if (c.notes) {
        if (const std::string problem = common::textProblem(*c.notes); !problem.empty()) {
            ctx.ui->warn("notes: " + problem);
            throw Refused(problem);
        }
    }
    return c;
}

// Types the changes into the voucher and stores it; any refusal leaves nothing written.
void typeAndStore(accounts::Vouchers& v, const Changes& c) {
    if (c.account && !v.setAccount(*c.account)) throw Refused("account refused");
    if (c.pay && !v.setPayType(*c.pay)) throw Refused("payment method refused");
    if (c.date && !v.setDate(*c.date)) throw Refused("date refused");
    if (c.amount && !v.setAmount(*c.amount)) throw Refused("amount refused");
    if (c.notes && !v.setNotes(*c.notes)) throw Refused("notes refused");
    if (!v.store()) throw Refused("not stored");
}

// Puts the vouchers on `id`; refuses when there is none (the vouchers say so).
void goTo(accounts::Vouchers& v, std::int64_t id) {
    if (!v.locate(id)) throw Refused("no such voucher");
}

#ifndef ZUMRAQA_WITHOUT_REPORTS
// The list laid out as layoutVoucherList does, with a progress bar: a busy shop's years of
// payments run to thousands of pages.
reports::Document layoutList(Context& ctx, const Kind& k,
                             const std::vector<accounts::VoucherRow>& rows) {
    const QString name = k.kind == VoucherKind::Receipt ? accounts::kReceiptListTemplate
                                                        : accounts::kPaymentListTemplate;
    const QString path = reports::findTemplate(name);
    if (path.isEmpty()) throw std::runtime_error("no report template " + name.toStdString());
    return layoutWithProgress(
        ctx, std::string(k.noun) + " list", [&](const reports::LayoutOptions& options) {
            return reports::layoutReport(reports::loadTemplate(path),
                                         accounts::voucherListData(ctx.dm(), k.kind, rows),
                                         options);
        });
}
#endif

int listVerb(Context& ctx, const Kind& k) {
    accounts::VoucherFilter filter;
    filter.from = dateOption(ctx, "from");
    filter.to = dateOption(ctx, "to");
    if (const auto v = ctx.args.option("pay")) filter.payType = documentNumber(*v, "--pay");
    if (const auto v = ctx.args.option("account")) filter.account = documentNumber(*v, "--account");
    const auto pdf = ctx.args.option("pdf");
    const auto xlsx = ctx.args.option("xlsx");
    if (pdf && xlsx) throw UsageError("give --pdf or --xlsx, not both");
    auto& dm = ctx.dm();
    const auto rows = accounts::listVouchers(dm.connection(), k.kind, filter);
    if (pdf) {
#ifndef ZUMRAQA_WITHOUT_REPORTS
        return writeDocumentPdf(ctx, *pdf, [&] { return layoutList(ctx, k, rows); });
#else
        throw UsageError("this build has no reports: --pdf is not available");
#endif
    }
    if (xlsx) {
        // The grid as the screen shows it: its captions and cells.
        std::vector<std::vector<Value>> cells;
        cells.reserve(rows.size());
        for (const auto& r : rows)
            cells.push_back(accounts::voucherCells(r));
        const std::string caption = "Exporting to MS Excel...";
        stock::writeXlsx(
            *xlsx, accounts::voucherColumnTitles(), cells,
            [&](long long done, long long total) { ctx.ui->progress(caption, done, total); });
        ctx.ui->progress(caption, 0, 0);
        if (ctx.json)
            ctx.printObject({{"xlsx", Value(*xlsx)},
                             {"rows", integer(static_cast<std::int64_t>(rows.size()))}});
        else
            *ctx.out << *xlsx << ": " << rows.size() << " " << k.noun
                     << (rows.size() == 1 ? "\n" : "s\n");
        return kExitOk;
    }
    ctx.printRows(voucherListColumns(), voucherListRows(rows));
    return kExitOk;
}

// The options each sub-command takes; any other is a usage error, not silently ignored.
const std::map<std::string, std::set<std::string>>& subCommandOptions() {
    static const std::map<std::string, std::set<std::string>> m = {
        {"new", {"account", "amount", "pay", "date", "notes"}},
        {"edit", {"account", "amount", "pay", "date", "notes"}},
        {"show", {}},
        {"list", {"from", "to", "pay", "account", "pdf", "xlsx"}},
        {"totals", {}},
        {"print", {"pdf"}},
        {"post", {}},
        {"delete", {"code"}},
    };
    return m;
}

int runVouchers(Context& ctx, const Kind& k) {
    const std::string sub =
        ctx.args.at(0, "the sub-command (new, edit, show, list, totals, print, post, delete)");
    const auto known = subCommandOptions().find(sub);
    if (known == subCommandOptions().end()) throw UsageError("unknown sub-command " + sub);
    std::set<std::string> options = known->second;
    options.insert({"user", "database", "key-file"});
    ctx.args.checkKnown(options, {"json", "yes"});
    ctx.requireRight(k.right);
    auto& dm = ctx.dm();
    auto& session = ctx.session();
    const std::int64_t userId = session.userId();
    // Refusals of the vouchers are the answer here: to standard error, with the warnings.
    DocumentInteraction ui(*ctx.ui);
    accounts::Vouchers v(
        dm, ui, k.kind, [userId] { return userId; }, [&session] { return session.isAdmin(); });
    // The account, method and date come from options: the pickers a new voucher opens are
    // left unanswered, the values typed afterwards through the vouchers' own checks.
    for (const char* picker : {"F_SearchByNameAcc", "F_type_pay", "F_Date"})
        ctx.ui->modals[picker] = [] { return Answer::Cancel; };
    v.created();

    if (sub == "list") return listVerb(ctx, k);
    if (sub == "totals") {
        if (k.kind != VoucherKind::Receipt)
            throw UsageError("payments have no totals; see 'payment list'");
        v.refreshTotals();
        const auto t = v.totals();
        ctx.printObject({{"Q_In_money_Sum_All", orNull(t.all)},
                         {"Q_in_money_Sum_Cash", orNull(t.cash)},
                         {"Q_in_money_Bank", orNull(t.banks)}});
        return kExitOk;
    }
    if (sub == "new") {
        const Changes c = changes(ctx);
        if (!c.account || !c.amount)
            throw UsageError(std::string(k.verb) + " new needs --account NO_ST and --amount A");
        v.showing();
        v.atomically([&] {
            if (!v.create()) throw Refused("refused");
            typeAndStore(v, c);
        });
        printVoucher(ctx, v);
        return kExitOk;
    }

    const std::int64_t id =
        documentNumber(ctx.args.at(1, "the voucher number"), "the voucher number");
    v.showing();
    goTo(v, id);
    if (sub == "show") {
        printVoucher(ctx, v);
        return kExitOk;
    }
    if (sub == "edit") {
        const Changes c = changes(ctx);
        if (!c.any())
            throw UsageError(std::string(k.verb) +
                             " edit needs --account, --amount, --pay, --date or --notes");
        v.atomically([&] {
            if (!v.edit()) throw Refused("refused");
            typeAndStore(v, c);
        });
        printVoucher(ctx, v);
        return kExitOk;
    }
    if (sub == "post") {
        if (!v.post()) throw Refused("refused");
        printVoucher(ctx, v);
        return kExitOk;
    }
    if (sub == "delete") {
        if (v.posted()) {
            // Said before the code is asked for, as the screen does.
            ctx.ui->warn(accounts::kDeletePostedVoucher);
            return kExitRefused;
        }
        const auto code = supervisorCode(ctx);
        if (!code)
            throw UsageError(
                std::string(k.verb) +
                " delete needs the supervisor code: --code CODE, ZUMRAQA_CODE or a terminal");
        ctx.ui->code = *code;
        if (!v.deleteVoucher()) {
            // A wrong code stops silently on the screen; here the caller needs to know why.
            ctx.ui->warn(
                "لم يحذف الايصال المالي / the voucher was not deleted (a wrong supervisor code, or "
                "it is no longer there): " +
                std::to_string(id));
            return kExitRefused;
        }
        ctx.ui->inform("تم حذف الايصال المالي / voucher deleted: " + std::to_string(id));
        return kExitOk;
    }
    if (sub == "print") {
        const auto pdf = ctx.args.option("pdf");
        if (!pdf) throw UsageError(std::string(k.verb) + " print needs --pdf FILE");
#ifndef ZUMRAQA_WITHOUT_REPORTS
        return writeDocumentPdf(ctx, *pdf, [&] { return accounts::layoutVoucher(dm, k.kind); });
#else
        throw UsageError("this build has no reports: --pdf is not available");
#endif
    }
    throw UsageError("unknown sub-command " + sub);
}

const std::set<std::string> kOptions = {"account", "amount", "pay", "date", "notes",
                                        "from",    "to",     "pdf", "xlsx", "code"};

const Registrar receiptVerb{
    {"receipt",
     "receipt vouchers (money received from an account): new, edit, show, list, totals, print, "
     "post, delete",
     "receipt new --account NO_ST --amount A [--pay ID] [--date YYYY-MM-DD] [--notes TEXT]\n"
     "  receipt edit ID [--account NO_ST] [--amount A] [--pay ID] [--date YYYY-MM-DD] [--notes "
     "TEXT]\n"
     "  receipt show ID\n"
     "  receipt list [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--pay ID] [--account NO_ST]\n"
     "      [--pdf FILE | --xlsx FILE]\n"
     "  receipt totals\n"
     "  receipt print ID --pdf FILE\n"
     "  receipt post ID --yes\n"
     "  receipt delete ID [--code CODE] --yes   (or the code from ZUMRAQA_CODE or a terminal)\n"
     "A new receipt is in cash (method 1) unless --pay names another; it is dated today unless\n"
     "--date says otherwise. The totals: every receipt, cash, and banks and electronic methods\n"
     "(every method but 1 and 42). Posting is for administrators; a posted receipt is neither\n"
     "changed nor deleted. Needs the receipts right.",
     kOptions,
     {},
     [](Context& ctx) { return runVouchers(ctx, kReceipt); }}};

const Registrar paymentVerb{
    {"payment",
     "payment vouchers (money paid out to an account): new, edit, show, list, print, post, delete",
     "payment new --account NO_ST --amount A --pay ID [--date YYYY-MM-DD] [--notes TEXT]\n"
     "  payment edit ID [--account NO_ST] [--amount A] [--pay ID] [--date YYYY-MM-DD] [--notes "
     "TEXT]\n"
     "  payment show ID\n"
     "  payment list [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--pay ID] [--account NO_ST]\n"
     "      [--pdf FILE | --xlsx FILE]\n"
     "  payment print ID --pdf FILE\n"
     "  payment post ID --yes\n"
     "  payment delete ID [--code CODE] --yes   (or the code from ZUMRAQA_CODE or a terminal)\n"
     "A payment needs its payment method. Changing a payment and posting are for\n"
     "administrators; a posted payment is neither changed nor deleted. Needs the payments right.",
     kOptions,
     {},
     [](Context& ctx) { return runVouchers(ctx, kPayment); }}};

} // namespace
} // namespace zumraqa::cli
