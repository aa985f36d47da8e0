// sale receipt: the 80 mm till receipt of one invoice, to a PDF file or a receipt printer.
#include "cli.h"

#ifndef ZUMRAQA_WITHOUT_REPORTS

#include "report_app.h"
#include "sale_subcommands.h"
#include "reports/json_reader.h"
#include "sales/receipt_report.h"
#include "sales/sales.h"

namespace zumraqa::cli {
namespace {

// Sends the receipt of the invoice `s` stands on either to a PDF file or to a printer, never to
// both. The options are settled first, so a usage error comes before the report application is
// started. A printer problem ends as a refusal, a template or other runtime error as a failure.
int runReceipt(Context& ctx, sales::Sales& s, std::int64_t id) {
    const auto pdf = ctx.args.option("pdf");
    const auto printer = ctx.args.option("printer");
    // The `sale` verb shares one option list among its sub-commands, so --png does get this far;
    // it is refused here instead of being ignored.
    if (ctx.args.option("png")) throw UsageError("sale receipt ID --pdf FILE | --printer NAME (no --png)");
    if (pdf && printer) throw UsageError("sale receipt takes --pdf FILE or --printer NAME, not both");
    std::string printerName;
    if (!pdf) {
        // The stored setting is read only when --printer is absent. An empty --printer does not
        // fall back to it and ends in the error below.
        printerName = printer ? *printer : ctx.settings.get(sales::kReceiptPrinterSetting);
        if (printerName.empty())
            throw UsageError(std::string("sale receipt ID needs --pdf FILE or --printer NAME; no receipt printer is set (") +
                             sales::kReceiptPrinterSetting + ")");
    }
    auto app = reportApplication();
    try {
        if (pdf) {
            sales::writeReceiptPdf(s.dm(), QString::fromStdString(*pdf));
            ctx.printObject({{"pdf", data::Value(*pdf)}});
        } else {
            sales::printReceipt(s.dm(), QString::fromStdString(printerName));
            ctx.printObject({{"printer", data::Value(printerName)}});
        }
        return kExitOk;
    } catch (const sales::ReceiptPrinterError& e) {
        ctx.ui->warn(e.what());
        return kExitRefused;
    } catch (const reports::TemplateError& e) {
        *ctx.err << e.what() << "\n";
        return kExitFailure;
    } catch (const std::runtime_error& e) {
        *ctx.err << "invoice " << id << ": " << e.what() << "\n";
        return kExitFailure;
    }
}

const SaleSubcommandRegistrar receipt{"receipt", {runReceipt}};

} // namespace
} // namespace zumraqa::cli

#endif
