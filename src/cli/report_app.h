#pragma once

#ifndef ZUMRAQA_WITHOUT_REPORTS
#include "cli.h"
#include "reports/layout.h"

#include <QGuiApplication>
#include <functional>
#include <memory>
#include <string>

namespace zumraqa::cli {

// What a verb that writes a report needs of Qt: an application (none needed when one runs
// already) that draws offscreen without a display, with the report fonts' substitutes. It
// lives as long as the verb runs, so that Qt and fontconfig close down in order.
std::unique_ptr<QGuiApplication> reportApplication();

// Lays out a report with a progress bar under `caption` while it runs long (over 2000 rows): a
// busy shop's years run to thousands of pages.
reports::Document
layoutWithProgress(Context& ctx, const std::string& caption,
                   const std::function<reports::Document(const reports::LayoutOptions&)>& layout);

// Writes the document with a progress bar by pages when there are many.
void writeWithProgress(Context& ctx, const reports::Document& doc, const std::string& file);

// A verb's --pdf: the document made and written under a report application. A template's
// fault goes to standard error (exit 3); once written, the file's name is printed ({"pdf": FILE}
// in JSON).
int writeDocumentPdf(Context& ctx, const std::string& file,
                     const std::function<reports::Document()>& make);

} // namespace zumraqa::cli
#endif
