#pragma once

#include <string>

// What a shop can mean by a number it types: every quantity, amount and box size that
// enters the books passes one of these checks first, so the books never hold infinity, a
// negative sale or a price no till could ring up.
namespace zumraqa::common {

enum class NumberKind {
    Quantity,      // a line's quantity: more than 0, at most 1,000,000
    Amount,        // a price, a cost, a voucher's amount: 0 to 1,000,000,000
    BoxSize,       // pieces in a box: more than 0, at most 100,000
    StockQuantity, // an opening quantity: -1,000,000,000 to 1,000,000,000
    Rate,          // an exchange or price rate: 0 to 1,000,000
    Balance,       // an account's opening balance, debit or credit: -1,000,000,000 to 1,000,000,000
    SignedAmount,  // an amount that may be negative (a voucher's correction): -1,000,000,000 to 1,000,000,000
};

struct NumberRange {
    double min;
    double max;
    bool minIncluded;
};
NumberRange rangeOf(NumberKind kind);

// Why `value` cannot be taken as that kind of number (Arabic, then English); empty when it can.
std::string numberProblem(NumberKind kind, double value);

} // namespace zumraqa::common
