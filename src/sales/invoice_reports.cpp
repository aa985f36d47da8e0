#include "invoice_reports.h"

namespace zumraqa::sales {} // namespace zumraqa::sales
