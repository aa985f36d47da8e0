/*
 * Builds and drives the window in which one kind of voucher, receipt or payment, is typed, saved,
 * posted and printed. The constructor makes only the vouchers core; a derived screen must then
 * call build(), which creates the controls, starts the dataset watch and lets the core do its
 * first step. Buttons and keys go through run() to the core, the core changes the dataset, and the
 * dataset's events come back through m_watch to showVoucherState(), which sets the Post button and
 * the lock. What is typed stays in the boxes until they commit, so store() gathers it before it
 * asks the core to save.
 */
#include "voucher_screen.h"

#include "accounts/voucher_reports.h"
#include "data/data_module.h"
#include "report_runner.h"
#include "shell/session.h"
#include "shell/ui/screen_look.h"
#include "shell/ui/tf_date.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/db_text.h"
#include "ui/guard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zumraqa::accounts::ui {

using data::DatasetEvent;
using data::DatasetState;
using zumraqa::ui::DBEdit;
using zumraqa::ui::DBGrid;
using zumraqa::ui::DBText;

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The account number box: a typed number is taken through the core, which refuses an
// account that does not exist; a refused number is dropped and the stored one shown again.
class AccountNoBox : public DBEdit {
public:
    AccountNoBox(data::DataSource* src, std::function<bool(const QString&)> accept, QWidget* parent)
        : DBEdit(src, QStringLiteral("no_st"), parent), m_accept(std::move(accept)) {}

    // Sets what is typed; true when nothing was typed or the account was taken.
    bool take() {
        // While m_accept runs, a message box may take the focus and bring focusOutEvent back here.
        // The flag makes that inner call return true at once, so one typed number is judged once
        // and warned about once.
        if (m_taking || !link().modified()) return true;
        m_taking = true;
        const bool taken = m_accept(text());
        m_taking = false;
        // The stored number is read back whatever the outcome: it replaces a refused entry, and
        // also an emptied one, which counts as taken but writes nothing.
        m_link.refresh();
        return taken;
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // A refused number ends the key press here, so DBEdit never handles that Enter and the
            // user stays in the box.
            if (!take()) {
                e->accept();
                return;
            }
        }
        DBEdit::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        // Another window coming forward (the refusal's own message among them) leaves the box
        // holding the focus of its window: what is typed is neither judged nor written then.
        if (m_taking || e->reason() == Qt::ActiveWindowFocusReason) {
            QLineEdit::focusOutEvent(e);
            return;
        }
        // The result is not needed: the focus is already leaving, and a refused number has been
        // replaced by the stored one before DBEdit handles the event.
        take();
        DBEdit::focusOutEvent(e);
    }

private:
    std::function<bool(const QString&)> m_accept;
    bool m_taking = false;
};

} // namespace

// Draws the picture afresh at each call on a 24 by 24 pixmap. The known names are date, pay,
// account and locked; any other text, "open" included, gives the open padlock.
QIcon voucherIcon(const QString& which) {
    QPixmap pm(24, 24);
    // A new pixmap holds undefined pixels, so it has to be cleared before the shapes are drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x2b, 0x57, 0x9a);
    p.setPen(QPen(ink, 1.6));
    if (which == QLatin1String("date")) {
        // A calendar leaf.
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
        p.fillRect(QRectF(3.8, 5.8, 16.4, 4.5), QColor(0xc0, 0x30, 0x30));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        // Two rows of three squares mark the days: the columns start at x 6, 10.5 and 15, the rows
        // at y 12.5 and 16.5, which keeps them below the red band ending at 10.3.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                p.fillRect(QRectF(6 + c * 4.5, 12.5 + r * 4, 2.5, 2.5), ink);
    } else if (which == QLatin1String("pay")) {
        // A payment card.
        p.setBrush(QColor(0xe8, 0xf0, 0xfb));
        p.drawRoundedRect(QRectF(2, 6, 20, 13), 2, 2);
        p.fillRect(QRectF(2.8, 9, 18.4, 3), ink);
        p.fillRect(QRectF(5, 14.5, 6, 2), QColor(0xd0, 0x90, 0x20));
    } else if (which == QLatin1String("account")) {
        // A person.
        p.setBrush(QColor(0xe8, 0xf0, 0xfb));
        p.drawEllipse(QRectF(8, 3, 8, 8));
        // Qt counts these angles in sixteenths of a degree, so 180 * 16 is a half turn. Only the
        // upper half of the circle is drawn, from y 12 to its centre line at y 20, as shoulders.
        p.drawChord(QRectF(4, 12, 16, 16), 0, 180 * 16);
    } else {
        // A padlock, open or closed.
        shell::ui::drawPadlock(p, which == QLatin1String("locked"));
    }
    return QIcon(pm);
}

