/*
 * Builds and runs the sales invoice screen: a header, grids of invoices and lines, a returns
 * panel, a day and barcode panel, menus and a total bar, all bound to the data module's tables.
 * User actions go through run() into Sales, SalesReturns, InvoicePrint or the interaction, and
 * dataset watches bring the results back to the controls. invoiceChanged() and showReturnState()
 * turn the posted state of an invoice or a return into locked or open controls. The watches start
 * only after build() has made the controls, and m_built holds back refreshes and the saving of
 * choices until the constructor is done.
 */
#include "tf_looksys.h"

#include "common/limits.h"
#include "common/text.h"
#include "data/data_module.h"
#include "document_screen.h"
#include "reports/report_template.h"
#include "reports/template_paths.h"
#include "reports/ui/report_preview.h"
#include "sales/invoice_mail.h"
#include "sales/invoice_print.h"
#include "sales/invoice_reports.h"
#include "sales/receipt_report.h"
#include "sales/sales.h"
#include "sales/sales_returns.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "shell/ui/tf_main.h"
#include "ui/conversions.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/db_lookup_combo_box.h"
#include "ui/db_navigator.h"
#include "ui/guard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zumraqa::sales::ui {

using data::DatasetEvent;
using zumraqa::ui::DBEdit;
using zumraqa::ui::DBGrid;

