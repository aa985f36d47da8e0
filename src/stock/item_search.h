#pragma once

#include <cstddef>
#include <string>

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::stock {

// The item search of the data module (DM.ABSQuery_FIND_ITEM_byname) also finds an item by
// any of its extra barcodes. Called once after the data module is made.
void installItemSearch(data::DataModule& dm);

// Runs the search for `text` (blanks trimmed): items whose name or code contains it, or
// one of whose extra barcodes does; "%" and "_" typed in the text are wildcards. An empty
// text finds every item. The query stands on its first row.
// A text beyond what any name or code holds, or that is no valid text, is refused with
// std::invalid_argument carrying searchProblem().
void searchItems(data::DataModule& dm, const std::string& text);
// Why `text` cannot be searched for (empty when it can).
std::string searchProblem(const std::string& text);
inline constexpr std::size_t kSearchMaxChars = 100;

// The unit chosen with the item in the search dialog: 0 piece, 1 box (the index of its unit
// radio group). It travels with the search query, as the chosen item does.
int chosenUnit(data::DataModule& dm);
void setChosenUnit(data::DataModule& dm, int unit);

} // namespace zumraqa::stock
