/*
 * Builds the screen groups of the subsystems over one data module and makes their screens
 * reachable by name. Two routes lead to a screen: the interaction object runs what was registered
 * with it, and the main window calls open() through the opener set here. The groups take their
 * session from the window, so the window must outlive this object.
 */
#include "app_screens.h"

#include "accounts/ui/accounts_screens.h"
#include "payroll/ui/payroll_screens.h"
#include "peripherals/ui/tf_main2020.h"
#include "peripherals/ui/tf_qrcode.h"
#include "sales/ui/sales_screens.h"
#include "shell/settings.h"
#include "shell/ui/qt_interaction.h"
#include "shell/ui/shell_screens.h"
#include "shell/ui/tf_main.h"
#include "stock/ui/stock_screens.h"

namespace zumraqa::app {

namespace {
// The dialog is built on first use and the same object serves later openings. Any result other
// than Accepted, such as closing the window, counts as Cancel.
template <class Dialog> shell::Answer execLazily(std::unique_ptr<Dialog>& d, QWidget* parent) {
    if (!d) d = std::make_unique<Dialog>(parent);
    return d->exec() == QDialog::Accepted ? shell::Answer::Ok : shell::Answer::Cancel;
}
} // namespace

AppScreens::AppScreens(data::DataModule& dm, shell::ui::QtInteraction& ui, const shell::Settings& settings,
                       shell::ui::TF_main& window)
    : m_window(window), m_queries(&window) {
    m_queries.setObjectName(QStringLiteral("F_Query"));
    m_queries.setWindowTitle(QStringLiteral("F_Query"));
    // The session is asked for at each call rather than stored now, so the screens follow a change
    // of it in the window.
    auto session = [&window] { return window.session(); };
    m_shell = std::make_unique<shell::ui::ShellScreens>(dm, ui, settings, session, &window);
    m_accounts = std::make_unique<accounts::ui::AccountsScreens>(dm, ui, session, &window);
    m_payroll = std::make_unique<payroll::ui::PayrollScreens>(dm, ui, session, &window);
    m_stock = std::make_unique<stock::ui::StockScreens>(dm, ui, session, &window);
    m_sales = std::make_unique<sales::ui::SalesScreens>(dm, ui, session, &window, &settings,
                                                         shell::Settings::defaultSettingsPath());
    m_accounts->setInvoiceViewer([this](std::int64_t id) { m_sales->showInvoice(id); });
    m_shell->registerWith(ui);
    m_accounts->registerWith(ui);
    m_payroll->registerWith(ui);
    m_stock->registerWith(ui);
    m_sales->registerWith(ui);
    ui.registerScreen("F_Qrcode", [this] { return execLazily(m_qrcode, &m_window); });
    ui.registerScreen("F_Main2020", [this] { return execLazily(m_main2020, &m_window); });
    window.setScreenOpener([this](const std::string& screen) { return open(screen); });
}

AppScreens::~AppScreens() {
    // The opener holds a pointer to this object; once it is cleared the window cannot call into a
    // destroyed one.
    m_window.setScreenOpener({});
}

bool AppScreens::open(const std::string& screen) {
    if (screen == "F_Query") {
        m_queries.exec();
        return true;
    }
    // The groups are asked in turn and the first to return a value ends the search. Only the
    // presence of a value counts, not what it says.
    return m_shell->show(screen).has_value() || m_accounts->show(screen).has_value() ||
           m_payroll->show(screen).has_value() || m_stock->show(screen).has_value() ||
           m_sales->show(screen).has_value();
}

} // namespace zumraqa::app
