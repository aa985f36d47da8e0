/*
 * Turns a JSON report template into a ReportTemplate, and the checks here stop at the first
 * mistake with a TemplateError that carries its place in the text. loadTemplate() starts from a
 * file and parseTemplate() from a string; both hand the JSON tree to a TemplateParser. Its parse()
 * reads the page, the formats, the default font and the styles before the bands, because each
 * object is built on top of that font and may look up a style. Bands build their objects and child
 * bands recursively, and references between bands are checked last, when all names are known. The
 * tree must outlive the parser, which keeps pointers into it.
 */
#include "report_template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <map>

namespace zumraqa::reports {
namespace {

using Set = QSet<QString>;

// Holds what must be remembered while one template is read. Use a new parser for each template:
// the styles and band names of a first parse() stay in the members, so a second run would report
// its bands as duplicates.
class TemplateParser {
public:
    TemplateParser(QString file, QString dir) : m_file(std::move(file)), m_dir(std::move(dir)) {}

    // Fills the template from the top down. Settings that are left out keep the defaults of the
    // structs in the header, so the template written by the user needs little more than its bands.
    ReportTemplate parse(const JsonNode& root) {
        ReportTemplate t;
        t.filePath = m_file;
        t.directory = m_dir;
        requireObject(root, QStringLiteral("the template"));
        checkKeys(root, {QStringLiteral("name"), QStringLiteral("title"), QStringLiteral("page"),
                         QStringLiteral("font"), QStringLiteral("styles"), QStringLiteral("bands"),
                         QStringLiteral("dateFormat"), QStringLiteral("timeFormat"),
                         QStringLiteral("locale"), QStringLiteral("datasets")});
        t.name = string(root, QStringLiteral("name"), {});
        // The title falls back to the name, so the name has to be read first.
        t.title = string(root, QStringLiteral("title"), t.name);
        if (auto* p = root.member(QStringLiteral("page"))) t.page = page(*p);
        t.formats.dateFormat = string(root, QStringLiteral("dateFormat"), t.formats.dateFormat);
        t.formats.timeFormat = string(root, QStringLiteral("timeFormat"), t.formats.timeFormat);
        if (auto* l = root.member(QStringLiteral("locale"))) {
            // QLocale turns a name it does not know into the C locale without an error. Getting C
            // back when the text is not "C" therefore means the name was not recognised.
            t.formats.locale = QLocale(text(*l));
            if (t.formats.locale == QLocale::c() && text(*l) != u"C")
                fail(*l, QStringLiteral("unknown locale \"%1\"").arg(l->string()));
        }
        // Must come before the bands: object() copies this font into each object, and a later
        // change would not reach objects already built.
        if (auto* f = root.member(QStringLiteral("font"))) applyFont(m_defaultFont, *f);
        if (auto* s = root.member(QStringLiteral("styles"))) {
            requireObject(*s, QStringLiteral("styles"));
            for (auto& [name, node] : s->members()) {
                requireObject(node, QStringLiteral("a style"));
                // Just the property names are checked here. The values are read when an object
                // uses the style, so a bad colour in a style that no object names goes unreported,
                // and one in a used style is reported at its place in the style.
                checkKeys(node, {QStringLiteral("font"), QStringLiteral("frame"),
                                 QStringLiteral("fill"), QStringLiteral("align"),
                                 QStringLiteral("valign"), QStringLiteral("wrap"),
                                 QStringLiteral("direction"), QStringLiteral("format"),
                                 QStringLiteral("stretch"), QStringLiteral("color"),
                                 QStringLiteral("shrinkToFit"), QStringLiteral("minFontSize")});
                m_styles[name] = &node;
            }
        }
        auto* bands = root.member(QStringLiteral("bands"));
        // A missing list has no place of its own, so the error then points at the root. An empty
        // list is accepted.
        if (!bands || !bands->isArray())
            fail(bands ? *bands : root, QStringLiteral("\"bands\" must be a list"));
        // Counts the masterData bands across the whole list; band() takes it by reference and uses
        // it to number those without a name.
        int masters = 0;
        for (auto& b : bands->items())
            t.bands.push_back(band(b, false, masters));
        // Needs the complete band list, since an object may refer to a master data band that
        // stands further down in the template.
        checkReferences(t);
        return t;
    }

private:
    QString m_file, m_dir;
    // The lowest layer of an object's font; a named style and the object's own "font" are applied
    // over it.
    FontSpec m_defaultFont;
    // Style nodes by name, kept unparsed so that applyCommon() can apply them to an object the
    // same way as the object's own properties. The pointers are valid as long as the tree given to
    // parse().
    std::map<QString, const JsonNode*> m_styles;
    // Names taken so far, child bands included, for finding duplicates.
    Set m_bandNames;

