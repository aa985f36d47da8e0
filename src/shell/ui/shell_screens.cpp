#include "shell_screens.h"

#include "password_dlg.h"
#include "qt_interaction.h"
#include "tf_about.h"
#include "tf_car_information.h"
#include "tf_date.h"
#include "tf_info_company.h"
#include "tf_lab.h"
#include "tf_qrcode2025.h"
#include "tf_setting.h"
#include "tf_type_of_voucher.h"
#include "tf_type_pay.h"

namespace zumraqa::shell::ui {

namespace {
using Accessor = ScreenDialog& (*)(ShellScreens&);
// The screens shown by name; the code prompts are asked for their text instead.
const std::pair<const char*, Accessor> kScreens[] = {
    {"F_Date", [](ShellScreens& s) -> ScreenDialog& { return s.date(); }},
    {"F_type_pay", [](ShellScreens& s) -> ScreenDialog& { return s.typePay(); }},
    {"F_Type_of_voucher", [](ShellScreens& s) -> ScreenDialog& { return s.typeOfVoucher(); }},
    {"F_lab", [](ShellScreens& s) -> ScreenDialog& { return s.lab(); }},
    {"F_Qrcode2025", [](ShellScreens& s) -> ScreenDialog& { return s.dayPicker(); }},
    {"F_infoCompany", [](ShellScreens& s) -> ScreenDialog& { return s.infoCompany(); }},
    {"F_CarInformation", [](ShellScreens& s) -> ScreenDialog& { return s.carInformation(); }},
    {"F_About", [](ShellScreens& s) -> ScreenDialog& { return s.about(); }},
    {"F_Setting", [](ShellScreens& s) -> ScreenDialog& { return s.setting(); }},
};
} // namespace

ShellScreens::ShellScreens(data::DataModule& dm, Interaction& ui, const Settings& settings,
                           std::function<const Session*()> session, QWidget* parent)
    : m_dm(dm), m_ui(ui), m_settings(settings), m_session(std::move(session)), m_parent(parent) {}

ShellScreens::~ShellScreens() {
    // Those the parent window has not taken with it already.
    for (auto& [name, screen] : m_screens) delete screen.data();
}

template <class T>
T& ShellScreens::get(const std::string& name, const std::function<T*()>& make) {
    QPointer<ScreenDialog>& slot = m_screens[name];
    if (!slot) slot = make();
    return static_cast<T&>(*slot);
}

TF_Date& ShellScreens::date() {
    return get<TF_Date>("F_Date", [this] { return new TF_Date(m_parent); });
}
TF_type_pay& ShellScreens::typePay() {
    return get<TF_type_pay>("F_type_pay", [this] { return new TF_type_pay(m_dm, m_parent); });
}
TF_Type_of_voucher& ShellScreens::typeOfVoucher() {
    return get<TF_Type_of_voucher>("F_Type_of_voucher", [this] { return new TF_Type_of_voucher(m_dm, m_parent); });
}
TF_lab& ShellScreens::lab() {
    return get<TF_lab>("F_lab", [this] { return new TF_lab(m_dm, m_parent); });
}
TPasswordDlg1& ShellScreens::passwordDlg1() {
    return get<TPasswordDlg1>("PasswordDlg1", [this] { return new TPasswordDlg1(m_parent); });
}
TPasswordDlg& ShellScreens::passwordDlg() {
    return get<TPasswordDlg>("PasswordDlg", [this] { return new TPasswordDlg(m_parent); });
}
TF_Qrcode2025& ShellScreens::dayPicker() {
    return get<TF_Qrcode2025>("F_Qrcode2025", [this] { return new TF_Qrcode2025(m_dm, m_parent); });
}
TF_infoCompany& ShellScreens::infoCompany() {
    return get<TF_infoCompany>("F_infoCompany", [this] { return new TF_infoCompany(m_dm, m_ui, m_parent); });
}
TF_CarInformation& ShellScreens::carInformation() {
    return get<TF_CarInformation>("F_CarInformation",
                                  [this] { return new TF_CarInformation(m_dm, m_ui, m_parent); });
}
TF_About& ShellScreens::about() {
    return get<TF_About>("F_About", [this] { return new TF_About(m_settings, m_parent); });
}
TF_Setting& ShellScreens::setting() {
    return get<TF_Setting>("F_Setting", [this] { return new TF_Setting(m_dm, m_ui, m_session, m_parent); });
}

std::optional<Answer> ShellScreens::show(const std::string& name) {
    for (const auto& [screenName, access] : kScreens)
        if (name == screenName) return access(*this).showModal();
    return std::nullopt;
}

void ShellScreens::registerWith(QtInteraction& qt) {
    for (const auto& [name, access] : kScreens)
        qt.registerScreen(name, [this, access] { return access(*this).showModal(); });
    qt.registerPrompt("PasswordDlg1", [this] { return passwordDlg1().ask(); });
    qt.registerPrompt("PasswordDlg", [this] { return passwordDlg().ask(); });
}

} // namespace zumraqa::shell::ui
