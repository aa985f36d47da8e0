/*
 * Puts the supply core, the purchase-returns core and the shared datasets on one dialog and keeps
 * its controls in step with whether the current invoice or return is posted. Clicks, Enter in a
 * line and focus changes go to a core inside run(), which turns a failure into a false result.
 * Dataset events come back through two watches that re-read the posted state and lock or unlock
 * the controls. A typed exchange rate lives outside the dataset until the core takes it, so
 * saving, posting, printing and moving to another invoice first pass through commitRate(). The
 * watches and the event filter stay inert until m_built is set at the end of construction.
 */
#include "tf_looksys1.h"

#include "document_screen.h"

#include "data/data_module.h"
#include "reports/layout.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"
#include "reports/ui/report_preview.h"
#include "sales/purchase_returns.h"
#include "sales/supply.h"
#include "sales/supply_reports.h"
#include "shell/session.h"
#include "shell/ui/screen_look.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/db_lookup_combo_box.h"
#include "ui/db_navigator.h"
#include "ui/guard.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zumraqa::sales::ui {

using data::DatasetEvent;
using data::DatasetState;
using zumraqa::ui::DBEdit;
using zumraqa::ui::DBGrid;
using zumraqa::ui::DBNavigator;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The rate as the core reads it: Arabic digits and separators as typed on an Arabic keyboard
// become their Latin forms; a comma is the decimal comma, as everywhere a number is typed.
std::string plainNumber(const QString& typed) {
    QString t;
    for (const QChar c : typed.trimmed()) {
        const ushort u = c.unicode();
        // The digit's distance from its block's zero gives the Latin digit: U+0663 is 3 past
        // U+0660 and becomes '3'. So U+0663 U+066B U+0667 U+0665 gives 3.75, and an Arabic
        // thousands separator (U+066C) is dropped. A Latin comma falls to the last branch
        // unchanged; reading it as a decimal comma is left to the receiver.
        if (u >= 0x0660 && u <= 0x0669) t += QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9) t += QChar(u'0' + (u - 0x06F0));
        else if (u == 0x066B) t += u'.';
        else if (u == 0x066C) continue;
        else t += c;
    }
    return t.toStdString();
}

// The rate box: what is typed goes through `accept` when Enter is pressed or the focus
// leaves; a refused rate stays in the box with the focus, so it is corrected, not lost.
class RateBox : public DBEdit {
public:
    // The box is bound to the Rate field. `accept` has to report a refusal by returning false,
    // since take() decides on that result alone whether the typed text is kept.
    RateBox(data::DataSource* src, std::function<bool(const QString&)> accept, QWidget* parent)
        : DBEdit(src, QStringLiteral("Rate"), parent), m_accept(std::move(accept)) {}

    // Sets what is typed; true when nothing was typed or the rate was taken.
    bool take() {
        // Untouched text counts as success, so callers can use take() as a gate before another
        // operation without sending an unchanged rate to the core.
        if (!link().modified()) return true;
        if (!m_accept(text())) return false;
        m_link.refresh(); // the rate as stored
        return true;
    }
    // Drops what is typed: the box shows the stored rate again.
    void drop() { m_link.refresh(); }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // take() runs before the base class sees Enter. After a refusal the key is consumed here,
        // so neither DBEdit nor the dialog acts on it; after an accepted rate it goes on as usual.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !take()) {
            e->accept();
            return;
        }
        DBEdit::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        if (!take()) {
            // The line edit still has to finish its own focus handling, such as the cursor, but
            // DBEdit's handler is bypassed so that it does not act on the refused text.
            QLineEdit::focusOutEvent(e);
            // Focus is still moving while this event is handled, so taking it back is queued until
            // the move is over. With the box as context object, the call is discarded if the box
            // is destroyed first.
            QMetaObject::invokeMethod(this, [this] { setFocus(); }, Qt::QueuedConnection);
            return;
        }
        DBEdit::focusOutEvent(e);
    }

private:
    std::function<bool(const QString&)> m_accept;
};

// Shades some cells of a grid (posted rows of the invoice list, the purchase-price column of
// the lines) where the grid would draw its plain or alternating row background.
class CellShading : public QProxyStyle {
public:
    using Brush = std::function<QBrush(int row, int column)>;
    // The proxy is given no base style, so whatever it does not paint itself falls to the
    // application's style. The brush function is called while painting and should stay quick and
    // free of side effects.
    CellShading(DBGrid* grid, Brush brush) : m_grid(grid), m_brush(std::move(brush)) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelItemViewRow && widget == m_grid && option) {
            // A table view draws this primitive cell by cell, and the option holds a rectangle
            // rather than an index. Its centre is mapped back to row and column; both lookups give
            // -1 outside the cells, and then the normal drawing applies.
            const QPoint at = option->rect.center();
            const int row = m_grid->rowAt(at.y()), column = m_grid->columnAt(at.x());
            if (row >= 0 && column >= 0) {
                const QBrush b = m_brush(row, column);
                // A default-constructed QBrush has the style NoBrush, which is how a brush
                // function says that this cell keeps its ordinary background.
                if (b.style() != Qt::NoBrush) {
                    painter->fillRect(option->rect, b);
                    return;
                }
            }
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    DBGrid* m_grid;
    Brush m_brush;
};

} // namespace

