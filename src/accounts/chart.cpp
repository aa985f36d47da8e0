#include "chart.h"

namespace zumraqa::accounts {}
