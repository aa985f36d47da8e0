/*
 * Lays a report template filled with data out into pages of positioned items, measured in
 * millimetres. The Layouter sorts the bands by kind, registers the operands of all sums, then
 * walks the rows of each master band. A band is first prepared with coordinates of its own, then
 * put on the current page, after a page break if it does not fit. While expressions are evaluated
 * the Layouter is also their context, answering from the row, count and sum state that run() keeps
 * current. Texts that show page numbers are filled in last, once the number of pages is known.
 */
#include "layout.h"

#include "text_block.h"

#include <QFile>
#include <limits>
#include <map>

namespace zumraqa::reports {

// A page index past the end gives an empty list.
QStringList Document::texts(std::size_t page) const {
    QStringList out;
    if (page >= pages.size()) return out;
    for (auto& item : pages[page].items)
        if (item.kind == PageItem::Kind::Text && !item.text.isEmpty()) out << item.text;
    return out;
}

namespace {

// Slack for adding up heights as doubles, so that a band that fits exactly is not moved to the
// next page by a rounding error.
constexpr double kEpsilon = 1e-6;

// A text part whose value is known only when the pages are counted.
struct PendingPart {
    QString text;
    // Null when the text is already final; otherwise it points into the template.
    const Expr* expr = nullptr;
};

// The page and the item are held as indexes and not as pointers, because both vectors still grow
// and would move their elements. put() fills them in.
struct PendingText {
    std::size_t page = 0;
    std::size_t item = 0;
    const ReportObject* object = nullptr;
    std::vector<PendingPart> parts;
};

struct PreparedBand {
    std::vector<PageItem> items;                              // rects relative to the band
    std::vector<std::pair<std::size_t, PendingText>> pending; // by index into items
    double height = 0;
};

// Good for one run: run() moves the document out at its end. The template, the data and the
// options are held by reference and must outlive it, and pointers to bands, objects and
// expressions lead into the template.
class Layouter final : public EvaluationContext {
public:
    Layouter(const ReportTemplate& t, const ReportData& d, const LayoutOptions& o)
        : m_t(t), m_d(d), m_o(o) {
        for (auto& b : t.bands) {
            switch (b.kind) {
            case Band::Kind::ReportTitle:
                m_title = &b;
                break;
            case Band::Kind::PageHeader:
                m_pageHeader = &b;
                break;
            case Band::Kind::ColumnHeader:
                m_columnHeader = &b;
                break;
            case Band::Kind::ColumnFooter:
                m_columnFooter = &b;
                break;
            case Band::Kind::ReportSummary:
                m_summary = &b;
                break;
            case Band::Kind::PageFooter:
                m_pageFooter = &b;
                break;
            case Band::Kind::Page:
                m_pageBands.push_back(&b);
                break;
            case Band::Kind::MasterData:
                m_masters.push_back(&b);
                break;
            }
        }
        // A page 210 wide with margins of 10 on both sides gives bands 190 wide.
        m_bandWidth = t.page.width - t.page.left - t.page.right;
    }

