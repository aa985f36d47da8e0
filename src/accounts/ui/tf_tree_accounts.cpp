#include "tf_tree_accounts.h"

namespace zumraqa::accounts::ui {}
