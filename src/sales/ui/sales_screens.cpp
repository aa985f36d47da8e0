/*
 * Owns the operations on sales, supplies and their returns, and registers under a name a function
 * that builds each screen using them. The operations are created in the constructor, each return
 * operation after the one it refers to, and are released in reverse once the screens are
 * destroyed. Typed accessors fetch a screen by its registered name, while show passes the name
 * straight on. User, unit and date reach the operations as callbacks, so they are read when needed
 * and not fixed at construction. The invoice list stands apart: it is a fresh window on each call
 * and belongs to the parent window.
 */
#include "sales_screens.h"

#include "stock/item_search.h"

#include "data/data_module.h"
#include "sales/invoice_print.h"
#include "sales/sales.h"
#include "sales/purchase_returns.h"
#include "sales/sales_returns.h"
#include "sales/supply.h"
#include "shell/settings.h"
#include "shell/session.h"
#include "shell/ui/qt_interaction.h"
#include "shell/ui/tf_date.h"
#include "shell/ui/tf_main.h"
#include "tf_list_day.h"
#include "tf_looksys.h"
#include "tf_looksys1.h"
#include "tf_notes_item_in_voucher.h"
#include "tf_qty.h"
#include "tf_trans_day_type.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QApplication>

namespace zumraqa::sales::ui {

using shell::ui::ScreenDialog;

namespace {
// Hidden windows are searched too, and the first one with exactly this object name wins; null when
// there is none.
QWidget* topLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name)) return w;
    return nullptr;
}
} // namespace

// The settings are copied, or defaulted when null, so later changes to the caller's object are not
// seen here. `session` is moved into m_session, which is why m_screens is given the member;
// m_session must therefore be declared before m_screens.
SalesScreens::SalesScreens(data::DataModule& dm, shell::Interaction& ui,
                           std::function<const shell::Session*()> session, QWidget* parent,
                           const shell::Settings* settings, std::string settingsPath)
    : m_dm(dm), m_ui(ui), m_session(std::move(session)), m_parent(parent),
      m_settings(std::make_unique<shell::Settings>(settings ? *settings : shell::Settings())),
      m_settingsPath(std::move(settingsPath)), m_screens(ui, m_session) {
    // The rules of the invoices and returns hold from start-up, whichever screen edits them.
    auto userId = [this] {
        // Asked on each call, so a login after construction counts. Without a session function or
        // a session the id is 0.
        const shell::Session* s = m_session ? m_session() : nullptr;
        return s ? s->userId() : std::int64_t{0};
    };
    m_sales = std::make_unique<Sales>(dm, ui, userId);
    m_sales->setUnitChoice([this] { return stock::chosenUnit(m_dm); });
    // Of the four operations only this one is given a date choice; the others get just the unit
    // choice.
    m_sales->setDateChoice([this] { return chosenDate(); });
    // Keeps to the order of creation: the sales object is passed by reference and has to exist
    // first. The same holds for the supply object and the purchase returns below.
    m_returns = std::make_unique<SalesReturns>(dm, ui, *m_sales, userId);
    m_returns->setUnitChoice([this] { return stock::chosenUnit(m_dm); });
    m_print = std::make_unique<InvoicePrint>();
    m_supply = std::make_unique<Supply>(dm, ui, userId);
    m_supply->setUnitChoice([this] { return stock::chosenUnit(m_dm); });
    m_purchaseReturns = std::make_unique<PurchaseReturns>(dm, ui, *m_supply, userId);
    m_purchaseReturns->setUnitChoice([this] { return stock::chosenUnit(m_dm); });

    m_screens.add("F_LOOKSYS", [this] {
        // These are bare pointers to objects owned here, so the screen must be gone before they
        // are.
        TF_LOOKSYS::Parts parts{m_returns.get(), m_print.get(), m_settings.get(), m_settingsPath};
        auto* s = new TF_LOOKSYS(m_dm, m_ui, *m_sales, m_session, std::move(parts), m_parent);
        // The opener captures this object, and the window it opens is not a child of the sales
        // screen.
        s->setListOpener([this] { openInvoiceList(); });
        // A car-service shop reads and prints its invoices with the car's boxes.
        s->setCarService(m_settings->get(kCarServiceSetting) == "1");
        return s;
    });
    m_screens.add("F_LOOKSYS1", [this] {
        return new TF_LOOKSYS1(m_dm, m_ui, *m_supply, m_purchaseReturns.get(), m_session, m_parent);
    });
    m_screens.add("F_QTY", [this] { return new TF_QTY(m_dm, m_parent); });
    m_screens.add("F_Notes_item_in_Voucher", [this] { return new TF_Notes_item_in_Voucher(m_dm, m_ui, m_parent); });
    m_screens.add("Form1", [this] { return new TForm1(m_dm.connection(), m_parent); });
    m_screens.add("F_TransDayType", [this] { return new TF_TransDayType(m_dm, m_ui, m_parent); });
}

