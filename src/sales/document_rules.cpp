/*
 * Supplies SQL builders, return limits and dataset steps for documents made of a header and lines.
 * Quantities and prices are compared per piece: boxLineCase does this in SQL and
 * checkAgainstInvoice does the same arithmetic for the line being saved, so the two must change
 * together. The helpers that post a line turn data::AbortOperation into a false result and let
 * other exceptions through.
 */
#include "document_rules.h"

#include "common/dates.h"
#include "common/limits.h"
#include "common/text.h"
#include "data/data_module.h"
#include "sales/sales.h"

namespace zumraqa::sales::detail {

using data::Dataset;
using data::DatasetState;
using data::Value;

bool editing(const Dataset& ds) {
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

Value integer(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

std::string shortDate(const std::string& stored) { return common::shortDate(stored); }

bool storedPosted(data::Connection& c, const char* table, const Value& id) {
    if (id.isNull()) return false;
    // A table name cannot be bound as a parameter and goes into the text as it is, so callers must
    // pass a fixed name.
    return data::queryScalar(c, std::string("SELECT ok FROM ") + table + " WHERE id = :id", {{"id", id}}).toBool();
}

bool headerPosted(data::Connection& c, const char* table, const Dataset& h) {
    if (!h.active() || h.isEmpty()) return false;
    // Either source is enough: clearing the flag in an unsaved header does not make a document
    // stored as posted count as unposted.
    return h.flag("ok") || storedPosted(c, table, h.value("id"));
}

bool hasReturns(data::Connection& c, const char* returnsTable, const Value& invoiceId) {
    if (invoiceId.isNull()) return false;
    return !data::queryScalar(c, std::string("SELECT 1 FROM ") + returnsTable + " WHERE no_doc = :id LIMIT 1",
                              {{"id", Value(invoiceId.toString())}})
                .isNull();
}

bool ItemRow::hasBoxUnit() const {
    return !unitBox.isNull() && !(unitBox == unitOne) && cap.toDouble() > 0;
}

bool ItemRow::isBoxLine(const Value& unit) const {
    return !unit.isNull() && !unitBox.isNull() && unit == unitBox && !(unitOne == unitBox);
}

ItemRow readItem(data::Connection& c, const Value& id) {
    ItemRow r;
    if (id.isNull()) return r;
    auto st = c.prepare("SELECT ID, ITEM, PRICE_ONE, PRICE_BOX, Rate, UNIT_ONE, UNIT_BOX, CAP FROM ITEMS "
                        "WHERE ID = :id");
    st->bind("id", id);
    if (!st->step()) return r;
    r.found = true;
    r.id = st->column(0);
    r.name = st->column(1);
    r.priceOne = st->column(2);
    r.priceBox = st->column(3);
    r.rate = st->column(4);
    r.unitOne = st->column(5);
    r.unitBox = st->column(6);
    r.cap = st->column(7);
    return r;
}

namespace {

// A box line (L) of the item (I) is counted by its own pieces per box, else the item's.
std::string boxLineCase(const char* boxValue, const char* pieceValue) {
    // With 12 pieces to a box, a line of 2 boxes at 60 counts as 24 pieces at 5 each. A CAP of 0
    // on the line is not null, so the item's does not replace it, and the line counts as single
    // pieces.
    return std::string("CASE WHEN L.ID_uNIT = I.UNIT_BOX AND COALESCE(L.CAP, I.CAP) > 0"
                       " AND I.UNIT_BOX IS NOT I.UNIT_ONE THEN ") +
           boxValue + " ELSE " + pieceValue + " END";
}

} // namespace

std::string linesOfItemSql(const char* linesTable) {
    // total() gives 0 rather than null when no line matches. The unary plus keeps SQLite from
    // using an index on id_item, leaving the search to id_m.
    return "SELECT count(*), total(" + boxLineCase("L.Qty * COALESCE(L.CAP, I.CAP)", "L.Qty") +
           "), total(L.Amount) FROM " + linesTable +
           " L JOIN ITEMS I ON I.ID = L.id_item WHERE L.id_m = :inv AND +L.id_item = :item";
}

std::string dearestPieceSql(const char* linesTable) {
    return "SELECT max(" + boxLineCase("L.Price / COALESCE(L.CAP, I.CAP)", "L.Price") + ") FROM " + linesTable +
           " L JOIN ITEMS I ON I.ID = L.id_item WHERE L.id_m = :inv AND +L.id_item = :item";
}

std::string returnedOfItemSql(const char* returnsTable, const char* returnLinesTable) {
    // CROSS JOIN makes SQLite keep the written order: returns of this invoice, their lines, then
    // the item. IS NOT leaves out the line being saved, and excludes no stored line when the given
    // id is null.
    return "SELECT total(" + boxLineCase("L.Qty * COALESCE(L.CAP, I.CAP)", "L.Qty") + "), total(L.Amount) FROM " +
           returnsTable + " H CROSS JOIN " + returnLinesTable +
           " L ON L.id_m = H.id CROSS JOIN ITEMS I ON I.ID = L.id_item"
           " WHERE H.no_doc = :inv AND +L.id_item = :item AND L.id IS NOT :id";
}

Value firstLinePrice(data::Connection& c, const char* linesTable, std::int64_t invoice, const Value& item,
                     const Value& unit) {
    return data::queryScalar(c,
                             std::string("SELECT Price FROM ") + linesTable +
                                 " WHERE id_m = :inv AND +id_item = :item AND ID_uNIT IS :unit ORDER BY id LIMIT 1",
                             {{"inv", integer(invoice)}, {"item", item}, {"unit", unit}});
}

// Refusing does not end this function by itself: a callback that returns instead of throwing lets
// the later checks run as well.
void checkAgainstInvoice(data::Connection& c, const ReturnLimits& limits, const Value& invoiceId,
                         const Value& noDoc, const Dataset& l, const ItemRow& item, bool box, double qty,
                         double price, double amount, const std::function<void(const std::string&)>& refuse) {
    auto had = c.prepare(limits.linesOfItemSql);
    had->bind("inv", invoiceId);
    had->bind("item", l.value("id_item"));
    had->step();
    if (had->column(0).toInt() == 0) refuse(limits.notOnInvoice);
    const double hadPieces = had->column(1).toDouble();
    const double counted = had->column(2).toDouble();
    auto back = c.prepare(limits.returnedSql);
    back->bind("inv", noDoc);
    back->bind("item", l.value("id_item"));
    back->bind("id", l.value("id"));
    back->step();
    const double returned = back->column(0).toDouble();
    const double cap = (l.isNull("CAP") ? item.cap : l.value("CAP")).toDouble();
    const double pieces = box && cap > 0 ? qty * cap : qty;
    // If the invoice had 24 pieces and 20 are back, one more box of 12 makes 32 and is refused,
    // while 4 pieces pass. The 1e-9 absorbs rounding in fractional quantities.
    if (returned + pieces > hadPieces + 1e-9) refuse(limits.beyondPieces);
    // A piece goes back at most at the dearest price the invoice had for one (a box counting
    // its pieces).
    const Value dearest =
        data::queryScalar(c, limits.dearestSql, {{"inv", invoiceId}, {"item", l.value("id_item")}});
    const double perPiece = box && cap > 0 ? price / cap : price;
    if (!dearest.isNull() && perPiece > dearest.toDouble() + 1e-6) refuse(limits.aboveDearest);
    // Whatever the units the invoice and its returns were entered in, the money for an item
    // never passes what the invoice counted for it.
    if (back->column(1).toDouble() + amount > counted + 1e-6) refuse(limits.aboveTotal);
}

std::optional<ChosenItem> askItemAndQuantity(data::DataModule& dm, shell::Interaction& ui) {
    if (ui.showModal("F_QUERY_FIND_ITEM") != shell::Answer::Ok) return std::nullopt;
    // The choice is read from the current row of this query, so an Ok without a row still ends in
    // a warning; cancelling either dialog is silent.
    auto& item = *dm.ABSQuery_FIND_ITEM_byname;
    if (!item.active() || item.isEmpty() || item.isNull("ID")) {
        ui.warn(kNoItemChosen);
        return std::nullopt;
    }
    const auto text = ui.askText("F_QTY", false);
    if (!text) return std::nullopt;
    const common::Quantity q = common::parseQuantity(*text);
    if (!q.ok || !q.value) {
        ui.warn(kBadQuantity);
        return std::nullopt;
    }
    if (auto p = common::numberProblem(common::NumberKind::Quantity, *q.value); !p.empty()) {
        ui.warn(p);
        return std::nullopt;
    }
    return ChosenItem{item.value("ID"), *q.value};
}

bool appendAndPost(Dataset& l, const std::function<void(Dataset&)>& fill) {
    l.append();
    try {
        fill(l);
        l.post();
    } catch (const data::AbortOperation&) {
        // Refused by the line's check, which said why; the line was this operation's own.
        if (editing(l)) l.cancel();
        return false;
    } catch (...) {
        if (editing(l)) l.cancel();
        throw;
    }
    return true;
}

bool postTypedLine(Dataset& l) {
    if (!editing(l)) return false;
    try {
        l.post();
    } catch (const data::AbortOperation&) {
        // Unlike appendAndPost, does not cancel the row, so that what was typed can be corrected.
        return false;
    }
    return true;
}

void postHeaderField(Dataset& lines, Dataset& h, std::string_view field, const Value& v) {
    // A line that fails to post throws here, before the header is touched.
    if (editing(lines)) lines.post();
    h.edit();
    h.setValue(field, v);
    h.post();
}

void dropLine(Dataset& l) {
    // A new row is not stored yet; after its cancel the current row is another one, which remove()
    // would delete.
    if (l.state() == DatasetState::Insert) {
        l.cancel();
        return;
    }
    if (l.state() == DatasetState::Edit) l.cancel();
    l.remove();
}

void rereadAfterRollback(Dataset& header, Dataset& lines, Dataset* extra) noexcept {
    try {
        // A line still being typed stops the whole reread, while a header being edited is only
        // skipped itself. A failing refresh is swallowed, since nothing may leave a noexcept
        // function.
        if (lines.active() && editing(lines)) return;
        if (header.active() && !editing(header)) header.refresh();
        if (lines.active()) lines.refresh();
        if (extra && extra->active()) extra->refresh();
    } catch (...) {
    }
}

void removeDocumentRules(Dataset& h, Dataset& l) {
    // After this, the handlers listed here no longer check or alter either dataset.
    h.onNewRecord = h.beforeEdit = h.beforePost = h.beforeDelete = nullptr;
    h.aroundPost = nullptr;
    l.beforeInsert = l.beforeEdit = l.beforeDelete = l.beforePost = l.afterPost = l.afterDelete = nullptr;
    l.aroundPost = nullptr;
}

} // namespace zumraqa::sales::detail
