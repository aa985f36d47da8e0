#pragma once

namespace zumraqa::accounts::ui {
class TF_TreeAccounts;
}
