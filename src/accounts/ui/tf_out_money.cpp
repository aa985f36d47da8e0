#include "tf_out_money.h"
