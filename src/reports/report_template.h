#pragma once

#include "display_format.h"
#include "expression.h"
#include "json_reader.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace zumraqa::reports {

struct FontSpec {
    QString family =
        QStringLiteral("Arial"); // as the template names it; mapped to an installed twin
    double size = 10;            // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
};

enum class LineStyle { Solid, Dash, Dot };

// Rules on the sides of a box.
struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    double width = 1; // points
    QColor color = Qt::black;
    LineStyle style = LineStyle::Solid;
    bool any() const { return left || top || right || bottom; }
};

enum class GradientStyle { Horizontal, Vertical, HorizontalCenter, VerticalCenter, Elliptic };

struct Fill {
    enum class Kind { None, Solid, Gradient };
    Kind kind = Kind::None;
    QColor color; // Solid
    QColor start,
        end; // Gradient: start at the edges (or left/top), end at the other side or the middle
    GradientStyle style = GradientStyle::Horizontal;
};

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };
enum class TextDirection { Auto, LeftToRight, RightToLeft };
enum class Stretch { None, Text, Band };

struct ReportObject {
    enum class Kind { Text, Line, Rect, Picture, CheckBox, Barcode };
    Kind kind = Kind::Text;
    QString name;
    SourcePlace place;
    QRectF rect; // mm from the band's top-left (page objects: from the printable area's)
    Frame frame;
    Fill fill;
    Stretch stretch = Stretch::None;

    // Text
    std::vector<TextPart> text;
    FontSpec font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wrap = true;
    TextDirection direction = TextDirection::Auto;
    DisplayFormat format;
    // A text that does not fit its box whole is set smaller, step by step, down to minFontSize.
    bool shrinkToFit = false;
    double minFontSize = 7; // points

    // Line and rectangle outline
    double lineWidth = 1; // points
    LineStyle lineStyle = LineStyle::Solid;
    QColor color = Qt::black;

    // Picture: a file beside the template or a picture field
    QString file;
    std::shared_ptr<Expr> source; // Picture, CheckBox, Barcode
    bool keepAspect = true;
    bool center = true;

    // Barcode
    enum class Symbology { Code11, Qr };
    Symbology symbology = Symbology::Code11;
    bool showText = true;
    int checkDigits = 0; // Code 11: 0, 1 or 2
    int quietZone = 4;   // QR, in modules
};

struct Band {
    enum class Kind {
        ReportTitle,
        PageHeader,
        ColumnHeader,
        MasterData,
        ColumnFooter,
        ReportSummary,
        PageFooter,
        Page, // objects placed on the page itself, printed on every page
    };
    Kind kind = Kind::MasterData;
    QString name;    // MasterData1 ...
    QString dataset; // MasterData
    SourcePlace place;
    double height = 0; // mm
    bool grow = false;
    // Printed only when this value is neither empty nor zero (a line some documents lack).
    std::shared_ptr<Expr> printIf;
    Fill fill;
    Frame frame;
    std::vector<ReportObject> objects;
    std::vector<Band> children; // child bands, printed right after this one each time it prints
};

struct PageSetup {
    QString paper = QStringLiteral("A4"); // A4, A5, Letter or Custom
    double width = 210, height = 297;     // mm, orientation applied
    bool landscape = false;
    // A roll (a till's paper): one page as tall as what it holds, margins included; `height`
    // is then only the smallest page.
    bool roll = false;
    double left = 10, top = 10, right = 10, bottom = 10;
    Frame frame; // round the printable area
    QColor color = Qt::white;
};

struct ReportTemplate {
    QString name;
    QString title;
    QString filePath;
    QString directory;
    PageSetup page;
    FormatSettings formats;
    std::vector<Band> bands;

    const Band* band(const QString& name) const;
};

// Reads a template file; every mistake is a TemplateError naming the file, line and column.
ReportTemplate loadTemplate(const QString& path);
ReportTemplate parseTemplate(const QString& jsonText, const QString& fileName,
                             const QString& directory);

// Paper sizes by name, portrait, in mm; nullopt for an unknown name.
std::optional<QSizeF> paperSize(const QString& name);

} // namespace zumraqa::reports
