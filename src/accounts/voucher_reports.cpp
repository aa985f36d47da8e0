#include "voucher_reports.h"
