// The 80 mm till receipt of a 10-line invoice written to PDF from the sales screen, beside the
// bare SQL that reads the same rows (header with its cashier and payment method, lines, sum,
// company). The receipt only reads.
#include "bench_support.h"
#include "data/data_module.h"
#include "sales/receipt_report.h"
#include "sales/sales.h"
#include "shell/interaction.h"

#include <QDir>
#include <benchmark/benchmark.h>
#include <string>

namespace zumraqa::bench {
namespace {

using data::Value;

// The unnamed namespace keeps this and invoiceToPrint apart from the functions of the same names
// in the A5 benchmark.
constexpr int kLines = 10;

// The latest invoice with kLines lines, else the one nearest to that; 0 when there is none.
std::int64_t invoiceToPrint(data::Connection& c) {
    // Ranks by distance from :k, then by the higher id_m: counts 9 and 11 are both 1 away from 10,
    // so the later invoice wins. Grouping the lines leaves out invoices that have none.
    auto st = c.prepare(
        "SELECT id_m, count(*) AS n FROM d_z GROUP BY id_m HAVING n > 0 "
        "ORDER BY abs(n - :k), id_m DESC LIMIT 1");
    st->bind("k", Value(kLines));
    return st->step() ? st->column(0).toInt() : 0;
}

QString pdfPath() { return QDir::temp().filePath(QStringLiteral("zumraqa-receipt-bench.pdf")); }

void printReceipt(benchmark::State& state) {
    data::DataModule dm(openDatabase());
    dm.create();
    shell::ScriptedInteraction ui;
    sales::Sales s(dm, ui, [] { return std::int64_t{1}; });
    s.showing();
    const std::int64_t id = invoiceToPrint(dm.connection());
    // The id comes from the lines table, so the header may still not be found; that skips the run
    // too.
    if (!id || !s.header().locate("id", Value(static_cast<long long>(id)))) {
        state.SkipWithError("no invoice with lines");
        return;
    }
    const double totBefore = s.header().amount("Tot");
    // No invoice is passed: the receipt depends on the header having been located above. The
    // screen's setup stays outside the time.
    for (auto _ : state)
        sales::writeReceiptPdf(dm, pdfPath());
    // Compares only the header's total, read from the same dataset as before the loop.
    if (s.header().amount("Tot") != totBefore) state.SkipWithError("the receipt changed the invoice");
    state.counters["lines"] = static_cast<double>(s.lineCount());
}

void printReceiptBareSql(benchmark::State& state) {
    auto c = openDatabase();
    const std::int64_t id = invoiceToPrint(*c);
    if (!id) {
        state.SkipWithError("no invoice with lines");
        return;
    }
    std::int64_t rows = 0;
    for (auto _ : state) {
        ReadTransaction tx(*c);
        const Value key(static_cast<long long>(id));
        // The left joins keep the header row even when its cashier or payment method has no match.
        readFirst(*c,
                  "SELECT L.*, U.UserName, T.Type_Pay FROM Looksys L LEFT JOIN users U ON U.id = L.user_id "
                  "LEFT JOIN Type_Pay T ON T.id = L.idDisplay WHERE L.id = :id",
                  1, {{"id", key}});
        // Counts the header just read and restarts the count for this pass. Ten lines, one sum and
        // one company row bring it to 1 + 10 + 1 + 1 = 13.
        rows = 1;
        auto lines = c->prepare("SELECT * FROM d_z WHERE id_m = :id ORDER BY id");
        lines->bind("id", key);
        rows += readRows(*lines, 1000);
        auto sum = c->prepare("SELECT sum(amount) FROM d_z WHERE id_m = :id");
        sum->bind("id", key);
        rows += readRows(*sum, 1);
        auto company = c->prepare("SELECT * FROM infoCompany LIMIT 1");
        rows += readRows(*company, 1);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Runs during static initialisation, ahead of main; both benchmarks get the same 50 passes, so
// their times rest on equal samples.
const bool registered = [] {
    benchmark::RegisterBenchmark("Receipt/80mm_pdf_10_lines", printReceipt)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(50);
    benchmark::RegisterBenchmark("Receipt/bare_sql", printReceiptBareSql)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(50);
    return true;
}();

} // namespace
} // namespace zumraqa::bench
