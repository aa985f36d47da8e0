#pragma once

#include "accounts/chart.h"
#include "shell/ui/screen_dialog.h"

#include <array>
#include <memory>

class QLabel;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::ui {
class DBGrid;
class DatasetWatch;
} // namespace zumraqa::ui

namespace zumraqa::accounts::ui {

// The account picker: one level of the chart at a time. Enter or a double-click opens the
// accounts under the row (a row with none is chosen and the picker closes with OK),
// Backspace goes back up; OK chooses the current row, Cancel leaves nothing chosen.
class TF_Select_Accounts : public shell::ui::ScreenDialog {
    Q_OBJECT
public:
    TF_Select_Accounts(data::DataModule& dm, shell::Interaction& ui, QWidget* parent = nullptr);
    ~TF_Select_Accounts() override;

    ChartPicker& picker() { return *m_picker; }
    // The account chosen at the last closing with OK since the picker was last shown.
    ChartKey result() const { return m_picker->result(); }
    std::int64_t id1() const { return m_picker->id1(); }
    std::int64_t id2() const { return m_picker->id2(); }
    std::int64_t id3() const { return m_picker->id3(); }
    std::int64_t id4() const { return m_picker->id4(); }

    // What Enter and a double-click on a row do; what Backspace does.
    void openRow();
    void goUp();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showLevel();
    void showPath();

    shell::Interaction& m_ui;
    std::unique_ptr<ChartPicker> m_picker;
    std::array<zumraqa::ui::DBGrid*, 4> m_grids{};
    std::array<std::unique_ptr<zumraqa::ui::DatasetWatch>, 4> m_watches;
    QLabel* m_level = nullptr;
    QLabel* m_path = nullptr;
};

} // namespace zumraqa::accounts::ui