    Document run() {
        m_doc.title = m_d.title().isEmpty() ? m_t.title : m_d.title();
        qsizetype total = 0;
        for (auto* b : m_masters) {
            // All sums must be registered before the first row, because totals are built up row by
            // row. masterSet() also makes a missing dataset fail here, before any page is laid
            // out.
            collectSums(*b);
            if (!b->dataset.isEmpty()) total += masterSet(*b)->rowCount();
        }
        for (auto* b :
             {m_title, m_pageHeader, m_columnHeader, m_columnFooter, m_summary, m_pageFooter})
            if (b) collectSums(*b);
        for (auto* b : m_pageBands)
            collectSums(*b);

        qsizetype done = 0;
        report(done, total);
        newPage();
        for (auto* b : m_masters) {
            m_line[b->name] = 0;
            m_count[b->name] = 0;
            if (b->dataset.isEmpty()) continue;
            const ReportDataset* set = masterSet(*b);
            m_currentMaster = b;
            for (qsizetype row = 0; row < set->rowCount(); ++row) {
                m_rowOf[b->dataset] = row;
                // The row, line, count and sums are brought up to date before the band is placed,
                // so a band that shows a running total includes its own row. With values 2, 3 and
                // 5 the second row shows 5 and the summary 10. An empty value adds 0.
                ++m_line[b->name];
                ++m_count[b->name];
                for (auto& s : m_sumExprs)
                    if (s.band == b->name)
                        m_sums[s.value] += evaluateIn(*s.value, s.object).toDouble();
                place(*b);
                if (++done % 64 == 0) report(done, total);
            }
            // From here on field() reads this dataset at its own current row again.
            m_rowOf.erase(b->dataset);
            m_currentMaster = nullptr;
        }
        // The column footer closes the rows; the summary follows it.
        if (m_columnFooter) {
            placeFixed(*m_columnFooter); // the rows left room for it
            // Stops limit() from reserving the footer's height, so the summary may use that space,
            // and stops finishPage() from printing the footer a second time on this page.
            m_columnFooterDone = true;
        }
        if (m_summary) place(*m_summary);
        finishPage();
        report(total, total);
        // Must come after the last finishPage(), when no page can be added any more and the total
        // is final.
        resolvePageNumbers();
        return std::move(m_doc);
    }

    // --- EvaluationContext ---
    QVariant field(const QString& dataset, const QString& name) const override {
        const ReportDataset* set = m_d.dataset(dataset);
        if (!set) fail(QStringLiteral("no dataset named %1").arg(dataset));
        int col = set->fieldIndex(name);
        if (col < 0) {
            // A dataset without any fields yields empty values; a name missing among existing
            // fields is an error.
            if (set->fields().isEmpty()) return {};
            fail(QStringLiteral("the dataset %1 has no field \"%2\"").arg(dataset, name));
        }
        auto it = m_rowOf.find(dataset);
        // During the loop over a master band its dataset is read at the loop's row, any other
        // dataset at the row it stands on itself.
        return set->value(it != m_rowOf.end() ? it->second : set->currentRow(), col);
    }

    QVariant variable(const QString& name) const override {
        if (name == u"DATE") return m_o.now.date();
        if (name == u"TIME") return m_o.now.time();
        if (name == u"PAGE" || name == u"PAGE#") return qlonglong{m_resolvingPage};
        if (name == u"TOTALPAGES#") return static_cast<qlonglong>(m_doc.pages.size());
        if (name == u"LINE" || name == u"LINE#") {
            // Outside the rows of a master band, as in the summary, there is no line number and
            // the value is empty.
            if (!m_currentMaster) return {};
            return m_line.at(m_currentMaster->name);
        }
        return {};
    }

    QVariant count(const QString& band) const override {
        auto it = m_count.find(band);
        return it == m_count.end() ? qlonglong{0} : it->second;
    }

    QVariant sum(const Expr& value, const QString&) const override {
        // Found by the address of the operand, not by its content, so the expression passed in
        // must be the very node that collectSums() registered. An unregistered one, or one before
        // the first row, gives 0.
        auto it = m_sums.find(&value);
        return it == m_sums.end() ? 0.0 : it->second;
    }

private:
    const ReportTemplate& m_t;
    const ReportData& m_d;
    const LayoutOptions& m_o;
    Document m_doc;
    const Band *m_title = nullptr, *m_pageHeader = nullptr, *m_columnHeader = nullptr,
               *m_columnFooter = nullptr, *m_summary = nullptr, *m_pageFooter = nullptr;
    std::vector<const Band*> m_pageBands, m_masters;
    double m_bandWidth = 0;
    double m_y = 0;
    double m_contentTop = 0;

