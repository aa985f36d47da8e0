#pragma once

// What the sales and supply invoices and their returns share: reading an item's units and
// prices, the box-line tests, the SQL that counts lines in pieces, the checks of a return line
// against its invoice, and the unit-of-work helpers of a header with its lines.

#include "common/raised.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/value.h"
#include "shell/interaction.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::sales::detail {

// Being typed: a row in Edit or Insert.
bool editing(const data::Dataset& ds);

data::Value integer(std::int64_t v);

// "YYYY-MM-DD" as dd/mm/yyyy; any other text as it is.
std::string shortDate(const std::string& stored);

using common::Raised;

// The document `id` of `table` (one of the program's own header tables) is stored as posted.
bool storedPosted(data::Connection& c, const char* table, const data::Value& id);
// The document the header stands on is posted, as shown or as stored.
bool headerPosted(data::Connection& c, const char* table, const data::Dataset& header);
// Returns were made from the invoice `invoiceId`: a row of `returnsTable` names it as its no_doc.
bool hasReturns(data::Connection& c, const char* returnsTable, const data::Value& invoiceId);

// An item's name, prices and units as stored.
struct ItemRow {
    bool found = false;
    data::Value id, name, priceOne, priceBox, rate, unitOne, unitBox, cap;

    // The item has a box unit of its own (distinct from its piece unit) with pieces per box.
    bool hasBoxUnit() const;
    // A line in `unit` is a box line as stock counts it: the item's box unit, distinct from
    // its piece unit.
    bool isBoxLine(const data::Value& unit) const;
};

ItemRow readItem(data::Connection& c, const data::Value& id);

// The SQL of an invoice's lines of one item (:inv, :item), each line counted in pieces: a box
// line (the item's own box unit, with pieces per box) counts Qty x CAP, as stock counts it.
// `linesTable` is one of the program's own line tables, never outside input.
//   linesOfItemSql: count of lines, pieces, total amount.
//   dearestPieceSql: the dearest price of one piece (a box price over its pieces).
std::string linesOfItemSql(const char* linesTable);
std::string dearestPieceSql(const char* linesTable);
// The pieces and amount the returns of an invoice (no_doc = :inv) already hold of one item
// (:item), other than the line :id.
std::string returnedOfItemSql(const char* returnsTable, const char* returnLinesTable);

// The price of the invoice's first line of the item in that unit; empty when it has none.
data::Value firstLinePrice(data::Connection& c, const char* linesTable, std::int64_t invoice,
                           const data::Value& item, const data::Value& unit);

// What a return may not pass of its invoice, and what is said when it would.
struct ReturnLimits {
    const std::string& linesOfItemSql;
    const std::string& returnedSql;
    const std::string& dearestSql;
    const char* notOnInvoice;  // the invoice has no line of the item
    const char* beyondPieces;  // more pieces than the invoice had, less what came back
    const char* aboveDearest;  // a piece above the dearest the invoice priced one at
    const char* aboveTotal;    // more money than the invoice counted for the item
};

// Refuses (through `refuse`, which throws) a return line of `qty` at `price` (amount `amount`)
// that would pass its invoice. `invoiceId` is bound against the invoice's lines, `noDoc`
// against the returns' no_doc.
void checkAgainstInvoice(data::Connection& c, const ReturnLimits& limits, const data::Value& invoiceId,
                         const data::Value& noDoc, const data::Dataset& line, const ItemRow& item, bool box,
                         double qty, double price, double amount,
                         const std::function<void(const std::string&)>& refuse);

// The item the search dialog stood on and the quantity typed for it, each refused with the
// reason when missing or wrong; empty when the user stopped.
struct ChosenItem {
    data::Value id;
    double qty = 0;
};
std::optional<ChosenItem> askItemAndQuantity(data::DataModule& dm, shell::Interaction& ui);

// Appends a line, fills it and posts it. A line its check refused (which said why) is taken
// back and false returned; any other error takes it back and goes on.
bool appendAndPost(data::Dataset& lines, const std::function<void(data::Dataset&)>& fill);

// The line being typed posted; false when none was, or its check refused it (and said why): it
// stays for the user to correct.
bool postTypedLine(data::Dataset& lines);

// The line being typed stored first, then one field of the header set and the header stored.
void postHeaderField(data::Dataset& lines, data::Dataset& header, std::string_view field, const data::Value& v);

// The current line gone: a new one is dropped, one being changed dropped and then removed.
void dropLine(data::Dataset& lines);

// After a rolled-back unit of work, what shows stored rows reads them again; a line being typed
// again after a refused post stays as it is, and so does its header. `extra` (a sum) is read
// again with them.
void rereadAfterRollback(data::Dataset& header, data::Dataset& lines, data::Dataset* extra = nullptr) noexcept;

// The rules a document attached to its header and lines, taken off.
void removeDocumentRules(data::Dataset& header, data::Dataset& lines);

} // namespace zumraqa::sales::detail
