#include "tf_salary.h"
