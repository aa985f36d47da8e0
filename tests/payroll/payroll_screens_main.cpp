#include <QApplication>
#include <gtest/gtest.h>

#include "shell/ui/screen_look.h"

int main(int argc, char** argv) {
    // Test discovery runs this program too, outside CTest's environment. Offscreen, the
    // screens are shown on a 1366 x 768 screen, the smallest the program is made for.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ZUMRAQA_SCREEN_CONFIG);
    QApplication app(argc, argv);
    zumraqa::shell::ui::applyScreenLook(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
