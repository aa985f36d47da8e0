/*
 * Keeps sales returns in step with the invoices they are made from. The constructor hangs rules on
 * the shared header and line datasets and the destructor takes them off, so edits made directly in
 * those datasets meet the same checks as the panel's operations. An operation checks its
 * preconditions, asks the user where needed and writes through the datasets inside atomically;
 * posting a line then runs checkLine before the write and rewriteTotal after it. The flags
 * m_posting and m_deleting tell the rules that post() or deleteReturn() is at work, and the rules
 * refuse those changes otherwise.
 */
#include "sales_returns.h"

#include "common/limits.h"
#include "sales/document_rules.h"
#include "common/text.h"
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

using detail::integer;
using detail::ItemRow;
using detail::readItem;

// The sales invoice's lines of one item in pieces (read through the invoice's few lines, not
// the item's many), and the returns against it: the invoice's returns, then their lines.
const std::string kSoldSql = detail::linesOfItemSql("d_z");
const std::string kDearestPieceSql = detail::dearestPieceSql("d_z");
const std::string kReturnedSql = detail::returnedOfItemSql("Looksys2", "d_z2");

} // namespace

// For 2024-03-05 and invoice 17 the prefix is followed by "05/03/202417". The note is for reading;
// the link to the invoice is kept in no_doc.
std::string returnNote(const std::string& invoiceDate, std::int64_t invoiceId) {
    return kReturnNotePrefix + detail::shortDate(invoiceDate) + std::to_string(invoiceId);
}

SalesReturns::SalesReturns(data::DataModule& dm, shell::Interaction& ui, Sales& sales,
                           std::function<std::int64_t()> userId, Clock clock)
    : m_dm(dm), m_ui(ui), m_sales(sales), m_userId(std::move(userId)), m_clock(std::move(clock)) {
    // Until setUnitChoice replaces this, added lines are in pieces; calling an empty std::function
    // would throw in chooseItemLine.
    m_unitChoice = [] { return 0; };
    // The returns list shows every return, whatever day the day picker stands on: the
    // header's link to the day table is undone while the returns are here.
    header().setMasterSource(nullptr, {}, {});
    installRules();
}

// The rules capture `this` while the datasets live in the data module, so they must be removed
// before the object goes, or the next edit would call into a dead object.
SalesReturns::~SalesReturns() {
    removeRules();
    header().setMasterSource(m_dm.Ds_ABSTable_Master_Day, {"ID_Master"}, {"ID_Master"});
}

bool SalesReturns::editing(const Dataset& ds) const {
    return detail::editing(ds);
}