// `returns` may be null, and then the returns operations do nothing; the session function may be
// empty or yield null, which counts as having no right to post. The two watches skip field changes
// and record updates, so typing in a field does not re-read the posted state.
TF_LOOKSYS1::TF_LOOKSYS1(data::DataModule& dm, shell::Interaction& ui, Supply& supply, PurchaseReturns* returns,
                         std::function<const shell::Session*()> session, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_LOOKSYS1"), q("التوريد"), parent), m_dm(dm), m_ui(ui), m_supply(supply),
      m_returns(returns), m_session(std::move(session)),
      m_headerWatch([this](DatasetEvent ev) {
          if (ev != DatasetEvent::FieldChanged && ev != DatasetEvent::UpdateRecord) invoiceChanged();
      }),
      m_returnsWatch([this](DatasetEvent ev) {
          if (ev != DatasetEvent::FieldChanged && ev != DatasetEvent::UpdateRecord) showReturnState();
      }) {
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    build();
    // Watching starts once build() has created the widgets, but m_built is still false, so events
    // raised while created() runs are ignored by both handlers. The first showEvent() then brings
    // the controls up to date.
    m_headerWatch.watch(dm.ABSTable_Looksys1);
    m_returnsWatch.watch(dm.ABSTable_Looksys3);
    // On creation: the day page on today; the suppliers' account type for the account search.
    m_calendar->setSelectedDate(QDate::currentDate());
    run([this] { m_supply.created(); });
    // Tab goes from control to control, grids included; the arrows move within a grid.
    for (auto* g : findChildren<DBGrid*>())
        g->setTabKeyNavigation(false);
    // Set last: from here on the watches and the event filter may use the widgets and cores.
    m_built = true;
}

TF_LOOKSYS1::~TF_LOOKSYS1() = default;

// QWidget::setStyle does not take ownership, so the style is given a parent to be freed at all.
void TF_LOOKSYS1::shade(DBGrid* grid, std::function<QBrush(int row, int column)> brush) {
    auto* style = new CellShading(grid, std::move(brush));
    style->setParent(this); // goes after the grid: the screen's widgets are deleted first
    grid->setStyle(style);
}

// The result tells whether the operation ran to its end. done() depends on it: a failed save must
// not let the screen close.
bool TF_LOOKSYS1::run(const std::function<void()>& op) { return zumraqa::ui::guarded(this, op); }

void TF_LOOKSYS1::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    // The menu comes before the panels it toggles. Its handlers read the panel pointers when an
    // action is toggled, not now, while they are still null.
    buildMenu();
    outer->addWidget(buildButtonBar());

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);
    auto* centre = new QVBoxLayout;
    // In a right-to-left dialog the first item added stands at the right: the invoice column, then
    // the currency list, then the day panel at the far left.
    body->addLayout(centre, 1);
    centre->addWidget(buildHeader());

    m_listGrid = new DBGrid(m_dm.Ds_Looksys1, this);
    m_listGrid->setObjectName(QStringLiteral("RzDBGrid1"));
    m_listGrid->setToolTip(q("بيانات الفاتورة"));
    {
        std::vector<zumraqa::ui::DatasetModel::Column> cols = {
            {QStringLiteral("id"), q("رقم الفاتورة  Voucher ID")},
            {QStringLiteral("dateTran"), q("التاريخ")},
            {QStringLiteral("StNo"), q("رقم الحساب")},
            {QStringLiteral("NameSt"), q("الحساب (اسم الزبون)")},
            {QStringLiteral("Lookup_type_pay"), q("طريقة الدفع")},
            {QStringLiteral("notes"), q("البيان")},
            {QStringLiteral("Tot"), q("المجموع")},
            {QStringLiteral("Lookup_User"), q("اسم المستخدم")},
            {QStringLiteral("TimeTran"), q("الوقت")},
            {QStringLiteral("Lookup_type_pay"), q("طريقة الدفع")},
            {QStringLiteral("Rate")}};
        // Columns are addressed by their position in the list above: 3 is NameSt, 0 is id and 6 is
        // Tot. Inserting or moving a column means changing these numbers too. The ellipsis button
        // on NameSt leads to chooseSupplier() below.
        cols[3].ellipsis = true;
        // The total follows the lines; the number is the engine's.
        cols[0].readOnly = cols[6].readOnly = true;
        m_listGrid->setColumns(cols);
    }
    m_listGrid->setDeleteAllowed(false); // deleting asks through Delete
    // Starts hidden to match its menu action, which starts unchecked; toggling the action shows
    // the grid.
    m_listGrid->hide();
    connect(m_listGrid, &DBGrid::ellipsisClicked, this, [this](const QString& field) {
        if (field == QStringLiteral("NameSt")) run([this] { m_supply.chooseSupplier(); });
    });
    // Posted invoices shaded.
    shade(m_listGrid, [this](int row, int) {
        data::Dataset& h = m_supply.header();
        // Shading looks at the row being painted, not the current record. Without an "ok" field,
        // or for a grid row beyond the dataset's records, such as a row not stored yet, the
        // ordinary background is used.
        const int ok = h.fieldIndex("ok");
        if (ok < 0 || row >= h.recordCount()) return QBrush();
        return h.valuesAt(row, {ok}).front().toBool() ? QBrush(QColor(0xDD, 0xDD, 0xDD)) : QBrush();
    });
    centre->addWidget(m_listGrid, 1);
    centre->addWidget(buildLineArea(), 2);
    centre->addWidget(buildBottomBar());
    body->addWidget(buildCurrencyPanel());
    body->addWidget(buildDayPanel());
}

