#pragma once

#include "shell/interaction.h"
#include "shell/ui/screen_registry.h"
#include "stock_reports.h"

#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QWidget;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::shell {
class Session;
}
namespace zumraqa::shell::ui {
class QtInteraction;
class ScreenDialog;
} // namespace zumraqa::shell::ui

namespace zumraqa::stock::ui {

class TF_item;
class TF_Stock_Bal;
class TForm2;
class TF_QUERY_FIND_ITEM;
class TF_Report;

// The stock screens, each made on first use and kept for the rest of the run: the item
// catalogue F_item, the stock valuation F_Stock_Bal, the item movement Form2, the item search
// F_QUERY_FIND_ITEM and the reports menu F_Report. Making the registry attaches the stock
// rules and the item search to the data module.
class StockScreens {
public:
    StockScreens(data::DataModule& dm, shell::Interaction& ui,
                 std::function<const shell::Session*()> session, QWidget* parent = nullptr);
    ~StockScreens();
    StockScreens(const StockScreens&) = delete;
    StockScreens& operator=(const StockScreens&) = delete;

    TF_item& item();
    TF_Stock_Bal& stockBal();
    TForm2& form2();
    TF_QUERY_FIND_ITEM& findItem();
    TF_Report& reportMenu();

    // Shows a screen by its name modally; empty for a name that is not one of these.
    std::optional<shell::Answer> show(const std::string& name);
    // Makes the screens answer the interaction's requests by name.
    void registerWith(shell::ui::QtInteraction& qt);
    // How reports are shown (the preview window unless replaced, e.g. by tests).
    void setReportViewer(ReportViewer viewer) { m_viewer = std::move(viewer); }

private:
    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    std::function<const shell::Session*()> m_session;
    QWidget* m_parent;
    ReportViewer m_viewer = previewReport;
    shell::ui::ScreenRegistry m_screens;
};

} // namespace zumraqa::stock::ui
