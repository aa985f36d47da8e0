#pragma once

#include "data/value.h"
#include "shell/ui/screen_dialog.h"
#include "ui/dataset_watch.h"

#include <functional>
#include <optional>

class QAction;
class QBrush;
class QCalendarWidget;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::shell {
class Session;
}
namespace zumraqa::ui {
class DBEdit;
class DBGrid;
class DBLookupComboBox;
class DBNavigator;
} // namespace zumraqa::ui

namespace zumraqa::sales {
class Supply;
class PurchaseReturns;
} // namespace zumraqa::sales

namespace zumraqa::sales::ui {

// The supply (purchase) screen: the supply invoice's header, its lines in the invoice's
// currency with their local values, the invoice list, the currency list, the day panel and
// the purchase returns, over the shared datasets; every button and menu item runs an
// operation of the supply or purchase-returns core.
class TF_LOOKSYS1 : public shell::ui::ScreenDialog {
    Q_OBJECT

public:
    TF_LOOKSYS1(data::DataModule& dm, shell::Interaction& ui, Supply& supply, PurchaseReturns* returns,
                std::function<const shell::Session*()> session, QWidget* parent = nullptr);
    ~TF_LOOKSYS1() override;

    // Closing with changes not stored asks whether to save them: Yes saves, No drops them,
    // Cancel keeps the screen open.
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void build();
    QWidget* buildButtonBar();
    QWidget* buildHeader();
    QWidget* buildLineArea();
    QWidget* buildBottomBar();
    QWidget* buildDayPanel();
    QWidget* buildBarcodePage();
    QWidget* buildCurrencyPanel();
    QWidget* buildReturnsPanel();
    void buildMenu();
    bool run(const std::function<void()>& op);
    void shade(zumraqa::ui::DBGrid* grid, std::function<QBrush(int row, int column)> brush);

    void invoiceChanged();
    void showPostedState();
    bool mayPost() const;
    // What is typed in the rate box, set through the core's rule; false when refused (the
    // text stays in the box).
    bool commitRate();
    void save();
    void print();
    void showCurrencies(bool on);
    void showReturns(bool on);
    void showReturnState();
    void returnsOperation(const std::function<void(PurchaseReturns&)>& op);
    void setSwitch(bool on);

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    Supply& m_supply;
    PurchaseReturns* m_returns;
    std::function<const shell::Session*()> m_session;

    zumraqa::ui::DBGrid* m_lineGrid = nullptr;
    zumraqa::ui::DBGrid* m_listGrid = nullptr;
    zumraqa::ui::DBGrid* m_dayGrid = nullptr;
    zumraqa::ui::DBGrid* m_returnsGrid = nullptr;
    zumraqa::ui::DBGrid* m_returnLinesGrid = nullptr;
    zumraqa::ui::DBEdit* m_rate = nullptr;
    zumraqa::ui::DBLookupComboBox* m_currency = nullptr;
    QWidget* m_lineArea = nullptr;
    QWidget* m_dayPanel = nullptr;
    QWidget* m_currencyPanel = nullptr;
    QWidget* m_returnsPanel = nullptr;
    QWidget* m_barcodePage = nullptr;
    QTabWidget* m_dayPages = nullptr;
    QTabWidget* m_returnPages = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QCheckBox* m_pos = nullptr;
    QPushButton* m_lock = nullptr;
    QPushButton* m_switch = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_showList = nullptr;
    QAction* m_showCurrencies = nullptr;
    QAction* m_showDays = nullptr;
    zumraqa::ui::DatasetWatch m_headerWatch;
    zumraqa::ui::DatasetWatch m_returnsWatch;
    std::optional<bool> m_postedShown; // the lock the controls show
    bool m_built = false;
};

} // namespace zumraqa::sales::ui
