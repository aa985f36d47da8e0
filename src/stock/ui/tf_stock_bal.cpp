/*
 * Shows the item catalogue as a stock valuation and offers reports, the movement of the current
 * item and a spreadsheet. Grid, fields and movement screen all depend on the current row of the
 * data module's item dataset. Showing the screen refreshes that dataset in place, while apply()
 * closes and opens it together with four other queries. The export reads the rows through the same
 * dataset, takes its columns from the grid, and hands both to writeXlsx.
 */
#include "tf_stock_bal.h"

#include "data/data_module.h"
#include "stock/stock.h"
#include "stock/xlsx_export.h"
#include "ui/db_grid.h"
#include "ui/db_text.h"
#include "ui/guard.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace zumraqa::stock::ui {

using zumraqa::ui::guarded;

// The data module, the interaction and the viewer are kept by reference and must outlive the
// dialog. The export folder and the file opener set here are defaults that their setters can
// replace.
TF_Stock_Bal::TF_Stock_Bal(data::DataModule& dm, shell::Interaction& ui, const ReportViewer& viewer,
                           QWidget* parent)
    : ScreenDialog(QStringLiteral("F_Stock_Bal"), QStringLiteral("قيمة المخزون"), parent), m_dm(dm),
      m_ui(ui), m_viewer(viewer),
      m_exportFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
      m_open([](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }) {
    setLayoutDirection(Qt::RightToLeft);
    data::DataSource* items = dm.Ds_iTEMS;

    auto* toolbar = new QHBoxLayout;
    auto button = [&](const char16_t* name, const char16_t* caption, auto action,
                      QBoxLayout* into) {
        QPushButton* b = addButton(QString::fromUtf16(name), QString::fromUtf16(caption));
        b->setMinimumHeight(34);
        connect(b, &QPushButton::clicked, this, action);
        into->addWidget(b);
    };
    button(
        u"B_apply", u"تطبيق Apply", [this] { apply(); }, toolbar);
    button(
        u"B_Print", u"طباعة Print  - الكميات",
        [this] {
            // The data is gathered completely before the viewer is called, so a failed read opens
            // no report. The value report below uses the same stockData() and differs only in the
            // report name.
            reports::ReportData data;
            if (guarded(this, [&] { data = stockData(m_dm); }))
                m_viewer(this, QStringLiteral("stock/stock_quantities"), std::move(data));
        },
        toolbar);
    button(
        u"Button1", u"Excel تصدير اكسل", [this] { exportToSpreadsheet(); }, toolbar);
    button(
        u"B_Close", u"اغلاق Close", [this] { reject(); }, toolbar);
    toolbar->addStretch();

    auto* strip = new QHBoxLayout;
    for (auto [label, field] :
         {std::pair{u"رقم الصنف", u"ID_ITEM"}, {u"الصنف", u"ITEM"}, {u"الكمية", u"Balance"}}) {
        strip->addWidget(new QLabel(QString::fromUtf16(label), this));
        auto* t = new zumraqa::ui::DBText(items, QString::fromUtf16(field), this);
        t->setObjectName(QStringLiteral("DBText_") + QString::fromUtf16(field));
        t->setFrameShape(QFrame::Box);
        // The string_view makes this a comparison of text; two char16_t pointers would be compared
        // by address. The item name gets at least 200 pixels and the other two fields 80.
        t->setMinimumWidth(field == std::u16string_view(u"ITEM") ? 200 : 80);
        t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        strip->addWidget(t);
    }
    button(
        u"Button2", u"حركة الصنف ", [this] { m_ui.showModal("Form2"); }, strip);
    button(
        u"Button3", u"القيمة المخزرون",
        [this] {
            reports::ReportData data;
            if (guarded(this, [&] { data = stockData(m_dm); }))
                m_viewer(this, QStringLiteral("stock/stock_value"), std::move(data));
        },
        strip);
    strip->addStretch();

    m_grid = new zumraqa::ui::DBGrid(items, this);
    m_grid->setObjectName(QStringLiteral("RzDBGrid1"));
    std::vector<zumraqa::ui::DatasetModel::Column> columns;
    // Titles are the fields' labels; the item's code, which has none, is titled as on the item
    // catalogue.
    for (const auto& c : stockColumns()) {
        // A string_view again, so that the tests below compare text. Amount_of_Value keeps the
        // title from stockColumns(), and the empty title given to the other fields leaves the
        // choice to the field's label.
        const std::string_view f = c.field;
        columns.emplace_back(QString::fromUtf8(c.field),
                             f == "Amount_of_Value" ? QString::fromUtf8(c.title)
                             : f == "ID_ITEM"       ? QString::fromUtf8("الباكود")
                                                    : QString());
    }
    m_grid->setColumns(std::move(columns));
    m_grid->setFitToContents(QStringLiteral("ITEM"));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(strip);
    layout->addWidget(m_grid, 1);
    // The window opens maximized; this is the size it returns to when the user restores it.
    resize(1200, 720);
    setWindowState(Qt::WindowMaximized);
}