    // Being [[noreturn]] is relied on: callers use a pointer right after a failed null check has
    // called this, and choice() ends with it in place of a return.
    [[noreturn]] void fail(const JsonNode& at, const QString& message) const {
        throw TemplateError(m_file, at.place(), message);
    }
    void requireObject(const JsonNode& n, const QString& what) const {
        if (!n.isObject()) fail(n, QStringLiteral("%1 must be an object").arg(what));
    }
    // Catches misspelt properties, which would otherwise be passed over in silence. The error
    // points at the key and not at its value. Call requireObject() first where the node may be
    // something else.
    void checkKeys(const JsonNode& n, const Set& allowed) const {
        for (auto& [key, value] : n.members())
            if (!allowed.contains(key))
                throw TemplateError(m_file, value.keyPlace(),
                                    QStringLiteral("unknown property \"%1\"").arg(key));
    }
    // The single-node readers check the type before they read the value. After text(n) has passed,
    // n.string() can be used directly, as several callers do.
    QString text(const JsonNode& n) const {
        if (!n.isString()) fail(n, QStringLiteral("expected a text"));
        return n.string();
    }
    double number(const JsonNode& n) const {
        if (!n.isNumber()) fail(n, QStringLiteral("expected a number"));
        return n.number();
    }
    bool boolean(const JsonNode& n) const {
        if (!n.isBool()) fail(n, QStringLiteral("expected true or false"));
        return n.boolean();
    }
    // The fallback covers a missing key alone. A key that is present with a value of another type
    // is an error, and so it is in the number() below.
    QString string(const JsonNode& obj, const QString& key, const QString& fallback) const {
        auto* n = obj.member(key);
        return n ? text(*n) : fallback;
    }
    double number(const JsonNode& obj, const QString& key, double fallback) const {
        auto* n = obj.member(key);
        return n ? number(*n) : fallback;
    }
    // Maps a word to its enum value by exact, case-sensitive comparison. The names are gathered
    // along the way for the message: "middle" as a "valign" gives "middle" is not one of: top,
    // center, bottom.
    template <typename E>
    E choice(const JsonNode& n,
             std::initializer_list<std::pair<const char16_t*, E>> options) const {
        QString v = text(n);
        QStringList names;
        for (auto& [name, value] : options) {
            if (v == QString::fromUtf16(name)) return value;
            names << QString::fromUtf16(name);
        }
        // Both values go into one arg() call, so a "%2" inside the user's text is left as it is
        // and not replaced by the list.
        fail(n,
             QStringLiteral("\"%1\" is not one of: %2").arg(v, names.join(QStringLiteral(", "))));
    }
    // Accepts what QColor can read from a string, such as "red" or "#ff0000".
    QColor color(const JsonNode& n) const {
        QColor c(text(n));
        if (!c.isValid()) fail(n, QStringLiteral("unknown colour \"%1\"").arg(n.string()));
        return c;
    }

