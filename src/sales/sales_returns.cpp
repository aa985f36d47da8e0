#include "sales_returns.h"

namespace zumraqa::sales {} // namespace zumraqa::sales
