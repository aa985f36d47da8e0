/*
 * Keeps purchase returns: documents in Looksys3 with lines in d_z3 that send goods of a supply
 * invoice back, tied to it by no_doc. The constructor hangs the rules on the data module's two
 * datasets as hooks, so rows posted through them are checked whichever method or screen posts
 * them. The public methods ask the user, check the return's state and then change rows, which run
 * through those hooks. The switches posting and deleting let post() and deleteReturn() do what the
 * hooks otherwise refuse. Changes of several steps run in atomically(), so they land together or
 * not at all.
 */
#include "purchase_returns.h"

#include "common/limits.h"
#include "sales/document_rules.h"
#include "common/text.h"
#include "sales/sales_returns.h"
#include "shell/codes.h"

#include <cmath>
#include <exception>

namespace zumraqa::sales {

using data::Dataset;
using data::DatasetState;
using data::Value;
using shell::Answer;
using shell::Buttons;

namespace {

using detail::editing;
using detail::integer;
using detail::ItemRow;
using detail::readItem;

// What the supply invoice bought of one item in pieces, the dearest piece it paid for, and
// what its purchase returns already sent back (other than the line being checked).
const std::string kBoughtSql = detail::linesOfItemSql("d_z1");
const std::string kDearestPieceSql = detail::dearestPieceSql("d_z1");
const std::string kReturnedSql = detail::returnedOfItemSql("Looksys3", "d_z3");

} // namespace

// The date and the number follow each other without a blank. Nothing here reads the note back: the
// link to the invoice goes by no_doc.
std::string purchaseReturnNote(const std::string& invoiceDate, std::int64_t invoiceId) {
    return kPurchaseReturnNotePrefix + detail::shortDate(invoiceDate) + std::to_string(invoiceId);
}

// The returns' rules and the switches their operations raise for them.
class PurchaseReturns::Impl {
public:
    explicit Impl(PurchaseReturns& r) : m_r(r) {}

    PurchaseReturns& m_r;
    bool posting = false;  // post() sets ok
    bool deleting = false; // deleteReturn() removes the header and its lines

    data::Connection& c() { return m_r.m_dm.connection(); }
    shell::Interaction& ui() { return m_r.m_ui; }

    bool storedPosted(const Value& id) {
        return detail::storedPosted(c(), "Looksys3", id);
    }

    // True means the caller must stop; the user has been told by then. The hooks turn it into an
    // AbortOperation, the public methods into a false result.
    bool refuseIfPosted() {
        if (!detail::headerPosted(c(), "Looksys3", m_r.header())) return false;
        ui().warn(kPurchaseReturnPosted);
        return true;
    }

    bool refuseWithoutReturn() {
        auto& h = m_r.header();
        if (h.active() && !h.isEmpty() && !h.isNull("id")) return false;
        ui().inform(kNoPurchaseReturnForInvoice);
        return true;
    }

    // The link is free text in no_doc, so only plain digits count: " 15 " gives 15, while "A15",
    // "-3" and an empty text give no invoice. The limit of 18 digits keeps stoll from throwing,
    // since the largest such number is still below the 64-bit maximum of about 9.22e18.
    std::optional<std::int64_t> invoiceOfReturn(const Value& returnId) {
        if (returnId.isNull()) return std::nullopt;
        const Value doc = data::queryScalar(c(), "SELECT no_doc FROM Looksys3 WHERE id = :id", {{"id", returnId}});
        if (doc.isNull()) return std::nullopt;
        const std::string text = common::trimmed(doc.toString());
        if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoll(text);
    }

