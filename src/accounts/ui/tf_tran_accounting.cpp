#include "tf_tran_accounting.h"

namespace zumraqa::accounts::ui {}
