#include "receipt_report.h"

namespace zumraqa::sales {} // namespace zumraqa::sales
