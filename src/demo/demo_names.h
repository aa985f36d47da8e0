#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Word lists and name builders for the demo shop: realistic Arabic names that fit the
// sizes of the fields they go into.
namespace zumraqa::demo {

// Characters (code points) of a UTF-8 text: the unit the field sizes count in.
std::size_t characters(std::string_view utf8);

struct CatalogueItem {
    std::string name;
    double price = 0; // shelf price of one piece before brand and rounding
    int cap = 1;      // pieces per box
    int brand = 0;    // index of the brand, part of the item's code
};

// `count` distinct item names (each at most `maxChars` long), cycling through the product
// families so that the first few dozen already make a varied shop. Throws when the lists
// cannot make that many.
std::vector<CatalogueItem> catalogueItems(std::size_t count, std::size_t maxChars,
                                          std::mt19937& rng);

enum class PartyKind { Person, Shop, Supplier };

// `count` distinct names of one kind, each at most `maxChars` long.
std::vector<std::string> partyNames(PartyKind kind, std::size_t count, std::size_t maxChars,
                                    std::mt19937& rng);

struct ExpenseKind {
    const char* name;
    double minAmount, maxAmount;
    double weight; // how often it is paid, relative to the others
};
const std::vector<ExpenseKind>& expenseKinds();

const std::vector<const char*>& cities();
const std::vector<const char*>& jobs();
const std::vector<const char*>& nations();

// A Libyan mobile number: 09[1245] and seven digits.
std::string mobileNumber(std::mt19937& rng);

} // namespace zumraqa::demo