namespace {

// Side of the QR picture in the bottom bar, in pixels.
constexpr int kQrSide = 84;
// Asked in sendMail() only when the mail settings name no recipient.
constexpr const char* kAskRecipient =
    "عنوان البريد الالكتروني للمرسل اليه / the recipient's e-mail address";
// A std::string rather than a literal pointer, so that sendMail() can join the address to it with
// +.
const std::string kMailSent = "تم ارسال الفاتورة الى / the invoice was sent to ";
// Whether the day panel is shown, and which of its pages, as the cashier left them.
constexpr const char* kDayPanelSetting = "sales.day_panel";
// "1" stands for page 1, the barcode page; any other stored text, or none, selects page 0, the day
// list.
constexpr const char* kDayPageSetting = "sales.day_page";
// Under the post button's padlock once the invoice is posted; the button's own caption already
// reads "not posted", so nothing is repeated under it before.
constexpr const char* kPostedText = "مرحلة";

// The captions are UTF-8 literals, many of them Arabic, so they are decoded explicitly as UTF-8.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Makes a field-bound edit box, findable by its object name. The "headerBox" mark goes only to
// writable boxes on the invoice header: showPostedState() calls setReadOnly(posted) on marked
// boxes, so a marked display-only box would become writable as soon as an unposted invoice is
// shown.
DBEdit* box(data::DataSource* src, const char* field, const char* name, QWidget* parent,
            bool readOnly = false) {
    auto* e = new DBEdit(src, QString::fromUtf8(field), parent);
    e->setObjectName(QString::fromUtf8(name));
    if (readOnly) e->setReadOnly(true);
    // A box the user types into the invoice header: read-only while the invoice is posted.
    else if (src && src->name() == "Ds_Looksys")
        e->setProperty("headerBox", true);
    return e;
}

// Sends a key to whatever control has the focus, as the on-screen keypad does.
void typeKey(int key, const QString& text) {
    // The target is taken once, before the press. Handling the press may move the focus, as Enter
    // in the quantity box does, and the release must still reach the control that got the press.
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

} // namespace

// The settings, print and returns pointers in `parts` may be null; the code tests them before use,
// and the matching feature then does nothing or falls back to a default. The order of the body
// matters: controls first, then watches, then stored choices, then the connections that save
// choices.
TF_LOOKSYS::TF_LOOKSYS(data::DataModule& dm, shell::Interaction& ui, Sales& sales,
                       std::function<const shell::Session*()> session, Parts parts, QWidget* parent)
    : ScreenDialog(QStringLiteral("F_LOOKSYS"), q("ادارة المبيعات -----فاتورة المبيعات "), parent),
      m_dm(dm), m_ui(ui), m_sales(sales), m_session(std::move(session)), m_parts(std::move(parts)),
      m_headerWatch([this](DatasetEvent ev) {
          // Moving to another invoice, changed data and opening the table refresh the whole
          // screen. FieldChanged is left out, so a single field being edited does not trigger a
          // refresh.
          if (ev == DatasetEvent::Scrolled || ev == DatasetEvent::DataChanged ||
              ev == DatasetEvent::Opened)
              invoiceChanged();
      }),
      m_linesWatch([this](DatasetEvent ev) {
          // The count can change with nearly any event on the lines, so the two events about a
          // record still being edited are excluded instead of listing the others. The label is
          // used without a null check, which is why the watch starts after build().
          if (ev != DatasetEvent::FieldChanged && ev != DatasetEvent::UpdateRecord)
              m_lineCount->setText(QString::number(m_sales.lineCount()));
      }),
      m_dayWatch([this](DatasetEvent ev) {
          // Choosing another day moves the invoice header to its last record. While the screen is
          // hidden, moves in the day table leave the header where it is.
          if (ev == DatasetEvent::Scrolled && isVisible()) run([this] { m_sales.header().last(); });
      }),
      m_returnsWatch([this](DatasetEvent ev) {
          // The same exclusion as for the lines: the panel's lock is worked out again after
          // anything but an edit in progress.
          if (ev != DatasetEvent::FieldChanged && ev != DatasetEvent::UpdateRecord)
              showReturnState();
      }) {
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    build();
    // Watching starts here and not in the initialiser list, because the callbacks touch labels and
    // grids that build() has only now created.
    m_headerWatch.watch(dm.ABSTable1_Looksys);
    m_linesWatch.watch(dm.ABSTable2_d_z);
    m_dayWatch.watch(dm.ABSTable_Master_Day121);
    m_returnsWatch.watch(dm.ABSTable_Looksys2);
    // On creation: the customers' account type for the account search; returns hidden.
    m_dm.X = 8;
    m_returns->hide();
    setCarService(false);
    // The box is ticked before its toggled signal is connected, so that loading the stored choice
    // is not taken for a new one and written back.
    if (m_parts.settings) m_pos->setChecked(m_parts.settings->get(kPrintReceiptSetting) == "1");
    connect(m_pos, &QCheckBox::toggled, this, [this](bool on) { rememberReceiptChoice(on); });
    // The day panel as the cashier last left it; hidden on a fresh installation.
    if (m_parts.settings)
        showDayPanel(m_parts.settings->get(kDayPanelSetting) == "1",
                     m_parts.settings->get(kDayPageSetting) == "1" ? 1 : 0);
    // A second connection on the same action: the one made in buildMenus() shows or hides the
    // panel, this one stores the choice. It is made after showDayPanel() above, so restoring the
    // state does not save it again.
    connect(m_showDays, &QAction::toggled, this,
            [this](bool on) { remember(kDayPanelSetting, on ? "1" : "0"); });
    connect(m_dayPages, &QTabWidget::currentChanged, this,
            [this](int page) { remember(kDayPageSetting, page == 1 ? "1" : "0"); });
    // From here on invoiceChanged(), showReturnState() and remember() do their work; until now
    // they returned at once.
    m_built = true;
}

TF_LOOKSYS::~TF_LOOKSYS() = default;

QAction* TF_LOOKSYS::action(const QString& name, const QString& caption, QMenu* menu) {
    return menuAction(this, name, caption, menu);
}

// The common way into the operations: the call goes through the guard with this window as its
// parent. The result tells whether the operation went through; F1 and the print actions look at it
// before they go on.
bool TF_LOOKSYS::run(const std::function<void()>& op) {
    return zumraqa::ui::guarded(this, op);
}

void TF_LOOKSYS::openScreen(const char* name) {
    run([&] { m_ui.showModal(name); });
}

// Puts the screen together. The outer layout has to exist before buildMenus(), which hangs the
// menu bar on layout(). Lambdas connected early may name members created later, such as m_returns
// or m_listGrid, since they read them only when triggered.
void TF_LOOKSYS::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    buildMenus();

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);
    body->addWidget(buildButtonColumn());

    auto* centre = new QVBoxLayout;
    body->addLayout(centre, 1);
    centre->addWidget(buildHeader());

    data::DataSource* head = m_dm.Ds_Looksys;
    m_headerGrid = new DBGrid(head, this);
    m_headerGrid->setObjectName(QStringLiteral("SMDBGrid1"));
    m_headerGrid->setColumns({{QStringLiteral("id"), q("رقم الفاتورة")},
                              {QStringLiteral("dateTran"), q("التاريخ")},
                              {QStringLiteral("TimeTran"), q("الوقت")},
                              {QStringLiteral("StNo"), q("رقم الحساب")},
                              {QStringLiteral("NameSt"), q("الحساب(اسم الزبون)")},
                              {QStringLiteral("Lookup_type_pay"), q("طريقة الدفع")},
                              {QStringLiteral("Lookup_User"), q("المستخدم")},
                              {QStringLiteral("Lookup_Retail")},
                              {QStringLiteral("ok"), q("حالة الفاتورة")},
                              {QStringLiteral("notes"), q("البيان")}});
    // Posting goes through the post button and its question, never through the check box.
    m_headerGrid->setColumnReadOnly(QStringLiteral("ok"), true);
    // Enter walks along the header's cells here; in the line grid the event filter makes Enter
    // post the row instead.
    m_headerGrid->setEnterKey(DBGrid::EnterKey::NextCell);
    m_headerGrid->setDeleteAllowed(false);
    m_headerGrid->setMaximumHeight(110);
    // Plain Tab leaves the grid for the next control. Moving from cell to cell is done with
    // Ctrl+Tab, see cellTab().
    m_headerGrid->setTabKeyNavigation(false);
    centre->addWidget(m_headerGrid);

    m_listGrid = new DBGrid(head, this);
    m_listGrid->setObjectName(QStringLiteral("RzDBGrid1"));
    m_listGrid->setToolTip(q("بيانات الفاتورة"));
    {
        std::vector<zumraqa::ui::DatasetModel::Column> cols = {
            {QStringLiteral("id"), q(" ID رقم الفاتورة")},
            {QStringLiteral("dateTran"), q("Date التاريخ")},
            {QStringLiteral("StNo"), q(" Account ID رقم الحساب")},
            {QStringLiteral("NameSt"), q("Customer Name الحساب (اسم الزبون)")},
            {QStringLiteral("Lookup_type_pay"), q("Type Pay طريقة الدفع")},
            {QStringLiteral("notes"), q(" Description البيان")},
            {QStringLiteral("Tot"), q("المجموع Amonut ")},
            {QStringLiteral("Lookup_User"), q("Username اسم المستخدم")},
            {QStringLiteral("TimeTran"), q("Time الوقت")}};
        // Index 3 is NameSt in the list above (id 0, dateTran 1, StNo 2, NameSt 3). Inserting a
        // column before it moves the ellipsis button to another field, while the handler below
        // still answers only for NameSt.
        cols[3].ellipsis = true;
        m_listGrid->setColumns(cols);
    }
    m_listGrid->setDeleteAllowed(false);
    m_listGrid->setTabKeyNavigation(false);
    // Hidden until the popup's checkable N9 action shows it.
    m_listGrid->hide();
    connect(m_listGrid, &DBGrid::ellipsisClicked, this, [this](const QString& field) {
        if (field == QStringLiteral("NameSt")) run([this] { m_sales.chooseAccountByName(); });
    });
    centre->addWidget(m_listGrid, 1);

    m_lineGrid = new DBGrid(m_dm.Ds_D_z, this);
    m_lineGrid->setObjectName(QStringLiteral("RzDBGrid2"));
    {
        std::vector<zumraqa::ui::DatasetModel::Column> cols = {
            {QStringLiteral("Lookup_id_item"), q("Barcode رقم الصنف")},
            {QStringLiteral("items"), q("item البيان"), 170},
            {QStringLiteral("Lookup_Unit"), q("Unit الوحدة")},
            {QStringLiteral("Price"), q("Price السعر")},
            {QStringLiteral("Qty"), q("Qty الكمية")},
            {QStringLiteral("Amount"), q("Amount الاجمالي")},
            {QStringLiteral("Date_Delivered"), q("تاريخ التسليمDelivered")},
            {QStringLiteral("Lookup_lab"), q("Lab")},
            {QStringLiteral("notes"), q(" ملاحظات    notes")}};
        // The three constants are positions in the list above and are also used by
        // lineEditButton(), so the column order and the constants must change together.
        cols[kItemColumn].ellipsis = cols[kDeliveredColumn].ellipsis = cols[kLabColumn].ellipsis =
            true;
        // Amount: Lookup_id_item is 0, items 1, Lookup_Unit 2, Price 3, Qty 4, Amount 5.
        cols[5].readOnly = true; // computed on every post
        m_lineGrid->setColumns(cols);
    }
    m_lineGrid->setDeleteAllowed(false); // lines go through "delete item", which asks by name
    m_lineGrid->horizontalHeader()->setStretchLastSection(true);
    m_lineGrid->setTabKeyNavigation(false);
    // Both are filtered because Qt delivers keys and focus changes to the grid itself but mouse
    // events to its viewport; eventFilter() needs Enter, Ctrl+Tab and FocusIn from the first and
    // the double-click from the second.
    m_lineGrid->installEventFilter(this);
    m_lineGrid->viewport()->installEventFilter(this);
    // The clicked field's name is not needed: lineEditButton() works from the current cell.
    connect(m_lineGrid, &DBGrid::ellipsisClicked, this,
            [this](const QString&) { lineEditButton(); });
    // The returns panel docks at the left of the lines (the row runs right to left).
    auto* lineArea = new QHBoxLayout;
    lineArea->addWidget(m_lineGrid, 3);
    lineArea->addWidget(buildReturnsPanel(), 2);
    centre->addLayout(lineArea, 2);

    auto* notes = box(head, "notes", "JvDotNetDBEdit8", this);
    notes->setToolTip(q("اضافة ملاحظة علي الفاتورة "));
    notes->setPlaceholderText(q("البيان (ملاحظات )"));
    centre->addWidget(notes);

    centre->addWidget(buildBottomBar());
    body->addWidget(buildDayPanel());

    // Watched once every control the filter looks at exists.
    for (DBGrid* g : {m_headerGrid, m_listGrid, m_dayGrid})
        g->installEventFilter(this);

    // One key for each step of a sale, shown on the buttons they press.
    auto press = [this](const char* name) {
        // The button is looked up when the key is pressed, and the key works only while the button
        // is visible and enabled. Because showPostedState() disables B_Save and B_CustList for a
        // posted invoice, their keys go dead with them.
        return [this, name] {
            auto* b = findChild<QPushButton*>(QString::fromLatin1(name));
            if (b && b->isVisible() && b->isEnabled()) b->click();
        };
    };
    for (const char* name : {"B_CustList", "B_Save", "B_Lock", "B_Print"})
        bindKey(name, press(name), findChild<QPushButton*>(QString::fromLatin1(name)));
    // The quantity box is on the barcode page, so that page is brought up first if the panel is
    // closed or shows the day list. For a posted invoice the page is disabled and the key does
    // nothing.
    bindKey("NumberBox1", [this] {
        if (!m_barcodePage->isEnabled()) return;
        if (!barcodeShown()) showDayPanel(true, 1);
        m_quantity->setFocus();
        m_quantity->selectAll();
    });
    // Deleting a line already has a menu action, so the key is set on that action rather than on a
    // new one from bindKey(). Two actions with the same key in one window would be ambiguous to
    // Qt, and neither would be triggered.
    if (auto* del = findChild<QAction*>(QStringLiteral("N21_Delete"))) {
        del->setShortcut(QKeySequence(shell::ui::shortcutKey("F_LOOKSYS", "N21_Delete")));
        showKey(findChild<QPushButton*>(QStringLiteral("B_Delete_ITem_Voucher")), del->shortcut());
    }
    // The header's side panel wide enough for its buttons with their keys.
    QWidget* side = m_lock->parentWidget();
    side->setMinimumWidth(side->sizeHint().width());
}

// Makes a window-wide action for the key registered under `control` and, if a button is given,
// shows the key on it. `press` is copied into the connection, since the caller's lambda is a
// temporary that is gone after the call.
QAction* TF_LOOKSYS::bindKey(const char* control, const std::function<void()>& press,
                             QPushButton* shown) {
    const QKeySequence key(shell::ui::shortcutKey("F_LOOKSYS", control));
    auto* a = new QAction(this);
    a->setObjectName(QStringLiteral("Key_") + QString::fromLatin1(control));
    a->setShortcut(key);
    connect(a, &QAction::triggered, this, [press] { press(); });
    addAction(a);
    if (shown) showKey(shown, key);
    return a;
}