// A before-rule stops its operation by throwing data::AbortOperation, after the user has been told
// the reason.
void SalesReturns::installRules() {
    auto& h = header();
    auto& l = lines();
    h.onNewRecord = [this](Dataset& d) {
        d.setValue("dateTran", Value(m_clock.today()));
        d.setValue("TimeTran", Value(m_clock.now()));
        d.setValue("user_id", integer(m_userId()));
    };
    h.beforeEdit = [this](Dataset& d) {
        if (d.flag("ok")) {
            m_ui.inform(kReturnPosted);
            throw data::AbortOperation();
        }
    };
    h.beforePost = [this](Dataset& d) {
        // The dataset already holds the edited `ok`, so the stored row is asked instead; the
        // return may also have been posted since beforeEdit looked. A new return has no stored row
        // to ask about.
        const bool wasPosted = d.state() == DatasetState::Edit && storedPosted(d.value("id"));
        if (wasPosted) {
            m_ui.inform(kReturnPosted);
            throw data::AbortOperation();
        }
        // What the return refunds is its invoice's: its account, payment method and date stay.
        if (d.state() == DatasetState::Edit) {
            // The stored values are compared with the edited ones. Returns without a no_doc are
            // not held to this, and a new return is not in Edit state, so addForShownInvoice can
            // fill these fields freely.
            auto st = m_dm.connection().prepare(
                "SELECT StNo, idDisplay, dateTran FROM Looksys2 WHERE id = :id AND no_doc IS NOT NULL");
            st->bind("id", d.value("id"));
            if (st->step() && (!(st->column(0) == d.value("StNo")) || !(st->column(1) == d.value("idDisplay")) ||
                               !(st->column(2) == d.value("dateTran")))) {
                m_ui.inform(kReturnKeepsInvoice);
                throw data::AbortOperation();
            }
        }
        // Setting `ok` by editing the header is refused; it passes only while post() has m_posting
        // raised.
        if (!m_posting && d.flag("ok")) {
            m_ui.inform(kPostThroughButton);
            throw data::AbortOperation();
        }
    };
    h.beforeDelete = [this](Dataset& d) {
        if (!m_deleting) {
            m_ui.inform(kDeleteReturnThroughButton);
            throw data::AbortOperation();
        }
        // A line still being typed is dropped first, so that it cannot be posted to a return that
        // is gone. The stored lines are deleted by direct SQL, which does not run the line rules
        // below, inside the unit of work deleteReturn has opened.
        if (editing(lines())) lines().cancel();
        data::queryScalar(m_dm.connection(), "DELETE FROM d_z2 WHERE id_m = :m",
                          {{"m", d.value("id")}});
    };
    h.aroundPost = [this](Dataset&, const std::function<void()>& post) { atomically(post); };

    const auto lock = [this](Dataset&) {
        if (refuseIfPosted()) throw data::AbortOperation();
    };
    l.beforeInsert = [this](Dataset&) {
        auto& h = header();
        // A header still being typed is stored first, because the new line needs its number to
        // belong to.
        if (editing(h)) atomically([&] { h.post(); });
        if (!h.active() || h.isEmpty() || h.isNull("id")) {
            m_ui.inform(kNoReturn);
            throw data::AbortOperation();
        }
        if (refuseIfPosted()) throw data::AbortOperation();
    };
    l.beforeEdit = lock;
    l.beforeDelete = lock;
    l.beforePost = [this](Dataset& d) { checkLine(d); };
    l.afterPost = [this](Dataset& d) {
        // The number is kept before the total is rewritten, so that the cursor can be put back on
        // the line just posted.
        const Value id = d.value("id");
        rewriteTotal(d.value("id_m"));
        if (!id.isNull()) d.locate("id", id);
    };
    // The deleted line can no longer tell its return, so the number comes from the current header.
    l.afterDelete = [this](Dataset&) {
        if (header().active() && !header().isEmpty()) rewriteTotal(header().value("id"));
    };
    // A line and the total it rewrites land together, whichever path posts the line.
    l.aroundPost = [this](Dataset&, const std::function<void()>& post) { atomically(post); };
}

void SalesReturns::removeRules() {
    detail::removeDocumentRules(header(), lines());
}

bool SalesReturns::storedPosted(const Value& id) {
    return detail::storedPosted(m_dm.connection(), "Looksys2", id);
}

bool SalesReturns::posted() const {
    const auto& h = *m_dm.ABSTable_Looksys2;
    return h.active() && !h.isEmpty() && h.flag("ok");
}

// True means the change must stop and the message has already been shown, so callers just leave.
bool SalesReturns::refuseIfPosted() {
    if (!detail::headerPosted(m_dm.connection(), "Looksys2", header())) return false;
    m_ui.inform(kReturnPosted);
    return true;
}