    // The order of the steps matters: the size comes first, then the orientation swaps it, and the
    // margins are checked against the swapped size. With no "paper" and no "width" the page stays
    // A4.
    PageSetup page(const JsonNode& n) const {
        requireObject(n, QStringLiteral("\"page\""));
        checkKeys(n, {QStringLiteral("paper"), QStringLiteral("width"), QStringLiteral("height"),
                      QStringLiteral("orientation"), QStringLiteral("margins"),
                      QStringLiteral("frame"), QStringLiteral("color")});
        PageSetup p;
        if (auto* paper = n.member(QStringLiteral("paper"))) {
            p.paper = text(*paper);
            // "Custom" is not a name paperSize() knows, so it must be kept from the lookup; its
            // size is read below.
            if (p.paper != u"Custom") {
                auto size = paperSize(p.paper);
                if (!size)
                    fail(*paper, QStringLiteral(
                                     "unknown paper \"%1\" (A3, A4, A5, Letter, Legal or Custom)")
                                     .arg(p.paper));
                p.width = size->width();
                p.height = size->height();
            }
        }
        // A "width" makes the page custom even beside a named paper, and its size then replaces
        // the one looked up above. Both measures are required in that case.
        if (p.paper == u"Custom" || n.member(QStringLiteral("width"))) {
            auto* w = n.member(QStringLiteral("width"));
            auto* h = n.member(QStringLiteral("height"));
            if (!w || !h)
                fail(n, QStringLiteral("a custom paper needs \"width\" and \"height\" in mm"));
            p.paper = QStringLiteral("Custom");
            p.width = number(*w);
            // "auto" as the height marks a roll. The height is set to 0 for now and gets its
            // smallest value once the margins are known.
            p.roll = h->isString() && h->string() == u"auto";
            p.height = p.roll ? 0 : number(*h);
        }
        if (auto* o = n.member(QStringLiteral("orientation")))
            p.landscape = choice<bool>(*o, {{u"portrait", false}, {u"landscape", true}});
        // Looking up "orientation" without a null check is fine here, because landscape can have
        // become true just through that property.
        if (p.roll && p.landscape)
            fail(*n.member(QStringLiteral("orientation")),
                 QStringLiteral("a roll (\"height\": \"auto\") is printed portrait"));
        // Applies to custom sizes as well, so these are written as for portrait: A4 becomes 297 x
        // 210, and a custom 100 x 150 becomes 150 x 100.
        if (p.landscape) std::swap(p.width, p.height);
        if (auto* m = n.member(QStringLiteral("margins"))) {
            // One number sets all four margins. In an object, the sides left out keep their
            // default of 10 mm.
            if (m->isNumber()) {
                p.left = p.top = p.right = p.bottom = number(*m);
            } else {
                requireObject(*m, QStringLiteral("\"margins\""));
                checkKeys(*m, {QStringLiteral("left"), QStringLiteral("top"),
                               QStringLiteral("right"), QStringLiteral("bottom")});
                p.left = number(*m, QStringLiteral("left"), p.left);
                p.top = number(*m, QStringLiteral("top"), p.top);
                p.right = number(*m, QStringLiteral("right"), p.right);
                p.bottom = number(*m, QStringLiteral("bottom"), p.bottom);
            }
        }
        // Gives a roll 1 mm of printable height so that it passes the check below, which a height
        // of 0 would fail. With the default margins this is 10 + 10 + 1 = 21 mm.
        if (p.roll) p.height = p.top + p.bottom + 1;
        // Margins that exactly use up the page are refused too: on A5, 148 mm wide, 74 mm left and
        // right add up to 148 and leave nothing.
        if (p.width <= 0 || p.height <= 0 || p.left + p.right >= p.width ||
            p.top + p.bottom >= p.height)
            fail(n, QStringLiteral("the margins leave no printable area"));
        if (auto* f = n.member(QStringLiteral("frame"))) p.frame = frame(*f);
        if (auto* c = n.member(QStringLiteral("color"))) p.color = color(*c);
        return p;
    }

    // Changes just the properties that are present, which is what lets fonts be layered. With a
    // default size of 10, a style that sets 14 and an object that sets "bold", the object ends up
    // bold at 14 points.
    void applyFont(FontSpec& f, const JsonNode& n) const {
        requireObject(n, QStringLiteral("\"font\""));
        checkKeys(n,
                  {QStringLiteral("family"), QStringLiteral("size"), QStringLiteral("bold"),
                   QStringLiteral("italic"), QStringLiteral("underline"), QStringLiteral("color")});
        if (auto* v = n.member(QStringLiteral("family"))) f.family = text(*v);
        if (auto* v = n.member(QStringLiteral("size"))) {
            f.size = number(*v);
            // 0 is refused and 200 is allowed.
            if (f.size <= 0 || f.size > 200)
                fail(*v, QStringLiteral("a font size must be between 0 and 200 points"));
        }
        if (auto* v = n.member(QStringLiteral("bold"))) f.bold = boolean(*v);
        if (auto* v = n.member(QStringLiteral("italic"))) f.italic = boolean(*v);
        if (auto* v = n.member(QStringLiteral("underline"))) f.underline = boolean(*v);
        if (auto* v = n.member(QStringLiteral("color"))) f.color = color(*v);
    }