// isHidden() is asked rather than isVisible(), which would also be false merely because the window
// itself is not on the screen yet.
bool TF_LOOKSYS::barcodeShown() const {
    return !m_dayPanel->isHidden() && m_dayPages->currentIndex() == 1;
}

// Does nothing while the barcode page is out of sight or locked by a posted invoice, so callers
// need not check. Selecting the old text lets the next scan replace it instead of being added to
// it.
void TF_LOOKSYS::focusBarcode() {
    if (!barcodeShown() || !m_barcodePage->isEnabled()) return;
    m_searchBox->setFocus();
    m_searchBox->selectAll();
}

// setChecked() emits toggled only when the state changes, so the panel's visibility is also set
// directly: the first call with `on` false would otherwise change nothing. Once the constructor is
// done, a change made through here is remembered like one made by the user.
void TF_LOOKSYS::showDayPanel(bool on, int page) {
    m_dayPages->setCurrentIndex(page);
    m_showDays->setChecked(on);
    m_dayPanel->setVisible(on);
}

// Builds the returns panel: a strip of buttons over the pages with the list of returns and the
// lines of a return. The add, post and delete buttons go through returnsOperation(), so the lock
// is worked out again after each of them.
QWidget* TF_LOOKSYS::buildReturnsPanel() {
    ReturnsPanel p = makeReturnsPanel(this, QStringLiteral("ReSales"));
    m_returns = p.panel;

    // The strip runs right to left: add on the right, close on the left.
    QWidget* strip = p.strip;
    auto* add = button(QStringLiteral("B_INSERT_rETUREN_ITEM"), q("اضافة مردودات مبيعات"), strip);
    connect(add, &QPushButton::clicked, this, [this] {
        returnsOperation([](SalesReturns& r) { r.addForShownInvoice(); });
        m_returnPages->setCurrentIndex(1);
    });
    auto* post = button(QStringLiteral("B_Post_Return"), q("ترحيل المردودات Post"), strip);
    connect(post, &QPushButton::clicked, this,
            [this] { returnsOperation([](SalesReturns& r) { r.post(); }); });
    auto* del = button(QStringLiteral("B_Delete_Return"), q("حذف المردودات Delete"), strip);
    connect(del, &QPushButton::clicked, this,
            [this] { returnsOperation([](SalesReturns& r) { r.deleteReturn(); }); });
    auto* qr = new QToolButton(strip);
    qr->setObjectName(QStringLiteral("btn1"));
    qr->setText(QStringLiteral("QR"));
    qr->setToolTip(QStringLiteral("QR Code"));
    connect(qr, &QToolButton::clicked, this, [this] { openScreen("F_Main2020"); });
    auto* close = button(QStringLiteral("B_Close_ReSalesPanel"), q("اغلاق"), strip);
    connect(close, &QPushButton::clicked, this, [this] { showReturns(false); });
    // Two rows, so that no caption is cut in a narrow panel: the strip, then what a return
    // needs once it is made.
    QGridLayout* sl = p.buttons;
    sl->addWidget(add, 0, 0);
    sl->addWidget(qr, 0, 1, Qt::AlignLeft);
    sl->addWidget(close, 0, 2);
    sl->addWidget(post, 1, 0);
    sl->addWidget(del, 1, 1, 1, 2);
    sl->setColumnStretch(1, 1);

    GridColumns returnCols;
    for (const char* f : {"id", "ID_Master", "idDisplay", "dateTran", "TimeTran", "NameSt", "notes",
                          "ok", "user_id", "StNo"})
        returnCols.emplace_back(QString::fromLatin1(f), QString::fromLatin1(f));
    // The columns id (0) and id_m (2) stay in the model but are hidden at the end of this method.
    // Column numbers used elsewhere therefore count them.
    GridColumns lineCols = {{QStringLiteral("id")},
                            {QStringLiteral("id_item"), q("الباركود")},
                            {QStringLiteral("id_m")},
                            {QStringLiteral("items"), q("ITEM الصنف"), 150},
                            {QStringLiteral("Qty"), q(" الكمية  Qty")},
                            {QStringLiteral("Price"), q("Price  السعر ")},
                            {QStringLiteral("Amount"), q("Amount  القيمة ")},
                            {QString()}};
    // Amount is at index 6, counting id, id_item, id_m, items, Qty and Price before it.
    lineCols[6].readOnly = true; // Price x Qty, on every post
    addReturnPages(p, m_dm.Ds_ABSTable_Looksys2, std::move(returnCols), q("قائمة مردودات المبيعات"),
                   m_dm.Ds_ABSTable_d_z2, std::move(lineCols));
    m_returnPages = p.pages;
    m_returnsGrid = p.list;
    m_returnLinesGrid = p.lines;
    // Enter in a return's line posts it.
    m_returnLinesGrid->installEventFilter(this);
    m_returnLinesGrid->viewport()->installEventFilter(this);
    m_returnsGrid->installEventFilter(this);
    for (DBGrid* g : {m_returnsGrid, m_returnLinesGrid})
        g->setTabKeyNavigation(false);
    // Posting has its button and its question; deleting its button and the supervisor code.
    // What a return refunds is its invoice's (account, payment method, date): only its note is
    // typed.
    for (const char* f : {"id", "ID_Master", "idDisplay", "dateTran", "TimeTran", "NameSt", "ok",
                          "user_id", "StNo"})
        m_returnsGrid->setColumnReadOnly(QString::fromLatin1(f), true);
    // Done by position: 0 is id and 2 is id_m in lineCols. cellTab() steps over hidden columns, so
    // Ctrl+Tab from id_item (1) lands on items (3).
    m_returnLinesGrid->setColumnHidden(0, true);
    m_returnLinesGrid->setColumnHidden(2, true);
    return m_returns;
}

// SalesReturns::showing() runs only on the change from hidden to shown. Choosing the menu item
// again while the panel is open just refreshes the lock.
void TF_LOOKSYS::showReturns(bool on) {
    if (on && m_returns->isHidden() && m_parts.returns) run([this] { m_parts.returns->showing(); });
    m_returns->setVisible(on);
    if (on) showReturnState();
}

// Reached by a double-click on a sales line while the returns panel is open.
void TF_LOOKSYS::copyLineToReturn() {
    if (!m_parts.returns) return;
    run([this] { m_parts.returns->copySalesLine(); });
    showReturnState();
}

// Runs one operation on the returns, if there are any, then refreshes the lock whether or not it
// went through: an operation that stopped halfway may still have changed the return shown.
void TF_LOOKSYS::returnsOperation(const std::function<void(SalesReturns&)>& op) {
    if (SalesReturns* returns = m_parts.returns) run([returns, &op] { op(*returns); });
    showReturnState();
}

// Locks both return grids and the post button for a posted return and opens them for an unposted
// one. It is called after operations and from the returns watch, so it has to be cheap and must
// not change data.
void TF_LOOKSYS::showReturnState() {
    if (!m_built || !m_parts.returns) return;
    bool posted = false;
    zumraqa::ui::guarded(this, [&] { posted = m_parts.returns->posted(); });
    m_returnsGrid->setReadOnly(posted);
    m_returnLinesGrid->setReadOnly(posted);
    // Deleting stays, as for a posted invoice: it takes the supervisor code.
    if (auto* b = findChild<QPushButton*>(QStringLiteral("B_Post_Return"))) b->setEnabled(!posted);
}