VoucherScreen::VoucherScreen(data::DataModule& dm, shell::Interaction& ui, VoucherKind kind,
                             std::function<const shell::Session*()> session, const QString& name,
                             const QString& caption, const Captions& captions, QWidget* parent)
    : ScreenDialog(name, caption, parent), m_dm(dm), m_ui(ui), m_kind(kind),
      m_session(std::move(session)), m_captions(captions), m_watch([this](DatasetEvent ev) {
          // Changes of a single field and record updates are passed over; the other events may
          // mean another row or another state, so the lock and the Post button are worked out
          // again.
          if (ev != DatasetEvent::FieldChanged && ev != DatasetEvent::UpdateRecord)
              showVoucherState();
      }) {
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    m_vouchers = std::make_unique<Vouchers>(
        dm, ui, kind,
        [this] {
            // The session is asked for at each call and not kept, so a later change of user is
            // seen. Without a session the user id is 0.
            const shell::Session* s = m_session ? m_session() : nullptr;
            return s ? s->userId() : std::int64_t{0};
        },
        [this] { return isAdmin(); });
    // The date the picker chose: the calendar of F_Date, wherever it was made.
    m_vouchers->setDateChoice([] {
        // The first TF_Date found among the top-level windows supplies the date; when there is
        // none, today's date is used. Both go to the core as ISO text, year first.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* picker = qobject_cast<shell::ui::TF_Date*>(w))
                return picker->date().toString(Qt::ISODate).toStdString();
        return QDate::currentDate().toString(Qt::ISODate).toStdString();
    });
}

