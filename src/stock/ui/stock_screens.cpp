#include "stock_screens.h"

#include "shell/ui/qt_interaction.h"
#include "stock/item_search.h"
#include "stock/stock.h"
#include "tf_item.h"
#include "tf_query_find_item.h"
#include "tf_stock_bal.h"
#include "tform2.h"

namespace zumraqa::stock::ui {

namespace {
using Accessor = shell::ui::ScreenDialog& (*)(StockScreens&);
const std::pair<const char*, Accessor> kScreens[] = {
    {"F_item", [](StockScreens& s) -> shell::ui::ScreenDialog& { return s.item(); }},
    {"F_Stock_Bal", [](StockScreens& s) -> shell::ui::ScreenDialog& { return s.stockBal(); }},
    {"Form2", [](StockScreens& s) -> shell::ui::ScreenDialog& { return s.form2(); }},
    {"F_QUERY_FIND_ITEM", [](StockScreens& s) -> shell::ui::ScreenDialog& { return s.findItem(); }},
};
} // namespace

StockScreens::StockScreens(data::DataModule& dm, shell::Interaction& ui,
                           std::function<const shell::Session*()> session, QWidget* parent)
    : m_dm(dm), m_ui(ui), m_session(std::move(session)), m_parent(parent) {
    installStockRules(dm, ui);
    installItemSearch(dm);
}

StockScreens::~StockScreens() {
    for (auto& [name, screen] : m_screens)
        delete screen.data();
}

template <class T> T& StockScreens::get(const std::string& name, const std::function<T*()>& make) {
    QPointer<shell::ui::ScreenDialog>& slot = m_screens[name];
    if (!slot) slot = make();
    return static_cast<T&>(*slot);
}

TF_item& StockScreens::item() {
    return get<TF_item>("F_item", [this] { return new TF_item(m_dm, m_ui, m_viewer, m_parent); });
}
TF_Stock_Bal& StockScreens::stockBal() {
    return get<TF_Stock_Bal>("F_Stock_Bal",
                             [this] { return new TF_Stock_Bal(m_dm, m_ui, m_viewer, m_parent); });
}
TForm2& StockScreens::form2() {
    return get<TForm2>("Form2", [this] { return new TForm2(m_dm, m_viewer, m_parent); });
}
TF_QUERY_FIND_ITEM& StockScreens::findItem() {
    return get<TF_QUERY_FIND_ITEM>(
        "F_QUERY_FIND_ITEM", [this] { return new TF_QUERY_FIND_ITEM(m_dm, m_session, m_parent); });
}

std::optional<shell::Answer> StockScreens::show(const std::string& name) {
    for (const auto& [screenName, access] : kScreens)
        if (name == screenName) {
            shell::ui::ScreenDialog& s = access(*this);
            // Opened from the main window's items command under its own caption.
            if (name == "F_item") s.setWindowTitle(QStringLiteral("الاصناف"));
            return s.showModal();
        }
    return std::nullopt;
}

void StockScreens::registerWith(shell::ui::QtInteraction& qt) {
    for (const auto& [name, access] : kScreens) {
        const std::string n = name;
        qt.registerScreen(n, [this, n] { return *show(n); });
    }
}

} // namespace zumraqa::stock::ui
