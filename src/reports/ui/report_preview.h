#pragma once

#include "reports/layout.h"
#include "reports/report_data.h"
#include "reports/report_template.h"

#include <QDialog>
#include <QPageLayout>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace zumraqa::reports {

class PageView;

// The report preview: pages drawn by the same function as the printer and the PDF, with
// page navigation, zoom, printing through the printer dialog, page setup, export to PDF
// and to PNG pages, and finding text. A long report shows its progress while it is laid out.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(ReportTemplate report, ReportData data, QWidget* parent = nullptr);
    ~ReportPreview() override;

    const Document& document() const { return m_doc; }
    int pageCount() const { return static_cast<int>(m_doc.pages.size()); }
    int currentPage() const { return m_page; } // from 0
    void setCurrentPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();

    // Moves to the next text containing `text` (after the one found last), wrapping round;
    // false when no text of the report contains it.
    bool findNext(const QString& text);
    // The rectangle (mm on the current page) of the text found last, empty when none.
    QRectF foundRect() const;

    // New paper, orientation and margins: the report is laid out again.
    void applyPageLayout(const QPageLayout& layout);
    QPageLayout pageLayout() const;

    void exportPdf(const QString& path);
    QStringList exportPngs(const QString& prefix, int dpi = 150);
    void print(QPrinter& printer);

public Q_SLOTS:
    void printWithDialog();
    void pageSetup();
    void exportPdfWithDialog();
    void exportPngWithDialog();

Q_SIGNALS:
    void pageChanged(int page);

private:
    void build();
    void relayout();
    void updateControls();
    void findFromBox();

    ReportTemplate m_template;
    ReportData m_data;
    Document m_doc;
    int m_page = 0;
    double m_zoom = 1.0;
    int m_foundPage = -1;
    int m_foundItem = -1;

    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCount = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLineEdit* m_findBox = nullptr;
    QAction *m_first = nullptr, *m_prior = nullptr, *m_next = nullptr, *m_last = nullptr;
};

// Previews the report of the named template (reports/templates) over `data`, modally;
// throws std::runtime_error when there is no such template.
void previewTemplate(QWidget* parent, const QString& templateName, ReportData data);

} // namespace zumraqa::reports