QWidget* TF_LOOKSYS1::buildButtonBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("P_buttons"));
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 0, 0);
    auto add = [&](const char* name, const char* caption, std::function<void()> op) {
        auto* b = button(QString::fromUtf8(name), q(caption), bar);
        connect(b, &QPushButton::clicked, this, std::move(op));
        l->addWidget(b);
        return b;
    };
    add("B_append", "اضافة Insert", [this] { run([this] { m_supply.create(); }); });
    // A rate that is typed but not yet taken has not reached the core, so cancel() alone would
    // leave it standing in the box; drop() brings back the stored rate.
    add("B_cancel", "تراجع Cancel ", [this] {
        run([this] { m_supply.cancel(); });
        static_cast<RateBox*>(m_rate)->drop();
    });
    // Closing a dialog leads to done(), which asks about changes not stored, so the button needs
    // no question of its own.
    add("B_Close", "اغلاق Close ", [this] { close(); });
    add("B_Delete", "حذف Delete ", [this] { run([this] { m_supply.deleteInvoice(); }); });
    add("B_edit", "تعديل Edit", [this] { run([this] { m_supply.edit(); }); });
    add("B_Print", "طباعة Print ", [this] { print(); });
    m_pos = new QCheckBox(QStringLiteral("Print P.O.S"), bar);
    m_pos->setObjectName(QStringLiteral("Chk_pos"));
    m_pos->setToolTip(q("طباعة فاتورة علي طابعة P.o.s"));
    l->addWidget(m_pos);
    add("B_Save", "حفظ Save", [this] { save(); });
    // The button toggles the panel. isHidden() tells whether the panel itself was hidden, whereas
    // isVisible() would also depend on its parents being shown.
    add("B_Purchase_Returns", "مردودات المشتريات", [this] { showReturns(m_returnsPanel->isHidden()); });
    l->addStretch();
    auto* nav = new DBNavigator(m_dm.Ds_Looksys1, bar);
    nav->setObjectName(QStringLiteral("DBNavigator2"));
    // Movement buttons only: adding, changing, storing and deleting invoices go through the core's
    // operations instead.
    nav->setVisibleButtons({DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last});
    // Leaving an invoice stores its header: a refused rate keeps it where it is.
    nav->setBeforeAction([this](DBNavigator::Button) { return commitRate(); });
    l->addWidget(nav);
    return bar;
}

