// The preview window, offscreen: navigation, zoom, finding, page setup, printing and export.
#include "report_test_support.h"
#include "reports/ui/report_preview.h"

#include <QAction>
#include <QLabel>
#include <QPrinter>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace zumraqa::reports {
namespace {

using namespace Qt::StringLiterals;

using namespace test;

// A hundred lines give the several pages that the navigation test needs. The first balance is zero
// and so stays blank; only the second, 320.5, prints, and the export test looks for it on the last
// page.
ReportData hundredLineInvoice() {
    ReportData data;
    data.add(companyRow());
    data.add(
        invoiceHeader(15, QStringLiteral("2026-12-12"), QStringLiteral("مصحة الشفاء Al Shifa")));
    data.add(invoiceLines(100));
    data.add(logoRow(0, 320.5));
    return data;
}

// An arrow's tip is the narrow end of its ink: the rightmost inked column of a right-pointing
// arrow is shorter than its leftmost.
bool pointsRight(const QImage& arrow) {
    // Counts the pixels of a column that are more than half opaque, so the faint edges of a
    // smoothed arrow are not taken for ink.
    auto inkIn = [&](int x) {
        int n = 0;
        for (int y = 0; y < arrow.height(); ++y)
            if (qAlpha(arrow.pixel(x, y)) > 128) ++n;
        return n;
    };
    // Both ends move inward past empty columns to the first and last column with ink. With ink
    // from column 4 to column 15, the heights compared are those of columns 7 and 12.
    int left = 0, right = arrow.width() - 1;
    while (left < right && inkIn(left) == 0)
        ++left;
    while (right > left && inkIn(right) == 0)
        --right;
    // A bar at the tip is as tall as the arrow's back: compare the columns next to the ends.
    return inkIn(right - 3) < inkIn(left + 3);
}

// Returns nothing because ASSERT_NE leaves the function with a bare return. A missing action
// therefore ends only this helper and not the calling test, which runs on with the failure
// recorded.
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
    // currentPage counts from zero while the page box shows numbers from one, so on the last page
    // the two differ by one.
    EXPECT_EQ(preview.findChild<QSpinBox*>(QStringLiteral("PageNumber"))->value(), pages);
    trigger(preview, "actionFirstPage");
    EXPECT_EQ(preview.currentPage(), 0);

    // The summary's total is on the last page only; Arabic is found whatever its presentation
    // forms.
    EXPECT_TRUE(preview.findNext(QStringLiteral(" Total")));
    // The search began on the first page, so a hit here means it went through the pages and turned
    // the view to what it found.
    EXPECT_EQ(preview.currentPage(), pages - 1);
    EXPECT_FALSE(preview.foundRect().isEmpty());
    EXPECT_TRUE(preview.findNext(QStringLiteral("قفازات")));
    // The third invoice line names the gloves, so the first page has them. Getting there from the
    // last page means the search is not confined to what follows the previous hit.
    EXPECT_EQ(preview.currentPage(), 0);
    EXPECT_FALSE(preview.findNext(QStringLiteral("no such words")));

    preview.setZoom(1.5);
    QImage shot = preview.findChild<QWidget*>(QStringLiteral("PageView"))->grab().toImage();
    EXPECT_GT(shot.width(), 800);
    shot.save(artefactDir() + QStringLiteral("/preview.png"));
}