    // Reads either a text such as "left bottom" or an object with more detail. The result starts
    // from a fresh Frame, so an object's frame replaces the one from its style as a whole; width
    // and colour are not carried over.
    Frame frame(const JsonNode& n) const {
        Frame f;
        const JsonNode* sides = &n;
        if (n.isObject()) {
            checkKeys(n, {QStringLiteral("sides"), QStringLiteral("width"), QStringLiteral("color"),
                          QStringLiteral("style")});
            sides = n.member(QStringLiteral("sides"));
            f.width = number(n, QStringLiteral("width"), f.width);
            if (auto* c = n.member(QStringLiteral("color"))) f.color = color(*c);
            if (auto* s = n.member(QStringLiteral("style"))) f.style = lineStyle(*s);
            // An object without "sides" means all four: {"width": 2} is a full box with 2 point
            // lines.
            if (!sides) {
                f.left = f.top = f.right = f.bottom = true;
                return f;
            }
        }
        QString s = text(*sides);
        if (s == u"all") {
            f.left = f.top = f.right = f.bottom = true;
        } else if (s != u"none") {
            // The words may come in any order and may repeat. "all" and "none" count just when
            // they are the whole text, so "all left" is an error.
            for (QString side : s.split(u' ', Qt::SkipEmptyParts)) {
                if (side == u"left")
                    f.left = true;
                else if (side == u"top")
                    f.top = true;
                else if (side == u"right")
                    f.right = true;
                else if (side == u"bottom")
                    f.bottom = true;
                else
                    fail(*sides, QStringLiteral("frame sides are \"all\", \"none\" or words of: "
                                                "left top right bottom"));
            }
        }
        return f;
    }

    LineStyle lineStyle(const JsonNode& n) const {
        return choice<LineStyle>(
            n,
            {{u"solid", LineStyle::Solid}, {u"dash", LineStyle::Dash}, {u"dot", LineStyle::Dot}});
    }

    // A text is a solid colour and an object is a gradient, which must have all three of its
    // properties. Like a frame, the result replaces an earlier fill completely.
    Fill fill(const JsonNode& n) const {
        Fill f;
        if (n.isString()) {
            f.kind = Fill::Kind::Solid;
            f.color = color(n);
            return f;
        }
        requireObject(n, QStringLiteral("\"fill\""));
        checkKeys(n, {QStringLiteral("gradient"), QStringLiteral("start"), QStringLiteral("end")});
        auto* g = n.member(QStringLiteral("gradient"));
        auto* s = n.member(QStringLiteral("start"));
        auto* e = n.member(QStringLiteral("end"));
        if (!g || !s || !e)
            fail(n, QStringLiteral("a gradient fill needs \"gradient\", \"start\" and \"end\""));
        f.kind = Fill::Kind::Gradient;
        f.style = choice<GradientStyle>(*g, {{u"horizontal", GradientStyle::Horizontal},
                                             {u"vertical", GradientStyle::Vertical},
                                             {u"horizontalCenter", GradientStyle::HorizontalCenter},
                                             {u"verticalCenter", GradientStyle::VerticalCenter},
                                             {u"elliptic", GradientStyle::Elliptic}});
        f.start = color(*s);
        f.end = color(*e);
        return f;
    }

    // Parses an expression held in a JSON string and turns a syntax error into a TemplateError at
    // the right spot in the template.
    std::shared_ptr<Expr> expression(const JsonNode& n) const {
        try {
            return parseExpression(text(n));
        } catch (const ExpressionError& e) {
            // The error's offset counts from the start of the expression, so it is added to the
            // column of the JSON string, plus 1 for the opening quote. A string at column 20 with
            // an error at offset 3 is reported at column 24.
            throw TemplateError(m_file, {n.place().line, n.place().column + 1 + e.offset()},
                                e.message());
        }
    }