// Builds the header in a grid: rows 0 to 2 hold the invoice's fields, row 3 the car-service
// controls, and a side panel holds the action buttons. The fourth argument of box() makes a field
// display-only for good; the others follow the posted state.
QWidget* TF_LOOKSYS::buildHeader() {
    data::DataSource* head = m_dm.Ds_Looksys;
    HeaderArea header(this, 110);
    QWidget* area = header.area;
    QGridLayout* g = header.grid;
    auto put = [&](int r, int c, const char* caption, QWidget* w) {
        header.put(r, c, q(caption), w);
    };
    put(0, 0, "رقم الفاتورة", box(head, "id", "no_voucher", area, true));
    put(0, 1, "طريقة الدفع", box(head, "Lookup_type_pay", "type_pay", area, true));
    put(0, 2, "التاريخ", box(head, "dateTran", "dateTran", area));
    put(1, 0, "الحساب", box(head, "NameSt", "Custmoername", area));
    put(1, 1, "المستخدم", box(head, "Lookup_User", "username", area, true));
    put(1, 2, "قيمة الفاتورة", box(head, "Tot", "Amount", area, true));
    put(2, 0, "رقم النقال", box(head, "codebody", "MobileNumber", area));
    put(2, 1, "رقم الحساب", box(head, "id", "no_acc", area, true));
    m_typeCombo = new zumraqa::ui::DBLookupComboBox(head, QStringLiteral("Lookup_Retail"), area);
    m_typeCombo->setObjectName(QStringLiteral("RzDBLookupComboBox1"));
    // activated is emitted only when the user picks an entry. A signal for any index change would
    // also fire when moving to another invoice updates the box, and invoiceTypeChosen() would then
    // run without a choice having been made.
    connect(m_typeCombo, qOverload<int>(&QComboBox::activated), this,
            [this](int) { run([this] { m_sales.invoiceTypeChosen(); }); });
    put(2, 2, "نوع الفاتورة", m_typeCombo);

    // Car service: built, hidden.
    auto* next = label(q("القراءة القادمة"), area, QStringLiteral("Label_Next"));
    auto* current = label(q("القراءة الحالية "), area, QStringLiteral("Label_Current"));
    auto* car = box(head, "Lookup_Information_Car", "type_car", area, true);
    auto* counter = box(head, "NuberCounter", "CounterCar", area);
    auto* reading = box(head, "notes", "cURRENTDB", area);
    g->addWidget(next, 3, 0);
    g->addWidget(counter, 3, 1);
    g->addWidget(current, 3, 2);
    g->addWidget(reading, 3, 3);
    g->addWidget(car, 3, 4);
    // Collected so that setCarService() can show or hide them together; the car model button joins
    // them further down.
    m_carControls = {next, current, car, counter, reading};
    auto* counterMenu = new QMenu(counter);
    counterMenu->setObjectName(QStringLiteral("pm_cOUNTER"));
    // The ampersand makes the first digit the entry's key. The first digits 1, 5, 2, 3 and 4
    // differ, so each key picks exactly one entry.
    for (int step : {1000, 5000, 2000, 3000, 4000}) {
        auto* a = counterMenu->addAction(QStringLiteral("&") + QString::number(step));
        connect(a, &QAction::triggered, this,
                [this, step] { run([&] { m_sales.setNextReading(step); }); });
    }
    // Without this policy a right-click would open the edit box's own cut and paste menu.
    counter->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        counter, &QWidget::customContextMenuRequested, this,
        [counter, counterMenu](const QPoint& p) { counterMenu->popup(counter->mapToGlobal(p)); });

    QWidget* side = header.side();
    auto* insert = button(QStringLiteral("B_Insert_Item"), q(" اضافة صنف Add item "), side);
    // Does the same as clicking the ellipsis in the current line cell; with no current cell it
    // works on the item column.
    connect(insert, &QPushButton::clicked, this, [this] { lineEditButton(); });
    m_lock = button(QStringLiteral("B_Lock"), q(" Post غير مرحلة"), side);
    m_lock->setIcon(padlock(false));
    connect(m_lock, &QPushButton::clicked, this, [this] { run([this] { m_sales.post(); }); });
    auto* pay = button(QStringLiteral("B_Type_Pay"), q("طريقة الدفع Pay Type "), side);
    connect(pay, &QPushButton::clicked, this, [this] { run([this] { m_sales.changePayType(); }); });
    auto* customers = button(QStringLiteral("B_CustList"), q(" قائمة الزبائن"), side);
    connect(customers, &QPushButton::clicked, this,
            [this] { run([this] { m_sales.chooseCustomerFromList(); }); });
    auto* delLine = button(QStringLiteral("B_Delete_ITem_Voucher"), q("حذف صنف من الفاتورة"), side);
    connect(delLine, &QPushButton::clicked, this,
            [this] { run([this] { m_sales.deleteLine(); }); });
    auto* lists = button(QStringLiteral("Button1"), q("استعراض قوائم المبيعات"), side);
    // The list is opened by a callback set from outside; until one is set the button does nothing.
    connect(lists, &QPushButton::clicked, this, [this] {
        if (m_openList) m_openList();
    });
    auto* carModel = button(QStringLiteral("Button2"), q("نوع السيارة"), side);
    carModel->setToolTip(q("قائمة السيارات"));
    connect(carModel, &QPushButton::clicked, this,
            [this] { run([this] { m_sales.chooseCarModel(); }); });
    auto* qrBoth = button(QStringLiteral("Button4"), QStringLiteral("Button4"), side);
    connect(qrBoth, &QPushButton::clicked, this, [this] {
        // Both screens are in one run(), one after the other: if the first throws, the second is
        // not shown.
        run([this] {
            m_ui.showModal("F_Main2020");
            m_ui.showModal("F_Qrcode");
        });
    });
    auto* carBook = button(QStringLiteral("B_CarBook"), QStringLiteral("B_CarBook"), side);
    m_carControls.push_back(carModel);
    qrBoth->hide();
    carBook->hide();
    // Wide enough for its longest caption with the padlock.
    header.finishSide({insert, m_lock, pay, customers, delLine, lists, carModel, qrBoth, carBook});
    // The posted state in words next to the padlock, under it (the padlock leads the caption).
    // Its height is kept while it is empty, so the buttons under it do not move on posting.
    auto* sideLayout = static_cast<QVBoxLayout*>(side->layout());
    m_postedText = label(QString(), side, QStringLiteral("Lbl_Posted"));
    m_postedText->setMinimumHeight(m_postedText->fontMetrics().height());
    m_postedText->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_postedText->setContentsMargins(6, 0, 6, 0);
    sideLayout->insertWidget(sideLayout->indexOf(m_lock) + 1, m_postedText);
    side->setMinimumWidth(side->sizeHint().width());
    return area;
}

// Builds the column of main actions, including the navigator. setSwitch() disables the column as a
// whole, so a button added here is covered by the switch too.
QWidget* TF_LOOKSYS::buildButtonColumn() {
    m_buttonColumn = new QWidget(this);
    m_buttonColumn->setObjectName(QStringLiteral("P_buttons"));
    auto* l = new QVBoxLayout(m_buttonColumn);
    l->setContentsMargins(0, 0, 0, 0);
    // Adds a button whose click runs `op` through run(). The operation is captured by value
    // because it outlives this method. With a null `op` the click is left unconnected here, for a
    // caller that needs the finished button in its own handler, as the cash button does.
    auto add = [&](const char* name, const char* caption, std::function<void()> op) {
        auto* b = button(QString::fromUtf8(name), q(caption), m_buttonColumn);
        if (op) connect(b, &QPushButton::clicked, this, [this, op] { run(op); });
        l->addWidget(b);
        return b;
    };
    // Both steps are in one operation: if create() throws, the focus stays where it is. The F1
    // action gets the same effect by testing what run() returns.
    add("B_append", "اضافة New", [this] {
        m_sales.create();
        focusBarcode();
    });
    add("B_cancel", "تراجع Cancel", nullptr);
    // Closing a visible dialog ends in done(), so this button, the menu item and the window's own
    // close button go through the same saving step.
    add("B_Close", "اغلاق Close", [this] { close(); });
    add("B_Delete", "حذف Delete", [this] { m_sales.deleteInvoice(); });
    m_edit = add("B_edit", "تعديل Edit", [this] { m_sales.edit(); });
    auto* printRow = new QHBoxLayout;
    printRow->setContentsMargins(0, 0, 0, 0);
    auto* print = button(QStringLiteral("B_Print"), q("طباعة Print"), m_buttonColumn);
    connect(print, &QPushButton::clicked, this, [this] { this->print(); });
    printRow->addWidget(print, 1);
    m_pos = new QCheckBox(QStringLiteral("Print P.O.S"), m_buttonColumn);
    m_pos->setObjectName(QStringLiteral("Chk_pos"));
    m_pos->setToolTip(q("طباعة فاتورة علي طابعة P.o.s"));
    printRow->addWidget(m_pos);
    l->addLayout(printRow);
    m_printCar = add("B_Print_Car", "طباعة فاتورة الصيانة A4", [this] { printCarService(); });
    add("B_Save", "حفظ Save", [this] { m_sales.save(); });
    // A toggle: the panel's present state decides whether it opens or closes.
    add("B_Returen_item", "مرداوات المبيعات", [this] { showReturns(m_returns->isHidden()); });
    auto* nav = new zumraqa::ui::DBNavigator(m_dm.Ds_Looksys, m_buttonColumn);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    // Only the four movements are offered. Creating, saving and deleting have their own buttons,
    // which go through Sales instead of straight to the dataset.
    nav->setVisibleButtons({zumraqa::ui::DBNavigator::First, zumraqa::ui::DBNavigator::Prior,
                            zumraqa::ui::DBNavigator::Next, zumraqa::ui::DBNavigator::Last});
    l->addWidget(nav);
    add("B_SHEET_Accounting", "كشف حساب", [this] { m_ui.showModal("F_Accounts_Sheets"); });
    // Connected after add() returns, because the handler reads the caption of the button itself.
    auto* cash = add("B_in_money", "استلام نقدية", nullptr);
    connect(cash, &QPushButton::clicked, this, [this, cash] {
        // The cash-movement screen takes this button's caption as its own.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("F_rent_item")) w->setWindowTitle(cash->text());
        openScreen("F_rent_item");
    });
    auto* web = add("Button3", "", [this] { m_ui.showModal("EdgeViewForm"); });
    web->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    web->setToolTip(QStringLiteral("WhatsApp"));
    add("B_Accounts", "الحسابات  ", [this] { m_ui.showModal("F_Accounts"); });
    l->addStretch();
    return m_buttonColumn;
}

