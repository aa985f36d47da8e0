#pragma once

#include "barcode.h"
#include "report_data.h"
#include "report_template.h"

#include <QDateTime>
#include <QImage>
#include <QLineF>
#include <functional>
#include <memory>
#include <vector>

namespace zumraqa::reports {

// One thing to draw on a laid-out page, with everything resolved: positions in mm from
// the page's top-left corner, texts evaluated and formatted.
struct PageItem {
    enum class Kind { Box, Text, Line, Picture, CheckBox, Barcode };
    Kind kind = Kind::Box;
    QRectF rect;
    Frame frame;
    Fill fill;

    QString text; // Text; also the band or object it came from for Barcode errors
    FontSpec font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wrap = true;
    TextDirection direction = TextDirection::Auto;

    QLineF line; // Line
    double lineWidth = 1;
    LineStyle lineStyle = LineStyle::Solid;
    QColor color = Qt::black;

    QImage image; // Picture
    bool keepAspect = true;
    bool center = true;

    bool checked = false; // CheckBox

    std::shared_ptr<const BarcodeSymbol> barcode; // Barcode
    bool showText = true;
};

struct Page {
    QSizeF size; // mm
    PageSetup setup;
    std::vector<PageItem> items;
};

struct Document {
    QString title;
    std::vector<Page> pages;
    // The texts of a page in drawing order (for searching and for tests).
    QStringList texts(std::size_t page) const;
};

struct LayoutOptions {
    QDateTime now = QDateTime::currentDateTime();
    // Called now and then with rows done and rows in all; return false to stop.
    std::function<bool(qsizetype done, qsizetype total)> progress;
};

// Laid out without painting: the bands' rows placed on pages, page breaks where a band no
// longer fits, page headers and footers on every page, page numbers resolved at the end.
// A template that names a dataset or field the data lacks throws TemplateError at the
// object that names it.
Document layoutReport(const ReportTemplate& report, const ReportData& data,
                      const LayoutOptions& options = {});

class LayoutCancelled : public std::runtime_error {
public:
    LayoutCancelled() : std::runtime_error("report cancelled") {}
};

} // namespace zumraqa::reports
