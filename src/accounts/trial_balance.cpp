#include "trial_balance.h"

namespace zumraqa::accounts {}
