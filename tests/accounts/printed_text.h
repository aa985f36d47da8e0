#pragma once

// What the accounts' report tests read back of a printed document.

#include "reports/report_output.h"
#include "support/test_support.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace zumraqa::test {

// Writes the document as a PDF (and PNGs in the artefacts folder, to be looked at) and reads
// its text back, without the direction marks pdftotext puts round right-to-left runs.
inline QString printed(const reports::Document& doc, const TempDir& dir, const std::string& name) {
    const QString pdf = QString::fromStdString(dir.file(name + ".pdf"));
    reports::writePdf(doc, pdf);
    const QString pngs = QStringLiteral(ZUMRAQA_ACCOUNTS_ARTEFACTS);
    QDir().mkpath(pngs);
    reports::writePngs(doc, pngs + u'/' + QString::fromStdString(name), 100);
    const auto r = runProgram("/usr/bin/pdftotext", {"-layout", pdf.toStdString(), "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    QString text = QString::fromStdString(r.out).normalized(QString::NormalizationForm_KC);
    text.remove(QRegularExpression(
        QStringLiteral("[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}\\x{2066}-\\x{2069}]")));
    return text;
}

} // namespace zumraqa::test
