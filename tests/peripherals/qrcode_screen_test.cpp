/*
 * Drives the two Qt forms through their named child controls, as a user would, and checks the
 * pictures they produce. On the QR form, edits to the text, encoding or quiet zone renew the
 * bitmap at once, so the tests read it straight after each change without running an event loop.
 * Save takes a separate copy, and the paint area draws the current bitmap enlarged. The program
 * has its own main because widgets need a QApplication that outlives the tests.
 */
#include "peripherals/ui/tf_main2020.h"
#include "peripherals/ui/tf_qrcode.h"
#include "support/test_support.h"
#include "zbar.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zumraqa;

namespace {

// findChild returns null when the name or the type does not match. Throwing reports the missing
// control by name, where a null pointer would crash the whole test program.
template <class T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c) throw std::runtime_error(std::string("no control ") + name);
    return c;
}

// The rectangle holding every pixel that is not white; empty when all are white.
QRect inkBounds(const QImage& img) {
    // A default QRect is null, and uniting a null rectangle with another gives the other. The
    // first dark pixel therefore sets the bounds without drawing in (0, 0).
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) r |= QRect(x, y, 1, 1);
    return r;
}

// The decoder reads files only, so the image takes a detour through a temporary PNG.
std::optional<std::string> decode(const QImage& img) {
    test::TempDir dir;
    const std::string path = dir.file("grab.png");
    img.save(QString::fromStdString(path));
    return test::zbarDecode(path);
}

} // namespace

TEST(QrcodeScreen, EncodesAtCreationAndWheneverTextModeOrQuietZoneChange) {
    peripherals::TF_Qrcode f;
    EXPECT_EQ(f.objectName(), QStringLiteral("F_Qrcode"));
    auto* text = child<QLineEdit>(f, "edtText");
    auto* encoding = child<QComboBox>(f, "cmbEncoding");
    auto* quiet = child<QLineEdit>(f, "edtQuietZone");
    EXPECT_EQ(text->text(), QStringLiteral("Hello world"));
    EXPECT_EQ(quiet->text(), QStringLiteral("4"));
    EXPECT_EQ(encoding->currentIndex(), 0);
    QStringList items;
    for (int i = 0; i < encoding->count(); ++i)
        items << encoding->itemText(i);
    EXPECT_EQ(
        items.join(QLatin1Char('|')),
        QStringLiteral("Auto|Numeric|Alphanumeric|ISO-8859-1|UTF-8 without BOM|UTF-8 with BOM"));

    // Never shown, already encoded: one pixel per module, pure black on pure white.
    const QImage& bmp = f.QRCodeBitmap();
    ASSERT_EQ(bmp.size(), QSize(29, 29));
    EXPECT_EQ(bmp.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(bmp.pixel(4, 4), qRgb(0, 0, 0));
    // scaled() does not smooth by default, so each module becomes a sharp 4 x 4 block that the
    // decoder can read.
    EXPECT_EQ(decode(bmp.scaled(29 * 4, 29 * 4)), "Hello world");

    quiet->setText(QStringLiteral("0"));
    EXPECT_EQ(f.QRCodeBitmap().size(), QSize(21, 21));
    EXPECT_EQ(f.QRCodeBitmap().pixel(0, 0), qRgb(0, 0, 0));
    // The previous value is the 0 set above, hence still 21 modules and not 29.
    quiet->setText(QStringLiteral("150"));
    EXPECT_EQ(f.QRCodeBitmap().size(), QSize(21, 21)) << "150 keeps the previous quiet zone";
    quiet->setText(QStringLiteral("abc"));
    EXPECT_EQ(f.QRCodeBitmap().size(), QSize(29, 29)) << "not an integer counts as 4";

    encoding->setCurrentIndex(1);
    EXPECT_TRUE(f.QRCodeBitmap().isNull()) << "letters under Numeric give no symbol";
    // Ctrl+A selects the old text, so the typed digits replace it and Numeric can encode the
    // result.
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(text, QStringLiteral("2025"));
    EXPECT_FALSE(f.QRCodeBitmap().isNull());
    encoding->setCurrentIndex(0);

    const QString name =
        QStringLiteral("namecustomer:محمد الزمرقيInvoice.No: 15 Date :01/02/2025 Total150");
    // Entry 4 writes no BOM, so the decoded bytes must equal the UTF-8 form of the text exactly.
    encoding->setCurrentIndex(4);
    text->setText(name);
    EXPECT_EQ(decode(f.QRCodeBitmap().scaled(f.QRCodeBitmap().size() * 4)), name.toStdString());
}

TEST(QrcodeScreen, SaveCopiesTheBitmapIntoImage1) {
    peripherals::TF_Qrcode f;
    auto* image1 = child<QLabel>(f, "Image1");
    EXPECT_TRUE(f.Image1Picture().isNull());
    QTest::mouseClick(child<QPushButton>(f, "Button1"), Qt::LeftButton);
    EXPECT_EQ(child<QPushButton>(f, "Button1")->text(), QStringLiteral("Save"));
    EXPECT_EQ(f.Image1Picture(), f.QRCodeBitmap());
    // Images of different formats do not compare equal, so the label's pixmap is brought to RGB32
    // before the comparison.
    EXPECT_EQ(image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32), f.QRCodeBitmap());

    child<QLineEdit>(f, "edtText")->setText(QStringLiteral("INV 16"));
    EXPECT_NE(f.Image1Picture(), f.QRCodeBitmap())
        << "Image1 keeps the saved copy until the next Save";
    f.Button1Click();
    EXPECT_EQ(f.Image1Picture(), f.QRCodeBitmap());
}