QWidget* TF_LOOKSYS1::buildHeader() {
    data::DataSource* head = m_dm.Ds_Looksys1;
    HeaderArea header(this, 80);
    QWidget* area = header.area;
    auto put = [&](int r, int c, const char* caption, QWidget* w) { header.put(r, c, q(caption), w); };
    auto box = [&](const char* field, const char* name, bool readOnly) {
        auto* e = new DBEdit(head, QString::fromUtf8(field), area);
        e->setObjectName(QString::fromUtf8(name));
        // A box that is read-only for good must not carry the property: showPostedState() would
        // make it writable as soon as an unposted invoice is shown.
        if (readOnly) e->setReadOnly(true);
        else e->setProperty("headerBox", true); // read-only while the invoice is posted
        return e;
    };
    put(0, 0, "ID رقم الفاتورة", box("id", "JvDotNetDBEdit3", true));
    put(0, 1, "Type Pay طريقة الدفع", box("Lookup_type_pay", "JvDotNetDBEdit6", true));
    put(0, 2, "Date التاريخ", box("dateTran", "JvDotNetDBEdit5", false));
    put(1, 0, "Account الحساب", box("NameSt", "JvDotNetDBEdit4", false));
    put(1, 1, "Username المستخدم", box("Lookup_User", "JvDotNetDBEdit7", true));
    put(1, 2, "Total المجموع", box("Tot", "JvDotNetDBEdit8", true));
    m_rate = new RateBox(
        head,
        [this](const QString& typed) {
            // `taken` starts false, so a rate that setRate() rejects by throwing is treated like
            // one it rejects by returning false: run() ends the operation and the text stays in
            // the box.
            bool taken = false;
            run([&] { taken = m_supply.setRate(plainNumber(typed)); });
            return taken;
        },
        area);
    m_rate->setObjectName(QStringLiteral("DBEdit1"));
    m_rate->setProperty("headerBox", true);
    put(2, 0, "Rate سعر الصرف", m_rate);
    // The combo box is not a DBEdit, so the search for "headerBox" edits misses it;
    // showPostedState() enables and disables it by name.
    m_currency = new zumraqa::ui::DBLookupComboBox(head, QStringLiteral("Lookup_Type_Account"), area);
    m_currency->setObjectName(QStringLiteral("DBLookupComboBox1"));
    put(2, 1, "Type Currency  نوع العملة", m_currency);
    put(2, 2, " رقم المستند INVOICE NUMBER ", box("no_doc", "DBEdit2", false));

    QWidget* side = header.side();
    auto* insert = button(QStringLiteral("B_Insert_Item"), q(" اضافة صنف Add  item "), side);
    connect(insert, &QPushButton::clicked, this, [this] {
        // New items are added only after a typed rate has been taken. A refused one leaves the
        // invoice's lines as they were.
        if (commitRate()) run([this] { m_supply.addItems(); });
    });
    m_lock = button(QStringLiteral("B_Lock"), q("غير مرحلة  Post "), side);
    m_lock->setIcon(padlock(false));
    connect(m_lock, &QPushButton::clicked, this, [this] {
        if (!commitRate()) return;
        run([this] {
            // The right is checked again on the click: the session may have changed.
            const shell::Session* s = m_session ? m_session() : nullptr;
            // Thrown inside run(), this ends the operation before post(). Posting is reached only
            // with a session present and after requireRight() has returned.
            if (!s) throw data::AbortOperation();
            s->requireRight(m_ui, "B_buy");
            m_supply.post();
        });
        // Runs whether or not posting succeeded, since it asks the core for the actual state
        // instead of assuming the outcome.
        showPostedState();
    });
    auto* pay = button(QStringLiteral("B_Type_Pay"), q(" طريقة الدفع   Type Pay"), side);
    connect(pay, &QPushButton::clicked, this, [this] { run([this] { m_supply.changePayType(); }); });
    auto* delLine = button(QStringLiteral("B_Delete_ITem_Voucher"), q("حذف صنف من الفاتورة"), side);
    connect(delLine, &QPushButton::clicked, this, [this] { run([this] { m_supply.deleteLine(); }); });
    header.finishSide({insert, m_lock, pay, delLine});
    return area;
}

QWidget* TF_LOOKSYS1::buildLineArea() {
    m_lineArea = new QWidget(this);
    m_lineArea->setObjectName(QStringLiteral("P_Lines"));
    auto* l = new QHBoxLayout(m_lineArea);
    l->setContentsMargins(0, 0, 0, 0);
    m_lineGrid = new DBGrid(m_dm.Ds_ABSTable_D_z1, m_lineArea);
    m_lineGrid->setObjectName(QStringLiteral("RzDBGrid2"));
    {
        std::vector<zumraqa::ui::DatasetModel::Column> cols = {
            {QStringLiteral("Lookup_id_item"), q("Barcode الباركود")},
            {QStringLiteral("items"), q("الاصناف  Item "), 170},
            {QStringLiteral("id_item"), q("رقم الصنف")},
            {QStringLiteral("Lookup_Unit"), q("الوحدة Unit")},
            {QStringLiteral("Price"), q("سعر شراء بالاجنبي  Foragen ")},
            {QStringLiteral("Rate"), q("سعر الصرف Rate")},
            {QStringLiteral("Price_Local"), q("سعر الشراء بالمحلي Local Price ")},
            {QStringLiteral("Qty"), q("الكمية Qty")},
            {QStringLiteral("Amount"), q("الاجمالي (بالاجنبي)")},
            {QStringLiteral("Tot_Local"), q("الاجمالي بالمحلي")},
            {QStringLiteral("Lookup_item")},
            {QStringLiteral("ID_uNIT")}};
        // Price x Qty and the local values are computed, never typed.
        for (int c : {5, 6, 8, 9})
            cols[c].readOnly = true;
        // Later code relies on these positions: 4 (Price) is shaded, 10 and 11 (Lookup_item and
        // ID_uNIT) are hidden, and 5, 6, 8 and 9 were made read-only above. A column inserted
        // before them shifts all of these.
        m_lineGrid->setColumns(cols);
    }
    m_lineGrid->setColumnHidden(10, true);
    m_lineGrid->setColumnHidden(11, true);
    m_lineGrid->setDeleteAllowed(false); // lines go through "delete item", which asks
    m_lineGrid->horizontalHeader()->setStretchLastSection(true);
    // Both objects need the filter: key and focus events arrive at the grid, while mouse events
    // such as the double-click arrive at its viewport.
    m_lineGrid->installEventFilter(this);
    m_lineGrid->viewport()->installEventFilter(this);
    // The purchase price the buyer types, in green.
    shade(m_lineGrid, [](int, int column) {
        return column == 4 ? QBrush(QColor(0xC8, 0xF0, 0xC8)) : QBrush();
    });
    // The returns panel docks at the left of the lines (the row runs right to left).
    l->addWidget(m_lineGrid, 3);
    // The panel becomes a child of the line area, so whatever disables that area disables the
    // returns too.
    l->addWidget(buildReturnsPanel(), 2);
    return m_lineArea;
}