SalesScreens::~SalesScreens() {
    // Those the parent window has not taken with it already; the operations they use go last.
    m_screens.destroyAll();
    // Returns go before the operation they were built on: purchase returns before supply, sales
    // returns before sales.
    m_purchaseReturns.reset();
    m_supply.reset();
    m_returns.reset();
    m_sales.reset();
}

Sales& SalesScreens::sales() {
    return *m_sales;
}
SalesReturns& SalesScreens::returns() { return *m_returns; }
InvoicePrint& SalesScreens::invoicePrint() { return *m_print; }
Supply& SalesScreens::supply() { return *m_supply; }
PurchaseReturns& SalesScreens::purchaseReturns() { return *m_purchaseReturns; }

// In each of these accessors the type has to match what the constructor's function for that name
// creates.
TF_LOOKSYS& SalesScreens::looksys() { return m_screens.get<TF_LOOKSYS>("F_LOOKSYS"); }
TF_LOOKSYS1& SalesScreens::looksys1() { return m_screens.get<TF_LOOKSYS1>("F_LOOKSYS1"); }
TF_QTY& SalesScreens::qty() { return m_screens.get<TF_QTY>("F_QTY"); }
TF_Notes_item_in_Voucher& SalesScreens::notes() {
    return m_screens.get<TF_Notes_item_in_Voucher>("F_Notes_item_in_Voucher");
}
TForm1& SalesScreens::form1() { return m_screens.get<TForm1>("Form1"); }
TF_TransDayType& SalesScreens::transDayType() { return m_screens.get<TF_TransDayType>("F_TransDayType"); }

shell::Answer SalesScreens::showInvoice(std::int64_t id) {
    // The invoice is loaded before the form is shown, since showModal gives back control only with
    // the answer.
    form1().showInvoice(id);
    return form1().showModal();
}

TF__ListDay* SalesScreens::openInvoiceList() {
    // The main window's, not the sales screen's: it stays when the sales screen closes.
    auto* w = new TF__ListDay(m_dm, m_parent);
    // Shown without waiting, so the caller gets the pointer while the window is open. The window
    // is not in m_screens, and the destructor here does not destroy it.
    w->show();
    // The main window asks for the login again when it next becomes active after this window.
    if (auto* main = qobject_cast<shell::ui::TF_main*>(m_parent)) main->requestLoginOnActivation();
    return w;
}

std::optional<shell::Answer> SalesScreens::show(const std::string& name) { return m_screens.show(name); }

void SalesScreens::registerWith(shell::ui::QtInteraction& qt) {
    m_screens.registerWith(qt);
    // The quantity screen is also registered as a prompt, answered by what its ask() returns; the
    // screen is looked up when the prompt runs, not now.
    qt.registerPrompt("F_QTY", [this] { return qty().ask(); });
}

std::string SalesScreens::chosenDate() const {
    // The date window is found by object name and must also be of the right class. Its date is
    // used even while it is hidden, as text in the form yyyy-MM-dd.
    if (auto* d = qobject_cast<shell::ui::TF_Date*>(topLevel("F_Date")))
        return d->date().toString(Qt::ISODate).toStdString();
    // Today's date stands in when no such window exists.
    return QDate::currentDate().toString(Qt::ISODate).toStdString();
}

} // namespace zumraqa::sales::ui