// Builds the page used for scanning: search box, quantity, found item and keypad. The keypad and
// the arrows refuse the focus, so touching them leaves the cursor in the box being filled.
QWidget* TF_LOOKSYS::buildBarcodePage() {
    const BarcodePage page = makeBarcodePage(this);
    m_barcodePage = page.page;
    auto* l = page.layout;
    m_searchBox = page.search;
    // The filter selects the old text when the box gets the focus.
    m_searchBox->installEventFilter(this);
    connect(m_searchBox, &QLineEdit::returnPressed, this, [this] { barcodeEntered(); });
    // An empty box has no found item, so the search query is closed. Clearing the box from code,
    // as barcodeEntered() does after "*3", has the same effect.
    connect(m_searchBox, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) run([this] { m_dm.ABSQuery_find_barcode->close(); });
    });
    m_piecePrice = page.piecePrice;

    auto* qtyRow = new QHBoxLayout;
    m_quantity = quantityBox(m_barcodePage);
    m_quantity->setValue(1);
    m_quantity->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Needed for Enter in the quantity box, which eventFilter() turns into a return to the barcode
    // box.
    m_quantity->installEventFilter(this);
    qtyRow->addWidget(m_quantity, 1);
    auto* upDown = new QWidget(m_barcodePage);
    upDown->setObjectName(QStringLiteral("UpDown1"));
    auto* ud = new QVBoxLayout(upDown);
    ud->setContentsMargins(0, 0, 0, 0);
    ud->setSpacing(0);
    for (bool up : {true, false}) {
        auto* b = new QToolButton(upDown);
        b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        // Taking no focus lets the quantity be raised or lowered between scans while the barcode
        // box keeps the cursor.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setFixedSize(18, 12);
        connect(b, &QToolButton::clicked, m_quantity, up ? &QSpinBox::stepUp : &QSpinBox::stepDown);
        ud->addWidget(b);
    }
    qtyRow->addWidget(upDown);
    l->addLayout(qtyRow);

    auto* found = box(m_dm.Ds_ABSQuery_find_barcode, "ITEM", "Edit_ItemName", m_barcodePage, true);
    found->setEnabled(false);
    l->addWidget(found);

    // The on-screen keypad types into whatever has the focus; its keys never take it.
    auto* keypad = new QWidget(m_barcodePage);
    keypad->setObjectName(QStringLiteral("TouchKeyboard1"));
    // A number pad reads 7 8 9 from left to right, whatever the window's direction.
    keypad->setLayoutDirection(Qt::LeftToRight);
    auto* kg = new QGridLayout(keypad);
    kg->setSpacing(2);
    const char* keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "."};
    // Keys fill rows of three: "7" (0) goes to row 0, column 0; "0" (9) to row 3, column 0; "."
    // (10) to row 3, column 1. That leaves row 3, column 2 for backspace and row 4 for Enter; a
    // further key in the list would land on the backspace.
    int i = 0;
    for (const char* k : keys) {
        auto* b = new QToolButton(keypad);
        b->setObjectName(QStringLiteral("Key_") + QString::fromLatin1(k));
        b->setText(QString::fromLatin1(k));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(36, 32);
        const QString text = QString::fromLatin1(k);
        // Qt's digit keys are consecutive, so '7' gives Key_0 + 7, which is Key_7; only the point
        // needs its own code.
        const int key = k[0] == '.' ? Qt::Key_Period : Qt::Key_0 + (k[0] - '0');
        connect(b, &QToolButton::clicked, this, [key, text] { typeKey(key, text); });
        kg->addWidget(b, i / 3, i % 3);
        ++i;
    }
    auto* back = new QToolButton(keypad);
    back->setObjectName(QStringLiteral("Key_Back"));
    back->setText(QStringLiteral("⌫"));
    back->setFocusPolicy(Qt::NoFocus);
    connect(back, &QToolButton::clicked, this, [] { typeKey(Qt::Key_Backspace, {}); });
    kg->addWidget(back, 3, 2);
    auto* enter = new QToolButton(keypad);
    enter->setObjectName(QStringLiteral("Key_Enter"));
    enter->setText(q("تطبيق"));
    enter->setFocusPolicy(Qt::NoFocus);
    enter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Sent like a real Return key: in the barcode box it triggers returnPressed and so a scan, in
    // the quantity box it is caught by eventFilter().
    connect(enter, &QToolButton::clicked, this,
            [] { typeKey(Qt::Key_Return, QStringLiteral("\r")); });
    kg->addWidget(enter, 4, 0, 1, 3);
    l->addWidget(keypad);
    l->addStretch();
    return m_barcodePage;
}

// The panel has two pages whose numbers are relied on elsewhere: 0 is the day list and 1 the
// barcode page. barcodeShown(), the popup items and the stored page setting use these numbers.
QWidget* TF_LOOKSYS::buildDayPanel() {
    const DayPanel d = makeDayPanel(
        this, m_dm.Ds_Looksys,
        {{QStringLiteral("id"), q("رقم الفاتورة")},
         {QStringLiteral("dateTran"), q("التاريخ")},
         {QStringLiteral("TimeTran"), q("الوقت")},
         {QStringLiteral("NameSt"), q("اسم الزبون")}},
        m_dm.Ds_ABSTable_Master_Day,
        [this](QWidget* panel, QVBoxLayout* l) {
            auto* pick = button(QStringLiteral("B_Date_Select"), q("تحديد التاريخ "), panel);
            pick->setToolTip(q("تحديد التاريخ"));
            connect(pick, &QPushButton::clicked, this, [this] { openScreen("F_Qrcode2025"); });
            l->addWidget(pick);
        },
        nullptr, [this] { return buildBarcodePage(); });
    m_dayPanel = d.panel;
    m_dayPanel->setMinimumWidth(260);
    m_dayPages = d.pages;
    m_dayGrid = d.grid;
    m_dayGrid->setTabKeyNavigation(false);
    // Hidden until the constructor applies the stored choice, and left hidden when there are no
    // settings.
    m_dayPanel->hide();
    return m_dayPanel;
}

