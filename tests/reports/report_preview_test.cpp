// The preview window, offscreen: navigation, zoom, finding, page setup, printing and export.
#include "report_test_support.h"
#include "reports/ui/report_preview.h"

#include <QAction>
#include <QLabel>
#include <QPrinter>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace zumraqa::reports {
namespace {

using namespace test;

ReportData hundredLineInvoice() {
    ReportData data;
    data.add(companyRow());
    data.add(
        invoiceHeader(15, QStringLiteral("2026-12-12"), QStringLiteral("مصحة الشفاء Al Shifa")));
    data.add(invoiceLines(100));
    data.add(logoRow(0, 320.5));
    return data;
}

void trigger(QWidget& w, const char* name) {
    auto* a = w.findChild<QAction*>(QString::fromUtf8(name));
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
}

TEST(ReportPreview, NavigatesFindsAndShowsThePagesItPrints) {
    ReportPreview preview(shippedTemplate(QStringLiteral("sales/invoice_a5")),
                          hundredLineInvoice());
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    const int pages = preview.pageCount();
    ASSERT_GE(pages, 4);
    EXPECT_EQ(preview.findChild<QLabel*>(QStringLiteral("PageCount"))->text().trimmed(),
              QStringLiteral("/ %1").arg(pages));

    trigger(preview, "actionNextPage");
    EXPECT_EQ(preview.currentPage(), 1);
    trigger(preview, "actionLastPage");
    EXPECT_EQ(preview.currentPage(), pages - 1);
    EXPECT_EQ(preview.findChild<QSpinBox*>(QStringLiteral("PageNumber"))->value(), pages);
    trigger(preview, "actionFirstPage");
    EXPECT_EQ(preview.currentPage(), 0);

    // The summary's total is on the last page only; Arabic is found whatever its presentation
    // forms.
    EXPECT_TRUE(preview.findNext(QStringLiteral(" Total")));
    EXPECT_EQ(preview.currentPage(), pages - 1);
    EXPECT_FALSE(preview.foundRect().isEmpty());
    EXPECT_TRUE(preview.findNext(QStringLiteral("قفازات")));
    EXPECT_EQ(preview.currentPage(), 0);
    EXPECT_FALSE(preview.findNext(QStringLiteral("no such words")));

    preview.setZoom(1.5);
    QImage shot = preview.findChild<QWidget*>(QStringLiteral("PageView"))->grab().toImage();
    EXPECT_GT(shot.width(), 800);
    shot.save(artefactDir() + QStringLiteral("/preview.png"));
}

TEST(ReportPreview, PageSetupLaysTheReportOutAgain) {
    ReportPreview preview(shippedTemplate(QStringLiteral("sales/invoice_a5")),
                          hundredLineInvoice());
    const int a5Pages = preview.pageCount();
    preview.applyPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                        QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
    ASSERT_FALSE(preview.document().pages.empty());
    EXPECT_NEAR(preview.document().pages[0].size.width(), 210, 0.5);
    EXPECT_NEAR(preview.document().pages[0].size.height(), 297, 0.5);
    EXPECT_LT(preview.pageCount(), a5Pages);
}

TEST(ReportPreview, PrintsAndExportsWhatItShows) {
    ReportPreview preview(shippedTemplate(QStringLiteral("sales/invoice_a5")),
                          hundredLineInvoice());
    QString dir = tempDir();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir + QStringLiteral("/printed.pdf"));
    preview.print(printer);
    preview.exportPdf(dir + QStringLiteral("/exported.pdf"));
    for (const QString& name : {QStringLiteral("printed"), QStringLiteral("exported")}) {
        SCOPED_TRACE(name.toStdString());
        QString pdf = dir + u'/' + name + QStringLiteral(".pdf");
        EXPECT_EQ(pdfPages(pdf), preview.pageCount());
        QString last = pdfText(pdf, preview.pageCount());
        EXPECT_TRUE(last.contains(QStringLiteral("Invoice :15- 2026")));
        EXPECT_TRUE(last.contains(QStringLiteral("320.5")));
    }
    QStringList pngs = preview.exportPngs(dir + QStringLiteral("/page"), 72);
    EXPECT_EQ(pngs.size(), preview.pageCount());
    EXPECT_EQ(QImage(pngs.first()).width(), qRound(148 / 25.4 * 72));
}

} // namespace
} // namespace zumraqa::reports
