/*
 * Sends a laid-out document to a paged device, a PDF file or PNG images. Each route ends in
 * paintPage; the work here is to turn a page's millimetres into a target rectangle in the device's
 * own units. writePdf goes through paintDocument, which changes the paper size from page to page,
 * while writePngs renders each page to an image of its own. Failures to open or write are thrown
 * as std::runtime_error.
 */
#include "report_output.h"

#include "page_painter.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace zumraqa::reports {

void paintDocument(QPagedPaintDevice& device, const Document& doc,
                   const std::function<bool(int page)>& pageDone) {
    if (doc.pages.empty()) return;
    // A roll's length is its own: never taken for a standard paper that happens to be close.
    auto sizeOf = [](const Page& p) {
        return p.setup.roll ? QPageSize(p.size, QPageSize::Millimeter, QString(),
                                        QPageSize::ExactMatch)
                            : QPageSize(p.size, QPageSize::Millimeter);
    };
    // The first page begins with the painter, so its size and margins must be set before begin.
    device.setPageSize(sizeOf(doc.pages.front()));
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&device)) throw std::runtime_error("the output device cannot be painted on");
    for (std::size_t i = 0; i < doc.pages.size(); ++i) {
        const Page& page = doc.pages[i];
        if (i > 0) {
            // The size has to be set before newPage, which starts the page with it.
            device.setPageSize(sizeOf(page));
            device.newPage();
        }
        // With no margins the origin is the paper's corner. At 1200 dpi a 210 mm width is about
        // 9921 units.
        QRectF target(0, 0, page.size.width() / 25.4 * device.logicalDpiX(),
                      page.size.height() / 25.4 * device.logicalDpiY());
        paintPage(painter, page, target);
        // Stopping keeps the pages drawn so far, including this one, and the painter is still
        // ended normally.
        if (pageDone && !pageDone(static_cast<int>(i))) break;
    }
    painter.end();
}

void writePdf(const Document& doc, const QString& path,
              const std::function<void(int done, int total)>& progress) {
    {
        // Opening the file first gives an error with the system's reason. It also empties an
        // existing file, and the block closes it before the writer opens the same path.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw std::runtime_error(
                QStringLiteral("%1: %2").arg(path, probe.errorString()).toStdString());
    }
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setTitle(doc.title);
    writer.setCreator(QStringLiteral("Zumraqa"));
    if (!progress) {
        paintDocument(writer, doc);
        return;
    }
    const int total = static_cast<int>(doc.pages.size());
    // Page indexes start at 0 but progress counts pages done, from 1. The constant true means
    // progress cannot stop the export.
    paintDocument(writer, doc, [&](int page) {
        progress(page + 1, total);
        return true;
    });
}

QImage renderPage(const Page& page, int dpi) {
    // Sizes are rounded to whole pixels: 80 mm at 203 dpi is 639. The page is then scaled to that
    // rounded size, so it fills the image to its edges.
    QSize px(qRound(page.size.width() / 25.4 * dpi), qRound(page.size.height() / 25.4 * dpi));
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // A new QImage holds undefined pixels, and a page colour with transparency would let them
    // show.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, QRectF(QPointF(0, 0), QSizeF(px)));
    painter.end();
    return image;
}

// Files are numbered from 1, as in "out-1.png". The first page that cannot be saved throws, and
// the files written before it stay.
QStringList writePngs(const Document& doc, const QString& prefix, int dpi) {
    QStringList names;
    for (std::size_t i = 0; i < doc.pages.size(); ++i) {
        QString name = QStringLiteral("%1-%2.png").arg(prefix).arg(i + 1);
        if (!renderPage(doc.pages[i], dpi).save(name, "PNG"))
            throw std::runtime_error(
                QStringLiteral("%1: cannot be written").arg(name).toStdString());
        names << name;
    }
    return names;
}

} // namespace zumraqa::reports