    std::map<QString, qsizetype> m_rowOf;
    std::map<QString, qlonglong> m_line, m_count;
    struct SumTerm {
        const Expr* value;
        QString band;
        const ReportObject* object;
    };
    std::vector<SumTerm> m_sumExprs;
    const ReportObject* m_collecting = nullptr;
    bool m_columnFooterDone = false;
    std::map<const Expr*, double> m_sums;
    const Band* m_currentMaster = nullptr;
    // The object being evaluated, kept so that fail() can name its place in the template. Mutable
    // because the evaluation callbacks that lead to fail() are const.
    mutable const ReportObject* m_object = nullptr;
    const Band* m_band = nullptr;
    std::vector<PendingText> m_pending;
    int m_resolvingPage = 0;
    std::map<QString, QImage> m_files;
    std::map<std::pair<int, QString>, std::shared_ptr<const BarcodeSymbol>> m_symbols;

    [[noreturn]] void fail(const QString& message) const {
        SourcePlace place = m_object ? m_object->place : m_band ? m_band->place : SourcePlace{};
        throw TemplateError(m_t.filePath, place, message);
    }

    void report(qsizetype done, qsizetype total) const {
        // A callback that returns false ends the layout by an exception that passes through run(),
        // so no partial document is returned.
        if (m_o.progress && !m_o.progress(done, total)) throw LayoutCancelled();
    }

    const ReportDataset* masterSet(const Band& b) {
        m_band = &b;
        // An object left from an earlier evaluation would take precedence in fail() and put the
        // error at the wrong place.
        m_object = nullptr;
        const ReportDataset* set = m_d.dataset(b.dataset);
        if (!set)
            fail(QStringLiteral("no dataset named %1 for the band %2").arg(b.dataset, b.name));
        m_band = nullptr;
        return set;
    }

    void collectSums(const Band& b) {
        std::function<void(const Expr&)> visit = [&](const Expr& e) {
            // Two sums with the same wording are separate entries, each with its own total. The
            // object is stored along with the operand so that an error while adding up a row
            // points at the text that contains the sum.
            if (e.kind == Expr::Kind::Sum)
                m_sumExprs.push_back({e.left.get(), e.band, m_collecting});
            if (e.left) visit(*e.left);
            if (e.right) visit(*e.right);
        };
        for (auto& o : b.objects) {
            m_collecting = &o;
            for (auto& p : o.text)
                if (p.expr) visit(*p.expr);
            if (o.source) visit(*o.source);
        }
        m_collecting = nullptr;
        // Sums in a print condition belong to no object, hence the reset before this.
        if (b.printIf) visit(*b.printIf);
        for (auto& c : b.children)
            collectSums(c);
    }

    QVariant evaluateIn(const Expr& e, const ReportObject* object) const {
        m_object = object;
        return evaluate(e, *this);
    }

    // The text of an object; parts that need the page count are left pending.
    QString objectText(const ReportObject& o, std::vector<PendingPart>* pending) {
        QString out;
        for (auto& part : o.text) {
            if (!part.expr) {
                out += part.literal;
                if (pending) pending->push_back({part.literal, nullptr});
            } else if (pending && dependsOnPages(*part.expr)) {
                pending->push_back({QString(), part.expr.get()});
                // Stands in for the number while the text is measured: "Page [PAGE#] of
                // [TOTALPAGES#]" is measured as "Page 999 of 999". The real text replaces it in
                // resolvePageNumbers().
                out += QStringLiteral("999");
            } else {
                QString s = formatValue(evaluateIn(*part.expr, &o), o.format, m_t.formats);
                out += s;
                if (pending) pending->push_back({s, nullptr});
            }
        }
        return out;
    }

    QImage fileImage(const QString& path) {
        auto it = m_files.find(path);
        // An image that cannot be loaded is stored as a null image, so the file is not tried again
        // for every row.
        if (it == m_files.end()) it = m_files.emplace(path, QImage(path)).first;
        return it->second;
    }

