/*
 * Gives the report tests a running Qt application, sample datasets and the means to read finished
 * PDFs back. An environment object registers itself when the program loads, and Google Test
 * creates and destroys the Qt application through it around the whole run. The builders return
 * datasets with fixed, computable values, so a test can work out what must be printed. Reading
 * back goes through the external tools pdftotext, pdfinfo and pdffonts, which must be installed;
 * page text is stripped of direction marks and normalised before a test compares it.
 */
#include "report_test_support.h"

#include <gtest/gtest.h>

#ifdef ZUMRAQA_REPORT_UI_TESTS
#include <QApplication>
#endif
#include "reports/fonts.h"
#include "reports/template_paths.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

namespace zumraqa::reports::test {
namespace {

// Qt needs its application object before fonts and pictures can be used.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Qt picks its platform plugin when the application object is built, so this must be set
        // before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt keeps a reference to argc and to the argument array for as long as the application
        // lives, so they are static and outlast this call.
        static int argc = 1;
        static char name[] = "reports_tests";
        static char* argv[] = {name, nullptr};
#ifdef ZUMRAQA_REPORT_UI_TESTS
        m_app = std::make_unique<QApplication>(argc, argv);
#else
        m_app = std::make_unique<QGuiApplication>(argc, argv);
#endif
        installFontSubstitutions();
    }
    void TearDown() override {
        m_app.reset();
    }

private:
    std::unique_ptr<QCoreApplication> m_app;
};

// Google Test owns the object from here on. The variable exists only so that registration happens
// during static initialisation, before the tests start.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(u' ').toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QString artefactDir() {
    QString dir = QStringLiteral(ZUMRAQA_REPORT_ARTEFACTS);
    QDir().mkpath(dir);
    return dir;
}

QString tempDir() {
    // A QTemporaryDir deletes its folder when it is destroyed. Keeping them in a static list lets
    // a test use the path until the program ends; the folder of a local one would be gone on
    // return.
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}

// Folds Arabic presentation forms, in which a PDF may give joined letters back, to the plain
// letters. Expected Arabic text needs the same treatment before it is compared.
QString nfkc(const QString& s) {
    return s.normalized(QString::NormalizationForm_KC);
}

