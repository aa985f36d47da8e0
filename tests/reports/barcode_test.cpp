// Barcodes on a page, read back from the rendered picture.
#include "report_test_support.h"
#include "reports/layout.h"
#include "reports/report_output.h"

#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace zumraqa::reports {
namespace {

using namespace test;

// Builds a single item row under the dataset and column names that the label template is laid out
// with. The price of 12.5 is what the label test later looks for as text.
ReportData itemRow(const QString& code) {
    ReportDataset ds(
        QStringLiteral("frxDBitems"),
        {QStringLiteral("ID_ITEM"), QStringLiteral("ITEM"), QStringLiteral("PRICE_ONE")});
    ds.appendRow({code, QStringLiteral("فلتر زيت"), 12.5});
    ReportData data;
    data.add(ds);
    return data;
}

// Reads Code 11 from a row of pixels across the bars: five elements a character, wide
// elements at least half as wide again as narrow ones.
QString decodeCode11(const QImage& image, int y) {
    // Each entry is a stretch of equal colour and its width in pixels, so dark and light entries
    // alternate.
    std::vector<std::pair<bool, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        bool dark = qGray(image.pixel(x, y)) < 128;
        if (!runs.empty() && runs.back().first == dark)
            ++runs.back().second;
        else
            runs.emplace_back(dark, 1);
    }
    // The white margins on both sides are no part of the code. After this the list starts and ends
    // with a bar, which the fixed steps below depend on.
    while (!runs.empty() && !runs.front().first)
        runs.erase(runs.begin());
    while (!runs.empty() && !runs.back().first)
        runs.pop_back();
    if (runs.empty()) return {};
    // The thinnest stretch serves as the unit, so the reading works at any resolution without
    // knowing the bar width.
    int narrow = runs.front().second;
    for (auto& r : runs)
        narrow = std::min(narrow, r.second);
    // 1 marks a wide element and 0 a narrow one, in the order bar, space, bar, space, bar. The
    // star is the start and stop character.
    static const std::map<QString, QChar> table = {
        {QStringLiteral("00001"), u'0'}, {QStringLiteral("10001"), u'1'},
        {QStringLiteral("01001"), u'2'}, {QStringLiteral("11000"), u'3'},
        {QStringLiteral("00101"), u'4'}, {QStringLiteral("10100"), u'5'},
        {QStringLiteral("01100"), u'6'}, {QStringLiteral("00011"), u'7'},
        {QStringLiteral("10010"), u'8'}, {QStringLiteral("10000"), u'9'},
        {QStringLiteral("00100"), u'-'}, {QStringLiteral("00110"), u'*'}};
    QString out;
    // A character takes five entries and the gap after it a sixth, hence the step of 6. The last
    // character has no gap, so the condition asks for five only: "*9*" gives 3 x 5 + 2 = 17
    // entries, read from 0, 6 and 12.
    for (std::size_t i = 0; i + 5 <= runs.size(); i += 6) {
        QString pattern;
        // Compares with one and a half times the unit in whole numbers. With a unit of 4, a width
        // of 6 is wide (12 >= 12) and 5 is narrow (10 < 12).
        for (std::size_t k = i; k < i + 5; ++k)
            pattern += runs[k].second * 2 >= narrow * 3 ? u'1' : u'0';
        auto it = table.find(pattern);
        // An unknown pattern becomes a question mark, so a misread shows its position in the
        // failure message.
        out += it == table.end() ? u'?' : it->second;
    }
    return out;
}

TEST(Barcodes, Code11LabelCarriesTheItemCodeWithoutCheckDigits) {
    struct Case {
        const char* code;
    } cases[] = {{"6210001"}, {"123-45"}, {"9"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.code);
        Document doc = layoutReport(shippedTemplate(QStringLiteral("stock/barcode_label")),
                                    itemRow(QString::fromUtf8(c.code)));
        ASSERT_EQ(doc.pages.size(), 1u);
        QImage page = renderPage(doc.pages[0], 600);
        // The code is part of the name, so the cases do not overwrite each other's pictures.
        page.save(artefactDir() +
                  QStringLiteral("/barcode_label-%1.png").arg(QString::fromUtf8(c.code)));
        // 20 mm down the 30 mm label runs through the bars.
        int y = static_cast<int>(20 / 25.4 * 600);
        // The whole string is compared, so a check digit printed before the closing star would
        // fail here.
        EXPECT_EQ(decodeCode11(page, y), QStringLiteral("*%1*").arg(QString::fromUtf8(c.code)));
        QStringList texts = doc.texts(0);
        EXPECT_TRUE(texts.contains(QStringLiteral("12.5")));
    }
}

TEST(Barcodes, QrCodeOfAFieldScansBack) {
    ReportTemplate t = inlineTemplate(
        QStringLiteral(R"({"page": {"paper": "Custom", "width": 60, "height": 60, "margins": 0},
      "bands": [{"type": "page", "objects": [
        {"type": "barcode", "symbology": "qr", "x": 5, "y": 5, "w": 50, "h": 50, "field": "frxlook.\"QR\""}]}]})"));
    // Plain ASCII, so it reads the same whatever character set the decoder assumes.
    const QString text = QStringLiteral("namecustomer:AliInvoice.No: 15 Date :12/12/2026 Total150");
    ReportDataset ds(QStringLiteral("frxlook"), {QStringLiteral("QR")});
    ds.appendRow({text});
    ReportData data;
    data.add(ds);
    Document doc = layoutReport(t, data);
    QString png = artefactDir() + QStringLiteral("/qr.png");
    ASSERT_TRUE(renderPage(doc.pages[0], 300).save(png));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
    ASSERT_TRUE(zbar.waitForFinished(30000));
    // With --raw the decoder ends its output with a line break, which trimmed() removes before the
    // comparison.
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), text);
}

TEST(Barcodes, CheckBoxFollowsItsField) {
    ReportTemplate t =
        inlineTemplate(QStringLiteral(R"({"bands": [{"type": "masterData", "dataset": "frxlook",
      "height": 6, "objects": [{"type": "checkbox", "x": 0, "y": 0, "w": 5, "h": 5, "field": "frxlook.\"Check_Oil\""}]}]})"));
    ReportDataset ds(QStringLiteral("frxlook"), {QStringLiteral("Check_Oil")});
    // One row for each kind of value: true, false, null and the integer 1. Null counts as
    // unchecked and 1 as checked.
    for (QVariant v : {QVariant(true), QVariant(false), QVariant(), QVariant(qlonglong{1})})
        ds.appendRow({v});
    ReportData data;
    data.add(ds);
    Document doc = layoutReport(t, data);
    std::vector<bool> checked;
    // Collects the boxes in page order, which matches row order because the band repeats once for
    // each row.
    for (auto& item : doc.pages[0].items)
        if (item.kind == PageItem::Kind::CheckBox) checked.push_back(item.checked);
    EXPECT_EQ(checked, (std::vector<bool>{true, false, false, true}));
}

} // namespace
} // namespace zumraqa::reports
