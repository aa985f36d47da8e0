#pragma once

#include "voucher_screen.h"

#include <QString>
#include <functional>

namespace zumraqa::accounts::ui {

// The payments: money paid out to an account, entered, printed, listed and exported to a
// spreadsheet; a clock in the bottom bar. Typing changes a payment only once it is being
// edited (Edit is for administrators; the pickers edit for anyone).
class TF_Out_Money : public VoucherScreen {
    Q_OBJECT

public:
    TF_Out_Money(data::DataModule& dm, shell::Interaction& ui,
                 std::function<const shell::Session*()> session, QWidget* parent = nullptr);

    // Previews the list of every payment with their total.
    void printList();
    // Writes every payment as the grid shows them to a spreadsheet the user names, then opens
    // it with the desktop's program for it; returns the file written (empty when none was).
    QString exportToSpreadsheet();

    // Where the spreadsheet goes (a save dialog unless replaced; empty: not exported) and how
    // it is opened (the desktop's program unless replaced).
    void setExportPathChooser(std::function<QString(QWidget* parent)> choose) {
        m_choosePath = std::move(choose);
    }
    void setFileOpener(std::function<bool(const QString& path)> open) { m_open = std::move(open); }

    static constexpr const char* kProgress = "Exporting to MS Excel...";

private:
    std::function<QString(QWidget*)> m_choosePath;
    std::function<bool(const QString&)> m_open;
};

} // namespace zumraqa::accounts::ui