    std::shared_ptr<const BarcodeSymbol> symbol(const ReportObject& o, const QString& data) {
        // The offset keeps the two symbologies apart in one map: a QR code with a quiet zone of 4
        // has key 104, a Code 11 with 2 check digits has key 2. It relies on the number of check
        // digits staying below 100.
        int key = o.symbology == ReportObject::Symbology::Qr ? 100 + o.quietZone : o.checkDigits;
        auto it = m_symbols.find({key, data});
        if (it != m_symbols.end()) return it->second;
        auto s = std::make_shared<const BarcodeSymbol>(o.symbology == ReportObject::Symbology::Qr
                                                           ? qrSymbol(data, o.quietZone)
                                                           : code11Symbol(data, o.checkDigits));
        // Bounds the memory of reports with a different code on each row. Items already laid out
        // share ownership of their symbols and are not affected.
        if (m_symbols.size() > 4096) m_symbols.clear();
        m_symbols.emplace(std::make_pair(key, data), s);
        return s;
    }

    // Builds the items of a band with its top left corner at 0, 0 and finds its final height. It
    // does not touch the page, so the result can go on the current page or on the next one.
    PreparedBand prepare(const Band& b) {
        m_band = &b;
        PreparedBand out;
        out.height = b.height;
        const bool hasBox = b.fill.kind != Fill::Kind::None || b.frame.any();
        if (hasBox) {
            PageItem box;
            box.kind = PageItem::Kind::Box;
            box.fill = b.fill;
            box.frame = b.frame;
            // The box goes first in the list, which shifts the objects after it by one; later
            // steps therefore use the index in items, not that of the object. Its rect is set at
            // the end, when the height is known.
            out.items.push_back(box);
        }
        std::vector<std::pair<std::size_t, const ReportObject*>> followBand;
        for (auto& o : b.objects) {
            PageItem item;
            item.rect = o.rect;
            item.frame = o.frame;
            item.fill = o.fill;
            switch (o.kind) {
            case ReportObject::Kind::Text: {
                item.kind = PageItem::Kind::Text;
                item.font = o.font;
                item.align = o.align;
                item.valign = o.valign;
                item.wrap = o.wrap;
                item.direction = o.direction;
                PendingText pending;
                pending.object = &o;
                item.text = objectText(o, &pending.parts);
                bool isPending =
                    std::any_of(pending.parts.begin(), pending.parts.end(),
                                [](const PendingPart& p) { return p.expr != nullptr; });
                // Set smaller first: a growing box grows only for what still does not fit.
                if (o.shrinkToFit)
                    item.font.size = fittedFontSize(item.text, o.font, o.wrap, o.direction,
                                                    o.rect.size(), o.minFontSize);
                if (o.stretch == Stretch::Text) {
                    double need =
                        textHeightMm(item.text, item.font, o.wrap, o.direction, o.rect.width());
                    item.rect.setHeight(qMax(o.rect.height(), need));
                    // In a growing band 6 high, a text at top 1 that needs 12 makes the band 13
                    // high. If the band may not grow, the text's own rect still becomes taller.
                    if (b.grow) out.height = qMax(out.height, o.rect.top() + item.rect.height());
                }
                // The item is appended only after the switch, so the current size is the index it
                // will get.
                if (isPending) out.pending.emplace_back(out.items.size(), std::move(pending));
                break;
            }
            case ReportObject::Kind::Line:
                item.kind = PageItem::Kind::Line;
                item.lineWidth = o.lineWidth;
                item.lineStyle = o.lineStyle;
                item.color = o.color;
                break;
            case ReportObject::Kind::Rect:
                item.kind = PageItem::Kind::Box;
                break;
            case ReportObject::Kind::Picture: {
                item.kind = PageItem::Kind::Picture;
                item.keepAspect = o.keepAspect;
                item.center = o.center;
                if (!o.file.isEmpty()) {
                    item.image = fileImage(o.file);
                } else {
                    QVariant v = evaluateIn(*o.source, &o);
                    if (v.typeId() == QMetaType::QByteArray)
                        item.image = QImage::fromData(v.toByteArray());
                }
                break;
            }
            case ReportObject::Kind::CheckBox: {
                item.kind = PageItem::Kind::CheckBox;
                item.color = o.color;
                QVariant v = evaluateIn(*o.source, &o);
                item.checked = v.typeId() == QMetaType::QString
                                   ? v.toString().compare(u"true", Qt::CaseInsensitive) == 0
                                   : v.toDouble() != 0;
                break;
            }
            case ReportObject::Kind::Barcode: {
                item.kind = PageItem::Kind::Barcode;
                item.color = o.color;
                item.font = o.font;
                item.showText = o.showText;
                item.barcode = symbol(o, formatValue(evaluateIn(*o.source, &o), {}, m_t.formats));
                break;
            }
            }
            // A growing cell that spans its band's height keeps spanning it as the band grows.
            if (o.stretch == Stretch::Band ||
                (o.stretch == Stretch::Text && o.rect.bottom() >= b.height - kEpsilon))
                followBand.emplace_back(out.items.size(), &o);
            out.items.push_back(std::move(item));
        }
        m_object = nullptr;
        // Runs after all objects, since any of them may have raised the height. In a band grown
        // from 6 to 13, a cell at top 1 that reached the bottom becomes 12 high.
        for (auto& [index, o] : followBand)
            out.items[index].rect.setHeight(qMax(0.0, out.height - o->rect.top()));
        if (hasBox) out.items.front().rect = QRectF(0, 0, m_bandWidth, out.height);
        m_band = nullptr;
        return out;
    }

