// Templates: the shipped ones load, and mistakes are reported at their file, line and column.
#include "report_test_support.h"
#include "reports/layout.h"
#include "reports/template_paths.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace zumraqa::reports {
namespace {

using namespace test;

// Reads templates from shipped files, inline JSON and a file on disk, and checks the pages they
// give or the errors they raise. In the error tests the call must throw TemplateError, ADD_FAILURE
// marks one that returns, and the handler compares the message and the place, with lines and
// columns counted from 1. A field the data lacks is found only by layoutReport, the other mistakes
// while reading. The last test sets an environment variable for the whole process and clears it
// again.
TEST(ReportTemplate, ShippedTemplatesLoadWithTheirPages) {
    struct Case {
        const char* name;
        const char* reportName;
        double width, height, margin;
    } cases[] = {
        {"sales/invoice_a5", "frxReport1", 148, 210, 5},
        {"stock/item_list", "frxReport1", 215.9, 279.4, 10},
        {"stock/barcode_label", "frxReport_Barcode", 30, 30, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportTemplate t = shippedTemplate(QString::fromUtf8(c.name));
        EXPECT_EQ(t.name, QString::fromUtf8(c.reportName));
        EXPECT_DOUBLE_EQ(t.page.width, c.width);
        EXPECT_DOUBLE_EQ(t.page.height, c.height);
        EXPECT_DOUBLE_EQ(t.page.left, c.margin);
        EXPECT_DOUBLE_EQ(t.page.bottom, c.margin);
    }
}

// Landscape swaps the sides of the named paper, so A5 at 148 x 210 becomes 210 wide and 148 high.
// Custom paper takes its sides as given, and margins may be one number instead of an object,
// checked here on the right side.
TEST(ReportTemplate, OrientationAndCustomPaper) {
    ReportTemplate a =
        inlineTemplate(QStringLiteral(R"({"page": {"paper": "A5", "orientation": "landscape",
        "margins": {"left": 10, "right": 10, "top": 10, "bottom": 8.5}}, "bands": []})"));
    EXPECT_DOUBLE_EQ(a.page.width, 210);
    EXPECT_DOUBLE_EQ(a.page.height, 148);
    EXPECT_DOUBLE_EQ(a.page.bottom, 8.5);
    ReportTemplate b =
        inlineTemplate(QStringLiteral(R"({"page": {"paper": "Custom", "width": 80, "height": 215.9,
        "margins": 0.1}, "bands": []})"));
    EXPECT_DOUBLE_EQ(b.page.width, 80);
    EXPECT_DOUBLE_EQ(b.page.right, 0.1);
}

// The column depends on the mistake. A syntax error points at the character where something else
// was expected: column 27 is the quote opening "height" where a comma is missing, and column 26
// lies inside a text, at the A of Amount. A bad value or an unknown property is marked at its own
// opening quote. A missing property, or a formula naming a band that does not exist, is marked at
// the brace that opens the object.
TEST(ReportTemplate, MistakesNameTheirPlace) {
    struct Case {
        const char* json;
        int line, column;
        const char* message;
    } cases[] = {
        {"{\n  \"bands\": [\n    {\"type\": \"pageHeader\" \"height\": 5}\n  ]\n}", 3, 27,
         "expected '}'"},
        {"{\"bands\": [\n {\"type\": \"pagefooter\", \"height\": 5}]}", 2, 11, "is not one of"},
        {"{\"bands\": [{\"type\": \"pageHeader\", \"height\": 5,\n  \"objects\": [{\"type\": "
         "\"text\", \"x\": 0, "
         "\"y\": 0, \"w\": 5, \"h\": 5, \"txt\": \"a\"}]}]}",
         2, 64, "unknown property \"txt\""},
        {"{\"bands\": [{\"type\": \"pageHeader\", \"height\": 5,\n  \"objects\": [{\"type\": "
         "\"text\", \"x\": 0, "
         "\"y\": 0, \"w\": 5, \"h\": 5,\n  \"text\": \"Total [frxd_z.Amount]\"}]}]}",
         3, 26, "expected '\"'"},
        {"{\"bands\": [{\"type\": \"reportSummary\", \"height\": 5,\n  \"objects\": [{\"type\": "
         "\"text\", \"x\": 0, "
         "\"y\": 0, \"w\": 5, \"h\": 5, \"text\": \"[SUM(<a.\\\"b\\\">,MasterData2)]\"}]}]}",
         2, 15, "no master data band named MasterData2"},
        {"{\"page\": {\"paper\": \"B5\"}, \"bands\": []}", 1, 20, "unknown paper"},
        {"{\"bands\": [{\"type\": \"pageHeader\", \"height\": 5, \"objects\": [\n  {\"type\": "
         "\"text\", \"x\": 0, "
         "\"y\": 0, \"w\": 5, \"text\": \"a\"}]}]}",
         2, 3, "needs \"h\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            inlineTemplate(QString::fromUtf8(c.json));
            ADD_FAILURE() << "no error";
        } catch (const TemplateError& e) {
            EXPECT_EQ(e.file(), QStringLiteral("inline.json"));
            EXPECT_EQ(e.place().line, c.line) << e.what();
            EXPECT_EQ(e.place().column, c.column) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.what();
        }
    }
}

