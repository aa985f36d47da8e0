/*
 * Holds the accepted range for each kind of number and words the refusal when a value falls
 * outside it. numberProblem takes both its test and the figures in its message from rangeOf, so a
 * changed bound shows up in both.
 */
#include "limits.h"

#include <cmath>
#include <cstdio>

namespace zumraqa::common {

NumberRange rangeOf(NumberKind kind) {
    switch (kind) {
    // The last member says whether the minimum itself is allowed: a quantity of 0 is refused, an
    // amount of 0 is accepted.
    case NumberKind::Quantity: return {0, 1e6, false};
    case NumberKind::Amount: return {0, 1e9, true};
    case NumberKind::BoxSize: return {0, 1e5, false};
    case NumberKind::StockQuantity: return {-1e9, 1e9, true};
    case NumberKind::Rate: return {0, 1e6, true};
    case NumberKind::Balance: return {-1e9, 1e9, true};
    case NumberKind::SignedAmount: return {-1e9, 1e9, true};
    }
    // Reached only by a value outside the enumeration; just zero would pass.
    return {0, 0, true};
}

namespace {
const char* nameOf(NumberKind kind, bool arabic) {
    switch (kind) {
    case NumberKind::Quantity: return arabic ? "الكمية" : "quantity";
    case NumberKind::Amount: return arabic ? "المبلغ" : "amount";
    case NumberKind::BoxSize: return arabic ? "سعة العلبة" : "box size";
    case NumberKind::StockQuantity: return arabic ? "الكمية الافتتاحية" : "opening quantity";
    case NumberKind::Rate: return arabic ? "النسبة" : "rate";
    case NumberKind::Balance: return arabic ? "الرصيد" : "balance";
    case NumberKind::SignedAmount: return arabic ? "المبلغ" : "amount";
    }
    return "";
}

// Prints without decimals or exponent, so 1e9 reads 1000000000; a fractional bound would be shown
// rounded.
std::string plain(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}
} // namespace

std::string numberProblem(NumberKind kind, double value) {
    const NumberRange r = rangeOf(kind);
    // The maximum is included for every kind.
    const bool ok = std::isfinite(value) && (r.minIncluded ? value >= r.min : value > r.min) && value <= r.max;
    if (ok) return {};
    const std::string low = (r.minIncluded ? "" : "> ") + plain(r.min);
    return std::string("عفواً ") + nameOf(kind, true) + " خارج الحدود المقبولة (" + low + " .. " + plain(r.max) +
           ") — the " + nameOf(kind, false) + " is out of range (" + low + " to " + plain(r.max) + ")";
}

} // namespace zumraqa::common
