#include "payroll_screens.h"