TEST(ReportTemplate, AFieldTheDataLacksIsReportedAtItsObject) {
    ReportTemplate t =
        inlineTemplate(QStringLiteral("{\"bands\": [\n{\"type\": \"masterData\", \"dataset\": "
                                      "\"frxd_z\", \"height\": 6, \"objects\": [\n"
                                      "  {\"type\": \"text\", \"x\": 0, \"y\": 0, \"w\": 20, "
                                      "\"h\": 6, \"text\": \"[frxd_z.\\\"Amont\\\"]\"}]}]}"));
    ReportData data;
    data.add(invoiceLines(2));
    try {
        layoutReport(t, data);
        ADD_FAILURE() << "no error";
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.place().line, 3);
        EXPECT_EQ(e.place().column, 3);
        EXPECT_TRUE(e.message().contains(QStringLiteral("no field \"Amont\""))) << e.what();
    }
}

TEST(ReportTemplate, FileErrorsNameTheFile) {
    QString path = tempDir() + QStringLiteral("/broken.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\n  \"bands\": [\n    {\"type\": \"columnHeader\", \"height\": -6}\n  ]\n}\n");
    // Closed before loading, so the buffered bytes are written out when loadTemplate opens the
    // file.
    f.close();
    try {
        loadTemplate(path);
        ADD_FAILURE() << "no error";
    } catch (const TemplateError& e) {
        // The whole text is compared: path, line, column, message. Column 40 is the minus sign of
        // -6.
        EXPECT_EQ(std::string(e.what()),
                  (path + QStringLiteral(":3:40: negative height")).toStdString());
    }
}

TEST(ReportTemplate, FoundByNameOrPathAndThroughTheEnvironment) {
    EXPECT_TRUE(findTemplate(QStringLiteral("sales/invoice_a5"))
                    .endsWith(QStringLiteral("sales/invoice_a5.json")));
    EXPECT_TRUE(findTemplate(QStringLiteral("sales/nothing")).isEmpty());
    QString dir = tempDir();
    QDir().mkpath(dir + QStringLiteral("/sales"));
    // Copied before the variable is set, while the name still leads to the shipped file. mkpath
    // comes first because QFile::copy creates no directories.
    QFile::copy(findTemplate(QStringLiteral("sales/invoice_a5")),
                dir + QStringLiteral("/sales/invoice_a5.json"));
    qputenv("ZUMRAQA_TEMPLATES", dir.toUtf8());
    EXPECT_EQ(findTemplate(QStringLiteral("sales/invoice_a5")),
              dir + QStringLiteral("/sales/invoice_a5.json"));
    // Left set, the variable would send later lookups in this process to the temporary directory.
    qunsetenv("ZUMRAQA_TEMPLATES");
}

} // namespace
} // namespace zumraqa::reports
