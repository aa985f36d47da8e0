#pragma once

#include "accounts/cash_book.h"
#include "shell/ui/screen_dialog.h"
#include "statement_parts.h"

#include <cstdint>
#include <functional>
#include <optional>

class QDateEdit;
class QLineEdit;
class QTableWidget;

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::accounts::ui {

// The cash book of the payment method chosen in its method grid, with the account search and
// the balance list beside it.
class TF_rent_item : public shell::ui::ScreenDialog {
    Q_OBJECT
public:
    TF_rent_item(data::DataModule& dm, shell::Interaction& ui, QWidget* parent = nullptr);

    // "تطبيق Apply": the book of the current DM.Type_Pay row over the pickers' range.
    void runBook();
    const CashBook& book() const { return m_book; }

    // Shows one sales invoice in the invoice view. Without one set, the view is opened by name
    // and shows what it last read.
    using InvoiceViewer = std::function<void(std::int64_t id)>;
    void setInvoiceViewer(InvoiceViewer viewer) { m_viewer = std::move(viewer); }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showRows();
    void openCurrentInvoice();
    void printBook();

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    CashBook m_book;
    InvoiceViewer m_viewer;
    QLineEdit* m_search;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QTableWidget* m_rows;
    // Made where its controls stand in the screen, so that Tab visits them in order.
    std::optional<BalanceList> m_balanceList;
};

} // namespace zumraqa::accounts::ui
