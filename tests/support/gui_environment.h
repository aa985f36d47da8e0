#pragma once

// The application object the printing tests need (fonts and pictures use it), made before the
// first test and destroyed after the last. A test program registers it once:
//   auto* const environment =
//       ::testing::AddGlobalTestEnvironment(new test::GuiEnvironment("program_name"));

#include "reports/fonts.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>

namespace zumraqa::test {

class GuiEnvironment : public ::testing::Environment {
public:
    explicit GuiEnvironment(std::string programName) : m_name(std::move(programName)) {}

    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        m_argv[0] = m_name.data();
        m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
        reports::installFontSubstitutions();
    }
    void TearDown() override { m_app.reset(); }

private:
    // Qt keeps the arguments for the application's lifetime.
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<QGuiApplication> m_app;
};

} // namespace zumraqa::test
