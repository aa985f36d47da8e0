#pragma once

#include <QPointer>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "shell/interaction.h"
#include "shell/ui/screen_registry.h"

class QWidget;

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::shell {
class Session;
class Settings;
} // namespace zumraqa::shell

namespace zumraqa::shell::ui {

class QtInteraction;
class ScreenDialog;
class TF_Date;
class TF_type_pay;
class TF_Type_of_voucher;
class TF_lab;
class TPasswordDlg1;
class TPasswordDlg;
class TF_Qrcode2025;
class TF_infoCompany;
class TF_CarInformation;
class TF_About;
class TF_Setting;

// The shell's screens and shared dialogs, each made on first use and kept for the rest of
// the run so that it shows again with the state it kept.
class ShellScreens {
public:
    ShellScreens(data::DataModule& dm, Interaction& ui, const Settings& settings,
                 std::function<const Session*()> session, QWidget* parent = nullptr);
    ~ShellScreens();
    ShellScreens(const ShellScreens&) = delete;
    ShellScreens& operator=(const ShellScreens&) = delete;

    TF_Date& date();
    TF_type_pay& typePay();
    TF_Type_of_voucher& typeOfVoucher();
    TF_lab& lab();
    TPasswordDlg1& passwordDlg1();
    TPasswordDlg& passwordDlg();
    TF_Qrcode2025& dayPicker();
    TF_infoCompany& infoCompany();
    TF_CarInformation& carInformation();
    TF_About& about();
    TF_Setting& setting();

    // Shows a screen by its name modally; empty for a name that is not one of these.
    std::optional<Answer> show(const std::string& name);
    // Makes the screens and the code prompts answer the interaction's requests.
    void registerWith(QtInteraction& qt);

private:
    data::DataModule& m_dm;
    Interaction& m_ui;
    const Settings& m_settings;
    std::function<const Session*()> m_session;
    QWidget* m_parent;
    ScreenRegistry m_screens;
};

} // namespace zumraqa::shell::ui
