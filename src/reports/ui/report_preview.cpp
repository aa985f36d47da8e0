/*
 * Shows a laid-out report one page at a time and sends the same Document to the printer, PDF and
 * PNG writers. The constructor builds the widgets, then relayout turns template and data into
 * m_doc; a new page setup changes the dialog's copy of the template and runs relayout again. Page
 * changes go through setCurrentPage and updateControls, zoom changes through setZoom, and both end
 * in PageView::refit, which resizes and repaints. PageView reads page, zoom and found rectangle
 * from the dialog at each paint. Page and item indices count from 0 and hold only for the current
 * m_doc.
 */
#include "report_preview.h"

#include "reports/page_painter.h"
#include "reports/report_output.h"
#include "reports/template_paths.h"

#include <QAction>
#include <stdexcept>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace zumraqa::reports {

using namespace Qt::StringLiterals;

namespace {

// A page-turning arrow, drawn rather than written: an arrow character in a caption is turned
// round by the text direction.
QIcon pageArrow(Qt::ArrowType towards, bool toTheEnd) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x50, 0x90));
    const bool right = towards == Qt::RightArrow;
    const double tip = right ? 15 : 5, back = right ? 5 : 15;
    p.drawPolygon(QPolygonF({QPointF(back, 4), QPointF(tip, 10), QPointF(back, 16)}));
    // The bar for the first or last page touches the tip: x 15 to 17 for a right arrow, 3 to 5 for
    // a left one.
    if (toTheEnd) p.drawRect(QRectF(right ? 15 : 3, 4, 2, 12));
    p.end();
    return QIcon(pm);
}

} // namespace

// Draws the current page through the one page painter, scaled to the zoom.
class PageView : public QWidget {
public:
    explicit PageView(ReportPreview* preview) : QWidget(preview), m_preview(preview) {
        setObjectName(QStringLiteral("PageView"));
        setBackgroundRole(QPalette::Dark);
        setAutoFillBackground(true);
    }

    QSizeF pageSizePx() const {
        const auto& doc = m_preview->document();
        if (doc.pages.empty()) return {};
        QSizeF mm = doc.pages[static_cast<std::size_t>(m_preview->currentPage())].size;
        // At zoom 1 a page has its paper size by the screen's logical dpi: 210 mm at 96 dpi gives
        // about 794 pixels.
        return QSizeF(mm.width() / 25.4 * logicalDpiX(), mm.height() / 25.4 * logicalDpiY()) *
               m_preview->zoom();
    }

    void refit() {
        QSizeF s = pageSizePx();
        setFixedSize(QSize(qCeil(s.width()) + 2 * kMargin, qCeil(s.height()) + 2 * kMargin));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& doc = m_preview->document();
        if (doc.pages.empty()) return;
        QPainter painter(this);
        QRectF target(QPointF(kMargin, kMargin), pageSizePx());
        painter.fillRect(target.translated(3, 3), QColor(0, 0, 0, 60));
        const Page& page = doc.pages[static_cast<std::size_t>(m_preview->currentPage())];
        paintPage(painter, page, target);
        QRectF found = m_preview->foundRect();
        if (!found.isEmpty()) {
            // The found rectangle is in millimetres on the page; these factors turn it into pixels
            // at the current zoom, and the target's corner then adds the margin.
            double sx = target.width() / page.size.width(),
                   sy = target.height() / page.size.height();
            QRectF r(target.left() + found.left() * sx, target.top() + found.top() * sy,
                     found.width() * sx, found.height() * sy);
            painter.fillRect(r, QColor(255, 220, 0, 90));
            painter.setPen(QPen(QColor(230, 120, 0), 2));
            painter.drawRect(r);
        }
    }

private:
    static constexpr int kMargin = 12;
    ReportPreview* m_preview;
};