QWidget* TF_LOOKSYS1::buildBottomBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("P_Bottom"));
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(label(q("المجموع"), bar, QStringLiteral("Label_Sum")));
    data::DataSource* sum = m_dm.dataSource("Ds_ABSQuery_sum1");
    // The sum and its companion display_DL are two fields of one data source, so both boxes follow
    // the same record. Both are for display.
    auto* s = new DBEdit(sum, QStringLiteral("s"), bar);
    s->setObjectName(QStringLiteral("DBEdit_s"));
    s->setReadOnly(true);
    s->setMaximumWidth(160);
    l->addWidget(s);
    auto* words = new DBEdit(sum, QStringLiteral("display_DL"), bar);
    words->setObjectName(QStringLiteral("DBEdit_display_DL"));
    words->setReadOnly(true);
    l->addWidget(words, 1);
    // The handler uses m_lineArea and m_lineGrid; build() creates them before this bar.
    m_switch = onOffSwitch(bar, [this](bool on) { setSwitch(on); });
    l->addWidget(m_switch);
    return bar;
}

QWidget* TF_LOOKSYS1::buildBarcodePage() {
    // The scanner's panel as the sales screen has it; supply lines come by "Add item".
    const BarcodePage page = makeBarcodePage(this);
    m_barcodePage = page.page;
    page.layout->addWidget(quantityBox(m_barcodePage));
    page.layout->addStretch();
    return m_barcodePage;
}

QWidget* TF_LOOKSYS1::buildDayPanel() {
    // m_calendar and m_barcodePage are set inside the two callbacks. makeDayPanel() has to call
    // both before it returns, because the constructor selects a date in the calendar right after
    // build() and showPostedState() uses the barcode page.
    const DayPanel d = makeDayPanel(
        this, m_dm.Ds_Looksys1,
        {{QStringLiteral("id"), q("كود اليومية")}, {QStringLiteral("dateTran"), q("اليوم (التاريخ)")}},
        m_dm.Ds_ABSTable_Master_Day, nullptr,
        [this](QWidget* page, QVBoxLayout* l) {
            m_calendar = new QCalendarWidget(page);
            m_calendar->setObjectName(QStringLiteral("CalendarView1"));
            m_calendar->setFirstDayOfWeek(Qt::Saturday);
            m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
            l->addWidget(m_calendar);
        },
        [this] { return buildBarcodePage(); });
    m_dayPanel = d.panel;
    m_dayPanel->setMinimumWidth(255);
    m_dayPanel->setMaximumWidth(340);
    m_dayPages = d.pages;
    m_dayGrid = d.grid;
    m_dayGrid->horizontalHeader()->setStretchLastSection(true);
    return m_dayPanel;
}

QWidget* TF_LOOKSYS1::buildCurrencyPanel() {
    m_currencyPanel = new QWidget(this);
    m_currencyPanel->setObjectName(QStringLiteral("P_Type_Currency"));
    m_currencyPanel->setMinimumWidth(160);
    m_currencyPanel->setMaximumWidth(300);
    auto* l = new QVBoxLayout(m_currencyPanel);
    l->setContentsMargins(0, 0, 0, 0);
    auto* grid = new DBGrid(m_dm.Ds_Type_Currency, m_currencyPanel);
    grid->setObjectName(QStringLiteral("DBGrid_Type_Currency"));
    grid->setColumns({{QStringLiteral("Type_Currency"), q("العملة")}});
    grid->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(grid, 1);
    auto* nav = new DBNavigator(m_dm.Ds_Type_Currency, m_currencyPanel);
    nav->setObjectName(QStringLiteral("DBNavigator_Type_Currency"));
    // The currency list can be added to and changed from here, but the navigator offers no delete
    // button.
    nav->setVisibleButtons({DBNavigator::Insert, DBNavigator::Edit, DBNavigator::Post, DBNavigator::Cancel});
    l->addWidget(nav);
    auto* close = button(QStringLiteral("B_CLOSE_TYPE_CURRENCY"), q("اغلاق"), m_currencyPanel);
    // Goes through showCurrencies() rather than hiding the panel directly, so the tick on the menu
    // action is cleared as well.
    connect(close, &QPushButton::clicked, this, [this] { showCurrencies(false); });
    l->addWidget(close);
    m_currencyPanel->hide();
    return m_currencyPanel;
}