std::optional<std::int64_t> SalesReturns::invoiceOf() {
    auto& h = header();
    if (!h.active() || h.isEmpty() || h.isNull("id")) return std::nullopt;
    // Read from the table because addForShownInvoice writes no_doc by direct SQL, past the header
    // dataset. The column holds text: " 118 " gives 118, while "118/2" or a blank gives no
    // invoice.
    const Value doc = data::queryScalar(
        m_dm.connection(), "SELECT no_doc FROM Looksys2 WHERE id = :id", {{"id", h.value("id")}});
    if (doc.isNull()) return std::nullopt;
    const std::string text = common::trimmed(doc.toString());
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

// What every return line must be before it is stored, whichever path posts it.
void SalesReturns::checkLine(Dataset& l) {
    // Does not return, so the code after each refusal can rely on the condition that was checked.
    const auto refuse = [this](const std::string& text) {
        m_ui.warn(text);
        throw data::AbortOperation();
    };
    const Value returnId = l.value("id_m");
    if (returnId.isNull()) {
        m_ui.inform(kNoReturn);
        throw data::AbortOperation();
    }
    if (storedPosted(returnId)) {
        m_ui.inform(kReturnPosted);
        throw data::AbortOperation();
    }
    auto& c = m_dm.connection();
    const ItemRow item = readItem(c, l.value("id_item"));
    if (!item.found) refuse(kNoItemChosen);
    if (l.isNull("Qty")) refuse(kBadQuantity);
    using common::NumberKind;
    const double qty = l.amount("Qty");
    if (auto p = common::numberProblem(NumberKind::Quantity, qty); !p.empty()) refuse(p);

    // Without an invoice number the limits at the end are skipped, and the price type comes from
    // the invoice the sales screen shows.
    const Value doc =
        data::queryScalar(c, "SELECT no_doc FROM Looksys2 WHERE id = :id", {{"id", returnId}});
    const bool fromInvoice = !doc.isNull() && !common::trimmed(doc.toString()).empty();
    const Value invoice = fromInvoice ? Value(common::trimmed(doc.toString())) : Value();

    const bool box = item.isBoxLine(l.value("ID_uNIT"));
    if (box && !item.hasBoxUnit()) refuse(kNoBoxUnit);
    // Filled only when empty, so the pieces per box that copyLine brought from the sale are kept.
    if (l.isNull("CAP") && box) l.setValue("CAP", item.cap);
    if (l.isNull("Price")) {
        // Priced as the sales line would be: the invoice type picks the piece price.
        const std::int64_t type =
            fromInvoice ? data::queryScalar(c, "SELECT id_master FROM Looksys WHERE id = :i",
                                            {{"i", invoice}})
                              .toInt()
                        : m_sales.header().integer("id_master");
        // Type 2 takes the item's `rate`, every other type its `priceOne`. A box with no price of
        // its own costs its pieces: 2.5 a piece and 12 in the box give 30. A price of zero counts
        // as given and is not replaced.
        const Value piece = type == 2 ? item.rate : item.priceOne;
        if (box)
            l.setValue("Price", item.priceBox.isNull()
                                    ? Value(piece.toDouble() * item.cap.toDouble())
                                    : item.priceBox);
        else
            l.setValue("Price", piece);
    }
    if (common::trimmed(l.text("items")).empty())
        l.setValue("items", Value(common::trimmed(item.name.toString())));

    const double price = l.amount("Price");
    if (auto p = common::numberProblem(NumberKind::Amount, price); !p.empty()) refuse(p);
    const double amount = price * qty;
    if (auto p = common::numberProblem(NumberKind::Amount, amount); !p.empty()) refuse(p);
    // The sum leaves out this line's stored amount, since the new one is added below: others of 90
    // and an amount of 25 are checked as 115. IS NOT is needed for a line with a null id, where <>
    // would match no row and the sum would come out as 0.
    const double others =
        data::queryScalar(c, "SELECT total(Amount) FROM d_z2 WHERE id_m = :m AND id IS NOT :id",
                          {{"m", returnId}, {"id", l.value("id")}})
            .toDouble();
    if (auto p = common::numberProblem(NumberKind::Amount, others + amount); !p.empty()) refuse(p);

    // No more comes back than the invoice sold, less what its returns already brought back;
    // never refunded above what was paid.
    if (fromInvoice) {
        static const detail::ReturnLimits limits{kSoldSql,         kReturnedSql,         kDearestPieceSql,
                                                 kItemNotSold,     kReturnBeyondSold,    kReturnAboveCharged,
                                                 kReturnAboveChargedTotal};
        detail::checkAgainstInvoice(c, limits, invoice, invoice, l, item, box, qty, price, amount, refuse);
    }
    // Whatever Amount the line arrived with is replaced by price times quantity, so the total adds
    // up checked values: 3 at 12.5 is stored as 37.5.
    l.setValue("Amount", Value(amount));
}

// The total is summed again from the stored lines instead of being adjusted by a difference, so it
// cannot drift, and a return without lines gets 0. Direct SQL keeps the header's own rules out of
// it.
void SalesReturns::rewriteTotal(const Value& returnId) {
    if (returnId.isNull()) return;
    data::queryScalar(
        m_dm.connection(),
        "UPDATE Looksys2 SET Tot = (SELECT total(Amount) FROM d_z2 WHERE id_m = :m) WHERE id = :m",
        {{"m", returnId}});
}

// Calls nest: addForShownInvoice posts the header inside one, and that post enters another through
// aroundPost. After a rollback the datasets would still show undone values, hence resync.
void SalesReturns::atomically(const std::function<void()>& f) {
    data::inUnitOfWork(m_dm.connection(), f, [this] { resync(); });
}

void SalesReturns::resync() {
    detail::rereadAfterRollback(header(), lines());
}

// --- the panel ---

void SalesReturns::showing() {
    auto& h = header();
    if (!h.active()) h.open();
    // The cursor stays put while a header is being edited, so a half-typed return is not left
    // behind.
    if (!editing(h)) h.last();
    if (!lines().active()) lines().open();
}

bool SalesReturns::locateReturnOfShownInvoice() {
    auto& sh = m_sales.header();
    if (!sh.active() || sh.isEmpty() || sh.isNull("id")) return false;
    const std::int64_t invoice = sh.integer("id");
    // The return the user stands on, when it is one of this invoice's.
    if (!header().active()) showing();
    if (invoiceOf() == invoice) return true;
    // no_doc is compared as text, in the same decimal form addForShownInvoice writes. When invoice
    // 118 has returns 7 and 9, the user is taken to 9.
    const Value last =
        data::queryScalar(m_dm.connection(), "SELECT max(id) FROM Looksys2 WHERE no_doc = :d",
                          {{"d", Value(std::to_string(invoice))}});
    if (last.isNull()) return false;
    // The pending line is posted while its own return is still current, before the cursor moves to
    // another one.
    if (editing(lines())) lines().post();
    return header().locate("id", last);
}

bool SalesReturns::addForShownInvoice() {
    if (data::queryScalar(m_dm.connection(), "SELECT EXISTS (SELECT 1 FROM Looksys)").toInt() ==
        0) {
        m_ui.warn(kNoSalesInvoices);
        return false;
    }
    // An invoice still being inserted is refused too, because the return must refer to a stored
    // one.
    auto& sh = m_sales.header();
    if (!sh.active() || sh.isEmpty() || sh.isNull("id") || sh.state() == DatasetState::Insert) {
        m_ui.inform(kNoInvoice);
        return false;
    }
    showing();
    auto& h = header();
    auto& l = lines();
    // Pending work on the previous return is stored before append leaves it, the line first and
    // then its header.
    if (editing(l)) l.post();
    if (editing(h)) h.post();
    try {
        atomically([&] {
            h.append();
            h.setValue("idDisplay", sh.value("idDisplay"));
            h.setValue("dateTran", Value(m_clock.today()));
            h.setValue("TimeTran", Value(m_clock.now()));
            h.setValue("NameSt", sh.value("NameSt"));
            h.setValue("notes", Value(returnNote(sh.text("dateTran"), sh.integer("id"))));
            h.setValue("StNo", sh.value("StNo"));
            h.post();
            // The return's number is read after the post, so the link to the invoice is written in
            // a second step. Sharing one unit of work, the header is not kept without its no_doc,
            // which the refund limits in checkLine depend on.
            data::queryScalar(
                m_dm.connection(), "UPDATE Looksys2 SET no_doc = :d, Tot = 0 WHERE id = :id",
                {{"d", Value(std::to_string(sh.integer("id")))}, {"id", h.value("id")}});
        });
    } catch (...) {
        // A failure may leave the new header half typed; it is cancelled so the dataset is usable
        // again, and the error still reaches the caller.
        if (h.state() == DatasetState::Insert) h.cancel();
        throw;
    }
    chooseItemLine();
    return true;
}

bool SalesReturns::addItem() {
    auto& h = header();
    if (!h.active() || h.isEmpty()) {
        m_ui.inform(kNoReturn);
        return false;
    }
    if (refuseIfPosted()) return false;
    return chooseItemLine();
}

bool SalesReturns::chooseItemLine() {
    const auto chosen = detail::askItemAndQuantity(m_dm, m_ui);
    if (!chosen) return false;
    const Value itemId = chosen->id;
    // Read after the dialogs, since it is the item search that sets the unit.
    const int unit = m_unitChoice();
    auto& c = m_dm.connection();
    const ItemRow row = readItem(c, itemId);
    if (unit == 1 && !row.hasBoxUnit()) {
        m_ui.warn(kNoBoxUnit);
        return false;
    }
    // Asked after the dialogs, which may have stayed open for a while; the check in addItem came
    // before them.
    if (refuseIfPosted()) return false;
    if (editing(lines())) lines().post();
    const auto invoice = invoiceOf();
    const std::int64_t type =
        invoice ? data::queryScalar(c, "SELECT id_master FROM Looksys WHERE id = :i",
                                    {{"i", integer(*invoice)}})
                      .toInt()
                : m_sales.header().integer("id_master");
    return appendLine([&](Dataset& l) {
        l.setValue("id_item", itemId);
        l.setValue("items", Value(common::trimmed(row.name.toString())));
        l.setValue("Qty", Value(chosen->qty));
        // A unit other than 0 or 1 leaves price and unit empty here, as an invoice type other than
        // 1 or 2 leaves the piece price empty. checkLine fills a price that is still missing when
        // the line is posted.
        if (unit == 0) {
            if (type == 1)
                l.setValue("Price", row.priceOne);
            else if (type == 2)
                l.setValue("Price", row.rate);
            l.setValue("ID_uNIT", row.unitOne);
        } else if (unit == 1) {
            const Value piece = type == 2 ? row.rate : row.priceOne;
            l.setValue("Price", row.priceBox.isNull() ? Value(piece.toDouble() * row.cap.toDouble())
                                                      : row.priceBox);
            l.setValue("ID_uNIT", row.unitBox);
            l.setValue("CAP", row.cap);
        }
        // Back at the price the customer paid: the invoice's own price where it sold the item in
        // this unit, else never above the dearest piece it charged (a box counting its pieces).
        if (invoice) {
            // ID_uNIT must be set by now, because the invoice's own price is looked up for that
            // unit.
            const Value charged = detail::firstLinePrice(c, "d_z", *invoice, itemId, l.value("ID_uNIT"));
            const Value dearest =
                charged.isNull() ? data::queryScalar(c, kDearestPieceSql,
                                                     {{"inv", integer(*invoice)}, {"item", itemId}})
                                 : Value();
            if (!charged.isNull()) {
                l.setValue("Price", charged);
            } else if (!dearest.isNull()) {
                // With a dearest piece of 2.5 and 12 in the box the ceiling is 30: a list price of
                // 32 comes down to 30, while 28 stays. A missing price becomes the ceiling.
                const double paid = dearest.toDouble() * (unit == 1 ? row.cap.toDouble() : 1.0);
                if (l.isNull("Price") || l.amount("Price") > paid) l.setValue("Price", Value(paid));
            }
        }
    });
}

bool SalesReturns::appendLine(const std::function<void(Dataset&)>& fill) {
    return detail::appendAndPost(lines(), fill);
}

bool SalesReturns::copySalesLine() {
    return copyLine(std::nullopt);
}

bool SalesReturns::copySalesLine(double qty) {
    return copyLine(qty);
}

bool SalesReturns::copyLine(std::optional<double> qty) {
    auto& sh = m_sales.header();
    auto& sl = m_sales.lines();
    if (!sh.active() || sh.isEmpty() || sh.isNull("id")) {
        m_ui.inform(kNoInvoice);
        return false;
    }
    if (!sl.active() || sl.isEmpty() || sl.isNull("id_item")) return false;
    // This may move the returns cursor to another return, so the posted check has to follow it.
    if (!locateReturnOfShownInvoice()) {
        m_ui.warn(kNoReturnForInvoice);
        return false;
    }
    if (refuseIfPosted()) return false;
    if (editing(lines())) lines().post();
    return appendLine([&](Dataset& l) {
        l.setValue("items", Value(common::trimmed(sl.text("items"))));
        l.setValue("id_item", sl.value("id_item"));
        // Without a quantity the whole line comes back. With 4 out of a line of 10 sold at 3, the
        // amount set below is 12; checkLine works it out again when the line is posted.
        l.setValue("Qty", qty ? Value(*qty) : sl.value("Qty"));
        l.setValue("Price", sl.value("Price"));
        l.setValue("Amount", qty ? Value(sl.amount("Price") * *qty) : sl.value("Amount"));
        // The unit and its pieces per box come back as they were sold.
        l.setValue("ID_uNIT", sl.value("ID_uNIT"));
        l.setValue("CAP", sl.value("CAP"));
    });
}

bool SalesReturns::postLine() {
    if (!editing(lines())) return false;
    lines().post();
    return true;
}

bool SalesReturns::deleteLine() {
    auto& l = lines();
    if (!l.active() || l.isEmpty()) return false;
    if (refuseIfPosted()) return false;
    const std::string question = common::trimmed(l.text("items")) + " " + kDeleteReturnLineQuestion;
    if (m_ui.confirm(question, Buttons::YesNo) != Answer::Yes) return false;
    // Joins the line's removal and the total that afterDelete rewrites into one unit of work.
    atomically([&] { detail::dropLine(l); });
    return true;
}

bool SalesReturns::post() {
    if (m_ui.confirm(kPostReturnQuestion, Buttons::OkCancel) != Answer::Ok) return false;
    auto& h = header();
    if (!h.active() || h.isEmpty()) {
        m_ui.inform(kNoReturn);
        return false;
    }
    if (refuseIfPosted()) return false;
    // Lets beforePost accept `ok`; the guard object ties that permission to this scope, so later
    // edits are refused again.
    detail::Raised r(m_posting);
    atomically([&] { detail::postHeaderField(lines(), h, "ok", Value(true)); });
    return true;
}

bool SalesReturns::deleteReturn() {
    auto& h = header();
    if (!h.active() || h.isEmpty()) {
        m_ui.inform(kNoReturn);
        return false;
    }
    // The code is asked for before the confirm question. Closing the dialog or typing a wrong code
    // ends here with nothing changed.
    const auto typed = m_ui.askText("PasswordDlg1", true);
    if (!typed) return false;
    if (!shell::checkCode(m_dm.connection(), shell::Code::Supervisor, *typed)) return false;
    const std::string question = std::string(kDeleteReturnQuestion) + " " + h.text("id") + "  " +
                                 kCustomerLabel + h.text("NameSt");
    if (m_ui.confirm(question, Buttons::YesNo) != Answer::Yes) return false;
    {
        detail::Raised r(m_deleting);
        atomically([&] {
            // Unposted edits are dropped rather than stored, since their rows are about to go.
            // Removing the header then runs beforeDelete, which deletes the lines.
            if (editing(lines())) lines().cancel();
            if (editing(h)) h.cancel();
            h.remove();
        });
    }
    // The lines were deleted by direct SQL, so their dataset has to be read again to stop showing
    // them.
    if (lines().active()) lines().refresh();
    return true;
}

} // namespace zumraqa::sales
