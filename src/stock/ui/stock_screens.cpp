/*
 * Ties the names of the stock screens to the code that makes them. The constructor attaches the
 * stock rules and the item search before it registers the screens, and the accessors, show and
 * registerWith then all go through the same registry, so they share one set of screens.
 */
#include "stock_screens.h"

#include "shell/ui/qt_interaction.h"
#include "stock/item_search.h"
#include "stock/stock.h"
#include "tf_item.h"
#include "tf_query_find_item.h"
#include "tf_report.h"
#include "tf_stock_bal.h"
#include "tform2.h"

namespace zumraqa::stock::ui {

// The parameter session is moved from here, so the registry is given m_session, which the class
// declares before m_screens and which is therefore already set.
StockScreens::StockScreens(data::DataModule& dm, shell::Interaction& ui,
                           std::function<const shell::Session*()> session, QWidget* parent)
    : m_dm(dm), m_ui(ui), m_session(std::move(session)), m_parent(parent), m_screens(ui, m_session) {
    installStockRules(dm, ui);
    installItemSearch(dm);
    // Opened from the main window's items command under its own caption.
    m_screens.add(
        "F_item", [this] { return new TF_item(m_dm, m_ui, m_viewer, m_parent); },
        [](shell::ui::ScreenDialog& s) { s.setWindowTitle(QStringLiteral("الاصناف")); });
    // These lambdas read m_viewer when the screen is made, not when it is registered.
    m_screens.add("F_Stock_Bal", [this] { return new TF_Stock_Bal(m_dm, m_ui, m_viewer, m_parent); });
    m_screens.add("Form2", [this] { return new TForm2(m_dm, m_viewer, m_parent); });
    m_screens.add("F_QUERY_FIND_ITEM", [this] { return new TF_QUERY_FIND_ITEM(m_dm, m_session, m_parent); });
    m_screens.add("F_Report", [this] { return new TF_Report(m_dm, m_ui, m_parent); });
}

StockScreens::~StockScreens() = default;

// The type asked for must be the one the constructor's lambda makes under that name.
TF_item& StockScreens::item() { return m_screens.get<TF_item>("F_item"); }
TF_Stock_Bal& StockScreens::stockBal() { return m_screens.get<TF_Stock_Bal>("F_Stock_Bal"); }
TForm2& StockScreens::form2() { return m_screens.get<TForm2>("Form2"); }
TF_QUERY_FIND_ITEM& StockScreens::findItem() { return m_screens.get<TF_QUERY_FIND_ITEM>("F_QUERY_FIND_ITEM"); }
TF_Report& StockScreens::reportMenu() { return m_screens.get<TF_Report>("F_Report"); }

std::optional<shell::Answer> StockScreens::show(const std::string& name) { return m_screens.show(name); }

void StockScreens::registerWith(shell::ui::QtInteraction& qt) { m_screens.registerWith(qt); }

} // namespace zumraqa::stock::ui
