#include <QApplication>
#include <gtest/gtest.h>

#include "shell/ui/screen_look.h"

int main(int argc, char** argv) {
    // Test discovery runs this program too, outside CTest's environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zumraqa::shell::ui::applyScreenLook(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
