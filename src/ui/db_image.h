#pragma once

#include <QFrame>
#include <QImage>

#include "bound.h"

namespace zumraqa::ui {

// A picture from a BLOB field. Stretched, the picture fills the box (keeping its shape);
// otherwise it keeps its size unless it is too big. A file is stored only when it is a
// picture; Delete empties the field.
class DBImage : public Bound<QFrame> {
    Q_OBJECT

public:
    explicit DBImage(QWidget* parent = nullptr);
    DBImage(data::DataSource* source, const QString& field, QWidget* parent = nullptr);

    void setStretch(bool on);
    const QImage& picture() const { return m_picture; }

    // Stores the file's bytes in the field, starting an edit through the data source. A file
    // that is not a picture is refused with refused() and a false answer; nothing changes.
    bool loadFromFile(const QString& path);
    bool clearPicture();

    QSize sizeHint() const override { return {160, 120}; }

signals:
    void refused(const QString& message);

protected:
    void showValue() override;
    data::Value controlValue() const override { return m_pending; }
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool store(data::Value bytes);

    QImage m_picture;
    data::Value m_pending;
    bool m_stretch = false;
};

} // namespace zumraqa::ui
