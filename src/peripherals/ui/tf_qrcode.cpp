/*
 * Encodes the typed text as a QR Code whenever the text, mode or quiet zone changes, and shows it
 * in a live preview. The three inputs all lead to Encode, which rebuilds m_bitmap at one pixel per
 * module and asks the paint box to redraw; the paint box reads that same image by reference. Save
 * takes a separate copy into m_saved and the image label, so the saved picture changes only when
 * Button1Click runs.
 */
#include "tf_qrcode.h"

#include "peripherals/qr_code.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace zumraqa::peripherals {
namespace {

// The preview: the bitmap stretched over the smaller side of the area, from its top-left
// corner, on white.
class PaintBox : public QWidget {
public:
    PaintBox(const QImage& bitmap, QWidget* parent) : QWidget(parent), m_bitmap(bitmap) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, 0, width(), height()), Qt::white);
        const auto r = qrPreviewRect(width(), height(), m_bitmap.width(), m_bitmap.height());
        // A null bitmap leaves the area white, so the last symbol does not linger after a text
        // that cannot be encoded.
        if (!r) return;
        // Each module is a single pixel being enlarged; smoothing would blur the module edges.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRect(0, 0, r->width, r->height), m_bitmap);
    }

private:
    // A reference, so that images assigned later by Encode are seen without telling this widget.
    // The referenced image must exist whenever a paint can happen.
    const QImage& m_bitmap;
};

QLabel* caption(const QString& text, QWidget* parent, const char* name) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

TF_Qrcode::TF_Qrcode(QWidget* parent) : QDialog(parent), m_quietZone(kDefaultQuietZone) {
    setObjectName(QStringLiteral("F_Qrcode"));
    setWindowTitle(QStringLiteral("QR Code"));

    m_edtText = new QLineEdit(QStringLiteral("Hello world"), this);
    m_edtText->setObjectName(QStringLiteral("edtText"));

    m_cmbEncoding = new QComboBox(this);
    m_cmbEncoding->setObjectName(QStringLiteral("cmbEncoding"));
    // Items are added in enum order, because Encode turns the selected row straight into a QrMode.
    for (int i = 0; i < kQrModeCount; ++i)
        m_cmbEncoding->addItem(QString::fromLatin1(qrModeName(static_cast<QrMode>(i))));
    m_cmbEncoding->setCurrentIndex(0);

    m_edtQuietZone = new QLineEdit(QStringLiteral("4"), this);
    m_edtQuietZone->setObjectName(QStringLiteral("edtQuietZone"));

    m_button1 = new QPushButton(QStringLiteral("Save"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));

    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    // The label stretches its picture to the fixed 120 x 120, whatever number of modules the
    // symbol has.
    m_image1->setScaledContents(true);
    m_image1->setFixedSize(120, 120);

    m_paintBox1 = new PaintBox(m_bitmap, this);
    m_paintBox1->setObjectName(QStringLiteral("PaintBox1"));
    m_paintBox1->setMinimumSize(230, 242);
    m_paintBox1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* grid = new QGridLayout(this);
    grid->addWidget(caption(QStringLiteral("Text"), this, "Label1"), 0, 0, 1, 2);
    grid->addWidget(m_edtText, 1, 0, 1, 2);
    grid->addWidget(caption(QStringLiteral("Encoding"), this, "Label2"), 2, 0);
    grid->addWidget(caption(QStringLiteral("Quiet zone"), this, "Label3"), 2, 1);
    grid->addWidget(m_cmbEncoding, 3, 0);
    grid->addWidget(m_edtQuietZone, 3, 1);
    grid->addWidget(m_button1, 4, 0);
    grid->addWidget(m_image1, 5, 0, 1, 2, Qt::AlignTop);
    grid->setRowStretch(5, 1);
    grid->addWidget(caption(QStringLiteral("Preview"), this, "Label4"), 0, 2);
    grid->addWidget(m_paintBox1, 1, 2, 5, 1);
    grid->setColumnStretch(2, 1);

    // Connected only after every widget exists: Encode reads all three inputs and uses
    // m_paintBox1.
    connect(m_edtText, &QLineEdit::textChanged, this, &TF_Qrcode::Encode);
    connect(m_cmbEncoding, &QComboBox::currentIndexChanged, this, &TF_Qrcode::Encode);
    connect(m_edtQuietZone, &QLineEdit::textChanged, this, &TF_Qrcode::Encode);
    connect(m_button1, &QPushButton::clicked, this, &TF_Qrcode::Button1Click);

    // The initial values were set before the connections, so the first symbol has to be made
    // explicitly.
    Encode();
}

void TF_Qrcode::Encode() {
    // The result is stored back as the next call's previous value. Typing "200" digit by digit
    // gives 2, then 20, then still 20, since 200 is out of range; clearing the field gives 4.
    m_quietZone = quietZoneFrom(m_edtQuietZone->text().toStdString(), m_quietZone);
    const auto mode = qrModeFromIndex(m_cmbEncoding->currentIndex()).value_or(QrMode::Auto);
    const QrMatrix matrix = encodeQr(m_edtText->text().toStdString(), mode, m_quietZone);
    if (matrix.empty()) {
        m_bitmap = QImage();
    } else {
        m_bitmap = QImage(matrix.columns(), matrix.rows(), QImage::Format_RGB32);
        for (int r = 0; r < matrix.rows(); ++r) {
            // Format_RGB32 holds one 32-bit QRgb per pixel, so a row can be filled as an array.
            // scanLine is asked for each row because the image decides where its rows start.
            auto* line = reinterpret_cast<QRgb*>(m_bitmap.scanLine(r));
            for (int c = 0; c < matrix.columns(); ++c)
                line[c] = matrix.dark(r, c) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    // Only schedules a repaint; paintEvent runs later and reads whatever m_bitmap holds then.
    m_paintBox1->update();
}

void TF_Qrcode::Button1Click() {
    // A deep copy, so later encodings leave the saved picture alone. If the current bitmap is
    // null, saving empties the picture.
    m_saved = m_bitmap.copy();
    m_image1->setPixmap(QPixmap::fromImage(m_saved));
}

} // namespace zumraqa::peripherals
