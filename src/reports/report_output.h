#pragma once

#include "layout.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QString>
#include <QStringList>

namespace zumraqa::reports {

// Paints every page on a paged device (a PDF writer or a printer), each page at its size.
// `pageDone` is called after each page; returning false stops.
void paintDocument(QPagedPaintDevice& device, const Document& doc,
                   const std::function<bool(int page)>& pageDone = {});

// Writes the document as a PDF whose text can be searched and copied. Throws std::runtime_error
// naming the file when it cannot be written. `progress`, when given, is called after each page
// with the pages written and the pages in all.
void writePdf(const Document& doc, const QString& path,
              const std::function<void(int done, int total)>& progress = {});

// One page as a picture at the given resolution.
QImage renderPage(const Page& page, int dpi);

// Writes PREFIX-1.png, PREFIX-2.png ... and returns their names; throws when one cannot be written.
QStringList writePngs(const Document& doc, const QString& prefix, int dpi);

} // namespace zumraqa::reports
