/*
 * Runs the read queries behind the invoice screens and listings. One invoice can be shown through
 * a dataset that is built once and then pointed at one id after another. The other functions
 * return plain tables: each puts together SQL with named parameters and hands it to one shared
 * helper, which prepares, binds and copies the result out. Nothing here writes to the database,
 * and no state is kept between calls apart from the dataset the caller owns.
 */
#include "invoice_list.h"

namespace zumraqa::sales {

using data::Value;

std::unique_ptr<data::QueryDataset> makeInvoiceView(data::Connection& c, std::string name) {
    auto q = std::make_unique<data::QueryDataset>(
        c, std::move(name),
        "select L2.\"id\", L2.\"id_master\", L2.\"idDisplay\", L2.\"dateTran\", L2.\"TimeTran\", "
        "L2.\"StNo\", "
        "L2.\"ok\", L2.\"notes\", L2.\"user_id\", L2.\"Tot\", d1.\"items\", d1.\"Qty\", "
        "d1.\"ID_uNIT\"\n"
        "  from \"Looksys\" L2 \n inner join \"d_z\" d1\n    on (L2.\"id\" = d1.\"id_m\")\nwhere  "
        "L2.\"id\"=:id_no");
    using F = data::FieldType;
    // Declares the type of each selected column by its name in the result, so this list and the
    // select above must change together. The third value is a size, given here for the text
    // columns and 0 for the rest.
    for (auto [n, t, sz] : {std::tuple{"id", F::Integer, 0}, std::tuple{"id_master", F::Integer, 0},
                            std::tuple{"idDisplay", F::Integer, 0},
                            std::tuple{"dateTran", F::Date, 0}, std::tuple{"TimeTran", F::Time, 0},
                            std::tuple{"StNo", F::Integer, 0}, std::tuple{"ok", F::Boolean, 0},
                            std::tuple{"notes", F::Text, 85}, std::tuple{"user_id", F::Integer, 0},
                            std::tuple{"Tot", F::Amount, 0}, std::tuple{"items", F::Text, 35},
                            std::tuple{"Qty", F::Float, 0}, std::tuple{"ID_uNIT", F::Integer, 0}})
        q->setFieldType(n, t, sz);
    // The parameter has a value from the start; the dataset is returned without being opened here,
    // and showInvoice sets the real id.
    q->setParam("id_no", Value(0));
    return q;
}

// Closes before rebinding, so the rows of the previous invoice are gone and the query runs afresh
// with the new id.
void showInvoice(data::QueryDataset& view, std::int64_t id) {
    view.close();
    view.setParam("id_no", Value(static_cast<long long>(id)));
    view.open();
}

namespace {
// Shared by the listing functions below. Values are bound by name, so caller text does not become
// part of the SQL, and the names in `params` must match the placeholders in `sql`.
Rows run(data::Connection& c, const std::string& sql,
         const std::vector<std::pair<std::string, Value>>& params) {
    auto st = c.prepare(sql);
    for (auto& [n, v] : params)
        st->bind(n, v);
    // Column names are taken before the first step, so a query that finds nothing still returns
    // its headings with an empty `rows`.
    Rows r;
    for (int i = 0; i < st->columnCount(); ++i)
        r.columns.push_back(st->columnName(i));
    while (st->step()) {
        std::vector<Value> row;
        for (int i = 0; i < st->columnCount(); ++i)
            row.push_back(st->column(i));
        r.rows.push_back(std::move(row));
    }
    return r;
}

// Continues a SELECT and runs on through FROM and the joins, so a caller adds its WHERE directly
// after it. The left joins keep an invoice whose payment type or user has no matching row; those
// columns are then null.
const char* kHeaderColumns =
    "L.id, L.dateTran, L.TimeTran, L.StNo, L.NameSt, L.idDisplay, P.Type_Pay, L.id_master, L.ok, "
    "L.user_id, "
    "U.UserName, L.Tot, L.notes FROM Looksys L LEFT JOIN Type_Pay P ON P.id = L.idDisplay "
    "LEFT JOIN users U ON U.id = L.user_id";
} // namespace

Rows listInvoices(data::Connection& c, const std::string& from, const std::string& to) {
    return run(c,
               std::string("SELECT ") + kHeaderColumns +
                   " WHERE L.dateTran BETWEEN :f AND :t ORDER BY L.id",
               {{"f", Value(from)}, {"t", Value(to)}});
}

Rows invoiceHeader(data::Connection& c, std::int64_t id) {
    return run(c, std::string("SELECT ") + kHeaderColumns + " WHERE L.id = :id",
               {{"id", Value(static_cast<long long>(id))}});
}

// The left join keeps a line whose item is no longer in ITEMS, with a null ID_ITEM; the item text
// comes from the line itself.
Rows invoiceLines(data::Connection& c, std::int64_t id) {
    return run(c,
               "SELECT d.id, d.id_item, I.ID_ITEM, d.items, d.ID_uNIT, d.Qty, d.Price, d.Amount, "
               "d.Date_Delivered, "
               "d.id_lab, d.notes FROM d_z d LEFT JOIN ITEMS I ON I.ID = d.id_item WHERE d.id_m = "
               ":id ORDER BY d.id",
               {{"id", Value(static_cast<long long>(id))}});
}

namespace {
const char* kReturnColumns =
    "id, dateTran, TimeTran, idDisplay, StNo, NameSt, notes, no_doc, Tot, ok, user_id FROM Looksys2";
} // namespace

Rows listReturns(data::Connection& c, std::optional<std::int64_t> invoice, const std::string& from,
                 const std::string& to) {
    // WHERE 1 is true for each row, so the filters below can each add an AND without knowing
    // whether another came first. With no filter given, all returns are listed.
    std::string sql = std::string("SELECT ") + kReturnColumns + " WHERE 1";
    std::vector<std::pair<std::string, Value>> params;
    if (invoice) {
        sql += " AND no_doc = :doc";
        // The invoice number is bound as text, so 42 is compared with no_doc as "42".
        params.emplace_back("doc", Value(std::to_string(*invoice)));
    }
    if (!from.empty()) {
        sql += " AND dateTran >= :d1";
        params.emplace_back("d1", Value(from));
    }
    if (!to.empty()) {
        sql += " AND dateTran <= :d2";
        params.emplace_back("d2", Value(to));
    }
    return run(c, sql + " ORDER BY id", params);
}

Rows returnHeader(data::Connection& c, std::int64_t id) {
    return run(c, std::string("SELECT ") + kReturnColumns + " WHERE id = :id",
               {{"id", Value(static_cast<long long>(id))}});
}

Rows returnLines(data::Connection& c, std::int64_t id) {
    return run(c,
               "SELECT id, id_item, items, Qty, ID_uNIT, CAP, Price, Amount FROM d_z2 WHERE id_m = :id ORDER BY id",
               {{"id", Value(static_cast<long long>(id))}});
}

} // namespace zumraqa::sales
