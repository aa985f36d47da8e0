#pragma once

#include "screen_dialog.h"

namespace zumraqa::shell {
class Settings;
}

namespace zumraqa::shell::ui {

// The about box: the system's name and version and the supplier's particulars, which an
// installation sets in its settings (about.supplier, about.phone1, about.phone2).
class TF_About : public ScreenDialog {
    Q_OBJECT

public:
    explicit TF_About(const Settings& settings, QWidget* parent = nullptr);

    static constexpr const char* kDefaultSupplier = "الزمرقة لتقنية المعلومات / Zumraqa IT";
};

} // namespace zumraqa::shell::ui