VoucherScreen::~VoucherScreen() {
    // Deleting the controls can move the focus and stir the dataset, so both listeners are cut
    // first; otherwise their lambdas would reach controls already gone. The deletion is done by
    // hand because QWidget would delete its children only after the members, m_vouchers among
    // them, had been destroyed.
    QObject::disconnect(m_focusWatch);
    m_watch.watch(nullptr);
    // The controls go while the core they call still stands.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// With no session nobody is an administrator. The core and the Post button both ask this one
// function, so they cannot disagree.
bool VoucherScreen::isAdmin() const {
    const shell::Session* s = m_session ? m_session() : nullptr;
    return s && s->isAdmin();
}

// True means only that no exception came out of op, not that the core did what was asked. Callers
// that need the outcome therefore capture a variable preset to failure, as store() does with
// `stored`.
bool VoucherScreen::run(const std::function<void()>& op) {
    return zumraqa::ui::guarded(this, op);
}

QPushButton* VoucherScreen::toolButton(const QString& name, const QString& caption,
                                       std::function<void()> op) {
    // The name is more than a label: showVoucherState() finds B_edit and B_Delete by it when it
    // locks a posted voucher.
    QPushButton* b = addButton(name, caption);
    b->setMinimumHeight(34);
    connect(b, &QPushButton::clicked, this, std::move(op));
    return b;
}

// Call it once, from the derived screen, before the screen is shown. The steps depend on each
// other: the boxes must exist before the event filters are installed on them, and all the controls
// before the core's created() runs.
void VoucherScreen::build(const std::function<void(QHBoxLayout*)>& ownButtons,
                          const std::function<void(QWidget*, QHBoxLayout*)>& bottom) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 4, 6, 4);
    buildMenuBar();
    outer->setMenuBar(m_menuBar);

    auto* toolbar = new QHBoxLayout;
    m_append = toolButton(QStringLiteral("B_append"), q("اضافة New"), [this] { append(); });
    toolbar->addWidget(m_append);
    toolbar->addWidget(toolButton(QStringLiteral("B_edit"), q("تعديل Edit"), [this] { edit(); }));
    toolbar->addWidget(toolButton(QStringLiteral("B_Save"), q("حفظ Save"), [this] { save(); }));
    toolbar->addWidget(
        toolButton(QStringLiteral("B_cancel"), q("تراجع Cancel"), [this] { cancel(); }));
    toolbar->addWidget(
        toolButton(QStringLiteral("B_Delete"), q("حذف Delete"), [this] { remove(); }));
    m_post = toolButton(QStringLiteral("B_Post"), q("ترحيل Post"), [this] { post(); });
    m_post->setIcon(voucherIcon(QStringLiteral("open")));
    m_post->setToolTip(q("ترحيل الايصال المالي: بعد الترحيل لا يعدل ولا يحذف"));
    toolbar->addWidget(m_post);
    toolbar->addWidget(
        toolButton(QStringLiteral("B_Print"), q("طباعة Print"), [this] { print(); }));
    // The screen's own buttons are added before the boxes and the grid exist, so this callback
    // must not touch them; `bottom` runs later and may.
    ownButtons(toolbar);
    toolbar->addWidget(toolButton(QStringLiteral("B_Accounts"), q("الحسابات Accounts "),
                                  [this] { run([this] { m_ui.showModal("F_Accounts"); }); }));
    toolbar->addWidget(
        toolButton(QStringLiteral("B_Account_Sheet"), q("كشف الحساب\r\nAccount Sheet"),
                   [this] { run([this] { m_ui.showModal("F_Accounts_Sheets"); }); }));
    toolbar->addStretch();
    toolbar->addWidget(
        toolButton(QStringLiteral("B_Close"), q("اغلاق Close"), [this] { close(); }));
    outer->addLayout(toolbar);

    outer->addWidget(buildBoxes());

    m_grid = new DBGrid(
        m_kind == VoucherKind::Receipt ? m_dm.DS_ABSTable_in_money : m_dm.Ds_out_money, this);
    m_grid->setObjectName(QStringLiteral("RzDBGrid1"));
    {
        std::vector<zumraqa::ui::DatasetModel::Column> cols = {
            {QStringLiteral("id"), q("رقم الايصال")},
            {QStringLiteral("TranDate"), q("التاريخ")},
            {QStringLiteral("Lookup_Type_Pay"), q("طريقة الدفع")},
            {QStringLiteral("no_st"), q("رقم الحساب")},
            {QStringLiteral("Lookup_Customer"), q("الحساب"), 220},
            {QStringLiteral("value1"), q("المبلغ")},
            {QStringLiteral("notes"), q("البيان"), 260},
            {QStringLiteral("Lookup_User"), q("المستخدم")}};
        // The number is the engine's; the account is chosen by its button, which checks it; the
        // user is who typed the voucher.
        cols[3].ellipsis = true;
        // These are positions in the list above: 0 is id, 3 is no_st, 4 is Lookup_Customer and 7
        // is Lookup_User. Moving or inserting a column means changing them, and the index of the
        // ellipsis column too.
        for (int c : {0, 3, 4, 7})
            cols[static_cast<std::size_t>(c)].readOnly = true;
        m_grid->setColumns(cols);
    }
    m_grid->setDeleteAllowed(false); // deleting asks for the supervisor code through Delete
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Tab leaves the grid for the next control instead of walking through its cells.
    m_grid->setTabKeyNavigation(false);
    connect(m_grid, &DBGrid::ellipsisClicked, this, [this](const QString& field) {
        if (field == QStringLiteral("no_st")) run([this] { m_vouchers->chooseAccount(); });
    });
    outer->addWidget(m_grid, 1);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("P_Bottom"));
    auto* bl = new QHBoxLayout(bar);
    bl->setContentsMargins(0, 0, 0, 0);
    bottom(bar, bl);
    outer->addWidget(bar);

    // The popup menu, whose short-cuts belong to the whole window.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    auto* whole = new shell::ui::WholeWordMenuStyle;
    // QWidget::setStyle() does not take ownership, so the screen is made the parent and the style
    // lives as long as the menu.
    whole->setParent(this);
    m_popup->setStyle(whole);

    m_watch.watch(&m_vouchers->table());
    m_amount->installEventFilter(this);
    m_notes->installEventFilter(this);
    m_focusWatch =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // Leaving the amount box for another control of this screen; a dialog or another
            // window taking the focus is not leaving it.
            if (old == m_amount && now && now != m_amount && isAncestorOf(now)) amountLeft(now);
        });
    // A failure here is dealt with by run() and does not stop the building, so the screen can
    // still be opened and closed.
    run([this] { m_vouchers->created(); });
    // Set last, so that events raised by created() do not refresh the controls; the first full
    // refresh comes from showEvent().
    m_built = true;
}

