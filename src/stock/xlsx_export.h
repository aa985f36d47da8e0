#pragma once

#include "data/value.h"

#include <functional>
#include <string>
#include <vector>

namespace zumraqa::stock {

// A grid as a worksheet: its column titles in the first row, then its rows (numbers as
// numbers, texts as texts, empty cells left empty), columns as wide as their contents and
// the sheet right to left. `progress` is told rows done out of all rows. Throws
// std::runtime_error naming the file when it cannot be written.
void writeXlsx(const std::string& path, const std::vector<std::string>& titles,
               const std::vector<std::vector<data::Value>>& rows,
               const std::function<void(long long done, long long total)>& progress = {});

} // namespace zumraqa::stock