ReportPreview::ReportPreview(ReportTemplate report, ReportData data, QWidget* parent)
    : QDialog(parent), m_template(std::move(report)), m_data(std::move(data)) {
    setObjectName(QStringLiteral("ReportPreview"));
    const QString& title = m_data.title().isEmpty() ? m_template.title : m_data.title();
    setWindowTitle(title.isEmpty() ? m_template.name : title);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setLayoutDirection(Qt::RightToLeft);
    resize(1000, 700);
    // The widgets must exist before relayout, which ends by updating the page controls and the
    // view.
    build();
    relayout();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    // Right to left like the program: the first page is at the right and "next" moves left,
    // so each arrow points the way its button moves through the pages.
    // Zoom and finding on a second bar, so that neither bar overflows a small window.
    auto* viewBar = new QToolBar(this);
    viewBar->setObjectName(QStringLiteral("PreviewViewBar"));
    auto action = [&](const QString& name, const QString& text, auto slot, QToolBar* on = nullptr) {
        QAction* a = (on ? on : bar)->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action(QStringLiteral("actionPrint"), u"طباعة Print"_s, &ReportPreview::printWithDialog);
    action(QStringLiteral("actionPageSetup"), u"اعداد الصفحة Page setup"_s,
           &ReportPreview::pageSetup);
    action(QStringLiteral("actionExportPdf"), u"تصدير PDF"_s, &ReportPreview::exportPdfWithDialog);
    action(QStringLiteral("actionExportPng"), u"تصدير صور PNG"_s,
           &ReportPreview::exportPngWithDialog);
    bar->addSeparator();
    m_first =
        action(QStringLiteral("actionFirstPage"), u"الأولى First"_s, [this] { setCurrentPage(0); });
    m_prior = action(QStringLiteral("actionPriorPage"), u"السابقة Previous"_s,
                     [this] { setCurrentPage(m_page - 1); });
    m_first->setIcon(pageArrow(Qt::RightArrow, true));
    m_prior->setIcon(pageArrow(Qt::RightArrow, false));
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("PageNumber"));
    m_pageBox->setMinimum(1);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(bar);
    m_pageCount->setObjectName(QStringLiteral("PageCount"));
    bar->addWidget(m_pageCount);
    m_next = action(QStringLiteral("actionNextPage"), u"التالية Next"_s,
                    [this] { setCurrentPage(m_page + 1); });
    m_last = action(QStringLiteral("actionLastPage"), u"الأخيرة Last"_s,
                    [this] { setCurrentPage(pageCount() - 1); });
    m_next->setIcon(pageArrow(Qt::LeftArrow, false));
    m_last->setIcon(pageArrow(Qt::LeftArrow, true));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_zoomBox = new QComboBox(viewBar);
    m_zoomBox->setObjectName(QStringLiteral("Zoom"));
    m_zoomBox->addItem(u"عرض الصفحة Page width"_s, -1);
    m_zoomBox->addItem(u"الصفحة كاملة Whole page"_s, -2);
    for (int z : {50, 75, 100, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z);
    // Index 4 is 100%, after the two fitting modes, 50% and 75%, and agrees with the initial
    // m_zoom of 1.0.
    m_zoomBox->setCurrentIndex(4);
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        int z = m_zoomBox->itemData(index).toInt();
        if (z == -1)
            fitWidth();
        else if (z == -2)
            fitPage();
        else
            setZoom(z / 100.0);
    });
    viewBar->addWidget(m_zoomBox);
    viewBar->addSeparator();
    m_findBox = new QLineEdit(viewBar);
    m_findBox->setObjectName(QStringLiteral("FindText"));
    m_findBox->setPlaceholderText(u"بحث Find"_s);
    m_findBox->setClearButtonEnabled(true);
    m_findBox->setMaximumWidth(180);
    connect(m_findBox, &QLineEdit::returnPressed, this, &ReportPreview::findFromBox);
    viewBar->addWidget(m_findBox);
    action(QStringLiteral("actionFindNext"), u"البحث عن التالي Find next"_s,
           &ReportPreview::findFromBox, viewBar);
    layout->addWidget(bar);
    layout->addWidget(viewBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PageScroll"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(this);
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll);
}

