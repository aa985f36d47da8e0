/*
 * Declares the shell's own screens to a registry and gives typed access to each. The constructor
 * stores only recipes; a dialog is built when an accessor, a showing by name or a code prompt
 * first asks for it. Requests from the core arrive through the interaction, which registerWith
 * connects to these screens and prompts.
 */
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

// The registry gets its copy from m_session, since the parameter has already been moved from.
// Members are initialised in the order they are declared, so m_session has to stay declared before
// m_screens.
ShellScreens::ShellScreens(data::DataModule& dm, Interaction& ui, const Settings& settings,
                           std::function<const Session*()> session, QWidget* parent)
    : m_dm(dm), m_ui(ui), m_settings(settings), m_session(std::move(session)), m_parent(parent),
      m_screens(ui, m_session) {
    // The pointer is captured by value because the recipes run long after this constructor. The
    // data module, interaction and settings are captured by reference and must outlive this
    // object.
    QWidget* p = parent;
    m_screens.add("F_Date", [p] { return new TF_Date(p); });
    m_screens.add("F_type_pay", [&dm, &ui, p] { return new TF_type_pay(dm, ui, p); });
    m_screens.add("F_Type_of_voucher", [&dm, p] { return new TF_Type_of_voucher(dm, p); });
    m_screens.add("F_lab", [&dm, &ui, p] { return new TF_lab(dm, ui, p); });
    m_screens.add("F_Qrcode2025", [&dm, p] { return new TF_Qrcode2025(dm, p); });
    m_screens.add("F_infoCompany", [&dm, &ui, p] { return new TF_infoCompany(dm, ui, p); });
    m_screens.add("F_CarInformation", [&dm, &ui, p] { return new TF_CarInformation(dm, ui, p); });
    m_screens.add("F_About", [&settings, p] { return new TF_About(settings, p); });
    // Captures `this` because the dialog also takes the session source, which is kept as a member.
    m_screens.add("F_Setting", [this] { return new TF_Setting(m_dm, m_ui, m_session, m_parent); });
    // The code prompts are asked for their text, not shown by name.
    m_screens.add("PasswordDlg1", [p] { return new TPasswordDlg1(p); }, {}, false);
    m_screens.add("PasswordDlg", [p] { return new TPasswordDlg(p); }, {}, false);
}

// Destroying the registry deletes the dialogs that are still alive.
ShellScreens::~ShellScreens() = default;

// The name and type in each accessor must match a recipe in the constructor: get casts without
// checking, and an undeclared name throws std::logic_error. An accessor makes the dialog if needed
// but does not show it.
TF_Date& ShellScreens::date() { return m_screens.get<TF_Date>("F_Date"); }
TF_type_pay& ShellScreens::typePay() { return m_screens.get<TF_type_pay>("F_type_pay"); }
TF_Type_of_voucher& ShellScreens::typeOfVoucher() { return m_screens.get<TF_Type_of_voucher>("F_Type_of_voucher"); }
TF_lab& ShellScreens::lab() { return m_screens.get<TF_lab>("F_lab"); }
TPasswordDlg1& ShellScreens::passwordDlg1() { return m_screens.get<TPasswordDlg1>("PasswordDlg1"); }
TPasswordDlg& ShellScreens::passwordDlg() { return m_screens.get<TPasswordDlg>("PasswordDlg"); }
TF_Qrcode2025& ShellScreens::dayPicker() { return m_screens.get<TF_Qrcode2025>("F_Qrcode2025"); }
TF_infoCompany& ShellScreens::infoCompany() { return m_screens.get<TF_infoCompany>("F_infoCompany"); }
TF_CarInformation& ShellScreens::carInformation() { return m_screens.get<TF_CarInformation>("F_CarInformation"); }
TF_About& ShellScreens::about() { return m_screens.get<TF_About>("F_About"); }
TF_Setting& ShellScreens::setting() { return m_screens.get<TF_Setting>("F_Setting"); }

// The two code prompts are declared as not shown, so their names give an empty result here, just
// as unknown names do.
std::optional<Answer> ShellScreens::show(const std::string& name) { return m_screens.show(name); }

void ShellScreens::registerWith(QtInteraction& qt) {
    m_screens.registerWith(qt);
    // The key is the prompt text given to askText: asking for "PasswordDlg1" runs this dialog
    // instead of the plain input box. The dialog is made at the first request, and this object
    // must still exist whenever the interaction calls back.
    qt.registerPrompt("PasswordDlg1", [this] { return passwordDlg1().ask(); });
    qt.registerPrompt("PasswordDlg", [this] { return passwordDlg().ask(); });
}

} // namespace zumraqa::shell::ui
