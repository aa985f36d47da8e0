#pragma once

#include "shell/interaction.h"
#include "shell/ui/screen_dialog.h"
#include "stock/item_catalogue.h"
#include "stock_reports.h"
#include "ui/dataset_watch.h"

class QLabel;
class QLineEdit;

namespace zumraqa::stock::ui {

// The item catalogue: the items (DM.iTEMS) with their stock, the current item's extra
// barcodes, its label, and the price-rate operation. Every action is an ItemCatalogue
// operation; the screen only shows and asks.
class TF_item : public shell::ui::ScreenDialog {
    Q_OBJECT

public:
    TF_item(data::DataModule& dm, shell::Interaction& ui, const ReportViewer& viewer,
            QWidget* parent = nullptr);

    static constexpr const char* kBadCopies = "عفواً عدد النسخ يجب ان يكون رقماً صحيحاً من 1 الى 1000";

    void printLabels();
    // The label of the current item as the small preview shows it.
    QImage labelPreview() const;

protected:
    void showEvent(QShowEvent* e) override;
    // Closing with typed changes asks whether to save them.
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void updatePreview();

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    const ReportViewer& m_viewer;
    ItemCatalogue m_catalogue;
    QLineEdit* m_barcode;
    QLineEdit* m_copies;
    QLineEdit* m_rate;
    QLabel* m_preview;
    zumraqa::ui::DatasetWatch m_itemsWatch;
};

} // namespace zumraqa::stock::ui