QWidget* TF_LOOKSYS1::buildReturnsPanel() {
    ReturnsPanel p = makeReturnsPanel(this, QStringLiteral("RePurchases"));
    m_returnsPanel = p.panel;

    // Two rows of buttons, so that no caption is cut in a narrow panel; add on the right,
    // close on the left.
    QWidget* strip = p.strip;
    auto op = [&](const char* name, const char* caption, std::function<void(PurchaseReturns&)> f) {
        auto* b = button(QString::fromUtf8(name), q(caption), strip);
        // `f` is captured by copy because the helper's argument is gone by the time the button is
        // clicked. returnsOperation() adds the null check, the guard and the refresh of the panel.
        connect(b, &QPushButton::clicked, this, [this, f] { returnsOperation(f); });
        return b;
    };
    auto* add = op("B_INSERT_rETUREN_ITEM", "اضافة مردودات مشتريات", [](PurchaseReturns& r) { r.addForShownInvoice(); });
    // Slots on one signal run in the order they were connected, so page 1 comes up after
    // addForShownInvoice() has run, whether it succeeded or not.
    connect(add, &QPushButton::clicked, this, [this] { m_returnPages->setCurrentIndex(1); });
    auto* addItem = op("B_Return_Add_Item", "اضافة صنف للمردودات", [](PurchaseReturns& r) { r.addItem(); });
    auto* delItem = op("B_Return_Delete_Item", "حذف صنف من المردودات", [](PurchaseReturns& r) { r.deleteLine(); });
    auto* post = op("B_Post_Return", "ترحيل المردودات Post", [](PurchaseReturns& r) { r.post(); });
    auto* del = op("B_Delete_Return", "حذف المردودات Delete", [](PurchaseReturns& r) { r.deleteReturn(); });
    auto* close = button(QStringLiteral("B_Close_RePurchasesPanel"), q("اغلاق"), strip);
    connect(close, &QPushButton::clicked, this, [this] { showReturns(false); });
    QGridLayout* sl = p.buttons;
    sl->addWidget(add, 0, 0);
    sl->addWidget(addItem, 0, 1);
    sl->addWidget(close, 0, 2);
    sl->addWidget(post, 1, 0);
    sl->addWidget(delItem, 1, 1);
    sl->addWidget(del, 1, 2);

    GridColumns lineCols = {{QStringLiteral("Lookup_id_item"), q("الباركود")},
                            {QStringLiteral("items"), q("ITEM الصنف"), 150},
                            {QStringLiteral("Qty"), q(" الكمية  Qty")},
                            {QStringLiteral("Price"), q("Price  السعر ")},
                            {QStringLiteral("Amount"), q("Amount  القيمة ")}};
    // Leaves Qty (2) and Price (3) as the columns typed on a return line; barcode, item and amount
    // are shown only. This has to come before the list is moved into addReturnPages().
    lineCols[0].readOnly = lineCols[1].readOnly = lineCols[4].readOnly = true;
    addReturnPages(p, m_dm.Ds_ABSTable_Looksys3,
                   {{QStringLiteral("id"), q("رقم المردودات")},
                    {QStringLiteral("no_doc"), q("رقم فاتورة التوريد")},
                    {QStringLiteral("dateTran"), q("التاريخ")},
                    {QStringLiteral("NameSt"), q("المورد")},
                    {QStringLiteral("Tot"), q("المجموع")},
                    {QStringLiteral("ok"), q("مرحلة")},
                    {QStringLiteral("notes"), q("البيان")}},
                   q("قائمة مردودات المشتريات"), m_dm.Ds_ABSTable_d_z3, std::move(lineCols));
    m_returnPages = p.pages;
    m_returnsGrid = p.list;
    m_returnLinesGrid = p.lines;
    // Enter in a return's line posts it.
    m_returnLinesGrid->installEventFilter(this);
    m_returnLinesGrid->viewport()->installEventFilter(this);
    // A return keeps its invoice's account, payment method, currency and date, and is posted
    // by its button: only its note is typed.
    for (const char* f : {"id", "no_doc", "dateTran", "NameSt", "Tot", "ok"})
        m_returnsGrid->setColumnReadOnly(QString::fromLatin1(f), true);
    m_returnsGrid->horizontalHeader()->setStretchLastSection(true);
    m_returnsPanel->hide();
    return m_returnsPanel;
}

