/*
 * Account balances are worked out here in two ways that share the data module's filter state. One
 * path reopens the sum datasets and the account list and sets the list's filter, after moving the
 * type table when one type is asked for. The other reads that same filter and type row, but gets
 * its figures from one SQL statement, so the filter has to be set before the rows are read.
 */
#include "account_balances.h"

#include "data/data_module.h"
#include "data/schema.h"

namespace zumraqa::accounts {

// The list is reopened last, after the sums that its calculated fields add up.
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
        // An unknown type returns here, before a sum is reread or the filter changed.
        if (!dm.ABSTable_Type_Account->locate("id", data::Value(*type))) return false;
    }
    refreshBalances(dm, type.has_value());
    return true;
}

std::vector<BalanceRow> balanceRows(data::DataModule& dm) {
    std::vector<BalanceRow> out;
    data::Dataset& q = *dm.Main_Account_SubAccount;
    if (!q.active()) return out;
    // One statement for the whole list: going through the dataset would look up six sums
    // per account one by one. The sides are those of the dataset's calculated fields.
    // Documents count in the books' currency (data::bookValueSql).
    auto docs = [](const char* table) {
        return "(SELECT total(" + data::bookValueSql(table) + ") FROM " + table +
               " WHERE idDisplay = 4 AND StNo = S1.no_st)";
    };
    // SQLite's total() gives 0.0 over no rows where sum() gives NULL, so an account without
    // movements still adds up.
    std::string sql = "SELECT D2.id, D2.Diploma, S1.no_st, S1.name_st, ifnull(S1.bal, 0), " + docs("Looksys") +
                      " + (SELECT total(value1) FROM out_money WHERE no_st = S1.no_st) + " + docs("Looksys3") +
                      ", (SELECT total(value1) FROM in_money WHERE no_st = S1.no_st) + " + docs("Looksys1") +
                      " + " + docs("Looksys2") + " FROM Diplomas D2 INNER JOIN STUDENT S1 ON D2.id = S1.type_class";
    const bool byType = q.filtered();
    if (byType) {
        data::Dataset& t = *dm.ABSTable_Type_Account;
        // With no current type the list's own filter rejects every row, so the result is empty
        // here too.
        if (!t.active() || t.isEmpty()) return out;
        sql += " WHERE D2.id = :t";
    }
    auto st = dm.connection().prepare(sql);
    if (byType) st->bind("t", dm.ABSTable_Type_Account->value("id"));
    while (st->step()) {
        BalanceRow r{st->column(0).toInt(), st->column(1).toString(), st->column(2).toInt(), st->column(3).toString(),
                     st->column(5).toDouble(), st->column(6).toDouble(), 0, st->column(4).toDouble()};
        // An opening 100 with value1 50 and Value2 30 gives 120.
        r.Balance = r.bal + r.value1 - r.Value2;
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace zumraqa::accounts
