/*
 * Gives the shell's screens their common base: a modal run, buttons, and data sources owned by the
 * dialog. A derived constructor calls the add helpers and places what they return in its own
 * layout. Database calls made here run through `guarded`, so an engine failure is reported instead
 * of leaving an event handler as an exception.
 */
#include "screen_dialog.h"

#include <QHBoxLayout>
#include <QFileDialog>
#include <QImageReader>
#include <QPushButton>

#include "screen_look.h"
#include "ui/db_image.h"
#include "ui/guard.h"

namespace zumraqa::shell::ui {

namespace {

QString pictureFromFileDialog(QWidget* parent) {
    // The filter follows the image formats Qt can read at run time; png and jpg would give
    // "Pictures (*.png *.jpg)".
    QStringList patterns;
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(f);
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Open picture"), QString(),
                                        QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(u' ')));
}

} // namespace

ScreenDialog::ScreenDialog(const QString& objectName, const QString& caption, QWidget* parent)
    : QDialog(parent), m_chooser(pictureFromFileDialog) {
    setObjectName(objectName);
    setWindowTitle(caption);
    // Shown or restored, a screen comes back inside the screen whatever the window manager does.
    followPlacement(this);
}

ScreenDialog::~ScreenDialog() {
    // The controls go first: a bound control may still write to its data source on its way out.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

Answer ScreenDialog::showModal() { return exec() == QDialog::Accepted ? Answer::Ok : Answer::Cancel; }

data::DataSource* ScreenDialog::addSource(std::string name, data::Dataset* ds, bool autoEdit) {
    // Each source is held by pointer, so the address returned stays valid when the vector grows.
    // The dialog owns it; callers must not delete it.
    m_sources.push_back(std::make_unique<data::DataSource>(std::move(name), ds, autoEdit));
    return m_sources.back().get();
}

QPushButton* ScreenDialog::addButton(const QString& objectName, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(objectName);
    // Push buttons in a dialog are auto-default, so Enter could press whichever has the focus.
    // With this off, Enter is left to the button made default.
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* ScreenDialog::addOkCancel(const QString& okName, const QString& okCaption, const QString& cancelName,
                                      const QString& cancelCaption) {
    auto* ok = addButton(okName, okCaption);
    ok->setDefault(true);
    auto* cancel = addButton(cancelName, cancelCaption);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// The file is chosen before the dataset is touched, so cancelling the choice changes nothing. The
// row is posted only after the box has accepted the file.
void ScreenDialog::loadPicture(zumraqa::ui::DBImage& box) {
    const QString path = m_chooser(this);
    if (path.isEmpty()) return;
    data::Dataset* ds = box.dataSource() ? box.dataSource()->dataset() : nullptr;
    if (!ds) return;
    ensureOpen(this, *ds);
    if (!box.loadFromFile(path)) return;
    zumraqa::ui::guarded(this, [ds] { ds->post(); });
}

void ensureOpen(QWidget* context, data::Dataset& ds) {
    // An open dataset is left alone, so its current row stays where it is.
    if (!ds.active()) zumraqa::ui::guarded(context, [&ds] { ds.open(); });
}

} // namespace zumraqa::shell::ui
