/*
 * Sets up the receipts form of the shared voucher screen, adding a list report, three running
 * totals and a popup menu with short-cuts. build() calls back twice, once to add to the toolbar
 * and once to fill the bar of totals. Watches on the total queries then call showTotals() whenever
 * those queries change, so no method here has to refresh the boxes after a save. saved() and
 * amountLeft() steer the keyboard focus during entry.
 */
#include "tf_in_money.h"

#include "accounts/voucher_reports.h"
#include "data/data_module.h"
#include "report_runner.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>

namespace zumraqa::accounts::ui {

namespace {

// The literals are UTF-8 bytes and must be decoded as such, or the Arabic captions would be
// garbled.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A total as the shop reads money: thousands grouped, three decimals; empty when no receipt counts.
QString money(const std::optional<double>& v) {
    // No value gives an empty text, while a real zero gives "0.000". The fixed English locale
    // keeps separators and digits alike on every machine: 1234567.5 becomes "1,234,567.500".
    if (!v) return {};
    return QLocale(QLocale::English).toString(*v, 'f', 3);
}

} // namespace

// The session comes as a function, so it can be asked for when needed instead of being fixed at
// construction.
TF_in_money::TF_in_money(data::DataModule& dm, shell::Interaction& ui,
                         std::function<const shell::Session*()> session, QWidget* parent)
    : VoucherScreen(dm, ui, VoucherKind::Receipt, std::move(session), QStringLiteral("F_in_money"),
                    q("المقبوضات"),
                    Captions{q(" Date التاريخ"), q("Pay Type طريقة الدفع "), q("Account الحساب"),
                             q("رقم الحساب"), q("Amount المبلغ"), q("Notesالبيان"),
                             q("المعاينة بعد تخزين الايصال المالي\r\nPreview After Save ")},
                    parent) {
    // Has to precede the rest of the constructor, which relies on the total boxes made in the
    // second callback.
    build(
        [this](QHBoxLayout* toolbar) {
            toolbar->addWidget(toolButton(QStringLiteral("B_in_money_Report"), q("حركة المقبوضات"),
                                          [this] { printList(); }));
        },
        [this](QWidget* bar, QHBoxLayout* l) {
            // Adds a caption with its framed box and returns the box, so that each can be kept for
            // showTotals().
            auto total = [&](const char* caption, const char* name) {
                auto* c = new QLabel(q(caption), bar);
                l->addWidget(c);
                auto* v = new QLabel(bar);
                v->setObjectName(QString::fromLatin1(name));
                v->setFrameShape(QFrame::StyledPanel);
                v->setMinimumWidth(150);
                v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // Qt mirrors AlignRight in a right-to-left widget; this direction keeps the
                // figures at the right edge.
                v->setLayoutDirection(Qt::LeftToRight);
                QFont f = v->font();
                f.setBold(true);
                v->setFont(f);
                c->setBuddy(v);
                l->addWidget(v);
                l->addSpacing(16);
                return v;
            };
            m_sumAll = total("المجموع", "Sum_All");
            m_sumCash = total("المجموع النقداً", "Sum_Cash");
            m_sumBanks = total("مجموع المصارف وطرق الدفع الالكترونية", "Sum_Banks");
            l->addStretch();
        });

    // The totals follow their queries, whenever the core reads them again.
    for (data::QueryDataset* qd :
         {vouchers().totalAll(), vouchers().totalCash(), vouchers().totalBanks()}) {
        // A total without a query gets no watch.
        if (!qd) continue;
        auto w = std::make_unique<zumraqa::ui::DatasetWatch>([this](data::DatasetEvent ev) {
            // Other events are passed over, since they do not change what a total shows.
            if (ev == data::DatasetEvent::Opened || ev == data::DatasetEvent::Closed ||
                ev == data::DatasetEvent::DataChanged || ev == data::DatasetEvent::Scrolled)
                showTotals();
        });
        w->watch(qd);
        // The vector owns the watches; without it each would be destroyed at the end of its loop
        // step and the totals would stop following.
        m_totalWatches.push_back(std::move(w));
    }

    // The popup menu: its short-cuts work from any control of the window.
    auto item = [this](const char* name, const char* caption, const QKeySequence& keys,
                       void (VoucherScreen::*op)()) {
        // Ties a menu entry to an operation of the base class given as a member pointer, so the
        // menu runs the same code as any other caller of it.
        auto* a = new QAction(q(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, op] { (this->*op)(); });
        m_popup->addAction(a);
        // Also added to the window itself: an action that sits only in a closed popup menu would
        // not answer its short-cut.
        addAction(a);
    };
    item("N_Append", "&اضافة ", QKeySequence(Qt::Key_F1), &VoucherScreen::append);
    item("N_Edit", "&تعديل", QKeySequence(Qt::Key_F2), &VoucherScreen::edit);
    item("N_Save", "ح&فظ", QKeySequence(Qt::Key_F5), &VoucherScreen::save);
    // Made apart from the others because it closes the window, which is not one of the voucher
    // operations that item() takes. The handler writes this->close() since the local name close
    // hides the method.
    auto* close = new QAction(q("اغلا&ق"), this);
    close->setObjectName(QStringLiteral("N_Close"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    connect(close, &QAction::triggered, this, [this] { this->close(); });
    m_popup->addAction(close);
    addAction(close);

    // The watches report only later changes, so the first figures are fetched by hand.
    showTotals();
}

// The watches' callbacks use this object, its labels and its vouchers; they must be gone before
// any of those are torn down.
TF_in_money::~TF_in_money() {
    m_totalWatches.clear();
}

void TF_in_money::showTotals() {
    // The three boxes are made together, so testing the first is enough.
    if (!m_sumAll) return;
    VoucherTotals t;
    // If the read fails, t keeps its initial state and the boxes are still rewritten, so old
    // figures do not stay on show.
    run([&] { t = vouchers().totals(); });
    m_sumAll->setText(money(t.all));
    m_sumCash->setText(money(t.cash));
    m_sumBanks->setText(money(t.banks));
}

void TF_in_money::printList() {
    reports::ReportData data;
    // The preview opens only when the whole list was read; after a failure there is no half-filled
    // report.
    if (run([&] {
            data = voucherListData(m_dm, VoucherKind::Receipt,
                                   listVouchers(m_dm.connection(), VoucherKind::Receipt));
        }))
        previewReport(this, kReceiptListTemplate, std::move(data));
}

// After a save the focus goes to the append button, so the next receipt can be started from the
// keyboard.
void TF_in_money::saved() {
    m_append->setFocus();
}

// Takes the control that is receiving the focus, which must not be null. Outside a pending receipt
// the amount is not checked.
void TF_in_money::amountLeft(QWidget* now) {
    if (!vouchers().pending()) return;
    // Cancel and Close take the focus on their way to dropping the receipt or leaving.
    const QString n = now->objectName();
    if (n == QLatin1String("B_cancel") || n == QLatin1String("B_Close")) return;
    // Starts as true so that a failed check does not trap the user in the box; only an explicit
    // refusal brings the focus back.
    bool ok = true;
    run([&] { ok = vouchers().amountLeft(m_amount->text().toStdString()); });
    if (!ok) m_amount->setFocus();
}

} // namespace zumraqa::accounts::ui