QWidget* TF_LOOKSYS::buildBottomBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("P_Bottom"));
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 0, 0);
    // The line count stands apart from the total's caption, so that it is not read as the total.
    m_lineCount = label(QStringLiteral("0"), bar, QStringLiteral("lblQty"));
    m_lineCount->setToolTip(q("عدد الاصناف / number of lines"));
    m_lineCount->setFrameShape(QFrame::StyledPanel);
    m_lineCount->setAlignment(Qt::AlignCenter);
    // Room for four digits from the start, so the controls beside it do not shift as the count
    // grows.
    m_lineCount->setMinimumWidth(
        QFontMetrics(m_lineCount->font()).horizontalAdvance(QStringLiteral("0000")) + 8);
    l->addWidget(m_lineCount, 0, Qt::AlignVCenter);
    l->addSpacing(24);
    l->addWidget(label(q("المجموع"), bar, QStringLiteral("Label_Sum")));
    // The amount the customer is told, large, and the same in words under it.
    auto* total = new QVBoxLayout;
    total->setSpacing(0);
    auto* sum = new DBEdit(m_dm.dataSource("Ds_ABSQuery_sum"), QStringLiteral("s"), bar);
    sum->setObjectName(QStringLiteral("DBEdit1"));
    sum->setReadOnly(true);
    // A display only: neither Tab nor a click can take the cursor away from the scan here.
    sum->setFocusPolicy(Qt::NoFocus);
    sum->setAlignment(Qt::AlignCenter);
    QFont big = sum->font();
    // Scaled from the normal font rather than fixed: a base of 9 points gives 9 * 2 + 4 = 22.
    big.setPointSize(big.pointSize() * 2 + 4);
    big.setBold(true);
    sum->setFont(big);
    // The sample text reserves space for a total in the millions with three decimals.
    sum->setMinimumWidth(QFontMetrics(big).horizontalAdvance(QStringLiteral("0,000,000.000")) + 16);
    // Before an invoice has lines the sum is empty: the box then shows a zero total, in the
    // same colour as a real one, so the total always reads in this one place.
    QString zero = QStringLiteral("0");
    // The zero is formatted by the same function and field definition as real values, so it has
    // the same decimals. A plain "0" is kept when the query has no dataset yet or no field "s".
    if (const data::Dataset* ds = m_dm.dataSource("Ds_ABSQuery_sum")->dataset()) {
        const int i = ds->fieldIndex("s");
        if (i >= 0) zero = zumraqa::ui::displayText(ds->fields()[static_cast<std::size_t>(i)], 0.0);
    }
    sum->setPlaceholderText(zero);
    QPalette pal = sum->palette();
    pal.setColor(QPalette::PlaceholderText, pal.color(QPalette::Text));
    sum->setPalette(pal);
    total->addWidget(sum);
    auto* words = new DBEdit(m_dm.dataSource("Ds_ABSQuery_sum"), QStringLiteral("display_DL"), bar);
    words->setObjectName(QStringLiteral("DBEdit_Words"));
    words->setReadOnly(true);
    words->setFocusPolicy(Qt::NoFocus);
    words->setAlignment(Qt::AlignCenter);
    words->setMinimumWidth(360);
    total->addWidget(words);
    l->addLayout(total, 1);
    m_qr = new QLabel(bar);
    m_qr->setObjectName(QStringLiteral("Image3"));
    m_qr->setFixedSize(kQrSide, kQrSide);
    m_qr->setAlignment(Qt::AlignCenter);
    l->addWidget(m_qr);
    auto* email = button(QStringLiteral("B_Email"), q("البريد الالكتروني e-mail"), bar);
    connect(email, &QPushButton::clicked, this, [this] { sendMail(); });
    l->addWidget(email);
    l->addStretch();
    // The switch is in the bottom bar, which setSwitch() leaves enabled, so it can always be
    // turned back on.
    m_switch = onOffSwitch(bar, [this](bool on) { setSwitch(on); });
    l->addWidget(m_switch);
    return bar;
}

// Builds the menu bar and the right-click menu. The object names matter: build() and
// showPostedState() find several of these actions by name.
void TF_LOOKSYS::buildMenus() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto* file = bar->addMenu(q("&ملف"));
    file->setObjectName(QStringLiteral("N1"));
    connect(action(QStringLiteral("N2"), q("ت&قرير عن الحركة اليومية"), file), &QAction::triggered,
            this, [this] { openScreen("F_TransDayType"); });
    file->addSeparator();
    m_showDays = action(QStringLiteral("N15"), q("عرض اليوميات والت&قويم"), file);
    m_showDays->setCheckable(true);
    connect(m_showDays, &QAction::toggled, this, [this](bool on) { m_dayPanel->setVisible(on); });
    file->addSeparator();
    connect(action(QStringLiteral("N17"), q("&اعدادات الشركة"), file), &QAction::triggered, this,
            [this] { openScreen("F_infoCompany"); });
    file->addSeparator();
    connect(action(QStringLiteral("N18"), q("&مردودات المبيعات"), file), &QAction::triggered, this,
            [this] { showReturns(true); });
    file->addSeparator();
    connect(action(QStringLiteral("N4"), q("اغ&لاق"), file), &QAction::triggered, this,
            [this] { close(); });
    // Needs the layout that build() sets before calling this method.
    layout()->setMenuBar(bar);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    connect(action(QStringLiteral("N21_Delete"), q("&حذف صنف"), m_popup), &QAction::triggered, this,
            [this] { run([this] { m_sales.deleteLine(); }); });
    connect(action(QStringLiteral("N11"), q("&بيانات اليومية"), m_popup), &QAction::triggered, this,
            [this] {
                if (m_dayPanel->isVisible()) m_dayPages->setCurrentIndex(0);
            });
    connect(action(QStringLiteral("N12"), q("بيانات الا&صناف"), m_popup), &QAction::triggered, this,
            [this] { m_dayPages->setCurrentIndex(1); });
    m_popup->addSeparator();
    m_showList = action(QStringLiteral("N9"), q("قائمة الف&واتير "), m_popup);
    m_showList->setCheckable(true);
    // Follows the tick whichever way it changes, so the check mark and the grid's visibility
    // agree.
    connect(m_showList, &QAction::toggled, this, [this](bool on) { m_listGrid->setVisible(on); });
    connect(action(QStringLiteral("N6"), q("ط&ريقة الدفع"), m_popup), &QAction::triggered, this,
            [this] { run([this] { m_sales.changePayTypeAndSave(); }); });
    m_popup->addSeparator();
    auto* create = action(QStringLiteral("N8"), q("&اضافة فاتورة"), m_popup);
    create->setShortcut(Qt::Key_F1);
    // The cursor moves to the barcode box only if the new invoice was really made; after a failure
    // it stays put.
    connect(create, &QAction::triggered, this, [this] {
        if (run([this] { m_sales.create(); })) focusBarcode();
    });
    auto* edit = action(QStringLiteral("edit1"), q("&تعديل فاتورة"), m_popup);
    edit->setShortcut(Qt::Key_F2);
    connect(edit, &QAction::triggered, this, [this] { run([this] { m_sales.edit(); }); });
    m_popup->addSeparator();
    auto* add = action(QStringLiteral("N20"), q("اضافة &صنف جديد"), m_popup);
    add->setShortcut(Qt::Key_F5);
    // Here the barcode box gets the focus whatever came of adding the item, so that scanning can
    // go on.
    connect(add, &QAction::triggered, this, [this] {
        run([this] { m_sales.addNewItem(); });
        focusBarcode();
    });
    auto* notes = action(QStringLiteral("N_Notes_Item"), q("ملاحظات علي الصنف"), m_popup);
    connect(notes, &QAction::triggered, this, [this] {
        run([this] {
            // A note belongs to a line, so with no lines the notes screen is not opened.
            if (!m_sales.lines().isEmpty()) m_ui.showModal("F_Notes_item_in_Voucher");
        });
    });
    // The shortcuts work anywhere in the window, not only while the menu is open.
    for (QAction* a : m_popup->actions())
        addAction(a);
}

// Reached by right-clicks that the control under the mouse did not handle itself, so the same menu
// opens over most of the window.
void TF_LOOKSYS::contextMenuEvent(QContextMenuEvent* e) {
    m_popup->popup(e->globalPos());
}

// Enables or disables the five grids listed and the button column. This is separate from the
// posted lock: that one makes the grids read-only, so turning the switch on does not open a posted
// invoice for editing.
void TF_LOOKSYS::setSwitch(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(m_listGrid), static_cast<QWidget*>(m_lineGrid),
                       static_cast<QWidget*>(m_dayGrid), static_cast<QWidget*>(m_returnsGrid),
                       static_cast<QWidget*>(m_returnLinesGrid), m_buttonColumn})
        w->setEnabled(on);
}