void ReportPreview::relayout() {
    QProgressDialog progress(u"تجهيز التقرير... / Preparing the report..."_s, u"الغاء Cancel"_s, 0,
                             100, this);
    progress.setObjectName(QStringLiteral("ReportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    QElapsedTimer clock;
    clock.start();
    LayoutOptions options;
    // Reports 50 of 200 as 25, and skips a total of zero, which cannot be divided by. After the
    // first 100 ms each call also runs pending events, so that a click on Cancel is noticed. The
    // answer is false once cancelled, which tells the layout to stop.
    options.progress = [&](qsizetype done, qsizetype total) {
        if (total > 0) progress.setValue(static_cast<int>(done * 100 / total));
        if (clock.elapsed() > 100) QApplication::processEvents();
        return !progress.wasCanceled();
    };
    try {
        m_doc = layoutReport(m_template, m_data, options);
    } catch (const LayoutCancelled&) {
        // A cancelled layout leaves no pages at all rather than the previous ones, even after a
        // page setup; navigation, fitting and finding then return early.
        m_doc = Document{};
    }
    progress.reset();
    // The old hit indexes into the replaced document, so it must be dropped before foundRect is
    // read again.
    m_foundPage = m_foundItem = -1;
    // Stays on the same page number where possible: page index 9 becomes 3 when only 4 pages are
    // left, and 0 when there are none.
    m_page = qBound(0, m_page, qMax(0, pageCount() - 1));
    updateControls();
}

void ReportPreview::updateControls() {
    const int n = pageCount();
    // Without the blocker, changing the range or value could emit valueChanged and re-enter
    // setCurrentPage.
    QSignalBlocker block(m_pageBox);
    m_pageBox->setMaximum(qMax(1, n));
    m_pageBox->setValue(m_page + 1);
    m_pageCount->setText(QStringLiteral(" / %1 ").arg(n));
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < n);
    m_last->setEnabled(m_page + 1 < n);
    m_view->refit();
}

void ReportPreview::setCurrentPage(int page) {
    if (pageCount() == 0) return;
    page = qBound(0, page, pageCount() - 1);
    if (page == m_page) return;
    m_page = page;
    updateControls();
    Q_EMIT pageChanged(m_page);
}

void ReportPreview::setZoom(double zoom) {
    // Allows 10% to 800%. The zoom must stay above zero because the fitting methods divide by it.
    m_zoom = qBound(0.1, zoom, 8.0);
    m_view->refit();
}

void ReportPreview::fitWidth() {
    if (pageCount() == 0) return;
    // pageSizePx includes the zoom, so dividing by it gives the size at 100%. The 30 pixels cover
    // the view's 12-pixel margin on both sides and 6 to spare: a viewport of 830 and a page of 800
    // give zoom 1.
    QSizeF page = m_view->pageSizePx() / m_zoom;
    setZoom((m_scroll->viewport()->width() - 30) / page.width());
}

void ReportPreview::fitPage() {
    if (pageCount() == 0) return;
    QSizeF page = m_view->pageSizePx() / m_zoom;
    setZoom(qMin((m_scroll->viewport()->width() - 30) / page.width(),
                 (m_scroll->viewport()->height() - 30) / page.height()));
}

bool ReportPreview::findNext(const QString& text) {
    if (text.isEmpty() || pageCount() == 0) return false;
    // NFKC turns compatibility forms, such as Arabic presentation forms and ligatures, into
    // ordinary letters; both sides get it, so differently encoded texts still match.
    const QString needle = text.normalized(QString::NormalizationForm_KC);
    // After a hit the search goes on from the item behind it, even if the user has since turned to
    // another page; otherwise it starts at the top of the shown page.
    int startPage = m_foundPage >= 0 ? m_foundPage : m_page;
    int startItem = m_foundPage >= 0 ? m_foundItem + 1 : 0;
    const int pages = pageCount();
    // One step more than there are pages returns to the start page and reads it from the first
    // item. With 3 pages and start page 1 the order is 1, 2, 0, 1, so a sole match is found again.
    for (int step = 0; step <= pages; ++step) {
        int p = (startPage + step) % pages;
        const auto& items = m_doc.pages[static_cast<std::size_t>(p)].items;
        for (std::size_t i = step == 0 ? static_cast<std::size_t>(startItem) : 0; i < items.size();
             ++i) {
            const PageItem& item = items[i];
            if (item.kind != PageItem::Kind::Text) continue;
            if (!item.text.normalized(QString::NormalizationForm_KC)
                     .contains(needle, Qt::CaseInsensitive))
                continue;
            // The hit is stored before the page turns, so the repaint and receivers of pageChanged
            // already see the new rectangle.
            m_foundPage = p;
            m_foundItem = static_cast<int>(i);
            if (p != m_page) setCurrentPage(p);
            m_view->update();
            QRectF r = foundRect();
            double scale = m_view->pageSizePx().height() /
                           m_doc.pages[static_cast<std::size_t>(p)].size.height();
            m_scroll->ensureVisible(qRound(r.center().x() * scale), qRound(r.center().y() * scale),
                                    50, 80);
            return true;
        }
    }
    // Forgetting the hit clears the highlight and makes the next search start at the shown page.
    m_foundPage = m_foundItem = -1;
    m_view->update();
    return false;
}

QRectF ReportPreview::foundRect() const {
    // A hit on another page gives no rectangle, so the highlight vanishes when the user turns away
    // and comes back when the user returns.
    if (m_foundPage != m_page || m_foundPage < 0) return {};
    return m_doc.pages[static_cast<std::size_t>(m_foundPage)]
        .items[static_cast<std::size_t>(m_foundItem)]
        .rect;
}

void ReportPreview::findFromBox() {
    if (!findNext(m_findBox->text()))
        QMessageBox::information(
            this, windowTitle(),
            u"\"%1\" غير موجود في التقرير / is not in the report."_s.arg(m_findBox->text()));
}

QPageLayout ReportPreview::pageLayout() const {
    const PageSetup& p = m_template.page;
    // QPageLayout takes the paper upright with the orientation apart, while the template stores
    // the sizes as turned: landscape 297 x 210 becomes portrait 210 x 297 plus Landscape.
    QSizeF portrait = p.landscape ? QSizeF(p.height, p.width) : QSizeF(p.width, p.height);
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       p.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(p.left, p.top, p.right, p.bottom), QPageLayout::Millimeter);
}

