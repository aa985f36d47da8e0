#pragma once

#include "ui/dataset_watch.h"
#include "voucher_screen.h"

#include <memory>
#include <vector>

class QLabel;

namespace zumraqa::accounts::ui {

// The receipts: money received from an account, entered, printed and listed, with the totals
// of every receipt, of cash and of the banks and electronic methods in the bottom bar.
class TF_in_money : public VoucherScreen {
    Q_OBJECT

public:
    TF_in_money(data::DataModule& dm, shell::Interaction& ui,
                std::function<const shell::Session*()> session, QWidget* parent = nullptr);
    ~TF_in_money() override;

    // Previews the receipts the grid shows, with their total.
    void printList();

protected:
    void saved() override;
    void amountLeft(QWidget* now) override;

private:
    void showTotals();

    QLabel* m_sumAll = nullptr;
    QLabel* m_sumCash = nullptr;
    QLabel* m_sumBanks = nullptr;
    std::vector<std::unique_ptr<zumraqa::ui::DatasetWatch>> m_totalWatches;
};

} // namespace zumraqa::accounts::ui
