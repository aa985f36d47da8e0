#include "vouchers.h"

// Placeholder: the implementation is being written.
