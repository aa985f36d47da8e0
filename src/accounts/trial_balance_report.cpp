#include "trial_balance_report.h"

namespace zumraqa::accounts {}
