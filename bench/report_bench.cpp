// A 1,000-row list to PDF: the item list of the catalogue, laid out and written.
#include "reports/fonts.h"
#include "reports/layout.h"
#include "reports/report_output.h"
#include "reports/template_paths.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace zumraqa::reports;

// Builds the rows in memory, so no database is involved. Values are given by position and must
// keep the order of the field names.
ReportData itemRows(int count) {
    ReportDataset ds(QStringLiteral("frxDBitems"),
                     {QStringLiteral("ID_ITEM"), QStringLiteral("ITEM"),
                      QStringLiteral("PRICE_ONE"), QStringLiteral("Rate")});
    // Arabic and Latin names are mixed, so the layout meets text of both directions.
    const QStringList names = {QStringLiteral("زيت محرك 5W-30 عبوة 4 لتر"),
                               QStringLiteral("فلتر زيت"), QStringLiteral("Brake pads front"),
                               QStringLiteral("شمعات احتراق NGK")};
    // Row 0 gets code 62100000, price 12.5 and rate 10.25; row 999 gets 62100999, 1011.5 and
    // 1009.25. The names repeat every four rows.
    for (int i = 0; i < count; ++i)
        ds.appendRow(
            {QStringLiteral("62%1").arg(100000 + i), names[i % names.size()], 12.5 + i, 10.25 + i});
    ReportData data;
    data.add(ds);
    return data;
}

// Template and rows are made once before the loop, so only the layout is timed.
void BM_ItemList1000_Layout(benchmark::State& state) {
    ReportTemplate t = loadTemplate(findTemplate(QStringLiteral("stock/item_list")));
    ReportData data = itemRows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Document doc = layoutReport(t, data);
        benchmark::DoNotOptimize(doc.pages.size());
    }
}

void BM_ItemList1000_ToPdf(benchmark::State& state) {
    // Removed with the PDF in it when the function returns.
    QTemporaryDir dir;
    ReportTemplate t = loadTemplate(findTemplate(QStringLiteral("stock/item_list")));
    ReportData data = itemRows(static_cast<int>(state.range(0)));
    std::size_t pages = 0;
    for (auto _ : state) {
        // Laid out again on each pass, so this time less that of the layout benchmark is roughly
        // the cost of writing.
        Document doc = layoutReport(t, data);
        writePdf(doc, dir.filePath(QStringLiteral("items.pdf")));
        pages = doc.pages.size();
    }
    state.counters["pages"] = static_cast<double>(pages);
}

// The argument reaches the function as state.range(0), the row count.
BENCHMARK(BM_ItemList1000_Layout)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemList1000_ToPdf)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before the QGuiApplication, which reads the variable when constructed. A platform
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    installFontSubstitutions();
    // Takes the library's own flags out of argv before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
