#pragma once

#include "accounts/chart.h"

#include <optional>
#include <string>
#include <vector>

namespace zumraqa::data {
class Connection;
}

namespace zumraqa::accounts {

inline constexpr const char* kBadTrialLevel =
    "عفواً المستوى من 1 الى 4 / the level is a number from 1 to 4";

// One row of the trial balance: an account of the chart at the level asked, or above it when
// lines name an account that has no level that deep (such a line is counted on the account
// it names, never spread below).
struct TrialRow {
    ChartKey account;
    std::string path; // codes from the top, "1/3"
    std::string name; // names of the chain joined by " / "
    double debit = 0, credit = 0;
    double balance() const { return debit - credit; }
};

// The trial balance of a period: per account of the chart at `level` (1 to 4), the debits and
// credits of the lines of every saved entry (posted or not; entries whose lines were changed
// since their last save do not count) dated within the range, both ends included; accounts
// without lines in the period are left out. Rows in the chart's tree order. The totals of the
// debits and of the credits are equal, as every counted entry balances.
struct TrialBalance {
    std::string from, to;
    int level = 1;
    std::vector<TrialRow> rows;
    double debits = 0, credits = 0;
};

// Throws std::invalid_argument (kBadTrialLevel, or the date text) for a level outside 1 to 4
// or a date that is not a calendar date.
TrialBalance trialBalance(data::Connection& c, const std::string& from, const std::string& to, int level);

} // namespace zumraqa::accounts