    // What every return line must be before it is stored, whichever path posts it.
    void checkLine(Dataset& l) {
        // Warns and then throws, so no statement after a refuse() call runs and the line is not
        // stored.
        const auto refuse = [this](const std::string& text) {
            ui().warn(text);
            throw data::AbortOperation();
        };
        const Value returnId = l.value("id_m");
        if (returnId.isNull()) {
            ui().inform(kNoPurchaseReturnForInvoice);
            throw data::AbortOperation();
        }
        // Asks the stored header by the line's own id_m, not the header on screen, which may be
        // another return.
        if (storedPosted(returnId)) refuse(kPurchaseReturnPosted);
        const ItemRow item = readItem(c(), l.value("id_item"));
        if (!item.found) refuse(kNoItemChosen);
        if (l.isNull("Qty")) refuse(kBadQuantity);
        using common::NumberKind;
        const double qty = l.amount("Qty");
        if (auto p = common::numberProblem(NumberKind::Quantity, qty); !p.empty()) refuse(p);

        const auto invoice = invoiceOfReturn(returnId);
        const bool box = item.isBoxLine(l.value("ID_uNIT"));
        if (box && !item.hasBoxUnit()) refuse(kNoBoxUnit);
        if (l.isNull("CAP") && box) l.setValue("CAP", item.cap);
        // Only a missing price is filled in; a typed price is kept, zero included. What the
        // invoice paid for the item in this unit comes before the item's present prices, and a
        // price still empty afterwards becomes 0.
        if (l.isNull("Price")) {
            const Value paid = invoice ? detail::firstLinePrice(c(), "d_z1", *invoice, l.value("id_item"), l.value("ID_uNIT")) : Value();
            l.setValue("Price", !paid.isNull() ? paid : box && !item.priceBox.isNull() ? item.priceBox : item.priceOne);
        }
        if (l.isNull("Price")) l.setValue("Price", Value(0.0));
        if (common::trimmed(l.text("items")).empty())
            l.setValue("items", Value(common::trimmed(item.name.toString())));

        const double price = l.amount("Price");
        if (auto p = common::numberProblem(NumberKind::Amount, price); !p.empty()) refuse(p);
        const double amount = price * qty;
        if (auto p = common::numberProblem(NumberKind::Amount, amount); !p.empty()) refuse(p);
        // The line itself is left out, so an edit is not counted twice: with stored lines of 30
        // and 20, changing the 20 to 25 checks 30 + 25 = 55. IS NOT also compares with null, so a
        // new line without an id leaves out none of the stored ones, and total() gives 0 instead
        // of null when there are no rows.
        const double others = data::queryScalar(c(), "SELECT total(Amount) FROM d_z3 WHERE id_m = :m AND id IS NOT :id",
                                                {{"m", returnId}, {"id", l.value("id")}})
                                  .toDouble();
        if (auto p = common::numberProblem(NumberKind::Amount, others + amount); !p.empty()) refuse(p);

        // No more goes back than the invoice bought, less what its returns already sent back,
        // and never above what it paid.
        if (invoice) {
            static const detail::ReturnLimits limits{kBoughtSql,     kReturnedSql,       kDearestPieceSql,
                                                     kItemNotBought, kReturnBeyondBought, kReturnAbovePaid,
                                                     kReturnAbovePaidTotal};
            // The invoice is passed as a number for its own lines and as text for its returns,
            // because no_doc is stored as text. A return whose no_doc names no invoice skips this
            // step and is held only to the number limits above.
            detail::checkAgainstInvoice(c(), limits, integer(*invoice), Value(std::to_string(*invoice)), l, item,
                                        box, qty, price, amount, refuse);
        }
        // Written last and over whatever the caller put there, so the stored amount is price times
        // quantity as checked: 12.5 × 3 gives 37.5.
        l.setValue("Amount", Value(amount));
    }

    // Sums all lines afresh instead of adding a difference, so inserts, edits and deletions need
    // no separate handling, and a return without lines gets 0. The update goes straight to the
    // table and does not pass the header's beforePost.
    void rewriteTotal(const Value& returnId) {
        if (returnId.isNull()) return;
        data::queryScalar(c(), "UPDATE Looksys3 SET Tot = (SELECT total(Amount) FROM d_z3 WHERE id_m = :m) WHERE id = :m",
                          {{"m", returnId}});
    }

    // Appends a line, fills it and posts it; a refused line is taken back (false).
    bool appendLine(const std::function<void(Dataset&)>& fill) {
        auto& l = m_r.lines();
        // The line still being typed is posted first, so it passes checkLine() on its own before
        // another is begun.
        if (editing(l)) l.post();
        return detail::appendAndPost(l, fill);
    }