// The toolbar speaks Arabic and English and runs right to left, as the program does: the first
// page's button is at the right, "next" to the left of the page number, and every arrow points
// the way its button moves. All of it fits a 1366 pixel screen.
TEST(ReportPreview, ToolbarIsArabicAndEnglishWithArrowsPointingTheWayTheyMove) {
    ReportPreview preview(shippedTemplate(QStringLiteral("sales/invoice_a5")),
                          hundredLineInvoice());
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    EXPECT_EQ(preview.layoutDirection(), Qt::RightToLeft);
    const std::pair<const char*, QString> captions[] = {
        {"actionPrint", u"طباعة Print"_s},
        {"actionPageSetup", u"اعداد الصفحة Page setup"_s},
        {"actionExportPdf", u"تصدير PDF"_s},
        {"actionExportPng", u"تصدير صور PNG"_s},
        {"actionFirstPage", u"الأولى First"_s},
        {"actionPriorPage", u"السابقة Previous"_s},
        {"actionNextPage", u"التالية Next"_s},
        {"actionLastPage", u"الأخيرة Last"_s},
        {"actionFindNext", u"البحث عن التالي Find next"_s}};
    auto* bar = preview.findChild<QToolBar*>(QStringLiteral("PreviewToolBar"));
    ASSERT_NE(bar, nullptr);
    for (const auto& [name, caption] : captions) {
        SCOPED_TRACE(name);
        auto* a = preview.findChild<QAction*>(QString::fromUtf8(name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), caption);
        // The action's parent is taken as its toolbar, because a button may sit on another bar
        // than PreviewToolBar.
        auto* on = qobject_cast<QToolBar*>(a->parent());
        ASSERT_NE(on, nullptr);
        QWidget* button = on->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << "not pushed into the toolbar's overflow";
        EXPECT_TRUE(on->rect().contains(button->geometry()));
    }
    // Gives the horizontal centre of a button on the main bar. widgetForAction returns null for an
    // action that is not on that bar, so this serves only for the commands compared below.
    auto x = [&](const char* name) {
        return bar->widgetForAction(preview.findChild<QAction*>(QString::fromUtf8(name)))
            ->geometry()
            .center()
            .x();
    };
    // The position of the box is relative to its parent, so it compares with the button centres
    // only as long as the box sits directly on the same bar.
    const int pageBox =
        preview.findChild<QSpinBox*>(QStringLiteral("PageNumber"))->geometry().center().x();
    // A larger x is further right, so the chain reads first, previous, page box, next, last from
    // right to left.
    EXPECT_GT(x("actionFirstPage"), x("actionPriorPage"));
    EXPECT_GT(x("actionPriorPage"), pageBox);
    EXPECT_GT(pageBox, x("actionNextPage"));
    EXPECT_GT(x("actionNextPage"), x("actionLastPage"));
    EXPECT_GT(x("actionPrint"), x("actionFirstPage")) << "the commands come first, at the right";
    // The first page and the prior one lie to the right: their arrows point right.
    for (const auto& [name, right] :
         {std::pair{"actionFirstPage", true}, std::pair{"actionPriorPage", true},
          std::pair{"actionNextPage", false}, std::pair{"actionLastPage", false}}) {
        SCOPED_TRACE(name);
        const QIcon icon = preview.findChild<QAction*>(QString::fromUtf8(name))->icon();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(pointsRight(icon.pixmap(20, 20).toImage()), right);
    }
    EXPECT_LE(preview.width(), 1366);
    preview.grab().save(artefactDir() + QStringLiteral("/preview_toolbar.png"));
    const QImage bars = preview.grab(QRect(0, 0, preview.width(), bar->height() * 2 + 4)).toImage();
    bars.scaled(bars.size() * 2).save(artefactDir() + QStringLiteral("/preview_toolbar_2x.png"));
    const QImage nav = preview.grab(QRect(0, 0, preview.width() / 2, bar->height())).toImage();
    nav.scaled(nav.size() * 3).save(artefactDir() + QStringLiteral("/preview_navigation_3x.png"));
}

TEST(ReportPreview, PageSetupLaysTheReportOutAgain) {
    ReportPreview preview(shippedTemplate(QStringLiteral("sales/invoice_a5")),
                          hundredLineInvoice());
    // A4 has about twice the area of A5, so the same hundred lines need fewer pages. The count
    // taken before the change is what shows that a new layout was made.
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
    // Printing goes to a PDF file, so the test needs no printer and the result can be read back in
    // the same way as the export.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir + QStringLiteral("/printed.pdf"));
    preview.print(printer);
    preview.exportPdf(dir + QStringLiteral("/exported.pdf"));
    for (const QString& name : {QStringLiteral("printed"), QStringLiteral("exported")}) {
        SCOPED_TRACE(name.toStdString());
        QString pdf = dir + u'/' + name + QStringLiteral(".pdf");
        EXPECT_EQ(pdfPages(pdf), preview.pageCount());
        // The last page holds both the header that repeats on each page and the closing balance,
        // so finding them shows that the output reached its end.
        QString last = pdfText(pdf, preview.pageCount());
        EXPECT_TRUE(last.contains(QStringLiteral("Invoice :15- 2026")));
        EXPECT_TRUE(last.contains(QStringLiteral("320.5")));
    }
    QStringList pngs = preview.exportPngs(dir + QStringLiteral("/page"), 72);
    EXPECT_EQ(pngs.size(), preview.pageCount());
    // At 72 dots per inch the A5 width of 148 mm is 148 / 25.4 * 72 = 419.5, rounded to 420
    // pixels.
    EXPECT_EQ(QImage(pngs.first()).width(), qRound(148 / 25.4 * 72));
}

} // namespace
} // namespace zumraqa::reports
