#include "sales_screens.h"

#include "stock/item_search.h"

#include "data/data_module.h"
#include "sales/sales.h"
#include "shell/session.h"
#include "shell/ui/qt_interaction.h"
#include "shell/ui/tf_date.h"
#include "shell/ui/tf_main.h"
#include "tf_list_day.h"
#include "tf_looksys.h"
#include "tf_notes_item_in_voucher.h"
#include "tf_qty.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QApplication>

namespace zumraqa::sales::ui {

using shell::ui::ScreenDialog;

namespace {
QWidget* topLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name)) return w;
    return nullptr;
}
} // namespace

SalesScreens::SalesScreens(data::DataModule& dm, shell::Interaction& ui,
                           std::function<const shell::Session*()> session, QWidget* parent)
    : m_dm(dm), m_ui(ui), m_session(std::move(session)), m_parent(parent) {
    // The rules of the invoices hold from start-up, whichever screen edits them.
    m_sales = std::make_unique<Sales>(dm, ui, [this] {
        const shell::Session* s = m_session ? m_session() : nullptr;
        return s ? s->userId() : std::int64_t{0};
    });
    m_sales->setUnitChoice([this] { return stock::chosenUnit(m_dm); });
    m_sales->setDateChoice([this] { return chosenDate(); });
}

SalesScreens::~SalesScreens() {
    // Those the parent window has not taken with it already; the operations they use go last.
    for (auto& [name, screen] : m_screens)
        delete screen.data();
    m_screens.clear();
    m_sales.reset();
}

template <class T> T& SalesScreens::get(const std::string& name, const std::function<T*()>& make) {
    QPointer<ScreenDialog>& slot = m_screens[name];
    if (!slot) slot = make();
    return static_cast<T&>(*slot);
}

Sales& SalesScreens::sales() {
    return *m_sales;
}

TF_LOOKSYS& SalesScreens::looksys() {
    return get<TF_LOOKSYS>("F_LOOKSYS", [this] {
        auto* s = new TF_LOOKSYS(m_dm, m_ui, *m_sales, m_session, m_parent);
        s->setListOpener([this] { openInvoiceList(); });
        return s;
    });
}
TF_QTY& SalesScreens::qty() {
    return get<TF_QTY>("F_QTY", [this] { return new TF_QTY(m_dm, m_parent); });
}
TF_Notes_item_in_Voucher& SalesScreens::notes() {
    return get<TF_Notes_item_in_Voucher>(
        "F_Notes_item_in_Voucher", [this] { return new TF_Notes_item_in_Voucher(m_dm, m_parent); });
}
TForm1& SalesScreens::form1() {
    return get<TForm1>("Form1", [this] { return new TForm1(m_dm.connection(), m_parent); });
}

shell::Answer SalesScreens::showInvoice(std::int64_t id) {
    form1().showInvoice(id);
    return form1().showModal();
}

TF__ListDay* SalesScreens::openInvoiceList() {
    // The main window's, not the sales screen's: it stays when the sales screen closes.
    auto* w = new TF__ListDay(m_dm, m_parent);
    w->show();
    // The main window asks for the login again when it next becomes active after this window.
    if (auto* main = qobject_cast<shell::ui::TF_main*>(m_parent)) main->requestLoginOnActivation();
    return w;
}

std::optional<shell::Answer> SalesScreens::show(const std::string& name) {
    if (name == "F_LOOKSYS") return looksys().showModal();
    if (name == "F_QTY") return qty().showModal();
    if (name == "F_Notes_item_in_Voucher") return notes().showModal();
    if (name == "Form1") return form1().showModal();
    return std::nullopt;
}

void SalesScreens::registerWith(shell::ui::QtInteraction& qt) {
    for (const char* name : {"F_LOOKSYS", "F_QTY", "F_Notes_item_in_Voucher", "Form1"})
        qt.registerScreen(name, [this, n = std::string(name)] { return *show(n); });
    qt.registerPrompt("F_QTY", [this] { return qty().ask(); });
}

std::string SalesScreens::chosenDate() const {
    if (auto* d = qobject_cast<shell::ui::TF_Date*>(topLevel("F_Date")))
        return d->date().toString(Qt::ISODate).toStdString();
    return QDate::currentDate().toString(Qt::ISODate).toStdString();
}

} // namespace zumraqa::sales::ui
