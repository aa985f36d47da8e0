#include "journal.h"

namespace zumraqa::accounts {}