    // Puts the current return on one of the invoice's returns (the one shown when it is one,
    // else its newest); false when it has none.
    bool locateReturnOf(std::int64_t invoice) {
        if (!m_r.header().active()) m_r.showing();
        // An older return the user has chosen stays current: if invoice 15 has returns 4 and 9 and
        // 4 is shown, lines go to 4; if another invoice's return is shown, the move is to 9.
        if (m_r.invoiceOf() == invoice) return true;
        const Value last = data::queryScalar(c(), "SELECT max(id) FROM Looksys3 WHERE no_doc = :d",
                                             {{"d", Value(std::to_string(invoice))}});
        if (last.isNull()) return false;
        // The typed line belongs to the return being left, so it is stored before the header
        // moves.
        if (editing(m_r.lines())) m_r.lines().post();
        return m_r.header().locate("id", last);
    }

    // The item search and the quantity dialog onto the current return, at what the invoice paid.
    bool chooseItemLine() {
        const auto chosen = detail::askItemAndQuantity(m_r.m_dm, ui());
        if (!chosen) return false;
        const Value itemId = chosen->id;
        // 0 stands for the single piece and 1 for the box. Any other value sets neither unit nor
        // item price below, which leaves an empty price to the invoice's or to checkLine().
        const int unit = m_r.m_unitChoice();
        const ItemRow row = readItem(c(), itemId);
        if (unit == 1 && !row.hasBoxUnit()) {
            ui().warn(kNoBoxUnit);
            return false;
        }
        // Checked again although addItem() has already done so, because the return may have been
        // posted while the dialogs were open.
        if (refuseIfPosted()) return false;
        const auto invoice = m_r.invoiceOf();
        return appendLine([&](Dataset& l) {
            l.setValue("id_item", itemId);
            l.setValue("items", Value(common::trimmed(row.name.toString())));
            l.setValue("Qty", Value(chosen->qty));
            if (unit == 0) {
                l.setValue("Price", row.priceOne);
                l.setValue("ID_uNIT", row.unitOne);
            } else if (unit == 1) {
                // Without a box price the box costs its pieces: a piece at 2 and 12 to the box
                // give 24.
                l.setValue("Price", row.priceBox.isNull() ? Value(row.priceOne.toDouble() * row.cap.toDouble())
                                                          : row.priceBox);
                l.setValue("ID_uNIT", row.unitBox);
                l.setValue("CAP", row.cap);
            }
            // Sent back at what was paid: the invoice's own price where it bought the item in
            // this unit, else never above the dearest piece it paid (a box counting its pieces).
            if (invoice) {
                const Value paid = detail::firstLinePrice(c(), "d_z1", *invoice, itemId, l.value("ID_uNIT"));
                if (!paid.isNull()) {
                    l.setValue("Price", paid);
                } else {
                    const Value dearest =
                        data::queryScalar(c(), kDearestPieceSql, {{"inv", integer(*invoice)}, {"item", itemId}});
                    if (!dearest.isNull()) {
                        // With a dearest piece at 2.5 and 12 pieces to the box, a box may cost 30
                        // at most: an item price of 36 is lowered to 30, one of 28 stays.
                        const double most = dearest.toDouble() * (unit == 1 ? row.cap.toDouble() : 1.0);
                        if (l.isNull("Price") || l.amount("Price") > most) l.setValue("Price", Value(most));
                    }
                }
            }
        });
    }

