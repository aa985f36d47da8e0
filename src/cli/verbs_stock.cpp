// The stock of every item: a table, JSON, a spreadsheet or the stock report as PDF.
#include "cli.h"
#include "stock/stock.h"
#include "stock/xlsx_export.h"

#ifndef ZUMRAQA_WITHOUT_REPORTS
#include "reports/fonts.h"
#include "reports/layout.h"
#include "reports/report_data.h"
#include "reports/report_output.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"

#include "report_app.h"
#endif

namespace zumraqa::cli {
namespace {

using data::Value;

#ifndef ZUMRAQA_WITHOUT_REPORTS
// The stock report of DM.iTEMS: the quantities, or with `value` the value report.
void writeStockPdf(Context& ctx, const std::string& file, bool value) {
    const auto app = reportApplication();
    const QString path = reports::findTemplate(value ? QStringLiteral("stock/stock_value")
                                                     : QStringLiteral("stock/stock_quantities"));
    // An empty path is how findTemplate() reports a missing template. Nothing is caught in this
    // function, so the error reaches the verb's caller.
    if (path.isEmpty()) throw std::runtime_error("the stock report template is missing");
    reports::ReportData data;
    data.add(reports::adaptDataset(QStringLiteral("frxDBitem"), *ctx.dm().iTEMS,
                                   reports::RowScope::AllRows));
    reports::LayoutOptions options;
    // Progress appears only for more than 2000 rows: a total of 2000 shows nothing, 2001 does. The
    // callback returns true in both cases.
    options.progress = [&](qsizetype done, qsizetype total) {
        if (total > 2000) ctx.ui->progress("stock", done, total);
        return true;
    };
    const reports::Document doc = reports::layoutReport(reports::loadTemplate(path), data, options);
    // Called even when the list was short and no progress had been shown.
    ctx.ui->progress("stock", 0, 0);
    reports::writePdf(doc, QString::fromStdString(file));
    *ctx.out << file << ": " << doc.pages.size()
             << (doc.pages.size() == 1 ? " page\n" : " pages\n");
}
#endif

// The PDF is laid out from the iTEMS dataset and returns early. The other forms share the rows
// built from stockList() and differ only in how these are written.
int runStock(Context& ctx) {
    ctx.requireRight("B_Reports");
    auto& dm = ctx.dm();
    // Done before anything is read, since both the PDF and the list work on this data module.
    stock::installStockRules(dm, *ctx.ui);
    const auto xlsx = ctx.args.option("xlsx");
    const auto pdf = ctx.args.option("pdf");
    if (xlsx && pdf) throw UsageError("give --xlsx or --pdf, not both");
    // --value without --pdf is an error, so that nobody takes an ordinary table for the value
    // report.
    if (ctx.args.flag("value") && !pdf) throw UsageError("--value chooses the report of --pdf");
    if (pdf) {
#ifdef ZUMRAQA_WITHOUT_REPORTS
        // Only the PDF is lost in such a build; --xlsx still works here.
        throw UsageError("this build has no reports");
#else
        writeStockPdf(ctx, *pdf, ctx.args.flag("value"));
        return kExitOk;
#endif
    }
    std::vector<std::vector<Value>> rows;
    for (const auto& r : stock::stockList(dm.connection()))
        rows.push_back(stock::stockValues(r));
    std::vector<std::string> fields, titles;
    // Names and titles are collected in the order of stockColumns(), which has to match the order
    // of the values stockValues() puts in each row.
    for (const auto& c : stock::stockColumns()) {
        fields.push_back(c.field);
        titles.push_back(c.title);
    }
    if (xlsx) {
        // The worksheet is headed by the readable titles, while the table and the JSON further
        // down use the field names.
        stock::writeXlsx(*xlsx, titles, rows, [&](long long done, long long total) {
            ctx.ui->progress("Exporting to MS Excel...", done, total);
        });
        ctx.ui->progress("Exporting to MS Excel...", 0, 0);
        *ctx.out << *xlsx << ": " << rows.size() << " items\n";
        return kExitOk;
    }
    ctx.printRows(fields, rows);
    return kExitOk;
}

const Registrar stock{
    {"stock",
     "the stock of every item, as a table, JSON, a spreadsheet or a PDF report",
     "stock [--json | --xlsx FILE.xlsx | --pdf FILE.pdf [--value]]\n"
     "  Each item's opening quantity, purchases, sales, returns, current balance (boxes counted\n"
     "  in pieces), cost and stock value. --pdf prints the quantities report, with --value the\n"
     "  value report. Needs the reports right.",
     {"xlsx", "pdf"},
     {"value"},
     runStock}};

} // namespace
} // namespace zumraqa::cli
