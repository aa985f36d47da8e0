#pragma once

#include "shell/interaction.h"
#include "shell/ui/screen_dialog.h"

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::stock::ui {

// Our own text: the item search closed with OK but with no item in its list.
inline constexpr const char* kNoItemChosen = "عفواً لم يتم اختيار صنف / no item was chosen";

// The reports menu: one button per report screen, each opened modally by its name, and the
// movement of an item chosen in the item search. A column of buttons: the arrows move along
// it, Enter presses the focused one, Escape closes.
class TF_Report : public shell::ui::ScreenDialog {
    Q_OBJECT

public:
    TF_Report(data::DataModule& dm, shell::Interaction& ui, QWidget* parent = nullptr);

    // "حركة الصنف #Item No#": the item search, then the movement of the item chosen there.
    void itemMovement();

protected:
    void showEvent(QShowEvent* e) override;

private:
    data::DataModule& m_dm;
    shell::Interaction& m_ui;
};

} // namespace zumraqa::stock::ui
