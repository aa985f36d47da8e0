#pragma once

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zumraqa::peripherals {

// The QR generator: created once at start-up and normally never shown. The sales invoice
// puts its text into edtText (which re-encodes), runs Save and takes the picture of Image1.
class TF_Qrcode : public QDialog {
    Q_OBJECT

public:
    explicit TF_Qrcode(QWidget* parent = nullptr);

    // Encodes the text of edtText with the mode of cmbEncoding and the quiet zone of
    // edtQuietZone into QRCodeBitmap, one pixel per module, and redraws the preview.
    void Encode();
    // "Save": copies QRCodeBitmap into Image1.
    void Button1Click();

    // Empty (null) when the last text could not be encoded.
    const QImage& QRCodeBitmap() const { return m_bitmap; }
    // The picture Image1 holds: the last saved copy of QRCodeBitmap.
    const QImage& Image1Picture() const { return m_saved; }
    // The quiet zone in force.
    int quietZone() const { return m_quietZone; }

private:
    QLineEdit* m_edtText;
    QComboBox* m_cmbEncoding;
    QLineEdit* m_edtQuietZone;
    QPushButton* m_button1;
    QLabel* m_image1;
    QWidget* m_paintBox1;
    QImage m_bitmap;
    QImage m_saved;
    int m_quietZone;
};

} // namespace zumraqa::peripherals
