#include "tf_rent_item.h"
