#pragma once

#include "reports/report_data.h"
#include "reports/report_template.h"

#include <QString>
#include <QStringList>

namespace zumraqa::reports::test {

// Folder of PNG renderings kept in the build tree to be looked at.
QString artefactDir();
// A fresh temporary folder for this test.
QString tempDir();

// Text of a PDF read back with pdftotext (one page when page > 0), NFKC-normalised.
QString pdfText(const QString& pdf, int page = 0);
// Number of pages pdfinfo reports.
int pdfPages(const QString& pdf);
// Font names the PDF embeds (pdffonts).
QStringList pdfFonts(const QString& pdf);
QString nfkc(const QString& s);

ReportTemplate shippedTemplate(const QString& name);
ReportTemplate inlineTemplate(const QString& json);

// Builders of the datasets the proof templates read.
ReportDataset companyRow(const QString& name = QStringLiteral("شركة الزمرقة للتجارة"));
ReportDataset invoiceHeader(int id, const QString& date, const QString& customer);
ReportDataset invoiceLines(int count);
ReportDataset logoRow(double balance, double balanceNow);
ReportDataset items(int count);

} // namespace zumraqa::reports::test
