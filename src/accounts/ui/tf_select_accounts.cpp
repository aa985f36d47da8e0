#include "tf_select_accounts.h"

namespace zumraqa::accounts::ui {}
