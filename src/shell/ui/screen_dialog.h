#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "shell/interaction.h"

class QHBoxLayout;
class QPushButton;

namespace zumraqa::ui {
class DBImage;
}

namespace zumraqa::shell::ui {

// What the screens of the shell share: a modal run that answers Ok or Cancel (the close box
// and Escape are Cancel), data sources and datasets of their own that outlive their
// controls, and the choice of a picture file.
class ScreenDialog : public QDialog {
    Q_OBJECT

public:
    ~ScreenDialog() override;

    Answer showModal();

    // Asks for a picture file (empty when the user cancels); a file dialog unless replaced.
    using PictureChooser = std::function<QString(QWidget* parent)>;
    void setPictureChooser(PictureChooser chooser) { m_chooser = std::move(chooser); }

protected:
    ScreenDialog(const QString& objectName, const QString& caption, QWidget* parent);

    data::DataSource* addSource(std::string name, data::Dataset* ds, bool autoEdit = true);
    template <class D>
    D* addDataset(std::unique_ptr<D> ds) {
        D* raw = ds.get();
        m_datasets.push_back(std::move(ds));
        return raw;
    }
    QPushButton* addButton(const QString& objectName, const QString& caption);
    // The OK (default) and Cancel buttons, wired to accept and reject, in a row of their own.
    QHBoxLayout* addOkCancel(const QString& okName, const QString& okCaption, const QString& cancelName,
                             const QString& cancelCaption);

    // Asks for a file and stores it in the picture box's field, then posts the row. A file
    // that is not a picture is refused by the box and nothing changes.
    void loadPicture(zumraqa::ui::DBImage& box);

private:
    PictureChooser m_chooser;
    std::vector<std::unique_ptr<data::DataSource>> m_sources;
    std::vector<std::unique_ptr<data::Dataset>> m_datasets;
};

// Opens a dataset that the start-up left closed; engine failures go to the error box.
void ensureOpen(QWidget* context, data::Dataset& ds);

} // namespace zumraqa::shell::ui
