#pragma once

#include "data/database.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::shell {
class Interaction;
}

namespace zumraqa::stock {

// The quantities of one item moved by the four kinds of invoice lines, in pieces (a line
// entered in the item's box unit counts Qty x CAP). Empty when no line of that kind exists.
struct Movement {
    std::optional<double> sales, purchases, salesReturns, purchaseReturns;
};

// Opening quantity plus purchases and goods customers brought back, less purchase returns
// and sales.
double balanceOf(double opening, const Movement& m);
// Boxes held: only for a box of at least one piece.
std::optional<double> boxQtyOf(double balance, std::optional<double> cap);

// What an item's lines are counted with.
struct ItemUnits {
    std::int64_t id = 0;
    data::Value unitOne, unitBox, cap;
};

// Sums one item's lines from the database as it is now, through the line tables' indexes.
class MovementReader {
public:
    explicit MovementReader(data::Connection& c);
    ~MovementReader();
    Movement read(const ItemUnits& item);
    // The item's units read from ITEMS (empty when there is no such item).
    std::optional<Movement> read(std::int64_t itemId);

private:
    data::Connection& m_conn;
    std::unique_ptr<data::Statement> m_sums, m_units;
};

// One row of the stock list: an item with its movement and value.
struct StockRow {
    std::int64_t id = 0;
    std::string code, name;
    double opening = 0, cost = 0;
    std::optional<double> cap;
    Movement movement;
    double balance = 0;
    std::optional<double> boxQty;
    double value = 0;
};

// Every item in ID order with its stock, in one pass over the catalogue.
std::vector<StockRow> stockList(data::Connection& c);

// The columns of the stock grid and its exports: field names of DM.iTEMS and their titles.
struct StockColumn {
    const char* field;
    const char* title;
};
const std::vector<StockColumn>& stockColumns();
// A stock row's values in the order of stockColumns().
std::vector<data::Value> stockValues(const StockRow& row);

// Why an item's names and numbers cannot be stored (empty when they can): texts valid UTF-8
// without control characters and within their columns, prices and costs amounts, CAP a box
// size, Balance_First an opening quantity. `value` gives a field's value, or nothing for a
// field not to check (one stored before, unchanged).
std::string itemProblem(const std::function<std::optional<data::Value>(const char*)>& value);

// The quantity of the line `line` (an alias in the SQL) in pieces, for an item whose
// UNIT_ONE, UNIT_BOX and CAP are the SQL expressions given.
std::string piecesSql(const std::string& line, const std::string& unitOne, const std::string& unitBox,
                      const std::string& cap);
// The lines of `table` ("d_z", "d_z1", "d_z2", "d_z3") in pieces, for the item whose
// ID, UNIT_ONE, UNIT_BOX and CAP are the SQL expressions given. Empty (NULL) with no lines.
std::string movementSql(const std::string& table, const std::string& id, const std::string& unitOne,
                        const std::string& unitBox, const std::string& cap);

// The stock rules of the catalogue's dataset DM.iTEMS and its barcodes, attached to the data
// module: balances computed from the lines each time a row is read (so never older than the
// last line posted), the four movement sums counted in pieces, a refused delete of an item
// that invoice lines name (an item without lines takes its barcodes with it), and codes kept
// unique across the items' own codes and the extra barcodes. Refusals are told through `ui`.
void installStockRules(data::DataModule& dm, shell::Interaction& ui);

// Messages of the stock rules.
inline constexpr const char* kBarcodeExists = "عفواً الباركود موجود مسبقاً ";
inline constexpr const char* kItemHasLines =
    "عفواً لا يمكن حذف هذا الصنف لوجود حركات عليه في الفواتير / the item appears on invoice lines "
    "and cannot be deleted";

// True when some item other than `exceptItem` has this code, or any extra barcode is it
// (other than the barcode row `exceptBarcode`).
bool codeInUse(data::Connection& c, const std::string& code, std::int64_t exceptItem = 0,
               std::int64_t exceptBarcode = 0);
// True when any invoice line (sales, supply, returns) names the item.
bool itemHasLines(data::Connection& c, std::int64_t itemId);

} // namespace zumraqa::stock
