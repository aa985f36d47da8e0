// The A5 invoice printed to PDF from the sales screen, with the customer's statement refresh,
// beside the bare SQL that reads the same rows (header, lines, statement). It stands on an
// invoice on account with about 40 lines; the print writes nothing when the invoice's total
// already follows its lines, which is checked.
#include "bench_support.h"
#include "data/data_module.h"
#include "sales/invoice_print.h"
#include "sales/invoice_reports.h"
#include "sales/sales.h"
#include "common/dates.h"
#include "shell/interaction.h"

#include <QDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace zumraqa::bench {
namespace {

using data::Value;

// Bound as :k below, so it ranks the candidate invoices and does not filter them: an invoice of
// another length can still be taken.
constexpr int kLines = 40;

// The latest invoice on account of a named customer with kLines lines, else the one with
// the most lines below that; 0 when there is none.
std::int64_t invoiceToPrint(data::Connection& c) {
    // n = :k is 1 or 0, so an exact match sorts first, then the greatest count, then the newest
    // id. Of counts 12, 40 and 55 the 40 wins; of 12, 31 and 55 the 55 does.
    auto st = c.prepare(
        "SELECT L.id, (SELECT count(*) FROM d_z WHERE id_m = L.id) AS n FROM Looksys L "
        "WHERE L.idDisplay = 4 AND L.StNo IS NOT NULL AND ifnull(L.NameSt, '') <> '' "
        "ORDER BY (n = :k) DESC, n DESC, L.id DESC LIMIT 1");
    st->bind("k", Value(kLines));
    // No row means no invoice on account with a named customer; both benchmarks take the 0 as a
    // reason to skip. An invoice without lines can still come back, with n = 0.
    return st->step() ? st->column(0).toInt() : 0;
}

// One fixed name in the system's temporary directory, so each pass writes to the same path and
// nothing here removes the file afterwards.
QString pdfPath() { return QDir::temp().filePath(QStringLiteral("zumraqa-invoice-bench.pdf")); }

void printInvoice(benchmark::State& state) {
    data::DataModule dm(openDatabase());
    dm.create();
    shell::ScriptedInteraction ui;
    sales::Sales s(dm, ui, [] { return std::int64_t{1}; });
    s.showing();
    const std::int64_t id = invoiceToPrint(dm.connection());
    // Moves the sales screen to the invoice. The print is later given the screen and not the id,
    // so this position decides what is printed.
    if (!id || !s.header().locate("id", Value(static_cast<long long>(id)))) {
        state.SkipWithError("no invoice on account with lines");
        return;
    }
    // Kept from before the timed loop, for the check of the sum here and for the check after the
    // last print.
    const double totBefore = s.header().amount("Tot");
    // The file is shared: an invoice whose total does not follow its lines would be rewritten.
    if (!s.sum().active()) s.sum().open();
    // An exact comparison of doubles: a difference in the last bit is enough to skip the run
    // before anything is printed.
    if (s.sum().amount("s") != totBefore) {
        state.SkipWithError("the invoice's total does not follow its lines; printing would rewrite it");
        return;
    }
    // Made and shown once outside the loop, so that only preparing and writing are timed.
    sales::InvoicePrint print;
    print.showing();
    for (auto _ : state) {
        // Prepared again on each pass, ahead of the writing, so the time covers the statement's
        // refresh as well as the PDF.
        print.prepare(s);
        sales::writeInvoicePdf(dm, print, pdfPath());
    }
    if (s.header().amount("Tot") != totBefore) state.SkipWithError("the print rewrote the invoice's total");
    state.counters["lines"] = static_cast<double>(s.lineCount());
    state.counters["statement_rows"] = static_cast<double>(print.statement().rows().size());
}

void printInvoiceBareSql(benchmark::State& state) {
    auto c = openDatabase();
    const std::int64_t id = invoiceToPrint(*c);
    if (!id) {
        state.SkipWithError("no invoice on account with lines");
        return;
    }
    const std::string today = common::today();
    // Both ends of the range are included further down, so 30 days back gives a statement of 31
    // days.
    const std::string from = common::addDays(today, -30);
    std::int64_t rows = 0;
    for (auto _ : state) {
        // Lives for one pass, so its start and end are part of the measured time.
        ReadTransaction tx(*c);
        const FirstRow head = readFirst(*c, "SELECT * FROM Looksys WHERE id = :id", 1, {{"id", Value(static_cast<long long>(id))}});
        auto lines = c->prepare("SELECT * FROM d_z WHERE id_m = :id ORDER BY id");
        lines->bind("id", Value(static_cast<long long>(id)));
        // Assigned, not added: the count starts afresh on each pass, and the header read above is
        // not in it.
        rows = readRows(*lines, 1000);
        auto sum = c->prepare("SELECT sum(amount) FROM d_z WHERE id_m = :id");
        sum->bind("id", Value(static_cast<long long>(id)));
        rows += readRows(*sum, 1);
        // Cannot be NULL here, because invoiceToPrint takes only invoices whose StNo is set.
        const Value account = head["StNo"];
        auto acc = c->prepare("SELECT * FROM STUDENT WHERE no_st = :a");
        acc->bind("a", account);
        rows += readRows(*acc, 1);
        // The balance before the range, as two columns of three sums each. total() gives 0.0 where
        // sum() would give NULL, so one empty table does not turn the whole addition into NULL.
        // Rows without a date count as earlier than :d1.
        auto before = c->prepare(
            "SELECT"
            " (SELECT total(Tot) FROM Looksys WHERE StNo = :a AND idDisplay = 4 AND ifnull(dateTran, '') < :d1)"
            " + (SELECT total(Tot) FROM Looksys3 WHERE StNo = :a AND idDisplay = 4 AND ifnull(dateTran, '') < :d1)"
            " + (SELECT total(value1) FROM out_money WHERE no_st = :a AND ifnull(TranDate, '') < :d1),"
            " (SELECT total(Tot) FROM Looksys1 WHERE StNo = :a AND idDisplay = 4 AND ifnull(dateTran, '') < :d1)"
            " + (SELECT total(Tot) FROM Looksys2 WHERE StNo = :a AND idDisplay = 4 AND ifnull(dateTran, '') < :d1)"
            " + (SELECT total(value1) FROM in_money WHERE no_st = :a AND ifnull(TranDate, '') < :d1)");
        before->bind("a", account);
        before->bind("d1", Value(from));
        rows += readRows(*before, 1);
        // The movements inside the range. The bound >= :d1 meets the < :d1 above without overlap,
        // and rows without a date fail both comparisons, so they count only in the balance before.
        // The constants 0 to 5 mark the source table; ORDER BY 3, 1, 2 sorts by date, then source,
        // then id.
        auto range = c->prepare(
            "SELECT 0 AS src, id, dateTran, Tot FROM Looksys"
            " WHERE StNo = :a AND idDisplay = 4 AND dateTran >= :d1 AND dateTran <= :d2"
            " UNION ALL SELECT 1, id, dateTran, Tot FROM Looksys1"
            " WHERE StNo = :a AND idDisplay = 4 AND dateTran >= :d1 AND dateTran <= :d2"
            " UNION ALL SELECT 2, id, dateTran, Tot FROM Looksys2"
            " WHERE StNo = :a AND idDisplay = 4 AND dateTran >= :d1 AND dateTran <= :d2"
            " UNION ALL SELECT 3, id, dateTran, Tot FROM Looksys3"
            " WHERE StNo = :a AND idDisplay = 4 AND dateTran >= :d1 AND dateTran <= :d2"
            " UNION ALL SELECT 4, id, TranDate, value1 FROM in_money"
            " WHERE no_st = :a AND TranDate >= :d1 AND TranDate <= :d2"
            " UNION ALL SELECT 5, id, TranDate, value1 FROM out_money"
            " WHERE no_st = :a AND TranDate >= :d1 AND TranDate <= :d2"
            " ORDER BY 3, 1, 2");
        range->bind("a", account);
        range->bind("d1", Value(from));
        range->bind("d2", Value(today));
        rows += readRows(*range, 100000);
        auto company = c->prepare("SELECT * FROM infoCompany LIMIT 1");
        rows += readRows(*company, 1);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Initialised before main, which is how the benchmarks get registered without a call from
// elsewhere. Iterations(20) fixes the number of passes instead of letting the library choose it.
const bool registered = [] {
    benchmark::RegisterBenchmark("InvoicePrint/a5_pdf_with_statement", printInvoice)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("InvoicePrint/bare_sql", printInvoiceBareSql)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    return true;
}();

} // namespace
} // namespace zumraqa::bench
