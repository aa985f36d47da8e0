#pragma once

#include "reports/report_data.h"
#include "shell/ui/screen_dialog.h"
#include "ui/dataset_watch.h"

#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::shell {
class Session;
}
namespace zumraqa::ui {
class DBGrid;
class DBLookupComboBox;
} // namespace zumraqa::ui

namespace zumraqa::sales {
class Sales;
class SalesReturns;
class InvoicePrint;
} // namespace zumraqa::sales
namespace zumraqa::shell {
class Settings;
}

namespace zumraqa::sales::ui {

// The sales screen: the invoice header, its lines and the barcode panel over the shared
// datasets; every button and menu item runs an operation of the sales core.
class TF_LOOKSYS : public shell::ui::ScreenDialog {
    Q_OBJECT

public:
    // What the printing, e-mail and returns parts work with; the registry owns them.
    struct Parts {
        SalesReturns* returns = nullptr;
        InvoicePrint* print = nullptr;
        shell::Settings* settings = nullptr; // the program's settings as read at start-up
        std::string settingsPath;            // where remembered choices are written; empty: nowhere
    };

    TF_LOOKSYS(data::DataModule& dm, shell::Interaction& ui, Sales& sales,
               std::function<const shell::Session*()> session, Parts parts,
               QWidget* parent = nullptr);
    ~TF_LOOKSYS() override;

    // Opens a new invoice-list window (the invoice-list button); set by the screens registry.
    void setListOpener(std::function<void()> open) { m_openList = std::move(open); }

    // Shows or hides the car-service controls, with the car-service print button.
    void setCarService(bool on);

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void build();
    QWidget* buildHeader();
    QWidget* buildDayPanel();
    QWidget* buildBarcodePage();
    QWidget* buildButtonColumn();
    QWidget* buildBottomBar();
    void buildMenus();
    QAction* action(const QString& name, const QString& caption, QMenu* menu);
    bool run(const std::function<void()>& op);
    void openScreen(const char* name);
    void invoiceChanged();
    void showPostedState();
    void barcodeEntered();
    void lineEditButton();
    void setSwitch(bool on);
    QWidget* buildReturnsPanel();
    void showReturns(bool on);
    void copyLineToReturn();
    void showReturnState();
    // A returns operation of the panel's buttons, then the panel shown as it leaves the return.
    void returnsOperation(const std::function<void(SalesReturns&)>& op);
    void print();
    void preview(const QString& templateName, const char* name,
                 const std::function<reports::ReportData()>& data);
    void printCarService();
    void printReceipt();
    void sendMail();
    void rebuildQr();
    void rememberReceiptChoice(bool on);
    // Keeps a choice of the cashier in the settings and in the settings file.
    void remember(const char* name, const std::string& value);
    // The keyboard shortcut of a control from the program's shortcut list, pressing `press`;
    // shown on `shown` when given.
    QAction* bindKey(const char* control, const std::function<void()>& press,
                     QPushButton* shown = nullptr);
    // The day panel shown on its barcode page: the scanner types into the barcode box.
    bool barcodeShown() const;
    void focusBarcode();
    void showDayPanel(bool on, int page);
    // Ctrl+Tab and Ctrl+Shift+Tab inside a grid move between its cells; Tab leaves it.
    bool cellTab(QObject* watched, QEvent* e);

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    Sales& m_sales;
    std::function<const shell::Session*()> m_session;
    std::function<void()> m_openList;
    Parts m_parts;

    zumraqa::ui::DBGrid* m_headerGrid = nullptr;
    zumraqa::ui::DBGrid* m_listGrid = nullptr;
    zumraqa::ui::DBGrid* m_lineGrid = nullptr;
    zumraqa::ui::DBGrid* m_dayGrid = nullptr;
    zumraqa::ui::DBLookupComboBox* m_typeCombo = nullptr;
    QWidget* m_buttonColumn = nullptr;
    QWidget* m_dayPanel = nullptr;
    QWidget* m_returns = nullptr;
    QTabWidget* m_returnPages = nullptr;
    zumraqa::ui::DBGrid* m_returnsGrid = nullptr;
    zumraqa::ui::DBGrid* m_returnLinesGrid = nullptr;
    QCheckBox* m_pos = nullptr;
    QPushButton* m_printCar = nullptr;
    QLabel* m_qr = nullptr;
    std::vector<QWidget*> m_carControls;
    QTabWidget* m_dayPages = nullptr;
    QWidget* m_barcodePage = nullptr;
    QLineEdit* m_searchBox = nullptr;
    QCheckBox* m_piecePrice = nullptr;
    QSpinBox* m_quantity = nullptr;
    QLabel* m_lineCount = nullptr;
    QPushButton* m_lock = nullptr;
    QLabel* m_postedText = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_switch = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_showDays = nullptr;
    QAction* m_showList = nullptr;
    zumraqa::ui::DatasetWatch m_headerWatch;
    zumraqa::ui::DatasetWatch m_linesWatch;
    zumraqa::ui::DatasetWatch m_dayWatch;
    zumraqa::ui::DatasetWatch m_returnsWatch;
    data::Value m_shownId;
    data::Value m_qrId; // the invoice the QR picture shows
    bool m_qrBuilt = false;
    bool m_built = false;
};

} // namespace zumraqa::sales::ui
