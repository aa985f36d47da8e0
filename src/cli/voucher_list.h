#pragma once

#include "accounts/vouchers.h"
#include "cli.h"

#include <string>
#include <vector>

namespace zumraqa::cli {

// A voucher list as the verbs print it: the rows under the stored field names, in the grid's
// order (the receipts and payments lists, the receipts of a period).
inline const std::vector<std::string>& voucherListColumns() {
    static const std::vector<std::string> cols = {
        "id",     "TranDate", "Type_Pay", "Lookup_Type_Pay", "no_st", "Lookup_Customer",
        "value1", "notes",    "USer_id",  "Lookup_User",     "flag"};
    return cols;
}

inline std::vector<std::vector<data::Value>>
voucherListRows(const std::vector<accounts::VoucherRow>& rows) {
    using data::Value;
    std::vector<std::vector<Value>> out;
    out.reserve(rows.size());
    for (const auto& r : rows)
        out.push_back({integer(r.id), r.date.empty() ? Value() : Value(r.date), orNull(r.payType),
                       Value(r.payTypeName), orNull(r.account), Value(r.accountName),
                       Value(r.amount), Value(r.notes), orNull(r.userId), Value(r.userName),
                       integer(r.posted ? 1 : 0)});
    return out;
}

} // namespace zumraqa::cli
