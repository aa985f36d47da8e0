#pragma once

#include "shell/interaction.h"
#include "shell/ui/screen_registry.h"

#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::shell {
class Session;
class Settings;
namespace ui {
class QtInteraction;
class ScreenDialog;
} // namespace ui
} // namespace zumraqa::shell

namespace zumraqa::sales {
class Sales;
class SalesReturns;
class InvoicePrint;
class Supply;
class PurchaseReturns;
} // namespace zumraqa::sales

namespace zumraqa::sales::ui {

// "1" shows the sales screen's car-service boxes and its A4 car-service print button.
inline constexpr const char* kCarServiceSetting = "sales.car_service";

class TF_LOOKSYS;
class TF_LOOKSYS1;
class TF_QTY;
class TF_Notes_item_in_Voucher;
class TForm1;
class TF__ListDay;
class TF_TransDayType;

// The sales screens, each made on first use and kept for the rest of the run, and the sales
// operations they share. Invoice-list windows are made anew each time one is asked for.
class SalesScreens {
public:
    // `settings`: the program's settings (printer, mail, remembered choices); a choice the
    // user makes is also written to the file at `settingsPath` (empty: not written).
    SalesScreens(data::DataModule& dm, shell::Interaction& ui,
                 std::function<const shell::Session*()> session, QWidget* parent = nullptr,
                 const shell::Settings* settings = nullptr, std::string settingsPath = {});
    ~SalesScreens();
    SalesScreens(const SalesScreens&) = delete;
    SalesScreens& operator=(const SalesScreens&) = delete;

    Sales& sales();
    SalesReturns& returns();
    InvoicePrint& invoicePrint();
    Supply& supply();
    PurchaseReturns& purchaseReturns();
    TF_LOOKSYS& looksys();
    TF_LOOKSYS1& looksys1();
    TF_QTY& qty();
    TF_Notes_item_in_Voucher& notes();
    TForm1& form1();
    TF_TransDayType& transDayType();
    // The invoice view on invoice `id`, shown modally (for the cash-movement statement).
    shell::Answer showInvoice(std::int64_t id);
    // A new, non-modal invoice-list window, shown.
    TF__ListDay* openInvoiceList();

    // Shows a screen by its name modally; empty for a name that is not one of these.
    std::optional<shell::Answer> show(const std::string& name);
    // Makes the screens and the quantity prompt ("F_QTY") answer the interaction's requests.
    void registerWith(shell::ui::QtInteraction& qt);

private:
    std::string chosenDate() const;

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    std::function<const shell::Session*()> m_session;
    QWidget* m_parent;
    std::unique_ptr<Sales> m_sales;
    std::unique_ptr<SalesReturns> m_returns;
    std::unique_ptr<InvoicePrint> m_print;
    std::unique_ptr<Supply> m_supply;
    std::unique_ptr<PurchaseReturns> m_purchaseReturns;
    std::unique_ptr<shell::Settings> m_settings;
    std::string m_settingsPath;
    shell::ui::ScreenRegistry m_screens; // after the operations: the screens go first
};

} // namespace zumraqa::sales::ui
