// The program's look: an Arabic caption with an accelerator is drawn whole, exactly as the same
// caption without one, on buttons and in menus; the accelerator is still there.
#include "shell/ui/screen_look.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QStyleFactory>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The widget is never shown, so the style is applied by hand before it is rendered off screen. The
// saved file is only for looking at: comparisons use the returned image.
QImage grabbed(QWidget& w, const QString& file) {
    w.ensurePolished();
    const QImage image = w.grab().toImage();
    QDir().mkpath(QStringLiteral(ZUMRAQA_GRAB_DIR));
    image.save(QStringLiteral(ZUMRAQA_GRAB_DIR "/%1.png").arg(file));
    return image;
}

// A null style leaves the application's style in force. The button does not own a style it is
// given, so the caller's style must outlive this call.
QImage button(const QString& caption, const QString& file, QStyle* style = nullptr) {
    QPushButton b(caption);
    b.setLayoutDirection(Qt::RightToLeft);
    if (style) b.setStyle(style);
    // A fixed size keeps the caption from changing the image size, so only drawing can differ.
    b.resize(160, 36);
    return grabbed(b, file);
}

QImage menu(const QString& caption, const QString& file, QStyle* style = nullptr) {
    QMenu m;
    m.setLayoutDirection(Qt::RightToLeft);
    if (style) m.setStyle(style);
    m.addAction(caption);
    m.addAction(QStringLiteral("اغلاق Close"));
    // The menu takes its own size hint, so an accelerator that changed the measured width would
    // also make the images unequal.
    m.resize(m.sizeHint());
    return grabbed(m, file);
}

const char* const kCaptions[] = {"طبا&عة", "ال&غاء", "المقبوض&ات", "&موافق", "الت&طبيق"};

TEST(ScreenLook, ArabicCaptionsWithAnAcceleratorAreDrawnWhole) {
    // Under another application style the comparisons below would prove nothing, so the test stops
    // here.
    ASSERT_NE(dynamic_cast<zumraqa::shell::ui::WholeWordMenuStyle*>(QApplication::style()),
              nullptr);
    int n = 0;
    for (const char* c : kCaptions) {
        const QString caption = QString::fromUtf8(c);
        QString plain = caption;
        plain.remove(QLatin1Char('&'));
        SCOPED_TRACE(caption.toStdString());
        const QString tag = QString::number(++n);
        EXPECT_EQ(button(caption, QStringLiteral("button_%1_accelerator").arg(tag)),
                  button(plain, QStringLiteral("button_%1_plain").arg(tag)));
        EXPECT_EQ(menu(caption, QStringLiteral("menu_%1_accelerator").arg(tag)),
                  menu(plain, QStringLiteral("menu_%1_plain").arg(tag)));

        // The comparison sees an underline where the style draws one.
        std::unique_ptr<QStyle> underlining(QStyleFactory::create(QStringLiteral("Fusion")));
        EXPECT_NE(
            button(caption, QStringLiteral("button_%1_underlined").arg(tag), underlining.get()),
            button(plain, QStringLiteral("button_%1_plain_fusion").arg(tag), underlining.get()));

        // The accelerator still works with Alt.
        QPushButton b(caption);
        // Checked first because two empty key sequences would also compare equal in the next line.
        EXPECT_FALSE(b.shortcut().isEmpty());
        EXPECT_EQ(b.shortcut(), QKeySequence::mnemonic(caption));
    }
}

} // namespace
