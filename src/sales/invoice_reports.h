#pragma once

namespace zumraqa::sales {} // namespace zumraqa::sales
