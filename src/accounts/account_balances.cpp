#include "account_balances.h"

#include "data/data_module.h"

namespace zumraqa::accounts {

void refreshBalances(data::DataModule& dm, bool byType) {
    for (data::Dataset* d : {dm.sum_looksys, dm.sum_looksys1, dm.sum_looksys2, dm.sum_looksys3, dm.sum_in_money,
                             dm.sum_out_money, dm.List_Accounts, dm.Main_Account_SubAccount}) {
        d->close();
        d->open();
    }
    dm.Main_Account_SubAccount->setFiltered(false);
    if (byType) dm.Main_Account_SubAccount->setFiltered(true);
}

bool refreshBalancesOfType(data::DataModule& dm, std::optional<std::int64_t> type) {
    if (type) {
        if (!dm.ABSTable_Type_Account->active()) dm.ABSTable_Type_Account->open();
        if (!dm.ABSTable_Type_Account->locate("id", data::Value(*type))) return false;
    }
    refreshBalances(dm, type.has_value());
    return true;
}

std::vector<BalanceRow> balanceRows(data::DataModule& dm) {
    data::Dataset& q = *dm.Main_Account_SubAccount;
    std::vector<BalanceRow> out;
    if (!q.active()) return out;
    const int cols[] = {q.fieldIndex("id"),     q.fieldIndex("Diploma"), q.fieldIndex("no_st"),
                        q.fieldIndex("name_st"), q.fieldIndex("value1"),  q.fieldIndex("Value2"),
                        q.fieldIndex("Balance")};
    const std::vector<int> idx(std::begin(cols), std::end(cols));
    const std::int64_t n = q.recordCount();
    out.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        auto v = q.valuesAt(i, idx);
        out.push_back({v[0].toInt(), v[1].toString(), v[2].toInt(), v[3].toString(), v[4].toDouble(), v[5].toDouble(),
                       v[6].toDouble()});
    }
    return out;
}

} // namespace zumraqa::accounts
