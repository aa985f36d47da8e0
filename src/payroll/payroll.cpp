#include "payroll.h"

namespace zumraqa::payroll {}