void TF_LOOKSYS1::buildMenu() {
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    auto* whole = new shell::ui::WholeWordMenuStyle;
    whole->setParent(this); // goes after the menu: the screen's widgets are deleted first
    m_popup->setStyle(whole);
    auto toggle = [this](const char* name, const char* caption) {
        auto* a = menuAction(this, QString::fromLatin1(name), q(caption), m_popup);
        a->setCheckable(true);
        addAction(a);
        return a;
    };
    m_showList = toggle("N3", "قائمة التور&يدات (المشتريات)");
    connect(m_showList, &QAction::toggled, this, [this](bool on) { m_listGrid->setVisible(on); });
    m_popup->addSeparator();
    m_showCurrencies = toggle("N1", "انواع الع&ملات");
    connect(m_showCurrencies, &QAction::toggled, this, [this](bool on) { showCurrencies(on); });
    m_popup->addSeparator();
    m_showDays = toggle("N5", "عرض اليوم&يات والتقويم");
    connect(m_showDays, &QAction::toggled, this, [this](bool on) { m_dayPanel->setVisible(on); });
}

// popup() returns at once, unlike exec(); the toggle handlers do their work later, when an action
// is chosen.
void TF_LOOKSYS1::contextMenuEvent(QContextMenuEvent* e) { m_popup->popup(e->globalPos()); }

void TF_LOOKSYS1::showCurrencies(bool on) {
    // The currency dataset is opened when the panel is first needed, before it is shown, so the
    // list has its records when it appears.
    if (on) shell::ui::ensureOpen(this, *m_dm.Type_Currency);
    m_currencyPanel->setVisible(on);
    // The menu action and the close button both end up here. Without the blocker, setChecked()
    // after a click on the close button would emit toggled and call this method again.
    const QSignalBlocker quiet(m_showCurrencies);
    m_showCurrencies->setChecked(on);
}

void TF_LOOKSYS1::showReturns(bool on) {
    // showing() belongs to the change from hidden to shown, so a call for a panel that is already
    // open does not repeat it. Without a returns core the panel still opens.
    if (on && m_returnsPanel->isHidden() && m_returns) run([this] { m_returns->showing(); });
    m_returnsPanel->setVisible(on);
    if (on) showReturnState();
}

void TF_LOOKSYS1::returnsOperation(const std::function<void(PurchaseReturns&)>& op) {
    // With no returns core nothing is run. The state is refreshed afterwards even when the
    // operation failed, since it may have got part of the way.
    if (PurchaseReturns* r = m_returns) run([r, &op] { op(*r); });
    showReturnState();
}

void TF_LOOKSYS1::showReturnState() {
    if (!m_built || !m_returns) return;
    bool posted = false;
    zumraqa::ui::guarded(this, [&] { posted = m_returns->posted(); });
    // The whole list and its lines are locked for a posted return. Unlocking the list does not
    // free the columns that buildReturnsPanel() made read-only one by one.
    m_returnsGrid->setReadOnly(posted);
    m_returnLinesGrid->setReadOnly(posted);
    // Deleting stays, with the supervisor code.
    for (const char* name : {"B_Post_Return", "B_Return_Add_Item", "B_Return_Delete_Item"})
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(name))) b->setEnabled(!posted);
}

// Switching off disables the supply lines together with the returns panel docked in the same area;
// the header and the buttons outside it stay usable.
void TF_LOOKSYS1::setSwitch(bool on) {
    m_lineArea->setEnabled(on);
    m_lineGrid->setEnabled(on);
}

// A missing session function, a null session and a session without the right all give false. This
// governs the look of the lock button; the click checks the right again.
bool TF_LOOKSYS1::mayPost() const {
    const shell::Session* s = m_session ? m_session() : nullptr;
    return s && s->has("B_buy");
}

void TF_LOOKSYS1::invoiceChanged() {
    // Dataset events during construction are dropped here; showEvent() calls this method
    // explicitly to make up for them.
    if (!m_built) return;
    showPostedState();
}

void TF_LOOKSYS1::showPostedState() {
    bool posted = false;
    zumraqa::ui::guarded(this, [&] { posted = m_supply.posted(); });
    // Done before the early return below, because the user's right can change while the posted
    // state stays the same.
    m_lock->setEnabled(mayPost());
    // Only a change of the lock touches the controls: what is being typed stays.
    if (m_postedShown == posted) return;
    // m_postedShown starts empty, and an empty optional equals neither true nor false. The first
    // call therefore sets the controls even for an unposted invoice; a second call with posted
    // still false returns early, and moving to a posted invoice passes again.
    m_postedShown = posted;
    m_lock->setIcon(padlock(posted));
    m_lineGrid->setReadOnly(posted);
    m_listGrid->setReadOnly(posted);
    m_barcodePage->setEnabled(!posted);
    m_currency->setEnabled(!posted);
    // Every control that writes to the invoice or its lines.
    for (const char* name : {"B_edit", "B_Save", "B_Insert_Item", "B_Type_Pay", "B_Delete_ITem_Voucher"})
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(name))) b->setEnabled(!posted);
    for (auto* e : findChildren<DBEdit*>())
        if (e->property("headerBox").toBool()) e->setReadOnly(posted);
}

// m_rate is declared as DBEdit because RateBox is local to this source file. The cast holds as
// long as buildHeader() creates the box as a RateBox.
bool TF_LOOKSYS1::commitRate() { return static_cast<RateBox*>(m_rate)->take(); }

