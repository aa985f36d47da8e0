#include "invoice_mail.h"

namespace zumraqa::sales {} // namespace zumraqa::sales