void ReportPreview::applyPageLayout(const QPageLayout& layout) {
    PageSetup& p = m_template.page;
    QRectF full = layout.fullRect(QPageLayout::Millimeter);
    QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    // Margins that leave no printable area are ignored without a message, and the template and
    // pages stay as they were.
    if (full.width() <= margins.left() + margins.right() ||
        full.height() <= margins.top() + margins.bottom())
        return;
    p.landscape = layout.orientation() == QPageLayout::Landscape;
    p.width = full.width();
    p.height = full.height();
    p.left = margins.left();
    p.top = margins.top();
    p.right = margins.right();
    p.bottom = margins.bottom();
    relayout();
}

void ReportPreview::exportPdf(const QString& path) {
    writePdf(m_doc, path);
}

QStringList ReportPreview::exportPngs(const QString& prefix, int dpi) {
    return writePngs(m_doc, prefix, dpi);
}

void ReportPreview::print(QPrinter& printer) {
    // Full page puts the origin at the paper's corner instead of the printable area's.
    printer.setFullPage(true);
    printer.setDocName(windowTitle());
    paintDocument(printer, m_doc);
}

void ReportPreview::printWithDialog() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    // Prints the pages as already laid out: paper or margins changed in this dialog do not lay the
    // report out again.
    if (dialog.exec() == QDialog::Accepted) print(printer);
}

void ReportPreview::pageSetup() {
    // The printer only carries the page layout into the dialog and back; nothing is printed here.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    QPageSetupDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    if (dialog.exec() == QDialog::Accepted) applyPageLayout(printer.pageLayout());
}

void ReportPreview::exportPdfWithDialog() {
    QString path =
        QFileDialog::getSaveFileName(this, u"تصدير PDF / Export to PDF"_s,
                                     m_template.name + QStringLiteral(".pdf"), tr("PDF (*.pdf)"));
    if (path.isEmpty()) return;
    // An exception must not leave a slot into Qt's event loop, so it ends here as a message;
    // exportPdf itself lets it through to its callers.
    try {
        exportPdf(path);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
    }
}

void ReportPreview::exportPngWithDialog() {
    QString path =
        QFileDialog::getSaveFileName(this, u"تصدير الصفحات صور PNG / Export pages to PNG"_s,
                                     m_template.name + QStringLiteral(".png"), tr("PNG (*.png)"));
    if (path.isEmpty()) return;
    // writePngs takes a prefix, so the suffix of the chosen name is cut in either case:
    // "report.PNG" gives "report".
    if (path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) path.chop(4);
    try {
        exportPngs(path);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
    }
}

void previewTemplate(QWidget* parent, const QString& templateName, ReportData data) {
    // Resolved before the dialog is created, so that an unknown name throws with no window shown;
    // exec then blocks until the preview is closed.
    const QString path = findTemplate(templateName);
    if (path.isEmpty()) throw std::runtime_error("no report template " + templateName.toStdString());
    ReportPreview preview(loadTemplate(path), std::move(data), parent);
    preview.exec();
}

} // namespace zumraqa::reports
