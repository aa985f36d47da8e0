/*
 * Works out item stock from the opening balance and four tables of invoice lines, and ties the
 * rules for items and barcodes to the data module. kKinds drives it: movementSql() builds one sum
 * in pieces per table, a Movement takes the four results, and balanceOf() and boxQtyOf() turn them
 * into figures. stockList() does this for all items in one statement, MovementReader for one item
 * at a time. installStockRules() hooks the same calculation and the checks into the datasets, so
 * later posts and deletes go through them.
 */
#include "stock.h"

#include "common/limits.h"
#include "common/text.h"

#include "data/data_module.h"
#include "data/errors.h"
#include "shell/interaction.h"

namespace zumraqa::stock {

using data::Dataset;
using data::FieldKind;
using data::Value;

namespace {

// The line tables in the order of Movement's members, with the DM query and lookup of each.
struct LineKind {
    const char* table;
    const char* query;
    const char* column;
    const char* field;
    std::optional<double> Movement::*member;
};
// The SQL is built by looping over this table and the sums are read back by the same index, which
// keeps tables and members paired. The loops that read the sums count to 4 and must follow a
// change in the number of entries.
constexpr LineKind kKinds[] = {
    {"d_z", "ABSQuery_D_z", "Sales_Qty", "Lookup_Qty", &Movement::sales},
    {"d_z1", "ABSQuery_D_z1", "Come_Qty", "Lookup_Qty_Come", &Movement::purchases},
    {"d_z2", "ABSQuery_D_z2", "Come_Sales_Qty", "Lookup_Come_Sales", &Movement::salesReturns},
    {"d_z3", "ABSQuery_D_z3", "Returen_out_Qty", "Lookup_Qty_Out_Come", &Movement::purchaseReturns},
};

// Null is kept apart from 0: SUM gives null for an item with no lines in the table.
std::optional<double> optionalOf(const Value& v) {
    if (v.isNull()) return std::nullopt;
    return v.toDouble();
}
Value valueOf(const std::optional<double>& d) {
    return d ? Value(*d) : Value();
}

} // namespace

// An absent sum counts as 0. Opening 10, purchases 50, purchase returns 5, sales returns 2 and
// sales 20 give 37.
double balanceOf(double opening, const Movement& m) {
    return opening + m.purchases.value_or(0) - m.purchaseReturns.value_or(0) +
           m.salesReturns.value_or(0) - m.sales.value_or(0);
}

std::optional<double> boxQtyOf(double balance, std::optional<double> cap) {
    // There is no box figure without a box size of at least 1, which also rules out dividing by
    // zero. A balance of 30 with cap 12 gives 2.5 boxes.
    if (!cap || *cap < 1) return std::nullopt;
    return balance / *cap;
}

// `value` supplies a field by name; nullopt means the field is not to be checked, and a null value
// passes as well. The first problem found is returned with the field name in front, texts before
// numbers.
std::string itemProblem(const std::function<std::optional<data::Value>(const char*)>& value) {
    using common::NumberKind;
    const struct {
        const char* field;
        std::size_t size;
    } texts[] = {{"ITEM", 45}, {"ID_ITEM", 30}};
    for (const auto& t : texts)
        if (const auto v = value(t.field); v && !v->isNull())
            if (std::string p = common::textProblem(v->toString(), t.size); !p.empty())
                return std::string(t.field) + ": " + p;
    const struct {
        const char* field;
        NumberKind kind;
    } numbers[] = {{"COST", NumberKind::Amount},      {"PRICE_ONE", NumberKind::Amount},
                   {"PRICE_BOX", NumberKind::Amount}, {"Rate", NumberKind::Amount},
                   {"CAP", NumberKind::BoxSize},      {"Balance_First", NumberKind::StockQuantity}};
    for (const auto& n : numbers)
        if (const auto v = value(n.field); v && !v->isNull())
            if (std::string p = common::numberProblem(n.kind, v->toDouble()); !p.empty())
                return std::string(n.field) + ": " + p;
    return {};
}

std::string piecesSql(const std::string& line, const std::string& unitOne, const std::string& unitBox,
                      const std::string& cap) {
    // A box line counts the pieces per box it was entered with (a line stored before lines
    // kept them, its item's). An item whose two units are the same cannot tell boxes from
    // pieces and counts pieces.
    const std::string lineCap = "COALESCE(" + line + ".CAP, " + cap + ")";
    // With 12 pieces per box, a box line of Qty 3 counts 36. COALESCE falls back to the item's cap
    // only for null: a line cap of 0 fails the > 0 test and Qty is taken as it stands. IS NOT also
    // works with a null small unit, where <> would give null and lose the box case.
    return "CASE WHEN " + line + ".ID_uNIT = " + unitBox + " AND " + lineCap + " > 0 AND " + unitBox + " IS NOT " +
           unitOne + " THEN " + line + ".Qty * " + lineCap + " ELSE " + line + ".Qty END";
}

// The arguments are pieces of SQL, not values: stockList() passes column names, MovementReader
// passes parameters. They are joined into the text unquoted, so they have to come from the code
// itself.
std::string movementSql(const std::string& table, const std::string& id, const std::string& unitOne,
                        const std::string& unitBox, const std::string& cap) {
    // One pass over the item's entries of the index on (id_item, ID_uNIT, Qty, CAP), reading
    // no line row.
    return "(SELECT SUM(" + piecesSql("L", unitOne, unitBox, cap) + ") FROM " + table + " L WHERE L.id_item = " + id +
           ")";
}

MovementReader::MovementReader(data::Connection& c) : m_conn(c) {}
MovementReader::~MovementReader() = default;

Movement MovementReader::read(const ItemUnits& item) {
    if (!m_sums) {
        std::string sql = "SELECT ";
        for (const auto& k : kKinds)
            sql += std::string(&k == kKinds ? "" : ", ") +
                   movementSql(k.table, ":id", ":uo", ":ub", ":cap");
        m_sums = m_conn.prepare(sql);
    }
    m_sums->reset();
    m_sums->bind("id", Value(static_cast<long long>(item.id)));
    m_sums->bind("uo", item.unitOne);
    m_sums->bind("ub", item.unitBox);
    m_sums->bind("cap", item.cap);
    Movement m;
    if (m_sums->step())
        for (int i = 0; i < 4; ++i)
            m.*(kKinds[i].member) = optionalOf(m_sums->column(i));
    // Reset at once, so that the kept statement is not left in the middle of a read.
    m_sums->reset();
    return m;
}

// Nullopt means there is no such item; an item without lines gives a Movement with empty sums
// instead.
std::optional<Movement> MovementReader::read(std::int64_t itemId) {
    if (!m_units)
        m_units = m_conn.prepare("SELECT UNIT_ONE, UNIT_BOX, CAP FROM ITEMS WHERE ID = :id");
    m_units->reset();
    m_units->bind("id", Value(static_cast<long long>(itemId)));
    if (!m_units->step()) {
        m_units->reset();
        return std::nullopt;
    }
    ItemUnits u{itemId, m_units->column(0), m_units->column(1), m_units->column(2)};
    m_units->reset();
    return read(u);
}

std::vector<StockRow> stockList(data::Connection& c) {
    std::string sql = "SELECT ID, ID_ITEM, ITEM, Balance_First, COST, CAP";
    for (const auto& k : kKinds)
        sql += ", " + movementSql(k.table, "I.ID", "I.UNIT_ONE", "I.UNIT_BOX", "I.CAP");
    sql += " FROM ITEMS I ORDER BY ID";
    auto st = c.prepare(sql);
    std::vector<StockRow> rows;
    while (st->step()) {
        StockRow r;
        r.id = st->column(0).toInt();
        r.code = st->column(1).toString();
        r.name = st->column(2).toString();
        r.opening = st->column(3).toDouble();
        r.cost = st->column(4).toDouble();
        r.cap = optionalOf(st->column(5));
        // The sums follow the six fixed columns 0 to 5, so a column added to the SELECT before
        // them shifts this offset.
        for (int i = 0; i < 4; ++i)
            r.movement.*(kKinds[i].member) = optionalOf(st->column(6 + i));
        // Box quantity and value build on the balance, so it comes first. A balance of 37 at cost
        // 4 is worth 148.
        r.balance = balanceOf(r.opening, r.movement);
        r.boxQty = boxQtyOf(r.balance, r.cap);
        r.value = r.balance * r.cost;
        rows.push_back(std::move(r));
    }
    return rows;
}

const std::vector<StockColumn>& stockColumns() {
    static const std::vector<StockColumn> columns = {
        {"ID", "رقم الصنف"},
        {"ID_ITEM", "ID_ITEM"},
        {"ITEM", "الصنف"},
        {"Balance_First", "رصيد اول المدة"},
        {"Lookup_Qty_Come", "المشتريات"},
        {"Lookup_Qty", "المبيعات"},
        {"Lookup_Come_Sales", "مردودات المبيعات"},
        {"Lookup_Qty_Out_Come", "مردودات المشتريات"},
        {"Balance", "الرصيد الحالي"},
        {"COST", "التكلفة"},
        {"Amount_of_Value", "قيمة المخزون"},
    };
    return columns;
}

// The values stand in the order of stockColumns(), with purchases before sales, unlike kKinds; the
// two lists have to change together.
std::vector<Value> stockValues(const StockRow& r) {
    return {Value(static_cast<long long>(r.id)),
            Value(r.code),
            Value(r.name),
            Value(r.opening),
            valueOf(r.movement.purchases),
            valueOf(r.movement.sales),
            valueOf(r.movement.salesReturns),
            valueOf(r.movement.purchaseReturns),
            Value(r.balance),
            Value(r.cost),
            Value(r.value)};
}

bool codeInUse(data::Connection& c, const std::string& code, std::int64_t exceptItem,
               std::int64_t exceptBarcode) {
    // Item codes and extra barcodes share one set of codes, hence the two counts. The excluded ids
    // keep a row being edited from clashing with itself; the handlers below pass 0 where there is
    // no such row.
    const Value n =
        data::queryScalar(c,
                          "SELECT (SELECT count(*) FROM ITEMS WHERE ID_ITEM = :c AND ID <> :i) + "
                          "(SELECT count(*) FROM barcode WHERE barcode = :c AND id <> :b)",
                          {{"c", Value(code)},
                           {"i", Value(static_cast<long long>(exceptItem))},
                           {"b", Value(static_cast<long long>(exceptBarcode))}});
    return n.toInt() > 0;
}

bool itemHasLines(data::Connection& c, std::int64_t itemId) {
    std::string sql = "SELECT ";
    for (const auto& k : kKinds)
        sql += std::string(&k == kKinds ? "" : " OR ") + "EXISTS (SELECT 1 FROM " + k.table +
               " WHERE id_item = :i)";
    return data::queryScalar(c, sql, {{"i", Value(static_cast<long long>(itemId))}}).toBool();
}

void installStockRules(data::DataModule& dm, shell::Interaction& ui) {
    data::Connection& conn = dm.connection();
    Dataset& items = *dm.iTEMS;
    // Only fields without a label get one, so labels already set stay.
    for (auto [field, label] : {std::pair{"ID", "رقم الصنف"},
                                {"ITEM", "الصنف"},
                                {"COST", "التكلفة"},
                                {"PRICE_ONE", "سعر القطعة"},
                                {"PRICE_BOX", "سعر الصندوق"},
                                {"UNIT_ONE", "كود الوحدة الصغري"},
                                {"UNIT_BOX", "كود الوحدة الكبري"},
                                {"CAP", "العبوة"},
                                {"Balance_First", "رصيد اول المدة"},
                                {"Rate", "سعر الجملة"}})
        if (items.fieldDef(field).displayLabel.empty()) items.fieldDef(field).displayLabel = label;

    // The movement sums are read with the row, not looked up in queries opened earlier: a
    // line posted a moment ago counts at once.
    for (const auto& k : kKinds) {
        data::FieldDef& f = items.fieldDef(k.field);
        f.kind = FieldKind::Calculated;
        f.lookupDataset = nullptr;
        f.keyFields.clear();
        f.lookupKeyFields.clear();
        f.lookupResultField.clear();
    }
    auto reader = std::make_shared<MovementReader>(conn);
    // The handler shares ownership of the reader, so its prepared statement serves row after row.
    items.onCalcFields = [reader](Dataset& ds) {
        const Value id = ds.value("ID");
        Movement m;
        // A new row has no id yet: its sums stay null and its balance is the opening one. The
        // units and cap come from the row itself, so unsaved edits count.
        if (!id.isNull())
            m = reader->read(
                {id.toInt(), ds.value("UNIT_ONE"), ds.value("UNIT_BOX"), ds.value("CAP")});
        for (const auto& k : kKinds)
            ds.setValue(k.field, valueOf(m.*(k.member)));
        const double balance = balanceOf(ds.amount("Balance_First"), m);
        ds.setValue("Balance", Value(balance));
        ds.setValue("BoxQty", valueOf(boxQtyOf(balance, optionalOf(ds.value("CAP")))));
        ds.setValue("Amount_of_Value", Value(balance * ds.amount("COST")));
    };

    // The shared sum queries give the same figures to whoever reads them. They walk the
    // catalogue, so opening one reads only its first rows.
    for (const auto& k : kKinds) {
        auto* q = dynamic_cast<data::QueryDataset*>(dm.dataset(k.query));
        if (!q) continue;
        const bool wasOpen = q->active();
        // `head` stops inside the WHERE clause so that the keyed form can add its condition and
        // the full form its ordering. EXISTS leaves out items with no line of the kind.
        const std::string head =
            std::string("Select I.ID as id_item, ") +
            movementSql(k.table, "I.ID", "I.UNIT_ONE", "I.UNIT_BOX", "I.CAP") + " as " + k.column +
            "\nFrom ITEMS I\nwhere exists (select 1 from " + k.table + " X where X.id_item = I.ID)";
        q->setSql(head + "\norder by I.ID");
        q->setKeyedLookup({"id_item"}, head + " and I.ID = :k0");
        if (wasOpen) q->open();
    }

    // Deleting: refused while invoice lines name the item; otherwise its barcodes go with it.
    auto deleting = std::make_shared<std::int64_t>(0);
    // The id is noted here, once the check has passed, because afterDelete runs when the row is
    // gone.
    items.beforeDelete = [&conn, &ui, deleting](Dataset& ds) {
        const std::int64_t id = ds.integer("ID");
        if (itemHasLines(conn, id)) {
            ui.warn(kItemHasLines);
            throw data::AbortOperation();
        }
        *deleting = id;
    };
    items.afterDelete = [&conn, deleting](Dataset&) {
        auto st = conn.prepare("DELETE FROM barcode WHERE id_item = :i");
        st->bind("i", Value(static_cast<long long>(*deleting)));
        st->step();
        *deleting = 0;
    };

    // Codes: an item's own code may not be another item's code or any extra barcode. Only a
    // new or changed code is checked, so rows stored before keep posting; so are names and
    // numbers, against the bounds of what a shop can mean.
    items.beforePost = [&conn, &ui](Dataset& ds) {
        const Value id = ds.value("ID");
        std::unique_ptr<data::Statement> stored;
        std::optional<std::string> storedCode; // the code the row had before this edit
        if (!id.isNull()) {
            // The stored row is fetched whole to compare it field by field; without one,
            // everything is checked as new.
            stored = conn.prepare("SELECT * FROM ITEMS WHERE ID = :i");
            stored->bind("i", id);
            if (!stored->step()) stored.reset();
        }
        const std::string problem = itemProblem([&](const char* field) {
            const Value v = ds.value(field);
            // An empty result for an unchanged field makes itemProblem() skip it.
            if (stored)
                for (int i = 0; i < stored->columnCount(); ++i)
                    if (data::iequals(stored->columnName(i), field) && stored->column(i) == v &&
                        stored->column(i).isNull() == v.isNull())
                        return std::optional<Value>();
            return std::optional<Value>(v);
        });
        if (stored)
            for (int i = 0; i < stored->columnCount(); ++i)
                if (data::iequals(stored->columnName(i), "ID_ITEM")) storedCode = stored->column(i).toString();
        stored.reset();
        if (!problem.empty()) {
            ui.warn(problem);
            throw data::AbortOperation();
        }
        const std::string code = ds.text("ID_ITEM");
        if (code.empty()) return;
        // With no stored row `storedCode` holds nothing and equals no code, so a new item goes on
        // to the check.
        if (storedCode == code) return;
        if (codeInUse(conn, code, id.isNull() ? 0 : id.toInt())) {
            ui.warn(kBarcodeExists);
            throw data::AbortOperation();
        }
    };
    dm.barcode->beforePost = [&conn, &ui](Dataset& ds) {
        const std::string code = ds.text("barcode");
        if (code.empty()) return;
        const Value id = ds.value("id");
        // No item is excepted, so a barcode equal to its own item's code is refused too.
        if (codeInUse(conn, code, 0, id.isNull() ? 0 : id.toInt())) {
            ui.warn(kBarcodeExists);
            throw data::AbortOperation();
        }
    };
}

} // namespace zumraqa::stock
