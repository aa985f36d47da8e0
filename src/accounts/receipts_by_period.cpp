#include "receipts_by_period.h"