    // Applies the properties of a style node or of an object node; object() calls it for the style
    // first and then for the object, so the later call wins. Keys without a branch, such as "x" or
    // "type", are skipped here, which is why checkKeys() must have run on the node before. A new
    // shared property needs a branch here and an entry in the key lists.
    void applyCommon(ReportObject& o, const JsonNode& n) const {
        for (auto& [key, v] : n.members()) {
            if (key == u"font")
                applyFont(o.font, v);
            else if (key == u"frame")
                o.frame = frame(v);
            else if (key == u"fill")
                o.fill = fill(v);
            else if (key == u"align")
                o.align = choice<HAlign>(v, {{u"left", HAlign::Left},
                                             {u"center", HAlign::Center},
                                             {u"right", HAlign::Right},
                                             {u"justify", HAlign::Justify}});
            else if (key == u"valign")
                o.valign = choice<VAlign>(v, {{u"top", VAlign::Top},
                                              {u"center", VAlign::Center},
                                              {u"bottom", VAlign::Bottom}});
            else if (key == u"wrap")
                o.wrap = boolean(v);
            else if (key == u"direction")
                o.direction = choice<TextDirection>(v, {{u"auto", TextDirection::Auto},
                                                        {u"ltr", TextDirection::LeftToRight},
                                                        {u"rtl", TextDirection::RightToLeft}});
            else if (key == u"format") {
                // One "format" property serves numbers and dates: the text is tried as a number
                // format first, and whatever is not one is read as a date and time format.
                if (auto nf = numberFormat(text(v)))
                    o.format = *nf;
                else
                    o.format = dateTimeFormat(v.string());
            } else if (key == u"stretch")
                o.stretch = choice<Stretch>(
                    v,
                    {{u"none", Stretch::None}, {u"text", Stretch::Text}, {u"band", Stretch::Band}});
            else if (key == u"shrinkToFit")
                o.shrinkToFit = boolean(v);
            else if (key == u"minFontSize") {
                o.minFontSize = number(v);
                // Zero is refused as well as negative sizes, since this is the lower limit when a
                // text is shrunk to fit.
                if (!(o.minFontSize > 0))
                    fail(v, QStringLiteral("\"minFontSize\" must be more than 0 (points)"));
            } else if (key == u"width")
                o.lineWidth = number(v);
            else if (key == u"style") {
                // A named style on an object; a line style on a line.
                if (o.kind == ReportObject::Kind::Line) o.lineStyle = lineStyle(v);
            } else if (key == u"color")
                o.color = color(v);
            else if (key == u"keepAspect")
                o.keepAspect = boolean(v);
            else if (key == u"center")
                o.center = boolean(v);
            else if (key == u"showText")
                o.showText = boolean(v);
            else if (key == u"checkDigits") {
                // The fraction is cut off before the range is checked, so 2.5 counts as 2.
                o.checkDigits = static_cast<int>(number(v));
                if (o.checkDigits < 0 || o.checkDigits > 2)
                    fail(v, QStringLiteral("Code 11 takes 0, 1 or 2 check digits"));
            } else if (key == u"quietZone")
                o.quietZone = static_cast<int>(number(v));
        }
    }

