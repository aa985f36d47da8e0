/*
 * Decodes the field's BLOB into an image for painting and writes new bytes back through the link.
 * Loading and clearing both end in store(), which needs userChanged() to agree before it commits.
 * What is painted is always decoded from the field's value, not taken from the file that was read.
 */
#include "db_image.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace zumraqa::ui {

DBImage::DBImage(QWidget* parent) : DBImage(nullptr, QString(), parent) {}

DBImage::DBImage(data::DataSource* source, const QString& field, QWidget* parent) : Bound(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    setDataSource(source, field);
}

void DBImage::setStretch(bool on) {
    m_stretch = on;
    update();
}

void DBImage::showValue() {
    const data::Value v = m_link.value();
    // A null or empty BLOB gives a null image, as do bytes Qt cannot decode; paintEvent() then
    // draws only the frame.
    m_picture = v.isBlob() && !v.blob().empty()
                    ? QImage::fromData(v.blob().data(), static_cast<int>(v.blob().size()))
                    : QImage();
    update();
}

bool DBImage::loadFromFile(const QString& path) {
    QImageReader reader(path);
    // The content decides, so a PNG named .jpg still loads.
    reader.setDecideFormatFromContent(true);
    QFile file(path);
    if (reader.read().isNull() || !file.open(QIODevice::ReadOnly)) {
        const QString name = QFileInfo(path).fileName();
        emit refused(QStringLiteral("الملف \u00AB%1\u00BB ليس صورة، فلم يُحفظ.\nThe file \u201C%1\u201D is not a picture; "
                                    "it was not stored.")
                         .arg(name));
        return false;
    }
    // The bytes are stored as read, not re-encoded; the decoding above only tests them.
    const QByteArray bytes = file.readAll();
    return store(data::Value(data::Blob(bytes.begin(), bytes.end())));
}

bool DBImage::clearPicture() { return store(data::Value()); }

bool DBImage::store(data::Value bytes) {
    if (!m_link.userChanged()) {
        emit refused(QStringLiteral("لا يمكن تغيير الصورة الآن: السجل ليس قيد التعديل.\n"
                                    "The picture cannot be changed now: the record is not being edited."));
        return false;
    }
    // controlValue() returns m_pending, so it holds the new bytes only during the commit and is
    // emptied whether or not that succeeds.
    m_pending = std::move(bytes);
    const bool ok = m_link.commit();
    m_pending = data::Value();
    return ok;
}

void DBImage::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    if (m_picture.isNull()) return;
    const QRect box = contentsRect();
    QSize size = m_picture.size();
    // In a 160x120 area a 400x200 picture becomes 160x80; a 100x50 one keeps its size unless
    // stretched.
    if (m_stretch || size.width() > box.width() || size.height() > box.height())
        size.scale(box.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), size);
    target.moveCenter(box.center());
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_picture);
}

void DBImage::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete && !m_picture.isNull()) {
        clearPicture();
        return;
    }
    Bound::keyPressEvent(e);
}

} // namespace zumraqa::ui
