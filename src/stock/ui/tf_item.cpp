/*
 * Builds the item catalogue screen and keeps its label preview in step with the current item. The
 * boxes, lookups and grid are bound to one data source, so they show and edit the same row, while
 * the buttons pass their work to m_catalogue inside a guard. Reports take their data from the data
 * module first and are then handed to the viewer. A watch on the items dataset redraws the
 * preview, and closing goes through done(), which can keep the screen open while edits are
 * unsettled.
 */
#include "tf_item.h"

#include "data/data_module.h"
#include "reports/layout.h"
#include "reports/report_output.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"
#include "shell/ui/screen_look.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/db_lookup_combo_box.h"
#include "ui/db_text.h"
#include "ui/guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zumraqa::stock::ui {

using data::DatasetEvent;
using zumraqa::ui::guarded;

TF_item::TF_item(data::DataModule& dm, shell::Interaction& ui, const ReportViewer& viewer,
                 QWidget* parent)
    : ScreenDialog(QStringLiteral("F_item"), QStringLiteral("دليل الاصناف"), parent), m_dm(dm),
      m_ui(ui), m_viewer(viewer), m_catalogue(dm, ui), m_itemsWatch([this](DatasetEvent ev) {
          // A changed field or an UpdateRecord event does not redraw the label, which would
          // otherwise be laid out again on each such step of an edit; the other dataset events do.
          if (ev != DatasetEvent::FieldChanged && ev != DatasetEvent::UpdateRecord) updatePreview();
      }) {
    setLayoutDirection(Qt::RightToLeft);
    data::DataSource* items = dm.Ds_iTEMS;

    // --- the commands along the top ---
    struct Command {
        const char16_t* name;
        const char16_t* caption;
        std::function<void(TF_item&)> action;
    };
    // Each entry gives a button's object name, its caption and its action. The actions take the
    // screen as a parameter and so capture nothing.
    const Command commands[] = {
        {u"B_append", u"اضافة  Append",
         [](TF_item& s) {
             // The box is made further down in this constructor, so it is looked up when the
             // button is clicked. Its object name must stay Edit_item, or the lookup gives null.
             s.findChild<QWidget*>(QStringLiteral("Edit_item"))->setFocus();
             guarded(&s, [&] { s.m_catalogue.append(); });
         }},
        {u"B_edit", u"تعديل  Edit", [](TF_item& s) { guarded(&s, [&] { s.m_catalogue.edit(); }); }},
        {u"B_Save", u"حفظ  Save", [](TF_item& s) { guarded(&s, [&] { s.m_catalogue.save(); }); }},
        {u"B_cancel", u"تراجع  Cancel",
         [](TF_item& s) { guarded(&s, [&] { s.m_catalogue.cancel(); }); }},
        {u"B_Print", u"طباعة  Print",
         [](TF_item& s) {
             reports::ReportData data;
             // The viewer opens only when the data was read without failure; otherwise the guard
             // has dealt with the error and nothing is shown.
             if (guarded(&s, [&] { data = itemListData(s.m_dm); }))
                 s.m_viewer(&s, QStringLiteral("stock/item_list"), std::move(data));
         }},
        {u"B_Delete", u"حذف  Delete",
         [](TF_item& s) { guarded(&s, [&] { s.m_catalogue.remove(); }); }},
        {u"B_Close", u"اغلاق  Close", [](TF_item& s) { s.reject(); }},
        {u"B_Search", u"البحث Search",
         [](TF_item& s) { guarded(&s, [&] { s.m_catalogue.search(); }); }},
    };
    auto* top = new QHBoxLayout;
    for (const Command& c : commands) {
        QPushButton* b = addButton(QString::fromUtf16(c.name), QString::fromUtf16(c.caption));
        b->setMinimumHeight(34);
        top->addWidget(b);
        // The action is copied into the connection because the commands array ends with the
        // constructor, while the button lives on.
        connect(b, &QPushButton::clicked, this, [this, action = c.action] { action(*this); });
    }
    top->addStretch();

    // --- the barcodes column ---
    m_barcode = new QLineEdit(this);
    m_barcode->setObjectName(QStringLiteral("SearchBox1"));
    m_barcode->setPlaceholderText(QStringLiteral("ادخال الباركود"));
    m_barcode->setToolTip(QStringLiteral("ادخال الباركود"));
    // Lets eventFilter() see the keys typed in this box before the box itself does.
    m_barcode->installEventFilter(this);
    auto* barcodes = new zumraqa::ui::DBGrid(dm.Ds_barcode, this);
    barcodes->setObjectName(QStringLiteral("RzDBGrid2"));
    barcodes->setColumns({{QStringLiteral("barcode"), QStringLiteral("الباركود")}});
    barcodes->horizontalHeader()->setStretchLastSection(true);
    QPushButton* print = addButton(QStringLiteral("Button1"), QStringLiteral("Barcode Print"));
    connect(print, &QPushButton::clicked, this, &TF_item::printLabels);
    m_copies = new QLineEdit(QStringLiteral("1"), this);
    m_copies->setObjectName(QStringLiteral("Edit1"));
    m_copies->setMaximumWidth(60);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("frxPreview1"));
    m_preview->setFixedSize(160, 160);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::Box);
    m_preview->setStyleSheet(QStringLiteral("background: white;"));
    auto* printRow = new QHBoxLayout;
    printRow->addWidget(print);
    printRow->addWidget(m_copies);
    auto* left = new QVBoxLayout;
    left->addWidget(m_barcode);
    left->addWidget(barcodes, 1);
    left->addLayout(printRow);
    left->addWidget(m_preview, 0, Qt::AlignHCenter);

    // --- the detail boxes ---
    auto* details = new QGridLayout;
    int row = 0;
    // Adds a label and a bound edit box on the same grid row, then moves row on by one. Without a
    // name of its own the box is called after its field, so COST becomes DBEdit_COST. The box is
    // returned so that the caller can adjust it.
    auto box = [&](const QString& label, const QString& field, const QString& name = {}) {
        auto* l = new QLabel(label, this);
        auto* e = new zumraqa::ui::DBEdit(items, field, this);
        e->setObjectName(name.isEmpty() ? QStringLiteral("DBEdit_") + field : name);
        details->addWidget(l, row, 0);
        details->addWidget(e, row++, 1);
        return e;
    };
    box(QStringLiteral("رقم الصنف item "), QStringLiteral("ID"))->setReadOnly(true);
    box(QStringLiteral("الباكود  Barcode "), QStringLiteral("ID_ITEM"));
    box(QStringLiteral("الصنف Item"), QStringLiteral("ITEM"), QStringLiteral("Edit_item"));
    box(QStringLiteral("التكلفة Cost "), QStringLiteral("COST"));
    box(QStringLiteral("سعر القطعة One Price "), QStringLiteral("PRICE_ONE"));
    box(QStringLiteral("سعر الجملة  Box Price "), QStringLiteral("PRICE_BOX"));
    box(QStringLiteral("العبوة  Packing "), QStringLiteral("CAP"));
    for (auto [label, field] :
         {std::pair{QStringLiteral("الوحدة الصغري\nPCL Unit"), QStringLiteral("Lookup_UnitOne")},
          std::pair{QStringLiteral("الوحدة الكبري\nBOX Unit"), QStringLiteral("Lookup_UnitBox")}}) {
        auto* combo = new zumraqa::ui::DBLookupComboBox(items, field, this);
        combo->setObjectName(QStringLiteral("DBLookupComboBox_") + field);
        details->addWidget(new QLabel(label, this), row, 0);
        details->addWidget(combo, row++, 1);
    }
    box(QStringLiteral("رصيد اول المدة\nFirst Balance"), QStringLiteral("Balance_First"));
    auto* boxes = new zumraqa::ui::DBText(items, QStringLiteral("BoxQty"), this);
    boxes->setObjectName(QStringLiteral("DBText_BoxQty"));
    boxes->setFrameShape(QFrame::Box);
    details->addWidget(
        new QLabel(QStringLiteral("رصيد اول المدة\nFirst Balance\nالصناديقBoxs"), this), row, 0);
    details->addWidget(boxes, row++, 1);
    m_rate = new QLineEdit(this);
    m_rate->setObjectName(QStringLiteral("Edit2"));
    m_rate->setPlaceholderText(QStringLiteral("1.162"));
    m_rate->setToolTip(QStringLiteral("1.162"));
    QPushButton* applyRate = addButton(QStringLiteral("Button3"), QStringLiteral("نطبيق النسية"));
    connect(applyRate, &QPushButton::clicked, this, [this] {
        // The rate goes over as typed. The placeholder is not part of text(), so an untouched box
        // passes an empty string.
        guarded(this, [this] { m_catalogue.applyPriceRate(m_rate->text().toStdString()); });
    });
    details->addWidget(new QLabel(QStringLiteral("معدل تحويل العملة"), this), row, 0);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(m_rate);
    rateRow->addWidget(applyRate);
    details->addLayout(rateRow, row++, 1);
    details->setColumnStretch(1, 1);
    // By now row is one past the last used: seven boxes fill rows 0 to 6, the two unit lookups 7
    // and 8, the opening balance 9, the boxes held 10 and the rate 11. The empty row 12 takes the
    // spare height and keeps the others together.
    details->setRowStretch(row, 1);

    // --- the grid of every item ---
    auto* grid = new zumraqa::ui::DBGrid(items, this);
    grid->setObjectName(QStringLiteral("RzDBGrid1"));
    // Titles are the fields' labels; the fields without one take their box's caption.
    std::vector<zumraqa::ui::DatasetModel::Column> columns;
    for (auto [f, title] : {std::pair{u"ID", u""},
                            {u"ID_ITEM", u"الباكود"},
                            {u"ITEM", u""},
                            {u"COST", u""},
                            {u"PRICE_ONE", u""},
                            {u"Rate", u""},
                            {u"PRICE_BOX", u""},
                            {u"UNIT_ONE", u""},
                            {u"UNIT_BOX", u""},
                            {u"CAP", u""},
                            {u"Lookup_UnitOne", u""},
                            {u"Lookup_UnitBox", u""},
                            {u"Lookup_Qty", u""},
                            {u"Lookup_Qty_Come", u""},
                            {u"Lookup_Come_Sales", u""},
                            {u"Lookup_Qty_Out_Come", u""},
                            {u"Balance", u""},
                            {u"Balance_First", u""},
                            {u"ID_ITEM", u"الباكود"},
                            {u"Type_Currency", u"نوع العملة"},
                            {u"BoxQty", u"الصناديق"},
                            {u"Amount_of_Value", u"قيمة المخزون"}})
        columns.emplace_back(QString::fromUtf16(f), QString::fromUtf16(title));
    grid->setColumns(std::move(columns));
    grid->setFitToContents(QStringLiteral("ITEM"));
    // Items are deleted with the supervisor code only (B_Delete), never by a key in the grid.
    grid->setDeleteAllowed(false);

    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(details, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 2);
    layout->addWidget(grid, 3);
    resize(1200, 700);
    setWindowState(Qt::WindowMaximized);
    // Watching starts last, when m_preview and the other widgets that the callback relies on
    // exist.
    m_itemsWatch.watch(dm.iTEMS);
}

