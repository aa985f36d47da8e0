#include "invoice_reports.h"

#include "invoice_print.h"

namespace zumraqa::sales {} // namespace zumraqa::sales