void VoucherScreen::buildMenuBar() {
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MainMenu1"));
    auto* whole = new shell::ui::WholeWordMenuStyle;
    whole->setParent(this);
    m_menuBar->setStyle(whole);
    QMenu* file = m_menuBar->addMenu(q("&ملف"));
    file->setObjectName(QStringLiteral("N_File"));
    // A style set on the menu bar does not pass down to its menus, so the same object is set on
    // each.
    file->setStyle(whole);
    QAction* period = file->addAction(q("حر&كة المقبوضات خلال فترة معينة "));
    period->setObjectName(QStringLiteral("N_TranDayIn_Money"));
    connect(period, &QAction::triggered, this,
            [this] { run([this] { m_ui.showModal("F_TranDayIn_Money"); }); });
}

// Lays the boxes out in four columns, captions in 0 and 2 and controls in 1 and 3. The local
// helpers capture by reference and are used only before the return; the operations handed to the
// buttons outlive this call and capture just `this`.
QWidget* VoucherScreen::buildBoxes() {
    data::DataSource* src =
        m_kind == VoucherKind::Receipt ? m_dm.DS_ABSTable_in_money : m_dm.Ds_out_money;
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("P_Voucher"));
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(8);
    auto box = [&](const char* field, const char* name) {
        auto* e = new DBEdit(src, QString::fromLatin1(field), area);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto caption = [&](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, area);
        l->setBuddy(buddy);
        return l;
    };
    auto iconButton = [&](const char* name, const char* icon, const char* hint,
                          std::function<void()> op) {
        auto* b = new QPushButton(area);
        b->setObjectName(QString::fromLatin1(name));
        // In a dialog a push button is auto-default, and Enter pressed in a box could click it;
        // these buttons must answer only to their own click.
        b->setAutoDefault(false);
        b->setIcon(voucherIcon(QString::fromLatin1(icon)));
        b->setToolTip(q(hint));
        // The button shows no text, so the hint also serves as the name a screen reader speaks.
        b->setAccessibleName(q(hint));
        b->setFixedWidth(34);
        connect(b, &QPushButton::clicked, this, std::move(op));
        return b;
    };
    auto withButton = [&](QWidget* w, QPushButton* b) {
        auto* h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(w, 1);
        h->addWidget(b);
        return h;
    };

    // Built in the order Tab follows: number, date, method, account, amount, notes.
    m_number = box("id", "No_in_moneyEdit");
    m_number->setReadOnly(true);
    grid->addWidget(caption(q("رقم اذن الصرف"), m_number), 0, 0);
    grid->addWidget(m_number, 0, 1);

    m_date = box("TranDate", "DateEdit");
    grid->addWidget(caption(m_captions.date, m_date), 0, 2);
    grid->addLayout(
        withButton(m_date, iconButton("B_date", "date", "التاريخ Date ",
                                      [this] { run([this] { m_vouchers->chooseDate(); }); })),
        0, 3);

    m_payType = box("Lookup_Type_Pay", "PayEdit");
    m_payType->setReadOnly(true);
    grid->addWidget(caption(m_captions.payType, m_payType), 1, 0);
    grid->addLayout(
        withButton(m_payType, iconButton("B_Pay", "pay", "طريقة الدفع",
                                         [this] { run([this] { m_vouchers->choosePayType(); }); })),
        1, 1);

    m_user = box("Lookup_User", "UserNameEdit");
    m_user->setReadOnly(true);
    // Read-only boxes can still take the focus; disabling this one makes Tab pass over it.
    m_user->setEnabled(false);
    m_user->setToolTip(q("اسم المستخدم"));
    grid->addWidget(caption(q("المستخدم"), m_user), 1, 2);
    grid->addWidget(m_user, 1, 3);

    m_accountNo = new AccountNoBox(
        src,
        [this](const QString& typed) {
            // Stays false when the text is no number, when the core refuses the account and when
            // setAccount() throws inside run(), so each of these counts as a refusal.
            bool taken = false;
            const QString t = typed.trimmed();
            if (t.isEmpty()) return true; // an emptied box keeps the account
            bool number = false;
            // The whole text must be a number: " 120 " is trimmed and gives 120, while "12a" sets
            // `number` to false and leads to the warning without asking the core.
            const qlonglong n = t.toLongLong(&number);
            run([&] {
                if (!number) {
                    m_ui.warn(kNoSuchAccount);
                    return;
                }
                taken = m_vouchers->setAccount(n);
            });
            return taken;
        },
        area);
    m_accountNo->setObjectName(QStringLiteral("AccNoEdit"));
    grid->addWidget(caption(m_captions.accountNo, m_accountNo), 2, 0);
    grid->addWidget(m_accountNo, 2, 1);

    m_accountName = box("Lookup_Customer", "NameEdit");
    m_accountName->setReadOnly(true);
    grid->addWidget(caption(m_captions.account, m_accountName), 2, 2);
    grid->addLayout(
        withButton(m_accountName,
                   iconButton("B_Acc", "account", "الحساب",
                              [this] { run([this] { m_vouchers->chooseAccount(); }); })),
        2, 3);

    m_amount = box("value1", "ValueEdit");
    grid->addWidget(caption(m_captions.amount, m_amount), 3, 0);
    grid->addWidget(m_amount, 3, 1);

    m_words = new DBText(src, QStringLiteral("AmountText"), area);
    m_words->setObjectName(QStringLiteral("DBText_AmountText"));
    QFont bold = m_words->font();
    bold.setBold(true);
    // The words are set slightly larger than the boxes, 10 points becoming 11.5.
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    m_words->setFont(bold);
    m_words->setWordWrap(true);
    m_words->setFrameShape(QFrame::StyledPanel);
    // Keeps the panel at least as tall as the amount box beside it, even while there are no words
    // to show.
    m_words->setMinimumHeight(m_amount->sizeHint().height());
    grid->addWidget(m_words, 3, 2, 1, 2);

    m_notes = box("notes", "NotesEdit");
    grid->addWidget(caption(m_captions.notes, m_notes), 4, 0);
    grid->addWidget(m_notes, 4, 1, 1, 3);

    m_preview = new QCheckBox(m_captions.preview, area);
    m_preview->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(m_preview, 5, 1, 1, 3);

    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 3);
    return area;
}

