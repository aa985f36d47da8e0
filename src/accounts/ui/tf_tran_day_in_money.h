#pragma once

#include "accounts/receipts_by_period.h"
#include "shell/ui/screen_dialog.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::ui {
class DBGrid;
}

namespace zumraqa::accounts::ui {

// The receipts of a period: the receipts dated within the two dates, of every method or of the
// chosen one, and their list printed with the total.
class TF_TranDayIn_Money : public shell::ui::ScreenDialog {
    Q_OBJECT

public:
    TF_TranDayIn_Money(data::DataModule& dm, shell::Interaction& ui, QWidget* parent = nullptr);
    ~TF_TranDayIn_Money() override;

    ReceiptsByPeriod& receipts() { return *m_receipts; }

    // "تطبيق Apply": the receipts of the pickers' range.
    void apply();
    // "طباعة Print ": the list previewed; nothing when it is empty.
    void print();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fillMethods();
    void methodChanged();

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    std::unique_ptr<ReceiptsByPeriod> m_receipts;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_methods = nullptr;
    QCheckBox* m_byMethod = nullptr;
    zumraqa::ui::DBGrid* m_grid = nullptr;
    bool m_shownOnce = false;
    bool m_filling = false;
};

} // namespace zumraqa::accounts::ui
