#include "tf_tran_day_in_money.h"
