#pragma once

#include "data/database.h"
#include "data/query_dataset.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zumraqa::sales {

// The invoice view's query: one row per line of invoice `id_no`, the header repeated on each.
// An invoice without lines gives no row.
std::unique_ptr<data::QueryDataset> makeInvoiceView(data::Connection& c,
                                                    std::string name = "ABSQuery1");
void showInvoice(data::QueryDataset& view, std::int64_t id);

struct Rows {
    std::vector<std::string> columns;
    std::vector<std::vector<data::Value>> rows;
};
// Sales invoices dated from `from` to `to` (inclusive, "YYYY-MM-DD"), by number.
Rows listInvoices(data::Connection& c, const std::string& from, const std::string& to);
// One invoice's header fields, and its lines.
Rows invoiceHeader(data::Connection& c, std::int64_t id);
Rows invoiceLines(data::Connection& c, std::int64_t id);

// Sales returns by number, of one invoice (`invoice`) and/or dated `from` to `to`.
Rows listReturns(data::Connection& c, std::optional<std::int64_t> invoice, const std::string& from = {},
                 const std::string& to = {});
// One return's header fields, and its lines.
Rows returnHeader(data::Connection& c, std::int64_t id);
Rows returnLines(data::Connection& c, std::int64_t id);

} // namespace zumraqa::sales