void VoucherScreen::append() {
    if (!run([this] { m_vouchers->create(); })) return;
    // run() tells only that nothing was thrown, so the core is asked whether a voucher is really
    // being typed before the focus moves to its amount.
    if (m_vouchers->pending()) {
        m_amount->setFocus();
        m_amount->selectAll();
    }
}

void VoucherScreen::edit() {
    run([this] { m_vouchers->edit(); });
}

void VoucherScreen::save() {
    store(true);
}

bool VoucherScreen::saveAnswered() {
    return store(false);
}

// The common path of save() and saveAnswered(); `ask` chooses between the core's save(), with its
// question, and its store(), without. True means the voucher was stored, even if its preview then
// could not be prepared.
bool VoucherScreen::store(bool ask) {
    // A short-cut saves without the focus leaving the box being typed in: what it holds is
    // written first, as leaving it would.
    if (!static_cast<AccountNoBox*>(m_accountNo)->take()) return false;
    // The account box is left out because take() has already dealt with it; a plain commit would
    // write the number past the core's check.
    for (DBEdit* e : findChildren<DBEdit*>())
        if (e != m_accountNo && e->link().modified()) e->commit();
    bool stored = false;
    run([&] { stored = ask ? m_vouchers->save() : m_vouchers->store(); });
    if (!stored) return false;
    saved();
    if (m_preview->isChecked()) {
        reports::ReportData data;
        // The voucher is stored by now, so a failure to gather the report data only skips the
        // preview.
        if (run([&] { data = voucherData(m_dm, m_kind); }))
            previewReport(this,
                          m_kind == VoucherKind::Receipt ? kReceiptVoucherTemplate
                                                         : kPaymentVoucherTemplate,
                          std::move(data));
    }
    return true;
}

void VoucherScreen::cancel() {
    run([this] { m_vouchers->cancel(); });
}

void VoucherScreen::remove() {
    run([this] { m_vouchers->deleteVoucher(); });
}

void VoucherScreen::post() {
    run([this] { m_vouchers->post(); });
    // The state is shown again whether or not posting succeeded, without relying on a dataset
    // event to do it.
    showVoucherState();
}

void VoucherScreen::print() {
    run([this] {
        // With no row there is nothing to print, and the user is told so. Otherwise the current
        // voucher is printed as it stands, without being saved first.
        if (m_vouchers->table().isEmpty()) {
            m_ui.warn(kNoVoucher);
            return;
        }
        reports::ReportData data = voucherData(m_dm, m_kind);
        previewReport(this,
                      m_kind == VoucherKind::Receipt ? kReceiptVoucherTemplate
                                                     : kPaymentVoucherTemplate,
                      std::move(data));
    });
}