    // Builds an object in layers: struct defaults, the default font, the named style, then its own
    // properties. The kind is read before everything else because it decides which keys are
    // allowed and what "style" means.
    ReportObject object(const JsonNode& n) const {
        requireObject(n, QStringLiteral("an object"));
        auto* typeNode = n.member(QStringLiteral("type"));
        if (!typeNode) fail(n, QStringLiteral("an object needs a \"type\""));
        ReportObject o;
        o.place = n.place();
        o.font = m_defaultFont;
        o.kind = choice<ReportObject::Kind>(*typeNode, {{u"text", ReportObject::Kind::Text},
                                                        {u"line", ReportObject::Kind::Line},
                                                        {u"rect", ReportObject::Kind::Rect},
                                                        {u"picture", ReportObject::Kind::Picture},
                                                        {u"checkbox", ReportObject::Kind::CheckBox},
                                                        {u"barcode", ReportObject::Kind::Barcode}});
        // Keys shared by all kinds; the switch adds those of the object's own kind. These lists
        // bind the object node alone. A style may hold properties its object has no use for, so
        // one style can serve both a text and a rectangle.
        Set keys = {QStringLiteral("type"),   QStringLiteral("name"), QStringLiteral("x"),
                    QStringLiteral("y"),      QStringLiteral("w"),    QStringLiteral("h"),
                    QStringLiteral("stretch")};
        switch (o.kind) {
        case ReportObject::Kind::Text:
            keys += {QStringLiteral("text"),        QStringLiteral("style"),
                     QStringLiteral("font"),        QStringLiteral("frame"),
                     QStringLiteral("fill"),        QStringLiteral("align"),
                     QStringLiteral("valign"),      QStringLiteral("wrap"),
                     QStringLiteral("direction"),   QStringLiteral("format"),
                     QStringLiteral("shrinkToFit"), QStringLiteral("minFontSize")};
            break;
        case ReportObject::Kind::Line:
            keys += {QStringLiteral("width"), QStringLiteral("style"), QStringLiteral("color")};
            break;
        case ReportObject::Kind::Rect:
            keys += {QStringLiteral("frame"), QStringLiteral("fill"), QStringLiteral("style")};
            break;
        case ReportObject::Kind::Picture:
            keys += {QStringLiteral("file"), QStringLiteral("field"), QStringLiteral("keepAspect"),
                     QStringLiteral("center"), QStringLiteral("frame")};
            break;
        case ReportObject::Kind::CheckBox:
            keys += {QStringLiteral("field"), QStringLiteral("color"), QStringLiteral("frame")};
            break;
        case ReportObject::Kind::Barcode:
            keys += {QStringLiteral("symbology"), QStringLiteral("field"),
                     QStringLiteral("showText"),  QStringLiteral("checkDigits"),
                     QStringLiteral("quietZone"), QStringLiteral("color"),
                     QStringLiteral("font")};
            break;
        }
        // Has to run before applyCommon(), which would otherwise accept a property that belongs to
        // another kind, such as "wrap" on a line.
        checkKeys(n, keys);
        o.name = string(n, QStringLiteral("name"), {});
        // A line may leave out "w" or "h", which then count as 0: without "h" it is horizontal,
        // without "w" vertical. The keys are plain character pointers here, so they are wrapped in
        // string views to compare the letters and not the addresses.
        for (auto k : {u"x", u"y", u"w", u"h"})
            if (!n.member(QString::fromUtf16(k)) &&
                !(o.kind == ReportObject::Kind::Line &&
                  (k == std::u16string_view(u"w") || k == std::u16string_view(u"h"))))
                fail(n, QStringLiteral("an object needs \"%1\" (mm)").arg(QString::fromUtf16(k)));
        o.rect = QRectF(number(n, QStringLiteral("x"), 0), number(n, QStringLiteral("y"), 0),
                        number(n, QStringLiteral("w"), 0), number(n, QStringLiteral("h"), 0));
        // A rectangle is outlined on all sides unless told otherwise. This is set before the style
        // and the object's own properties, so a "frame" in either one, even "none", replaces it.
        if (o.kind == ReportObject::Kind::Rect) {
            o.frame.left = o.frame.top = o.frame.right = o.frame.bottom = true;
        }
        // On a line "style" is a line style such as "dash", which applyCommon() reads; on the
        // other kinds that allow it, it names an entry of "styles".
        if (auto* s = n.member(QStringLiteral("style")); s && o.kind != ReportObject::Kind::Line) {
            auto it = m_styles.find(text(*s));
            if (it == m_styles.end())
                fail(*s, QStringLiteral("no style named \"%1\"").arg(s->string()));
            applyCommon(o, *it->second);
        }
        // Must follow the style, so that what the object itself says overrides it.
        applyCommon(o, n);
        // The content of each kind, which a style cannot supply.
        switch (o.kind) {
        case ReportObject::Kind::Text: {
            auto* t = n.member(QStringLiteral("text"));
            if (!t) fail(n, QStringLiteral("a text object needs \"text\""));
            try {
                o.text = parseText(text(*t));
            } catch (const ExpressionError& e) {
                // The same column arithmetic as in expression(), applied to a text that may mix
                // plain words and expressions.
                throw TemplateError(m_file, {t->place().line, t->place().column + 1 + e.offset()},
                                    e.message());
            }
            break;
        }
        case ReportObject::Kind::Picture: {
            auto* f = n.member(QStringLiteral("file"));
            auto* d = n.member(QStringLiteral("field"));
            // The double negation turns the pointers into bools, so equal values mean both are
            // present or both are missing. Either case is an error.
            if (!!f == !!d) fail(n, QStringLiteral("a picture needs either \"file\" or \"field\""));
            if (f) {
                // A relative name is looked up from the template's directory, while an absolute
                // one is used as it stands. Existence is checked now, so a missing picture is
                // reported with its place in the template.
                o.file = QFileInfo(QDir(m_dir), text(*f)).absoluteFilePath();
                if (!QFileInfo::exists(o.file))
                    fail(*f, QStringLiteral("no picture file %1").arg(o.file));
            } else {
                o.source = expression(*d);
            }
            break;
        }
        // Both kinds show a value and so share the required "field"; a barcode must also name its
        // symbology.
        case ReportObject::Kind::CheckBox:
        case ReportObject::Kind::Barcode: {
            auto* d = n.member(QStringLiteral("field"));
            if (!d) fail(n, QStringLiteral("this object needs a \"field\""));
            o.source = expression(*d);
            if (o.kind == ReportObject::Kind::Barcode) {
                auto* s = n.member(QStringLiteral("symbology"));
                if (!s) fail(n, QStringLiteral("a barcode needs a \"symbology\" (code11 or qr)"));
                o.symbology = choice<ReportObject::Symbology>(
                    *s, {{u"code11", ReportObject::Symbology::Code11},
                         {u"qr", ReportObject::Symbology::Qr}});
            }
            break;
        }
        // Lines and rectangles have no content beyond the properties already applied.
        default:
            break;
        }
        // A size of 0 is allowed, as a horizontal or vertical line needs it.
        if (o.rect.width() < 0 || o.rect.height() < 0) fail(n, QStringLiteral("negative size"));
        return o;
    }