// pdftotext marks right-to-left runs with bidi embedding controls; they are not text.
QString withoutBidiControls(QString s) {
    static const QRegularExpression controls(
        QStringLiteral(u"[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return s.remove(controls);
}

QString pdfText(const QString& pdf, int page) {
    // The layout option keeps the columns of a table on one text line, which the row pattern in
    // the hundred-line invoice test relies on.
    QStringList args = {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // First and last page get the same number, so 3 reads page 3 alone; with 0 the range is left
    // out and the whole document comes back.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    args << pdf << QStringLiteral("-");
    return nfkc(withoutBidiControls(run(QStringLiteral("pdftotext"), args)));
}

int pdfPages(const QString& pdf) {
    for (const QString& line : run(QStringLiteral("pdfinfo"), {pdf}).split(u'\n'))
        if (line.startsWith(u"Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

QStringList pdfFonts(const QString& pdf) {
    QStringList fonts;
    const QStringList lines = run(QStringLiteral("pdffonts"), {pdf}).split(u'\n');
    // The first two lines are the column titles and a rule of dashes.
    for (qsizetype i = 2; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty())
            fonts << lines[i].section(u' ', 0, 0, QString::SectionSkipEmpty);
    return fonts;
}

ReportTemplate shippedTemplate(const QString& name) {
    QString path = findTemplate(name);
    EXPECT_FALSE(path.isEmpty()) << name.toStdString();
    return loadTemplate(path);
}

ReportTemplate inlineTemplate(const QString& json) {
    return parseTemplate(json, QStringLiteral("inline.json"), QDir::currentPath());
}

ReportDataset companyRow(const QString& name) {
    QImage logo(454, 123, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(90);
    f.setBold(true);
    p.setFont(f);
    p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("zumraqa"));
    // The painter has to let go of the image before it is encoded below.
    p.end();
    ReportDataset ds(QStringLiteral("frxDBinfoCompany"),
                     {QStringLiteral("الشركة"), QStringLiteral("العنوان"), QStringLiteral("الهاتف"),
                      QStringLiteral("Logo")});
    ds.appendRow({name, QStringLiteral("شارع عمر المختار، طرابلس - ليبيا"),
                  QStringLiteral("+218 21 444 5566"), png(logo)});
    return ds;
}

ReportDataset invoiceHeader(int id, const QString& date, const QString& customer) {
    ReportDataset ds(QStringLiteral("frxlook"), {QStringLiteral("id"), QStringLiteral("dateTran"),
                                                 QStringLiteral("NameSt"), QStringLiteral("Tot")});
    ds.appendRow({qlonglong{id}, QDate::fromString(date, Qt::ISODate), customer, QVariant()});
    return ds;
}

ReportDataset invoiceLines(int count) {
    ReportDataset ds(QStringLiteral("frxd_z"),
                     {QStringLiteral("items"), QStringLiteral("Price"), QStringLiteral("Qty"),
                      QStringLiteral("Amount"), QStringLiteral("Date_Delivered"),
                      QStringLiteral("Lookup_lab"), QStringLiteral("notes")});
    const QStringList names = {QStringLiteral("شاش طبي"), QStringLiteral("Gloves L"),
                               QStringLiteral("قفازات طبية"), QStringLiteral("Syringe 5ml")};
    for (int i = 0; i < count; ++i) {
        // Quantities go round 1, 2, 3, so i = 1 gives 1235.5 * 2 = 2471. Halves are exact in
        // binary, so sums over these amounts carry no rounding error.
        double price = 1234.5 + i;
        double qty = 1 + i % 3;
        ds.appendRow({names[i % names.size()], price, qlonglong(qty), price * qty,
                      QDate(2026, 12, 20), QStringLiteral("مختبر النور"),
                      i % 5 == 0 ? QStringLiteral("عاجل urgent") : QString()});
    }
    return ds;
}

ReportDataset logoRow(double balance, double balanceNow) {
    ReportDataset ds(QStringLiteral("FLOGO"),
                     {QStringLiteral("LOGO"), QStringLiteral("Balance"), QStringLiteral("outBal"),
                      QStringLiteral("Balance_now"), QStringLiteral("outBal_now")});
    // A stand-in for the invoice's QR picture: one pixel per module, as the sales screen stores it.
    QImage qr(29, 29, QImage::Format_RGB32);
    qr.fill(Qt::white);
    // Leaves a blank margin of 4 pixels round a fixed pattern of 21 by 21, with a solid 7 by 7
    // block in its top left corner.
    for (int y = 4; y < 25; ++y)
        for (int x = 4; x < 25; ++x)
            if ((x * 7 + y * 3) % 5 < 2 || (x < 11 && y < 11)) qr.setPixel(x, y, qRgb(0, 0, 0));
    // Zero leaves the amount null and its caption empty. Each balance is decided on its own, so a
    // test can print one without the other.
    ds.appendRow({png(qr), balance == 0 ? QVariant() : QVariant(balance),
                  balance == 0 ? QString() : QStringLiteral("outstanding invoice balance "),
                  balanceNow == 0 ? QVariant() : QVariant(balanceNow),
                  balanceNow == 0 ? QString() : QStringLiteral("Gross Total")});
    return ds;
}

ReportDataset items(int count) {
    ReportDataset ds(QStringLiteral("frxDBitems"),
                     {QStringLiteral("ID_ITEM"), QStringLiteral("ITEM"),
                      QStringLiteral("PRICE_ONE"), QStringLiteral("Rate")});
    const QStringList names = {QStringLiteral("زيت محرك 5W-30"), QStringLiteral("فلتر زيت"),
                               QStringLiteral("Brake pads"), QStringLiteral("شمعات احتراق NGK")};
    for (int i = 0; i < count; ++i)
        ds.appendRow(
            {QStringLiteral("62%1").arg(100000 + i), names[i % names.size()], 12.5 + i, 10.25 + i});
    return ds;
}

} // namespace zumraqa::reports::test
