#pragma once

// What the accounts' report tests store for a print (the company's logo) and read back of the
// printed document: its text, the lines holding a text and the amounts on a line.

#include "reports/report_output.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zumraqa::test {

// A small logo to store as the company's picture: a green ring round a gold middle.
inline const QColor kLogoMiddle(0xd4, 0xa0, 0x17);
inline data::Blob logoPng() {
    QImage img(120, 90, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x77, 0x4e));
    p.drawEllipse(QRectF(25, 10, 70, 70));
    p.setBrush(kLogoMiddle);
    p.drawEllipse(QRectF(42, 27, 36, 36));
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return data::Blob(bytes.begin(), bytes.end());
}

// The amounts printed on a line ("%2.3n": thousands separators, three decimals), left to right.
inline std::vector<double> amounts(const QString& line) {
    static const QRegularExpression amount(QStringLiteral("-?[0-9][0-9,]*\\.[0-9]{3}"));
    std::vector<double> out;
    for (auto it = amount.globalMatch(line); it.hasNext();)
        out.push_back(it.next().captured().remove(u',').toDouble());
    return out;
}

// Writes the document as a PDF (and PNGs in the artefacts folder, to be looked at) and reads
// its text back, without the direction marks pdftotext puts round right-to-left runs.
inline QString printed(const reports::Document& doc, const TempDir& dir, const std::string& name) {
    const QString pdf = QString::fromStdString(dir.file(name + ".pdf"));
    reports::writePdf(doc, pdf);
    const QString pngs = QStringLiteral(ZUMRAQA_ARTEFACTS);
    QDir().mkpath(pngs);
    reports::writePngs(doc, pngs + u'/' + QString::fromStdString(name), 100);
    const auto r = runProgram("/usr/bin/pdftotext", {"-layout", pdf.toStdString(), "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    QString text = QString::fromStdString(r.out).normalized(QString::NormalizationForm_KC);
    text.remove(QRegularExpression(
        QStringLiteral("[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}\\x{2066}-\\x{2069}]")));
    return text;
}

// The printed lines holding `s`, spaces aside (pdftotext may part an Arabic letter from its mark).
inline QStringList lines(const QString& text, const QString& s) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QString want = QString(s).remove(space);
    QStringList out;
    for (const QString& l : text.split(u'\n'))
        if (QString(l).remove(space).contains(want)) out << l;
    return out;
}
inline QStringList lines(const QString& text, const char* s) {
    return lines(text, QString::fromUtf8(s));
}

// The amounts printed on the line are these, left to right, to the thousandth.
inline void expectAmounts(const QString& line, const std::vector<double>& want) {
    const auto got = amounts(line);
    ASSERT_EQ(got.size(), want.size()) << line.toStdString();
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-3) << line.toStdString();
}

} // namespace zumraqa::test