TEST(QrcodeScreen, ThePreviewSpansTheSmallerSideOfItsArea) {
    peripherals::TF_Qrcode f;
    auto* box = child<QWidget>(f, "PaintBox1");
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

    // The symbol's own light margin is 4 of 29 modules on each side.
    for (QSize area : {QSize(232, 400), QSize(400, 232)}) {
        box->setFixedSize(area);
        const QImage img = box->grab().toImage();
        ASSERT_EQ(img.size(), area);
        const QRect ink = inkBounds(img);
        // The margin is 4 x 8 = 32 pixels and the symbol 21 x 8 = 168, so ink runs from 32 to 32 +
        // 168 - 1 = 199. Drawing from the top left corner makes this equal for both areas.
        EXPECT_EQ(ink.topLeft(), QPoint(32, 32)) << area.width() << "x" << area.height();
        EXPECT_EQ(ink.bottomRight(), QPoint(199, 199)) << area.width() << "x" << area.height();
        EXPECT_EQ(decode(img), "Hello world");
    }

    child<QComboBox>(f, "cmbEncoding")->setCurrentIndex(1);
    EXPECT_TRUE(inkBounds(box->grab().toImage()).isEmpty()) << "no symbol, a white area";
    child<QComboBox>(f, "cmbEncoding")->setCurrentIndex(0);

    // setFixedSize pinned both limits in the loop above. Both have to be set again before the area
    // can follow the resize of the form.
    box->setMinimumSize(230, 242);
    box->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    child<QLineEdit>(f, "edtText")
        ->setText(QStringLiteral("namecustomer:محمد الزمرقيInvoice.No: 15"));
    f.Button1Click();
    f.resize(560, 300);
    // Lets the pending layout and paint events run before the form is grabbed.
    QTest::qWait(50);
    f.grab().save(QStringLiteral(ZUMRAQA_GRAB_DIR "/f_qrcode.png"));
}

TEST(Main2020Screen, CarriesItsControlsAndNoBehaviour) {
    peripherals::TF_Main2020 f;
    EXPECT_EQ(f.objectName(), QStringLiteral("F_Main2020"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("QrCODE"));
    auto* edit1 = child<QLineEdit>(f, "Edit1");
    // The alignment also holds vertical flags, so only the horizontal bit is compared.
    EXPECT_EQ(edit1->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // The results are dropped on purpose: child() throws if a control is missing.
    child<QLabel>(f, "Image1");
    child<QWidget>(f, "Panel1");
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QTest::keyClicks(edit1, QStringLiteral("123"));
    EXPECT_EQ(edit1->text(), QStringLiteral("123"));
    f.grab().save(QStringLiteral(ZUMRAQA_GRAB_DIR "/f_main2020.png"));
}

int main(int argc, char** argv) {
    // Discovery runs the program outside CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is constructed, so the environment variable
    // must be set before it.
    QApplication app(argc, argv);
    app.setLayoutDirection(Qt::RightToLeft);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