// Brings the screen up to date on every showing, not just the first. Sizes come first, then the
// operations' own preparation, then the refresh and the focus.
void TF_LOOKSYS::showEvent(QShowEvent* e) {
    ScreenDialog::showEvent(e);
    // In the font and style the screen is shown with: the buttons with their keys, and the
    // header's side panel wide enough for them.
    fitKeyTags(this);
    QWidget* side = m_lock->parentWidget();
    side->setMinimumWidth(0);
    side->setMinimumWidth(side->sizeHint().width());
    maximise(this);
    // The three steps share one run(): if one throws, those after it are skipped. The day table is
    // opened only if it is not active, because the screen may be shown many times.
    run([this] {
        if (m_parts.print) m_parts.print->showing();
        m_sales.showing();
        if (!m_dm.ABSTable_Master_Day121->active()) m_dm.ABSTable_Master_Day121->open();
    });
    // A multiplier left over from the last showing must not apply to the first scan of this one.
    m_quantity->setValue(1);
    // Only an administrator may type prices. With no session provider, no session, or a failing
    // check, `admin` stays false and the price column is read-only.
    const shell::Session* session = m_session ? m_session() : nullptr;
    bool admin = false;
    run([&] { admin = session && session->isAdmin(); });
    m_lineGrid->setColumnReadOnly(QStringLiteral("Price"), !admin);
    // Called directly because the QR picture is not redrawn while the screen is hidden; an invoice
    // chosen in the meantime gets its picture here.
    invoiceChanged();
    // Now, and again once the window and its controls are shown.
    focusBarcode();
    QTimer::singleShot(0, this, [this] { focusBarcode(); });
}

// Moves between grid cells with Ctrl+Tab, and back with Ctrl+Shift+Tab, in the grids that have the
// event filter. Returns true when the key is used up, which includes a grid with no rows or
// columns, and false for anything else so that eventFilter() goes on.
bool TF_LOOKSYS::cellTab(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (!(k->modifiers() & Qt::ControlModifier) ||
        (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab))
        return false;
    auto* grid = qobject_cast<DBGrid*>(watched);
    if (!grid || !grid->model()) return false;
    const QModelIndex cur = grid->currentIndex();
    const int columns = grid->model()->columnCount(), rows = grid->model()->rowCount();
    if (columns == 0 || rows == 0) return true;
    // With Shift held Qt usually reports Backtab instead of Tab, so both forms count as going
    // back.
    const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
    // With no current cell the column starts at -1, so that the first step forward lands on column
    // 0.
    int row = cur.isValid() ? cur.row() : 0, column = cur.isValid() ? cur.column() : -1;
    // The next shown cell, to the next row after the last.
    for (int i = 0; i < columns * 2; ++i) {
        column += back ? -1 : 1;
        if (column >= columns) {
            column = 0;
            row = std::min(row + 1, rows - 1);
        } else if (column < 0) {
            column = columns - 1;
            row = std::max(row - 1, 0);
        }
        if (!grid->isColumnHidden(column)) break;
    }
    grid->setCurrentIndex(grid->model()->index(row, column));
    return true;
}

void TF_LOOKSYS::changeEvent(QEvent* e) {
    ScreenDialog::changeEvent(e);
    // The event comes both when the window becomes active and when it stops being so; only the
    // first counts, for example on return from another window.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        run([this] { m_sales.activated(); });
}

// Accepting, rejecting and closing a QDialog all end here, which makes it the one place for the
// final save. The result of run() is not looked at, so the dialog ends either way.
void TF_LOOKSYS::done(int r) {
    // Closing is never refused: what is pending is saved first.
    run([this] { m_sales.closing(); });
    ScreenDialog::done(r);
}

