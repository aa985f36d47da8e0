// Renders a report template from fixture data to PDF or PNG pages, without a database.
#include "cli.h"

#ifndef ZUMRAQA_WITHOUT_REPORTS

#include "reports/fonts.h"
#include "reports/layout.h"
#include "reports/report_output.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"

#include <QGuiApplication>

#include <iostream>
#include <memory>

#include "report_app.h"

namespace zumraqa::cli {
namespace {

// Qt's complaint about a missing runtime folder means nothing to a command that only writes files.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Only messages starting with this prefix are dropped. The rest go to stderr, which keeps
    // stdout for the command's result.
    if (message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR"))) return;
    std::cerr << qFormatLogMessage(type, context, message).toStdString() << "\n";
}
} // namespace

// A null result means an application already exists, not that creation failed. Otherwise the
// caller owns the new one and must keep it alive until its Qt work is done.
std::unique_ptr<QGuiApplication> reportApplication() {
    if (QCoreApplication::instance()) return nullptr;
    // Qt picks its platform plugin while QGuiApplication is constructed, so this has to come
    // first. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    // QGuiApplication keeps a reference to argc and uses argv for its whole life. These are static
    // because the application outlives this function.
    static int argc = 1;
    static char name[] = "zumraqa-cli";
    static char* argv[] = {name, nullptr};
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    reports::installFontSubstitutions();
    return app;
}

namespace {

// Checks the options, finds the template, lays it out once with the fixture and writes the files
// asked for. --pdf and --png may be given together.
int runReport(Context& ctx) {
    const std::string name = ctx.args.at(0, "TEMPLATE");
    auto fixture = ctx.args.option("data");
    auto pdf = ctx.args.option("pdf");
    auto png = ctx.args.option("png");
    if (!fixture) throw UsageError("report needs --data FIXTURE.json");
    if (!pdf && !png) throw UsageError("report needs --pdf OUT.pdf or --png PREFIX");
    // The resolution is used for the PNG pages only; the PDF is written without it.
    int dpi = 150;
    if (auto d = ctx.args.option("dpi")) {
        try {
            dpi = std::stoi(*d);
        } catch (const std::exception&) {
            // Zero lies below the minimum of 36, so text that is no number ends in the same usage
            // message as a number out of range.
            dpi = 0;
        }
        if (dpi < 36 || dpi > 1200) throw UsageError("--dpi takes a number from 36 to 1200");
    }
    // Held in a local until the function returns, so the application outlives the document and the
    // drawing done inside the try block.
    auto app = reportApplication();

    const QString path = reports::findTemplate(QString::fromStdString(name));
    if (path.isEmpty())
        throw UsageError("no template " + name + " (looked in " +
                         reports::templateDirectories().join(QStringLiteral(", ")).toStdString() +
                         ")");
    // The usage checks stay outside this block so that UsageError reaches the caller instead of
    // being printed here as a plain failure.
    try {
        reports::ReportTemplate report = reports::loadTemplate(path);
        reports::ReportData data = reports::loadFixture(QString::fromStdString(*fixture));
        reports::LayoutOptions options;
        // Progress is shown only when the total passes 2000, so a short report prints none. The
        // lambda holds ctx by reference, which outlives the layout call.
        options.progress = [&](qsizetype done, qsizetype total) {
            if (total > 2000) ctx.ui->progress("report", done, total);
            return true;
        };
        // Both writers get this one document, so the PDF and the PNG pages have the same page
        // breaks.
        reports::Document doc = reports::layoutReport(report, data, options);
        if (pdf) reports::writePdf(doc, QString::fromStdString(*pdf));
        QStringList pngs;
        // Runs after the PDF is written: if this step throws, the command fails but the PDF
        // remains on disk.
        if (png) pngs = reports::writePngs(doc, QString::fromStdString(*png), dpi);
        // JSON gives the template name and page count only. The text form also names the files
        // written.
        if (ctx.json) {
            *ctx.out << "{\"template\": \"" << report.name.toStdString()
                     << "\", \"pages\": " << doc.pages.size() << "}\n";
        } else {
            *ctx.out << report.name.toStdString() << ": " << doc.pages.size()
                     << (doc.pages.size() == 1 ? " page" : " pages");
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

const Registrar report{
    {"report",
     "render a report template from fixture data to PDF or PNG pages",
     "report TEMPLATE --data FIXTURE.json (--pdf OUT.pdf | --png PREFIX) [--dpi N]\n"
     "  TEMPLATE is a file or a name under the templates folder, e.g. sales/invoice_a5;\n"
     "  the fixture names each dataset's rows: {\"frxd_z\": [{\"items\": ...}]}",
     {"data", "pdf", "png", "dpi"},
     {},
     runReport}};

} // namespace
} // namespace zumraqa::cli

#endif