    // A supply line (its item, unit, pieces per box and price) copied into the current return.
    bool copyLine(const Value& lineId, std::optional<double> qty) {
        // Reads the supply line as stored, so edits still open on the supply screen do not come
        // along. Without `qty` the whole bought quantity is taken; checkLine() still refuses it if
        // part has already gone back. False when the line no longer exists.
        auto st = c().prepare("SELECT items, id_item, Qty, Price, ID_uNIT, CAP FROM d_z1 WHERE id = :id");
        st->bind("id", lineId);
        if (!st->step()) return false;
        const Value items = st->column(0), item = st->column(1), all = st->column(2), price = st->column(3),
                    unit = st->column(4), cap = st->column(5);
        return appendLine([&](Dataset& l) {
            l.setValue("items", Value(common::trimmed(items.toString())));
            l.setValue("id_item", item);
            l.setValue("Qty", qty ? Value(*qty) : all);
            l.setValue("Price", price);
            l.setValue("ID_uNIT", unit);
            l.setValue("CAP", cap);
        });
    }
};

// The hooks set here capture this object and its Impl by address, so they stay valid only while it
// lives at the same place; the destructor takes them off again.
PurchaseReturns::PurchaseReturns(data::DataModule& dm, shell::Interaction& ui, Supply& supply,
                                 std::function<std::int64_t()> userId, Clock clock)
    : m_dm(dm), m_ui(ui), m_supply(supply), m_userId(std::move(userId)), m_clock(std::move(clock)) {
    m_impl = std::make_unique<Impl>(*this);
    m_unitChoice = [] { return 0; };
    auto& h = header();
    auto& l = lines();
    Impl& im = *m_impl;
    // Defaults for any new header. addForShownInvoice() then replaces the date with the invoice's
    // own, while user_id stays as set here.
    h.onNewRecord = [this](Dataset& d) {
        d.setValue("dateTran", Value(m_clock.today()));
        d.setValue("TimeTran", Value(m_clock.now()));
        d.setValue("user_id", integer(m_userId()));
    };
    h.beforeEdit = [this](Dataset& d) {
        if (d.flag("ok")) {
            m_ui.warn(kPurchaseReturnPosted);
            throw data::AbortOperation();
        }
    };
    h.beforePost = [this, &im](Dataset& d) {
        // beforeEdit looked at the row held by the dataset; this asks the table, so a return
        // posted elsewhere after the edit began is still refused. A new header has no stored row
        // to ask about.
        const bool wasPosted = d.state() == DatasetState::Edit && im.storedPosted(d.value("id"));
        if (wasPosted) {
            m_ui.warn(kPurchaseReturnPosted);
            throw data::AbortOperation();
        }
        // What the return sends back is its invoice's: its account, payment method, currency,
        // rate and date stay.
        if (d.state() == DatasetState::Edit) {
            // The comparison is with the stored row, and only for returns that name an invoice.
            // The column order must match kept[] below, since values are paired by position.
            auto st = m_dm.connection().prepare("SELECT StNo, idDisplay, dateTran, Type_Currency, Rate FROM Looksys3 "
                                                "WHERE id = :id AND no_doc IS NOT NULL");
            st->bind("id", d.value("id"));
            if (st->step()) {
                const char* kept[] = {"StNo", "idDisplay", "dateTran", "Type_Currency", "Rate"};
                for (int i = 0; i < 5; ++i) {
                    const Value now = d.value(kept[i]), was = st->column(i);
                    // The null test stands apart from ==, so clearing a field, or filling one that
                    // was empty, counts as a change whatever == makes of null.
                    if (!(now == was) || now.isNull() != was.isNull()) {
                        m_ui.warn(kPurchaseReturnKeepsInvoice);
                        throw data::AbortOperation();
                    }
                }
            }
        }
        // Ticking ok by hand and saving is refused; only post() raises the switch, after its
        // question and checks.
        if (!im.posting && d.flag("ok")) {
            m_ui.warn(kPostThroughButton);
            throw data::AbortOperation();
        }
    };
    h.beforeDelete = [this, &im](Dataset& d) {
        if (!im.deleting) {
            m_ui.warn(kDeleteReturnThroughButton);
            throw data::AbortOperation();
        }
        // A line still being typed is dropped, or it could be stored later for a return that is
        // gone. The stored lines are then deleted by SQL, which does not run their beforeDelete
        // lock or a total for each line.
        if (editing(lines())) lines().cancel();
        data::queryScalar(m_dm.connection(), "DELETE FROM d_z3 WHERE id_m = :m", {{"m", d.value("id")}});
    };
    h.aroundPost = [this](Dataset&, const std::function<void()>& post) { atomically(post); };

    const auto lock = [&im](Dataset&) {
        if (im.refuseIfPosted()) throw data::AbortOperation();
    };
    l.beforeInsert = [this, &im](Dataset&) {
        auto& h = header();
        // The line needs a stored header to belong to, so one still being typed is posted before
        // the checks look at its id.
        if (editing(h)) h.post();
        if (im.refuseWithoutReturn() || im.refuseIfPosted()) throw data::AbortOperation();
    };
    l.beforeEdit = lock;
    l.beforeDelete = lock;
    l.beforePost = [&im](Dataset& d) { im.checkLine(d); };
    l.afterPost = [&im](Dataset& d) {
        // The id is noted before the total is rewritten; if the dataset then stands on another
        // row, it is put back on the line just posted.
        const Value id = d.value("id");
        im.rewriteTotal(d.value("id_m"));
        if (!id.isNull() && !(d.value("id") == id)) d.locate("id", id);
    };
    l.afterDelete = [this, &im](Dataset&) {
        // The deleted line can no longer say which return it was in, so the current header does.
        // During deleteReturn() the header goes as well and needs no total.
        if (!im.deleting && header().active() && !header().isEmpty()) im.rewriteTotal(header().value("id"));
    };
    // A line and the total it rewrites land together, whichever path posts the line.
    l.aroundPost = [this](Dataset&, const std::function<void()>& post) { atomically(post); };
}

// The datasets belong to the data module and can outlive this object, so hooks left on them would
// call into freed memory.
PurchaseReturns::~PurchaseReturns() {
    detail::removeDocumentRules(header(), lines());
}

data::TableDataset& PurchaseReturns::lines() {
    return *m_dm.ABSTable_d_z3;
}

// After a rollback the datasets would still show rows the database has taken back, so header and
// lines are read again. Calls nest: post() enters here and the header's aroundPost enters again
// inside it, so inUnitOfWork has to accept that.
void PurchaseReturns::atomically(const std::function<void()>& f) {
    data::inUnitOfWork(m_dm.connection(), f, [this] { detail::rereadAfterRollback(header(), lines()); });
}

void PurchaseReturns::showing() {
    auto& h = header();
    if (!h.active()) h.open();
    // A header being typed keeps its place; otherwise the newest end of the table is shown. The
    // lines are opened once the header stands on its row.
    if (!editing(h)) h.last();
    if (!lines().active()) lines().open();
}

bool PurchaseReturns::posted() const {
    const auto& h = *m_dm.ABSTable_Looksys3;
    return h.active() && !h.isEmpty() && h.flag("ok");
}

std::optional<std::int64_t> PurchaseReturns::invoiceOf() {
    auto& h = header();
    if (!h.active() || h.isEmpty() || h.isNull("id")) return std::nullopt;
    return m_impl->invoiceOfReturn(h.value("id"));
}

bool PurchaseReturns::addForShownInvoice() {
    auto& sh = m_supply.header();
    // An invoice still being inserted is refused, since the return copies the stored row and needs
    // its id for no_doc.
    if (!sh.active() || sh.isEmpty() || sh.isNull("id") || sh.state() == DatasetState::Insert) {
        m_ui.inform(kNoSupplyInvoice);
        return false;
    }
    showing();
    auto& h = header();
    auto& l = lines();
    // Open edits of the return shown so far are stored first, line before header, because append()
    // leaves that return.
    if (editing(l)) l.post();
    if (editing(h)) h.post();
    // The invoice as stored: what is being typed on the supply screen is not its yet.
    auto st = m_dm.connection().prepare(
        "SELECT id, idDisplay, dateTran, StNo, NameSt, Type_Currency, Rate FROM Looksys1 WHERE id = :id");
    st->bind("id", sh.value("id"));
    if (!st->step()) {
        m_ui.inform(kNoSupplyInvoice);
        return false;
    }
    const std::int64_t invoice = st->column(0).toInt();
    // A return without anything to send back would only stand in the way of the invoice.
    if (data::queryScalar(m_dm.connection(), "SELECT 1 FROM d_z1 WHERE id_m = :id LIMIT 1", {{"id", Value(invoice)}})
            .isNull()) {
        m_ui.warn(kNothingBought);
        return false;
    }
    try {
        atomically([&] {
            h.append();
            h.setValue("idDisplay", st->column(1));
            h.setValue("dateTran", st->column(2));
            h.setValue("TimeTran", Value(m_clock.now()));
            h.setValue("StNo", st->column(3));
            h.setValue("NameSt", st->column(4));
            h.setValue("Type_Currency", st->column(5));
            h.setValue("Rate", st->column(6));
            h.setValue("notes", Value(purchaseReturnNote(st->column(2).toString(), invoice)));
            h.setValue("no_doc", Value(std::to_string(invoice)));
            h.setValue("Tot", Value(0.0));
            h.post();
        });
    } catch (...) {
        // A failed post can leave the unsaved header in the dataset; cancelling it keeps a later
        // action from posting it by accident. The error still reaches the caller.
        if (h.state() == DatasetState::Insert) h.cancel();
        throw;
    }
    // The result is not used: the return is already stored, so cancelling the item dialog leaves
    // it without lines and the method still gives true.
    m_impl->chooseItemLine();
    return true;
}

bool PurchaseReturns::addItem() {
    if (m_impl->refuseWithoutReturn() || m_impl->refuseIfPosted()) return false;
    return m_impl->chooseItemLine();
}

bool PurchaseReturns::copySupplyLine(std::optional<double> qty) {
    auto& sh = m_supply.header();
    auto& sl = m_supply.lines();
    if (!sh.active() || sh.isEmpty() || sh.isNull("id")) {
        m_ui.inform(kNoSupplyInvoice);
        return false;
    }
    // A supply line being typed is passed over without a message, because copyLine() reads the
    // stored line and would copy other values than those on screen.
    if (!sl.active() || sl.isEmpty() || sl.isNull("id") || editing(sl)) return false;
    if (!m_impl->locateReturnOf(sh.integer("id"))) {
        m_ui.warn(kNoPurchaseReturnForInvoice);
        return false;
    }
    if (m_impl->refuseIfPosted()) return false;
    return m_impl->copyLine(sl.value("id"), qty);
}

// Works from the line's id alone: the invoice is found through the line's id_m, so the supply
// screen need not show it. As in copySupplyLine(), the invoice must already have a return; none is
// created here.
bool PurchaseReturns::addFromLine(std::int64_t lineId, std::optional<double> qty) {
    const Value invoice = data::queryScalar(m_dm.connection(), "SELECT id_m FROM d_z1 WHERE id = :id",
                                            {{"id", integer(lineId)}});
    if (invoice.isNull()) {
        m_ui.warn(kItemNotBought);
        return false;
    }
    if (!m_impl->locateReturnOf(invoice.toInt())) {
        m_ui.warn(kNoPurchaseReturnForInvoice);
        return false;
    }
    if (m_impl->refuseIfPosted()) return false;
    return m_impl->copyLine(integer(lineId), qty);
}

bool PurchaseReturns::postLine() {
    return detail::postTypedLine(lines());
}

bool PurchaseReturns::deleteLine() {
    auto& l = lines();
    // An empty dataset can still hold a first line being typed, and that one may be dropped too.
    if (!l.active() || (l.isEmpty() && !editing(l))) return false;
    if (m_impl->refuseIfPosted()) return false;
    const std::string question = common::trimmed(l.text("items")) + " " + kDeletePurchaseReturnLineQuestion;
    if (m_ui.confirm(question, Buttons::YesNo) != Answer::Yes) return false;
    // Removing the line and rewriting the total in afterDelete form one unit, so Tot cannot keep
    // the amount of a line that is gone.
    atomically([&] { detail::dropLine(l); });
    return true;
}

bool PurchaseReturns::post() {
    if (m_ui.confirm(kPostQuestion, Buttons::OkCancel) != Answer::Ok) return false;
    auto& h = header();
    if (m_impl->refuseWithoutReturn() || m_impl->refuseIfPosted()) return false;
    // `r` has to live until the header is posted, since beforePost refuses ok while posting is
    // false. As a local it ends with the method, also when the post throws.
    detail::Raised r(m_impl->posting);
    atomically([&] { detail::postHeaderField(lines(), h, "ok", Value(true)); });
    return true;
}

// Asks for the supervisor code first and the confirmation second; a cancelled prompt, a wrong code
// or any answer but Yes leaves everything as it was. The code decides here, and the posted flag is
// not asked.
bool PurchaseReturns::deleteReturn() {
    auto& h = header();
    if (m_impl->refuseWithoutReturn()) return false;
    const auto typed = m_ui.askText("PasswordDlg1", true);
    if (!typed) return false;
    if (!shell::checkCode(m_dm.connection(), shell::Code::Supervisor, *typed)) return false;
    const std::string question = std::string(kDeletePurchaseReturnQuestion) + " " + h.text("id") + "  " +
                                 common::trimmed(h.text("NameSt"));
    if (m_ui.confirm(question, Buttons::YesNo) != Answer::Yes) return false;
    {
        detail::Raised r(m_impl->deleting);
        atomically([&] {
            // Open edits are thrown away, not saved, so that remove() acts on the stored return.
            // Its lines are deleted by the header's beforeDelete, inside the same unit of work.
            if (editing(lines())) lines().cancel();
            if (editing(h)) h.cancel();
            h.remove();
        });
    }
    // The lines went by SQL behind the dataset's back, so it is read again to stop showing them.
    if (lines().active()) lines().refresh();
    return true;
}

} // namespace zumraqa::sales
