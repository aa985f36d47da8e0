#include "payroll_reports.h"

namespace zumraqa::payroll {}