// Accepting and rejecting a dialog both end here, so the Close button cannot skip the check. When
// settleEdits() returns false the base is not called and the screen stays open.
void TF_item::done(int r) {
    if (!shell::ui::settleEdits(this, m_ui, {m_dm.iTEMS, m_dm.barcode})) return;
    ScreenDialog::done(r);
}

void TF_item::showEvent(QShowEvent* e) {
    // The balances on show include every line posted since the last showing.
    guarded(this, [this] {
        // Refreshed in the Browse state alone, so that an item being added or edited is left as it
        // stands.
        if (m_dm.iTEMS->active() && m_dm.iTEMS->state() == data::DatasetState::Browse)
            m_dm.iTEMS->refresh();
    });
    ScreenDialog::showEvent(e);
    // Called here as well as from the watch, so the label is drawn even when no refresh took
    // place.
    updatePreview();
}

bool TF_item::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_barcode && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return is the main key and Enter the one on the number pad; both add the barcode.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded(this, [this] { m_catalogue.addBarcode(m_barcode->text().toStdString()); });
            // The key is used up here, so it cannot go on to press a default button of the dialog.
            return true;
        }
    }
    return ScreenDialog::eventFilter(watched, e);
}

void TF_item::printLabels() {
    bool ok = false;
    const int copies = m_copies->text().trimmed().toInt(&ok);
    // An empty box, "abc" and "1.5" fail the conversion, and 0 or 1001 fall outside the range;
    // each gives the warning and prints nothing.
    if (!ok || copies < 1 || copies > 1000) {
        m_ui.warn(kBadCopies);
        return;
    }
    if (m_dm.iTEMS->isEmpty()) return;
    reports::ReportData data;
    if (guarded(this, [&] { data = labelData(m_dm, copies); }))
        m_viewer(this, QStringLiteral("stock/barcode_label"), std::move(data));
}

// Lays out the label template with one copy and draws its first page, so the preview follows the
// same template and data as the printed labels. A closed or empty catalogue, a template that is
// not found or a layout without pages gives a null image.
QImage TF_item::labelPreview() const {
    if (!m_dm.iTEMS->active() || m_dm.iTEMS->isEmpty()) return {};
    const QString path = reports::findTemplate(QStringLiteral("stock/barcode_label"));
    if (path.isEmpty()) return {};
    const reports::Document doc =
        reports::layoutReport(reports::loadTemplate(path), labelData(m_dm, 1));
    if (doc.pages.empty()) return {};
    return reports::renderPage(doc.pages.front(), 135);
}

void TF_item::updatePreview() {
    // Nothing is drawn for a hidden screen; showEvent() draws the label when it next appears.
    if (!isVisible()) return;
    QImage label;
    // If drawing fails, label stays null and the preview is cleared, rather than still showing the
    // label of the item before.
    guarded(this, [&] { label = labelPreview(); });
    m_preview->setPixmap(QPixmap::fromImage(label));
}

} // namespace zumraqa::stock::ui