    // Reads one band with its objects and, through itself, its child. isChild tells whether the
    // node came from a "child" property; it decides which types are allowed and whether the band
    // counts as a master.
    Band band(const JsonNode& n, bool isChild, int& masters) {
        requireObject(n, QStringLiteral("a band"));
        checkKeys(n, {QStringLiteral("type"), QStringLiteral("name"), QStringLiteral("dataset"),
                      QStringLiteral("height"), QStringLiteral("grow"), QStringLiteral("fill"),
                      QStringLiteral("frame"), QStringLiteral("objects"), QStringLiteral("child"),
                      QStringLiteral("printIf")});
        Band b;
        b.place = n.place();
        auto* typeNode = n.member(QStringLiteral("type"));
        if (!typeNode) fail(n, QStringLiteral("a band needs a \"type\""));
        if (isChild) {
            if (text(*typeNode) != u"child")
                fail(*typeNode, QStringLiteral("a band's \"child\" must have the type \"child\""));
            b.kind =
                Band::Kind::MasterData; // laid out like a data row, without a dataset of its own
        } else {
            b.kind = choice<Band::Kind>(*typeNode, {{u"reportTitle", Band::Kind::ReportTitle},
                                                    {u"pageHeader", Band::Kind::PageHeader},
                                                    {u"columnHeader", Band::Kind::ColumnHeader},
                                                    {u"masterData", Band::Kind::MasterData},
                                                    {u"columnFooter", Band::Kind::ColumnFooter},
                                                    {u"reportSummary", Band::Kind::ReportSummary},
                                                    {u"pageFooter", Band::Kind::PageFooter},
                                                    {u"page", Band::Kind::Page}});
        }
        b.name = string(n, QStringLiteral("name"), {});
        // The kind alone is not enough here, since a child is also stored as MasterData. Without
        // the isChild test children would be numbered and could have a dataset.
        if (!isChild && b.kind == Band::Kind::MasterData) {
            // Named bands are counted too, so the number is the band's position among the masters:
            // after a first one named "Items", a second without a name becomes MasterData2.
            ++masters;
            if (b.name.isEmpty()) b.name = QStringLiteral("MasterData%1").arg(masters);
            b.dataset = string(n, QStringLiteral("dataset"), {});
        } else if (n.member(QStringLiteral("dataset"))) {
            fail(*n.member(QStringLiteral("dataset")),
                 QStringLiteral("only a masterData band has a dataset"));
        }
        // Bands without a name may occur any number of times. A generated name is checked like a
        // written one, so a first band named "MasterData2" collides with an unnamed second master.
        if (!b.name.isEmpty()) {
            if (m_bandNames.contains(b.name))
                fail(n, QStringLiteral("two bands are named %1").arg(b.name));
            m_bandNames.insert(b.name);
        }
        // A page band holds objects placed on the page itself, so it needs no height and keeps 0.
        if (b.kind != Band::Kind::Page) {
            auto* h = n.member(QStringLiteral("height"));
            if (!h) fail(n, QStringLiteral("a band needs a \"height\" (mm)"));
            b.height = number(*h);
            if (b.height < 0) fail(*h, QStringLiteral("negative height"));
        }
        if (auto* g = n.member(QStringLiteral("grow"))) b.grow = boolean(*g);
        if (auto* c = n.member(QStringLiteral("printIf"))) b.printIf = expression(*c);
        if (auto* f = n.member(QStringLiteral("fill"))) b.fill = fill(*f);
        if (auto* f = n.member(QStringLiteral("frame"))) b.frame = frame(*f);
        if (auto* objs = n.member(QStringLiteral("objects"))) {
            if (!objs->isArray()) fail(*objs, QStringLiteral("\"objects\" must be a list"));
            for (auto& o : objs->items())
                b.objects.push_back(object(o));
        }
        if (auto* c = n.member(QStringLiteral("child"))) {
            if (b.kind == Band::Kind::Page)
                fail(*c, QStringLiteral("page objects have no child band"));
            // A band takes one "child", but that child may have its own, so longer sequences are
            // written as a chain. Children join the same duplicate check through m_bandNames.
            b.children.push_back(band(*c, true, masters));
        }
        return b;
    }