void TF_Stock_Bal::showEvent(QShowEvent* e) {
    // Balances are read with the rows: reading the rows on screen again shows every line
    // posted until now.
    guarded(this, [this] {
        // A closed catalogue stays closed, and one in the middle of an edit is not read again.
        if (m_dm.iTEMS->active() && m_dm.iTEMS->state() == data::DatasetState::Browse)
            m_dm.iTEMS->refresh();
    });
    ScreenDialog::showEvent(e);
}

// Closes all four queries before opening any of them, and reads the catalogue last. Closing and
// opening, unlike the refresh in showEvent, gives up the current row. An error skips the remaining
// steps, so a failure among the four queries leaves the catalogue untouched.
void TF_Stock_Bal::apply() {
    guarded(this, [this] {
        for (auto* q :
             {m_dm.ABSQuery_D_z1, m_dm.ABSQuery_D_z, m_dm.ABSQuery_D_z2, m_dm.ABSQuery_D_z3})
            q->close();
        for (auto* q :
             {m_dm.ABSQuery_D_z1, m_dm.ABSQuery_D_z, m_dm.ABSQuery_D_z2, m_dm.ABSQuery_D_z3})
            q->open();
        m_dm.iTEMS->close();
        m_dm.iTEMS->open();
    });
}

bool TF_Stock_Bal::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_grid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Enter on a row does the same as the movement button. It is swallowed so that it does not
        // reach the dialog, where it could press a default button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_ui.showModal("Form2");
            return true;
        }
    }
    return ScreenDialog::eventFilter(watched, e);
}

QString TF_Stock_Bal::exportToSpreadsheet() {
    const QString folder = m_exportFolder.isEmpty() ? QDir::homePath() : m_exportFolder;
    // The time in the name, down to the second, keeps exports apart: one made at 14:05:07 ends in
    // -140507.xlsx.
    const QString path = QDir(folder).filePath(
        QStringLiteral("stock-%1.xlsx")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    const bool written = guarded(this, [&] {
        QDir().mkpath(folder);
        zumraqa::ui::DatasetModel& model = *m_grid->datasetModel();
        data::Dataset& items = *m_dm.iTEMS;
        std::vector<std::string> titles;
        std::vector<int> fields;
        // Titles and field indexes are added in the same pass, so position i means the same column
        // in both and in each row read below. Hidden columns are left out of both.
        for (int c = 0; c < model.columnCount(); ++c) {
            if (m_grid->isColumnHidden(c)) continue;
            titles.push_back(model.titleOf(c).toStdString());
            fields.push_back(items.fieldIndex(model.columns()[c].field.toStdString()));
        }
        const std::int64_t total = items.recordCount();
        std::vector<std::vector<data::Value>> rows;
        rows.reserve(static_cast<std::size_t>(total));
        for (std::int64_t n = 0; n < total; ++n) {
            rows.push_back(items.valuesAt(n, fields));
            // Reading and writing share one progress scale of twice the row count. With 1000 rows,
            // reading reports 0 and 500 of 2000, and writing goes on with 1001, 1501 and 2000.
            if (n % 500 == 0) m_ui.progress(kProgress, n, total * 2);
        }
        writeXlsx(path.toStdString(), titles, rows, [&](long long done, long long all) {
            m_ui.progress(kProgress, all + done, all * 2);
        });
        m_ui.progress(kProgress, 0, 0);
    });
    if (!written) {
        // An error leaves the lambda before its own closing progress call, so the call is made
        // here instead. The empty path tells the caller that no file was finished.
        m_ui.progress(kProgress, 0, 0);
        return {};
    }
    m_ui.inform("تم حفظ الملف / The spreadsheet was saved as:\n" + path.toStdString());
    // Runs only after the file is complete. m_open must hold a function, since calling an empty
    // std::function throws.
    m_open(path);
    return path;
}

} // namespace zumraqa::stock::ui
