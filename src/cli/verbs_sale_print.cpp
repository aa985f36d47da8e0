// `sale print` and `sale qr`: the printed A5 invoice and its QR code.
#include "cli.h"
#include "sale_subcommands.h"
#include "peripherals/png_writer.h"
#include "sales/invoice_print.h"
#include "sales/sales.h"

#ifndef ZUMRAQA_WITHOUT_REPORTS
#include "report_app.h"
#include "reports/report_output.h"
#include "reports/report_template.h"
#include "sales/invoice_reports.h"
#endif

#include <stdexcept>

namespace zumraqa::cli {
namespace {

// Runs two sub-commands on the invoice that the `sale` verb has already looked up, so both read
// the current row of `s`. One prints the text of the invoice's QR code and, if asked, writes its
// image to a file. The other prepares the invoice as a print, lays it out once and writes that
// layout as PDF, as PNG pages or as both. The registrars at the end enter both under their names,
// where `sale` looks for a sub-command it does not handle itself.
int runQr(Context& ctx, sales::Sales& s, std::int64_t) {
    const sales::InvoiceQr qr = sales::currentInvoiceQr(s.header());
    if (const auto png = ctx.args.option("png")) {
        // The empty image matters only when a file was asked for: without --png the text is still
        // printed and the verb succeeds.
        if (qr.png.empty()) {
            ctx.ui->warn("no symbol: the invoice's QR text cannot be encoded");
            return kExitRefused;
        }
        peripherals::writeFile(*png, qr.png);
    }
    if (ctx.json)
        ctx.printObject({{"qr", data::Value(qr.text)}});
    else
        *ctx.out << qr.text << "\n";
    return kExitOk;
}

#ifndef ZUMRAQA_WITHOUT_REPORTS
int runPrint(Context& ctx, sales::Sales& s, std::int64_t) {
    const auto pdf = ctx.args.option("pdf");
    const auto png = ctx.args.option("png");
    // Checked before prepare(), so a command without an output file leaves the invoice's header
    // unsaved.
    if (!pdf && !png) throw UsageError("sale print needs --pdf FILE or --png PREFIX");
    auto app = reportApplication();
    // As the print button does: balances, QR and the header saved, then the A5 template.
    sales::InvoicePrint print;
    print.showing();
    print.prepare(s);
    // The handlers cover layout and writing only; an exception from prepare() above goes on to the
    // caller.
    try {
        const reports::Document doc = sales::layoutInvoice(s.dm(), print);
        if (pdf) reports::writePdf(doc, QString::fromStdString(*pdf));
        QStringList pngs;
        if (png) pngs = reports::writePngs(doc, QString::fromStdString(*png), 150);
        if (ctx.json) {
            std::vector<std::pair<std::string, data::Value>> fields;
            if (pdf) fields.emplace_back("pdf", data::Value(*pdf));
            // The first page keeps the plain name and the others are numbered from 2: three pages
            // give png, png2 and png3.
            for (qsizetype i = 0; i < pngs.size(); ++i)
                fields.emplace_back(i == 0 ? std::string("png") : "png" + std::to_string(i + 1),
                                    data::Value(pngs[i].toStdString()));
            ctx.printObject(fields);
        } else {
            *ctx.out << "frxReport1: " << doc.pages.size() << (doc.pages.size() == 1 ? " page" : " pages");
            if (pdf) *ctx.out << ", " << *pdf;
            for (const QString& p : pngs)
                *ctx.out << ", " << p.toStdString();
            *ctx.out << "\n";
        }
        return kExitOk;
    } catch (const reports::TemplateError& e) {
        *ctx.err << e.what() << "\n";
        return kExitFailure;
    } catch (const std::runtime_error& e) {
        *ctx.err << e.what() << "\n";
        return kExitFailure;
    }
}

const SaleSubcommandRegistrar printReg{"print", {runPrint}};
#endif

const SaleSubcommandRegistrar qrReg{"qr", {runQr}};

} // namespace
} // namespace zumraqa::cli
