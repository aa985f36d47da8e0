// `sale email`: the A5 invoice sent as a PDF, by SMTP or through the user's mail program.
#include "cli.h"
#include "sale_subcommands.h"
#include "sales/invoice_mail.h"
#include "sales/sales.h"

#ifndef ZUMRAQA_WITHOUT_REPORTS
#include "report_app.h"
#include "sales/invoice_print.h"
#include "sales/invoice_reports.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace zumraqa::cli {
namespace {

// A folder of our own for the PDF (owner only).
std::filesystem::path mailFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zumraqa-mail-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder for the PDF");
    return pattern;
}

int runEmail(Context& ctx, sales::Sales& s, std::int64_t) {
    sales::MailSettings settings;
    sales::InvoiceMail mail;
    try {
        settings = sales::MailSettings::from(ctx.settings);
        mail = sales::invoiceMail(s, settings, ctx.args.option("to", ""));
    } catch (const sales::MailError& e) {
        ctx.ui->warn(e.what());
        return kExitRefused;
    }
    auto app = reportApplication();
    const std::filesystem::path folder = mailFolder();
    const std::string pdf = (folder / mail.attachmentName).string();
    const bool smtp = !settings.smtpServer.empty();
    try {
        // As the print button prepares it: balances, QR and the header saved.
        sales::InvoicePrint print;
        print.showing();
        print.prepare(s);
        sales::writeInvoicePdf(s.dm(), print, QString::fromStdString(pdf));
        sales::sendInvoiceMail(settings, mail, pdf);
    } catch (const std::exception& e) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        *ctx.err << e.what() << "\n";
        return kExitFailure;
    }
    // The mail program reads the attachment when the user sends, after xdg-email has
    // returned: its copy stays in the temporary folder.
    if (smtp) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    if (ctx.json) {
        ctx.printObject({{"to", data::Value(mail.to)},
                         {"subject", data::Value(mail.subject)},
                         {"via", data::Value(std::string(smtp ? "smtp" : "xdg-email"))}});
    } else {
        *ctx.out << (smtp ? "تم ارسال البريد / e-mail sent" : "فتح برنامج البريد / opened in the mail program: " + pdf)
                 << "\n"
                 << "to: " << mail.to << "\n"
                 << "subject: " << mail.subject << "\n";
    }
    return kExitOk;
}

const SaleSubcommandRegistrar emailReg{"email", {runEmail}};

} // namespace
} // namespace zumraqa::cli
#endif