    Page& page() { return m_doc.pages.back(); }

    // Moves the band's items to their place on the page and turns the pending indexes into page
    // indexes: with 12 items already there, index 2 becomes 14.
    void put(PreparedBand&& band, double x, double y) {
        Page& p = page();
        std::size_t base = p.items.size();
        for (auto& item : band.items) {
            item.rect.translate(x, y);
            if (item.kind == PageItem::Kind::Line)
                item.line = QLineF(item.rect.topLeft(), item.rect.bottomRight());
            p.items.push_back(std::move(item));
        }
        for (auto& [index, pending] : band.pending) {
            pending.page = m_doc.pages.size() - 1;
            pending.item = base + index;
            m_pending.push_back(std::move(pending));
        }
    }

    double footerHeight() const { return m_pageFooter ? m_pageFooter->height : 0; }
    // The lowest position rows may reach. A page 297 high with a bottom margin of 10, a page
    // footer of 8 and a column footer of 6 gives 273, or 279 once the column footer is printed. A
    // roll has no limit and so stays a single page.
    double limit() const {
        if (m_t.page.roll) return std::numeric_limits<double>::infinity();
        return m_t.page.height - m_t.page.bottom - footerHeight() -
               (m_columnFooter && !m_columnFooterDone ? m_columnFooter->height : 0);
    }

    // A band whose condition is empty or zero is left out, with its child bands.
    bool printed(const Band& b) {
        if (!b.printIf) return true;
        m_band = &b;
        QVariant v = evaluateIn(*b.printIf, nullptr);
        m_band = nullptr;
        // Text counts by being blank or not, so the text "0" still prints while the number 0 does
        // not. Values of other types, such as dates, print whenever they are present.
        if (!v.isValid() || v.isNull()) return false;
        switch (v.typeId()) {
        case QMetaType::QString:
            return !v.toString().trimmed().isEmpty();
        case QMetaType::Bool:
            return v.toBool();
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            return v.toDouble() != 0;
        default:
            return true;
        }
    }