void TF_LOOKSYS1::save() {
    // The rate goes first so that save() stores the header with it; after a refusal nothing is
    // saved and the text can be corrected.
    if (commitRate()) run([this] { m_supply.save(); });
}

void TF_LOOKSYS1::print() {
    // This branch prints no invoice data, so it returns before commitRate() and leaves a typed
    // rate alone.
    if (m_pos->isChecked()) {
        // The till's receipt: an empty page of its paper.
        run([this] {
            reports::ReportTemplate receipt;
            receipt.name = QStringLiteral("RepPOS");
            receipt.page.paper = QStringLiteral("Custom");
            receipt.page.width = 80;
            receipt.page.height = 215.9;
            receipt.page.left = receipt.page.top = receipt.page.right = receipt.page.bottom = 0.1;
            reports::ReportPreview window(std::move(receipt), reports::ReportData(), this);
            window.setObjectName(QStringLiteral("RepPOS"));
            window.exec();
        });
        return;
    }
    // A typed rate is taken before the report data is gathered, so the print cannot show an older
    // rate than the screen.
    if (!commitRate()) return;
    run([this] {
        // Must come before supplyReportData(), which reads the datasets this call prepares. If the
        // template is not found, the exception ends the operation inside run() and no preview
        // opens.
        m_supply.preparePrint();
        const QString path = reports::findTemplate(kSupplyTemplate);
        if (path.isEmpty()) throw std::runtime_error("no report template " + kSupplyTemplate.toStdString());
        reports::ReportPreview window(reports::loadTemplate(path), supplyReportData(m_dm), this);
        window.setObjectName(QStringLiteral("frxReport2"));
        window.exec();
    });
}

void TF_LOOKSYS1::showEvent(QShowEvent* e) {
    ScreenDialog::showEvent(e);
    maximise(this);
    // Runs on each show, not just the first. The day table is opened only when it is not active
    // yet, so showing the screen again does not reopen it.
    run([this] {
        m_supply.showing();
        if (!m_dm.ABSTable_Master_Day121->active()) m_dm.ABSTable_Master_Day121->open();
    });
    // Called outside run() so the controls are set even when the steps above failed.
    invoiceChanged();
}

void TF_LOOKSYS1::changeEvent(QEvent* e) {
    ScreenDialog::changeEvent(e);
    // ActivationChange arrives both when the window gains and when it loses activation;
    // isActiveWindow() keeps the gain, which includes coming back from another window.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) run([this] { m_supply.activated(); });
}

void TF_LOOKSYS1::done(int r) {
    bool pending = false;
    // pending() covers what the core knows of. A rate still being typed is known only to the box,
    // so the box is asked too; otherwise it would be lost without a question.
    zumraqa::ui::guarded(this, [&] { pending = m_supply.pending() || m_rate->link().modified(); });
    if (pending) {
        const shell::Answer a = m_ui.confirm(kSaveChangesQuestion, shell::Buttons::YesNoCancel);
        // Returning without calling the base done() is what keeps the dialog open.
        if (a == shell::Answer::Cancel) return;
        if (a == shell::Answer::Yes) {
            // Stays open when the changes cannot be stored: nothing is lost unasked.
            if (!commitRate() || !run([this] { m_supply.save(); })) return;
        } else {
            // The core drops its changes first, then the box drops its text; otherwise the
            // rejected rate would still be offered to the core when the focus leaves the box on
            // closing. Closing then goes ahead.
            run([this] { m_supply.cancel(); });
            static_cast<RateBox*>(m_rate)->drop();
        }
    }
    ScreenDialog::done(r);
}

bool TF_LOOKSYS1::eventFilter(QObject* watched, QEvent* e) {
    // Filters are installed during build(), when m_returnsPanel and other widgets used below may
    // not exist yet.
    if (!m_built) return ScreenDialog::eventFilter(watched, e);
    if (enterPostsRow(this, m_lineGrid, watched, e, [this] { m_supply.postLine(); })) return true;
    // m_returns is tested first because the handler dereferences it. Unlike a supply line, a
    // posted return line is followed by a refresh of the returns panel's state.
    if (m_returns && enterPostsRow(this, m_returnLinesGrid, watched, e, [this] { m_returns->postLine(); })) {
        showReturnState();
        return true;
    }
    if (watched == m_lineGrid->viewport() && e->type() == QEvent::MouseButtonDblClick && !m_returnsPanel->isHidden()) {
        // With the returns panel open a double-click returns the line, not edits it.
        returnsOperation([](PurchaseReturns& r) { r.copySupplyLine(); });
        return true;
    }
    if (watched == m_lineGrid && e->type() == QEvent::FocusIn) {
        // The lines belong to a stored header: a refused rate keeps the focus in its box.
        if (commitRate()) run([this] { m_supply.enterLines(); });
    }
    return ScreenDialog::eventFilter(watched, e);
}

} // namespace zumraqa::sales::ui
