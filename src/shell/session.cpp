#include "session.h"

#include "data/dataset.h"
#include "interaction.h"

namespace zumraqa::shell {

bool Session::isAdmin() const { return shell::isAdmin(m_conn, m_user.id); }

void Session::requireRight(Interaction& ui, const std::string& right) const {
    if (has(right)) return;
    ui.warn("عفواً ليس لديك صلاحية الدخول / you do not have the right " + right);
    throw data::AbortOperation();
}

void Session::requireAdmin(Interaction& ui) const {
    if (isAdmin()) return;
    ui.warn(kAdminOnlyMessage);
    throw data::AbortOperation();
}

} // namespace zumraqa::shell
