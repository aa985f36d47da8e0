#include "item_search.h"

#include "common/text.h"

#include "data/data_module.h"
#include "item_catalogue.h"

#include <stdexcept>

namespace zumraqa::stock {

void installItemSearch(data::DataModule& dm) {
    data::QueryDataset& q = *dm.ABSQuery_FIND_ITEM_byname;
    const bool wasOpen = q.active();
    q.setSql("SELECT *\nFROM ITEMS\nWHERE (ITEM LIKE :S121)or(ID_ITEM like :v121)"
             "or(ID IN (SELECT id_item FROM barcode WHERE barcode LIKE :v121))");
    if (wasOpen) q.open();
}

std::string searchProblem(const std::string& text) {
    // No name, code or barcode is longer: a longer text finds nothing, and the engine
    // refuses patterns of tens of thousands of characters.
    return common::textProblem(common::trimmed(text), kSearchMaxChars);
}

void searchItems(data::DataModule& dm, const std::string& text) {
    if (const std::string problem = searchProblem(text); !problem.empty()) throw std::invalid_argument(problem);
    data::QueryDataset& q = *dm.ABSQuery_FIND_ITEM_byname;
    const std::string pattern = "%" + common::trimmed(text) + "%";
    q.close();
    q.setParam("S121", data::Value(pattern));
    // v121 holds at most 100 characters.
    q.setParam("v121", data::Value(std::string(common::utf8Prefix(pattern, 100))));
    q.open();
}

// Kept as a value of the query that its SQL never names, so it is never bound.
int chosenUnit(data::DataModule& dm) {
    return static_cast<int>(dm.ABSQuery_FIND_ITEM_byname->param("rgSelect_one_box").toInt());
}

void setChosenUnit(data::DataModule& dm, int unit) {
    dm.ABSQuery_FIND_ITEM_byname->setParam("rgSelect_one_box", data::Value(unit));
}

} // namespace zumraqa::stock
