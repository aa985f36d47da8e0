#include "tf_in_money.h"
