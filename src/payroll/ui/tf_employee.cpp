#include "tf_employee.h"