    // Places a band without looking at the limit. Headers and footers need this: place() could
    // start a page break from within newPage() or finishPage(), which call this method.
    void placeFixed(const Band& b) {
        if (!printed(b)) return;
        PreparedBand prepared = prepare(b);
        double h = prepared.height;
        put(std::move(prepared), m_t.page.left, m_y);
        m_y += h;
        for (auto& child : b.children)
            placeFixed(child);
    }

    void place(const Band& b) {
        if (!printed(b)) return;
        PreparedBand prepared = prepare(b);
        // The second condition keeps a band taller than the page from breaking for ever: directly
        // below the headers it is placed even if it runs over. With a limit of 273, a band 10 high
        // at 265 would end at 275 and moves to the next page.
        if (m_y + prepared.height > limit() + kEpsilon && m_y > m_contentTop + kEpsilon) {
            finishPage();
            newPage();
        }
        double h = prepared.height;
        put(std::move(prepared), m_t.page.left, m_y);
        m_y += h;
        // Each child band is checked against the limit by itself, so a page break may fall between
        // a band and its children.
        for (auto& child : b.children)
            place(child);
    }

    void newPage() {
        Page p;
        p.size = QSizeF(m_t.page.width, m_t.page.height);
        p.setup = m_t.page;
        m_doc.pages.push_back(std::move(p));
        m_y = m_t.page.top;
        // Page bands start at the top margin and leave m_y alone, so the other bands are laid over
        // the same area.
        for (auto* b : m_pageBands)
            put(prepare(*b), m_t.page.left, m_t.page.top);
        if (m_doc.pages.size() == 1 && m_title) placeFixed(*m_title);
        if (m_pageHeader) placeFixed(*m_pageHeader);
        if (m_columnHeader) placeFixed(*m_columnHeader);
        // Marks where the rows begin; place() compares with it to tell whether the page has any
        // content yet.
        m_contentTop = m_y;
        m_columnFooterDone = false;
    }

    void finishPage() {
        if (m_columnFooter && !m_columnFooterDone) placeFixed(*m_columnFooter);
        if (m_t.page.roll) {
            // The footer follows the content and the page ends below it.
            if (m_pageFooter) placeFixed(*m_pageFooter);
            // The template's height is the least a roll gets: with 100 in the template, content
            // down to 180 and a bottom margin of 5, the page becomes 185 high.
            const double height = qMax(m_t.page.height, m_y + m_t.page.bottom);
            page().size.setHeight(height);
            page().setup.height = height;
            return;
        }
        if (m_pageFooter) {
            // On a sheet the page footer has a fixed place above the bottom margin, however far
            // the rows reach: 279 for a height of 297, a margin of 10 and a footer of 8.
            m_y = m_t.page.height - m_t.page.bottom - m_pageFooter->height;
            placeFixed(*m_pageFooter);
        }
    }

    void resolvePageNumbers() {
        for (auto& pending : m_pending) {
            // PAGE and PAGE# read this number, so it must be set before the parts of each text are
            // evaluated.
            m_resolvingPage = static_cast<int>(pending.page) + 1;
            QString text;
            for (auto& part : pending.parts)
                text += part.expr ? formatValue(evaluateIn(*part.expr, pending.object),
                                                pending.object->format, m_t.formats)
                                  : part.text;
            PageItem& item = m_doc.pages[pending.page].items[pending.item];
            item.text = text;
            // The real number may be wider or narrower than the placeholder, so the size is fitted
            // again, starting from the template's font and not from the size already reduced. The
            // height of the item stays as it was laid out.
            if (pending.object->shrinkToFit)
                item.font.size =
                    fittedFontSize(text, pending.object->font, item.wrap, item.direction,
                                   item.rect.size(), pending.object->minFontSize);
        }
        m_object = nullptr;
    }
};

} // namespace

Document layoutReport(const ReportTemplate& report, const ReportData& data,
                      const LayoutOptions& options) {
    return Layouter(report, data, options).run();
}

} // namespace zumraqa::reports
