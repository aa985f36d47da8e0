#pragma once

namespace zumraqa::accounts::ui {
class TF_Select_Accounts;
}