void VoucherScreen::showVoucherState() {
    // Dataset events can arrive while build() is still at work; they are ignored until it has
    // finished.
    if (!m_built) return;
    bool posted = false;
    // Starts as true so that, if the table cannot be examined, Post stays disabled.
    bool empty = true;
    zumraqa::ui::guarded(this, [&] {
        empty = !m_vouchers->table().active() || m_vouchers->table().isEmpty();
        posted = !empty && m_vouchers->posted();
    });
    // Posting is offered only in the Browse state: a voucher still being typed has to be saved or
    // cancelled first.
    const bool browsing = m_vouchers->table().state() == DatasetState::Browse;
    m_post->setEnabled(isAdmin() && !posted && !empty && browsing);
    // From here on only a change of the lock matters, which spares the controls a reset at every
    // event. An empty m_lockShown equals neither true nor false, so after a reset the full pass
    // runs even for an unposted voucher.
    if (m_lockShown == posted) return;
    m_lockShown = posted;
    // A posted voucher is locked: its controls say so before the core refuses.
    m_post->setIcon(voucherIcon(posted ? QStringLiteral("locked") : QStringLiteral("open")));
    m_post->setText(posted ? q("مرحل Posted") : q("ترحيل Post"));
    // New, Save, Cancel and Print are not in this list, so the lock leaves them as they are.
    for (const char* name : {"B_edit", "B_Delete", "B_date", "B_Pay", "B_Acc"})
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(name))) b->setEnabled(!posted);
    // Only the boxes that can be typed into are switched. The number, method, account name and
    // user boxes are read-only from the start, and unlocking must not open them.
    for (DBEdit* e : {m_date, m_accountNo, m_amount, m_notes})
        e->setReadOnly(posted);
    // Nor can it be typed into in the grid: a cell's editor would be refused with a message
    // box while its own key press is still being handled.
    if (m_kind == VoucherKind::Receipt) m_grid->setReadOnly(posted);
}

void VoucherScreen::showEvent(QShowEvent* e) {
    ScreenDialog::showEvent(e);
    if (!(windowState() & Qt::WindowMaximized)) setWindowState(windowState() | Qt::WindowMaximized);
    run([this] {
        // Type_Pay is opened before the core's showing() step; on later showings it is normally
        // open already and is left alone.
        if (!m_dm.Type_Pay->active()) m_dm.Type_Pay->open();
        m_vouchers->showing();
    });
    // Forgetting the lock last shown makes the next call set every locked control again, whatever
    // happened while the screen was hidden.
    m_lockShown.reset();
    showVoucherState();
}

void VoucherScreen::done(int r) {
    if (m_vouchers->pending()) {
        // Cancel is the preset answer, and a question that fails with an exception returns at
        // once, so the voucher in hand is never dropped without a reply.
        shell::Answer answer = shell::Answer::Cancel;
        if (!run([&] {
                answer = m_ui.confirm(shell::ui::kSaveChangesQuestion, shell::Buttons::YesNoCancel);
            }))
            return;
        if (answer == shell::Answer::Yes) {
            if (!saveAnswered()) return;
        } else if (answer == shell::Answer::No) {
            cancel();
        } else {
            return;
        }
        // cancel() reports no result, and its failure is handled inside run(). If the voucher is
        // still pending after Yes or No, the screen therefore stays open.
        if (m_vouchers->pending()) return;
    }
    ScreenDialog::done(r);
}

void VoucherScreen::contextMenuEvent(QContextMenuEvent* e) {
    // This class puts no actions in the menu; unless a derived screen has added some, nothing is
    // opened.
    if (!m_popup->actions().isEmpty()) m_popup->popup(e->globalPos());
}

bool VoucherScreen::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && (watched == m_amount || watched == m_notes)) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter on the numeric keypad carries KeypadModifier, which is masked out so that both
        // Enter keys count. Ctrl+Enter or Shift+Enter keeps its modifier and goes on to the base
        // class.
        const bool enter = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                           (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (enter && watched == m_amount) {
            // On to the notes, their text selected to be typed over.
            m_amount->commit();
            // The amount is committed before the focus moves, because the move itself triggers
            // amountLeft(), which should find the new amount in the record.
            m_notes->setFocus();
            m_notes->selectAll();
            return true;
        }
        // Enter in the notes finishes a receipt by saving it; on a payment it falls through to the
        // base class. Returning true keeps the key from the box and from any default button.
        if (enter && watched == m_notes && m_kind == VoucherKind::Receipt) {
            m_notes->commit();
            save();
            return true;
        }
    }
    return ScreenDialog::eventFilter(watched, e);
}

} // namespace zumraqa::accounts::ui