    // Makes sure that the bands named in the objects' texts and fields exist, so a misspelt name
    // is found on loading and not while a report is being made.
    void checkReferences(const ReportTemplate& t) const {
        Set masterNames;
        // Goes through the top level alone, which keeps child bands out although they have the
        // same kind; an expression that names a child band is therefore refused.
        for (auto& b : t.bands)
            if (b.kind == Band::Kind::MasterData) masterNames.insert(b.name);
        // A std::function because the lambda calls itself for child bands, at whatever depth they
        // are nested.
        std::function<void(const Band&)> visitBand = [&](const Band& b) {
            for (auto& o : b.objects) {
                auto check = [&](const Expr& e) {
                    forEachBandReference(e, [&](const QString& name) {
                        // The error points at the start of the object, as the place of the name
                        // within the expression is not at hand here.
                        if (!masterNames.contains(name))
                            throw TemplateError(
                                m_file, o.place,
                                QStringLiteral("no master data band named %1").arg(name));
                    });
                };
                // Parts without an expression have nothing to check.
                for (auto& part : o.text)
                    if (part.expr) check(*part.expr);
                if (o.source) check(*o.source);
            }
            for (auto& c : b.children)
                visitBand(c);
        };
        for (auto& b : t.bands)
            visitBand(b);
    }
};

} // namespace

// Searches the top level and not the child bands. The pointer leads into the bands vector, so it
// is valid until that vector or the template changes or goes away; null means there is no such
// band.
const Band* ReportTemplate::band(const QString& bandName) const {
    for (auto& b : bands)
        if (b.name == bandName) return &b;
    return nullptr;
}

// Names must match exactly, including case: "A4" is found and "a4" is not. A name added here
// should also go into the message in page(), which lists the accepted papers.
std::optional<QSizeF> paperSize(const QString& name) {
    static const std::map<QString, QSizeF> sizes = {{QStringLiteral("A3"), {297, 420}},
                                                    {QStringLiteral("A4"), {210, 297}},
                                                    {QStringLiteral("A5"), {148, 210}},
                                                    {QStringLiteral("Letter"), {215.9, 279.4}},
                                                    {QStringLiteral("Legal"), {215.9, 355.6}}};
    auto it = sizes.find(name);
    if (it == sizes.end()) return std::nullopt;
    return it->second;
}

// Reads no template file: fileName goes into the errors and into filePath, and directory is where
// relative picture names are looked up.
ReportTemplate parseTemplate(const QString& jsonText, const QString& fileName,
                             const QString& directory) {
    // Kept in a named variable because the parser's style map points into it. The finished
    // template holds no such pointers, so the tree can go once parse() returns.
    JsonNode root = parseJson(jsonText, fileName);
    return TemplateParser(fileName, directory).parse(root);
}

ReportTemplate loadTemplate(const QString& path) {
    JsonNode root = readJsonFile(path);
    QFileInfo info(path);
    // Errors show the path as the caller gave it, while pictures are looked up from its absolute
    // directory.
    return TemplateParser(path, info.absolutePath()).parse(root);
}

} // namespace zumraqa::reports
