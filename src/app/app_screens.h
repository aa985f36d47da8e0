#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::shell {
class Settings;
namespace ui {
class QtInteraction;
class ShellScreens;
class TF_main;
} // namespace ui
} // namespace zumraqa::shell
namespace zumraqa::accounts::ui {
class AccountsScreens;
}
namespace zumraqa::payroll::ui {
class PayrollScreens;
}
namespace zumraqa::stock::ui {
class StockScreens;
}
namespace zumraqa::sales::ui {
class SalesScreens;
}
namespace zumraqa::peripherals {
class TF_Qrcode;
class TF_Main2020;
} // namespace zumraqa::peripherals

namespace zumraqa::app {

// Every subsystem's screens over one data module, answering the interaction's requests by
// name and opened by the main window's commands.
class AppScreens {
public:
    AppScreens(data::DataModule& dm, shell::ui::QtInteraction& ui, const shell::Settings& settings,
               shell::ui::TF_main& window);
    ~AppScreens();
    AppScreens(const AppScreens&) = delete;
    AppScreens& operator=(const AppScreens&) = delete;

    // Opens a screen by its name; false for a name no subsystem has.
    bool open(const std::string& screen);

    shell::ui::ShellScreens& shell() { return *m_shell; }
    accounts::ui::AccountsScreens& accounts() { return *m_accounts; }
    payroll::ui::PayrollScreens& payroll() { return *m_payroll; }
    stock::ui::StockScreens& stock() { return *m_stock; }
    sales::ui::SalesScreens& sales() { return *m_sales; }

private:
    shell::ui::TF_main& m_window;
    QDialog m_queries; // the queries window has no content of its own
    std::unique_ptr<shell::ui::ShellScreens> m_shell;
    std::unique_ptr<accounts::ui::AccountsScreens> m_accounts;
    std::unique_ptr<payroll::ui::PayrollScreens> m_payroll;
    std::unique_ptr<stock::ui::StockScreens> m_stock;
    std::unique_ptr<sales::ui::SalesScreens> m_sales;
    std::unique_ptr<peripherals::TF_Qrcode> m_qrcode;
    std::unique_ptr<peripherals::TF_Main2020> m_main2020;
};

} // namespace zumraqa::app
