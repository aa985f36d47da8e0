#pragma once

#ifndef ZUMRAQA_WITHOUT_REPORTS
#include <QGuiApplication>

#include <memory>

namespace zumraqa::cli {

// What a verb that writes a report needs of Qt: an application (none needed when one runs
// already) that draws offscreen without a display, with the report fonts' substitutes. It
// lives as long as the verb runs, so that Qt and fontconfig close down in order.
std::unique_ptr<QGuiApplication> reportApplication();

} // namespace zumraqa::cli
#endif
