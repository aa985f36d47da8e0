#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::accounts {

inline constexpr const char* kNothingToPrint = "عفواً لايوجد بيانات لطباعة ";

// Re-reads the six sums and DM.Main_Account_SubAccount. With byType the list keeps only
// the accounts of the current row of DM.ABSTable_Type_Account; otherwise it shows all.
void refreshBalances(data::DataModule& dm, bool byType);

// The same for the type numbered `type` (the current type row moves to it); false when
// there is no such type. Without a type, all accounts.
bool refreshBalancesOfType(data::DataModule& dm, std::optional<std::int64_t> type);

struct BalanceRow {
    std::int64_t id = 0; // account type
    std::string Diploma;
    std::int64_t no_st = 0;
    std::string name_st;
    double value1 = 0, Value2 = 0, Balance = 0;
    double bal = 0; // stored opening balance: Balance = bal + value1 - Value2
};

// The rows DM.Main_Account_SubAccount shows under its filter, with their balances, read at once.
std::vector<BalanceRow> balanceRows(data::DataModule& dm);

} // namespace zumraqa::accounts