// The tests run from the most specific to the general, and returning true keeps the event from the
// control. The filter sees an event before the control does, so work that depends on the control's
// own handling is queued for later.
bool TF_LOOKSYS::eventFilter(QObject* watched, QEvent* e) {
    if (enterPostsRow(this, m_lineGrid, watched, e, [this] {
            m_sales.postLine();
            // Back to the barcode box only when the row was really saved: a row still in edit
            // state keeps the cursor so that it can be corrected. The move waits for the event
            // loop, so the grid finishes with the key first.
            if (m_sales.lines().state() == data::DatasetState::Browse)
                QTimer::singleShot(0, this, [this] { focusBarcode(); });
        }))
        return true;
    if (cellTab(watched, e)) return true;
    if (watched == m_quantity && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The quantity set, back to the barcode box for the scan it is for.
            m_quantity->interpretText();
            focusBarcode();
            return true;
        }
    }
    // The same Enter rule for the lines of a return, which posts through SalesReturns.
    if (m_parts.returns && enterPostsRow(this, m_returnLinesGrid, watched, e,
                                         [this] { m_parts.returns->postLine(); })) {
        showReturnState();
        return true;
    }
    if (watched == m_lineGrid->viewport() && e->type() == QEvent::MouseButtonDblClick &&
        !m_returns->isHidden()) {
        // With the returns panel open a double-click returns the line, not edits it.
        copyLineToReturn();
        return true;
    }
    // The event is not consumed in either branch below; it goes on so that the control still takes
    // the focus normally.
    if (watched == m_lineGrid && e->type() == QEvent::FocusIn) {
        run([this] { m_sales.enterLines(); });
    } else if (watched == m_searchBox && e->type() == QEvent::FocusIn) {
        // Queued, because the box handles the focus, and the mouse click that may have caused it,
        // only after this filter and would undo a selection made now.
        QMetaObject::invokeMethod(m_searchBox, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return ScreenDialog::eventFilter(watched, e);
}

// Handles Enter in the barcode box, where the text is either a multiplier or a code. A multiplier
// only sets the quantity and empties the box; a code is passed to Sales::scan() with the quantity
// and the piece-price choice.
void TF_LOOKSYS::barcodeEntered() {
    // "*3": the next scan is for three.
    static const QRegularExpression times(QStringLiteral("^\\s*\\*\\s*(\\d+)\\s*$"));
    // Digits are brought to ASCII before matching, since \d in the pattern matches only 0 to 9.
    const QString typed =
        QString::fromStdString(common::asciiDigits(m_searchBox->text().toStdString()));
    if (const auto m = times.match(typed); m.hasMatch()) {
        // toInt() gives 0 when the number does not fit an int, so a very long multiplier is judged
        // by the range test like any other number. For one out of range the quantity stays as it
        // was and a warning is shown.
        const int n = m.captured(1).toInt();
        if (n >= m_quantity->minimum() && n <= m_quantity->maximum())
            m_quantity->setValue(n);
        else if (const std::string problem = common::numberProblem(common::NumberKind::Quantity, n);
                 !problem.empty())
            m_ui.warn(problem);
        else
            m_ui.warn(std::string("عفواً الكمية خارج الحدود المقبولة (1 .. ") +
                      std::to_string(m_quantity->maximum()) +
                      ") — the quantity is out of range (1 to " +
                      std::to_string(m_quantity->maximum()) + ")");
        m_searchBox->clear();
        m_searchBox->setFocus();
        return;
    }
    bool added = false;
    // The code is passed on as typed; the conversion of digits above serves only the multiplier
    // test.
    const std::string code = m_searchBox->text().toStdString();
    const double qty = m_quantity->value();
    const bool piece = m_piecePrice->isChecked();
    run([&] { added = m_sales.scan(code, qty, piece); });
    m_searchBox->setFocus();
    m_searchBox->selectAll();
    // The multiplier holds for one successful scan. After "*3" a code that is not added leaves the
    // quantity at 3, so a second try still counts three; once the line is added it returns to 1.
    if (added && m_quantity->value() > 1) m_quantity->setValue(1);
}

// Runs the edit button of the current line cell. Sales::gridEditButton() is given the column and
// returns the column to go to; the same number back, or a failure, leaves the cursor where it is.
void TF_LOOKSYS::lineEditButton() {
    const QModelIndex cur = m_lineGrid->currentIndex();
    const int column = cur.isValid() ? cur.column() : kItemColumn;
    int next = column;
    run([&] { next = m_sales.gridEditButton(column); });
    if (next != column) {
        // The row is read again after the operation, which may have moved to another line. Row 0
        // is used if there is no current cell.
        const int row = m_lineGrid->currentIndex().isValid() ? m_lineGrid->currentIndex().row() : 0;
        m_lineGrid->setCurrentIndex(m_lineGrid->model()->index(row, next));
        m_lineGrid->setFocus();
    }
}

// Shows or hides the car controls in the header together with their print button; the constructor
// starts with them hidden.
void TF_LOOKSYS::setCarService(bool on) {
    for (QWidget* w : m_carControls)
        w->setVisible(on);
    m_printCar->setVisible(on);
}

void TF_LOOKSYS::rememberReceiptChoice(bool on) {
    remember(kPrintReceiptSetting, on ? "1" : "0");
}

// Stores a choice in the settings in use, for the rest of the run, and in the settings file if a
// path was given. Calls made while the constructor is still restoring choices are ignored.
void TF_LOOKSYS::remember(const char* name, const std::string& value) {
    if (!m_built) return;
    if (m_parts.settings) m_parts.settings->set(name, value);
    if (m_parts.settingsPath.empty()) return;
    // Only this choice is written: options given on the command line stay out of the file.
    run([&] {
        // The file is read afresh and one value changed, so other entries in it are kept as they
        // are.
        auto file = shell::Settings::load(m_parts.settingsPath);
        file.set(name, value);
        file.save(m_parts.settingsPath);
    });
}

// Shows a report modally from a template and the data it needs. The data function is called only
// once the template has been found; a missing template is reported through run(). The window lives
// on the stack, which is enough because exec() returns only after it is closed.
void TF_LOOKSYS::preview(const QString& templateName, const char* name,
                         const std::function<reports::ReportData()>& data) {
    run([&] {
        const QString path = reports::findTemplate(templateName);
        if (path.isEmpty())
            throw std::runtime_error("no report template " + templateName.toStdString());
        reports::ReportPreview window(reports::loadTemplate(path), data(), this);
        window.setObjectName(QString::fromLatin1(name));
        window.exec();
    });
}

// With a receipt printer in the settings the receipt goes straight to it, without a preview.
void TF_LOOKSYS::printReceipt() {
    const std::string printer =
        m_parts.settings ? m_parts.settings->get(kReceiptPrinterSetting) : std::string();
    if (printer.empty()) {
        // No till printer set: the preview still prints it anywhere or exports it.
        preview(kReceiptTemplate, "RepPOS", [this] { return receiptData(m_dm); });
        return;
    }
    // The namespace is needed: inside this class a plain printReceipt would name the member
    // function and hide the free one.
    run([&] { sales::printReceipt(m_dm, QString::fromStdString(printer)); });
}

// prepare() must succeed first, since the report data is taken from the same InvoicePrint object;
// if it fails, nothing is printed or shown. The P.O.S box then chooses between the receipt and the
// full invoice.
void TF_LOOKSYS::print() {
    if (!m_parts.print || !run([this] { m_parts.print->prepare(m_sales); })) return;
    if (m_pos->isChecked())
        printReceipt();
    else
        preview(kInvoiceTemplate, "frxReport1",
                [this] { return invoiceReportData(m_dm, *m_parts.print); });
}

// Prepared like the normal invoice, but it always opens the preview and ignores the P.O.S box.
void TF_LOOKSYS::printCarService() {
    if (!m_parts.print || !run([this] { m_parts.print->prepare(m_sales); })) return;
    preview(kCarServiceTemplate, "frxReport3",
            [this] { return invoiceReportData(m_dm, *m_parts.print); });
}

// Asks for an address if needed, writes the invoice as a PDF, sends it and reports success. It is
// all one operation, so a throw at any step skips the rest, and the success message appears only
// after sending has returned.
void TF_LOOKSYS::sendMail() {
    if (!m_parts.print) return;
    run([this] {
        // Stands in when the screen was given no settings, so that the mail settings are still
        // built in the one usual way.
        const shell::Settings none;
        const MailSettings settings =
            MailSettings::from(m_parts.settings ? *m_parts.settings : none);
        std::string to;
        if (settings.to.empty()) {
            // An answer that is cancelled or only spaces ends the whole operation quietly: this
            // return leaves the lambda, before anything is written or sent.
            const auto asked = m_ui.askText(kAskRecipient);
            if (!asked || common::trimmed(*asked).empty()) return;
            to = common::trimmed(*asked);
        }
        const InvoiceMail mail = invoiceMail(m_sales, settings, to);
        m_parts.print->prepare(m_sales);
        // The folder is deleted with its contents when `dir` goes out of scope, so it must live
        // until sendInvoiceMail() has returned.
        QTemporaryDir dir;
        if (!dir.isValid())
            throw std::runtime_error("Cannot make a temporary folder for the invoice's PDF");
        const QString pdf = dir.filePath(QString::fromStdString(mail.attachmentName));
        writeInvoicePdf(m_dm, *m_parts.print, pdf);
        sendInvoiceMail(settings, mail, pdf.toStdString());
        m_ui.inform(kMailSent + mail.to);
    });
}

// Draws the QR symbol for the current header. If there is no picture data, or it cannot be read as
// PNG, the old picture is cleared, so that it does not stand beside another invoice.
void TF_LOOKSYS::rebuildQr() {
    InvoiceQr qr;
    run([&] { qr = currentInvoiceQr(m_sales.header()); });
    QImage img;
    if (!qr.png.empty()) img.loadFromData(qr.png.data(), static_cast<int>(qr.png.size()), "PNG");
    if (img.isNull()) {
        m_qr->clear();
        return;
    }
    // Whole pixels per module and no smoothing: the symbol stays sharp enough to scan.
    const int k = std::max(1, kQrSide / std::max(img.width(), img.height()));
    QImage shown = img.scaled(img.width() * k, img.height() * k, Qt::IgnoreAspectRatio,
                              Qt::FastTransformation);
    if (shown.width() > kQrSide || shown.height() > kQrSide)
        shown = shown.scaled(kQrSide, kQrSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    m_qr->setPixmap(QPixmap::fromImage(shown));
    m_qr->setToolTip(QString::fromStdString(qr.text));
}

// The central refresh, called by the header watch and by showEvent(). It updates the lock, the QR
// picture and the line count for the invoice now current.
void TF_LOOKSYS::invoiceChanged() {
    if (!m_built) return;
    data::Value id;
    zumraqa::ui::guarded(this, [&] {
        // With the table closed, `id` stays an empty value instead of being read from a record
        // that is not there.
        if (m_dm.ABSTable1_Looksys->active()) id = m_dm.ABSTable1_Looksys->value("id");
    });
    // Posted means locked: shown whenever the invoice shown changes or is saved.
    showPostedState();
    m_shownId = id;
    // Only for a number the picture does not show yet, and never while hidden.
    if (isVisible() && (!m_qrBuilt || id != m_qrId)) {
        rebuildQr();
        m_qrId = id;
        m_qrBuilt = true;
    }
    m_lineCount->setText(QString::number(m_sales.lineCount()));
}

// The single place that turns "posted" into what can be edited. A new control that writes to the
// invoice has to be added here, or be made through box(), to follow the lock.
void TF_LOOKSYS::showPostedState() {
    bool posted = false;
    zumraqa::ui::guarded(this, [&] { posted = m_sales.posted(); });
    m_lock->setIcon(padlock(posted));
    m_postedText->setText(posted ? q(kPostedText) : QString());
    m_postedText->setStyleSheet(QStringLiteral("QLabel { color: #1b7a2f; font-weight: bold; }"));
    m_lineGrid->setReadOnly(posted);
    m_listGrid->setReadOnly(posted);
    m_headerGrid->setReadOnly(posted);
    // Disabling the page also stops focusBarcode() and the quantity key, which both ask whether it
    // is enabled.
    m_barcodePage->setEnabled(!posted);
    m_edit->setEnabled(!posted);
    m_typeCombo->setEnabled(!posted);
    // Every control that writes to the invoice or its lines; the payment-method popup item
    // and deletion stay, as the lock allows them.
    for (const char* name : {"B_Save", "B_Insert_Item", "B_Type_Pay", "B_CustList",
                             "B_Delete_ITem_Voucher", "Button2"})
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(name))) b->setEnabled(!posted);
    // A disabled action does not answer its shortcut either, so F2, F5 and the delete key are
    // locked here too. N8 is not in the list: a new invoice can be started with F1 from a posted
    // one.
    for (const char* name : {"edit1", "N20", "N21_Delete", "N_Notes_Item"})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name))) a->setEnabled(!posted);
    // Only boxes marked by box() are touched, so those made display-only stay so when an unposted
    // invoice is shown.
    for (auto* e : findChildren<DBEdit*>())
        if (e->property("headerBox").toBool()) e->setReadOnly(posted);
    // The reading steps are menu entries under the counter box, which the loops over buttons,
    // named actions and edit boxes do not reach.
    for (auto* m : findChildren<QMenu*>(QStringLiteral("pm_cOUNTER")))
        m->setEnabled(!posted);
}

} // namespace zumraqa::sales::ui
