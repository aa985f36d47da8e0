/*
 * Runs a purchase invoice, held as a header row in Looksys1 with its lines in d_z1, by hanging
 * rules on the two datasets' events and building the screen's operations on top. The constructor
 * installs the hooks, so a row posted from the grid meets the same checks as one posted by an
 * operation. A line passes through checkLine, which fills its gaps and computes Amount, and then
 * through afterPost into writeTot, which sums the stored lines into the header's Tot. Flags in
 * Impl tell a hook that the change comes from a known operation. Hooks refuse by warning and
 * throwing AbortOperation.
 */
#include "supply.h"

#include "accounts/account_rules.h"
#include "common/amount_words.h"
#include "common/dates.h"
#include "common/limits.h"
#include "common/text.h"
#include "sales/document_rules.h"
#include "data/schema.h"
#include "shell/database_setup.h"

#include <cmath>
#include <exception>

namespace zumraqa::sales {

using data::Dataset;
using data::DatasetEvent;
using data::DatasetState;
using data::Value;
using shell::Answer;
using shell::Buttons;

namespace {

using detail::editing;
using detail::ItemRow;
using detail::Raised;

// A rate is kept only as a positive, finite number.
bool goodRate(const Value& v) {
    // Null passes because an invoice without a rate is one in local currency.
    if (v.isNull()) return true;
    const double r = v.toDouble();
    // The upper bound is included: 0 and -2 are refused, 0.5 and 1000000 are kept, 1000000.01 is
    // refused.
    return std::isfinite(r) && r > 0 && r <= kMaxRate;
}

} // namespace

// The supply invoice's own state: the switches its operations raise for the rules, and the
// watch that keeps the lines' local values in step with the header's rate.
class Supply::Impl : public data::DatasetObserver {
public:
    explicit Impl(Supply& s) : m_s(s) {}

    void datasetChanged(Dataset& ds, DatasetEvent ev) override {
        // Moving to another invoice changes the current rate just as typing does, so scrolling and
        // reloading are followed too.
        if (ev != DatasetEvent::FieldChanged && ev != DatasetEvent::Scrolled && ev != DatasetEvent::DataChanged)
            return;
        if (!ds.active()) return;
        // An empty header has no row to read from, except while a first one is being typed.
        const Value rate = ds.isEmpty() && !editing(ds) ? Value() : ds.value("Rate");
        // The separate null test makes going from a rate to none, or back, count as a change
        // whatever the comparison makes of null.
        if (rate == m_rate && rate.isNull() == m_rate.isNull()) return;
        m_rate = rate;
        // The local prices are calculated from the header's rate: the line shown is worked
        // out again (the others are as they are painted).
        auto& l = m_s.lines();
        // Scrolling and reloading stop at remembering the rate; only a field change recalculates.
        // A line in edit state is left alone, since rereading it would cut across values not yet
        // stored.
        if (l.active() && !editing(l) && ev == DatasetEvent::FieldChanged) {
            try {
                l.refresh();
            } catch (...) {
            }
        }
    }

    Supply& m_s;
    Value m_rate;
    // While this is down, the header's beforePost refuses an ok that differs from the stored one.
    bool posting = false;  // post() sets ok
    // Lets the header's beforeEdit and beforePost accept a posted invoice, and skips the
    // comparison with the returns, as nothing but Tot is being set.
    bool totOnly = false;  // the total rewritten, on a posted invoice too
    // While this is up, the line hooks skip their posted and returns checks and leave Tot alone,
    // because the header is going as well.
    bool deleting = false; // deleteInvoice() removes the header with its lines
    // The total was written under a header still being edited: a cancel reads it again.
    bool totUnderPending = false;

    // --- checks the operations and the rules share ---
    bool hasInvoice() const {
        // A header being inserted into an empty table already counts as an invoice, though nothing
        // is stored yet.
        const auto& h = m_s.header();
        return h.active() && (editing(h) || !h.isEmpty());
    }
    bool refuseWithoutInvoice() {
        if (hasInvoice()) return false;
        m_s.m_ui.inform(kNoSupplyInvoice);
        return true;
    }
    // Asks the database by id and not the header's buffer, where ok may have been changed without
    // being stored.
    bool storedPosted(const Value& id) {
        return detail::storedPosted(m_s.m_dm.connection(), "Looksys1", id);
    }
    bool refuseIfPosted() {
        if (!detail::headerPosted(m_s.m_dm.connection(), "Looksys1", m_s.header())) return false;
        m_s.m_ui.warn(kSupplyPosted);
        return true;
    }
    // Purchase returns were made from the invoice: what they send back rests on its lines.
    bool hasReturns(const Value& invoiceId) {
        return detail::hasReturns(m_s.m_dm.connection(), "Looksys3", invoiceId);
    }
    // What a purchase return copied from its invoice: the account, payment method, date,
    // currency and rate. True when the header being saved changes any of them.
    bool returnsKeepChanged(const Dataset& d) {
        // Reads the stored row afresh, because the dataset's buffer already holds the new values
        // when beforePost runs.
        auto st = m_s.m_dm.connection().prepare(
            "SELECT StNo, idDisplay, dateTran, Type_Currency, Rate FROM Looksys1 WHERE id = :id");
        st->bind("id", d.value("id"));
        if (!st->step()) return false;
        // The names must stay in the order of the SELECT's columns: k indexes both, and k == 2
        // below relies on dateTran being third.
        const char* const fields[] = {"StNo", "idDisplay", "dateTran", "Type_Currency", "Rate"};
        for (int k = 0; k < 5; ++k) {
            const Value stored = st->column(k);
            const Value now = d.value(fields[k]);
            // Filling an empty field or clearing a filled one is a change; two nulls are equal and
            // are skipped by the next line. A stored null rate against a typed 3.75 returns true
            // here.
            if (stored.isNull() != now.isNull()) return true;
            if (stored.isNull()) continue;
            // The date is compared as text and the other four as numbers, so a difference in how a
            // number is written, such as 4 against 4.0, is not taken for a change.
            if (k == 2 ? stored.toString() != now.toString() : stored.toDouble() != now.toDouble()) return true;
        }
        return false;
    }
    // The rate and currency purchase returns copied stay: refused as they are typed.
    bool refuseIfReturned() {
        auto& h = m_s.header();
        // A header still being inserted has no stored row that a return could have been made from,
        // so the query is skipped.
        if (h.state() == DatasetState::Insert || !hasReturns(h.value("id"))) return false;
        m_s.m_ui.warn(kSupplyKeepsReturns);
        return true;
    }
    bool isSupplier(const Value& account) {
        // Accounts live in the STUDENT table, where no_st matches the header's StNo; type_class
        // decides whether one is a supplier.
        return data::queryScalar(m_s.m_dm.connection(), "SELECT type_class FROM STUDENT WHERE no_st = :n",
                                 {{"n", account}})
                   .toInt() == accounts::kSuppliersType;
    }
    bool refuseQuantity(double qty) {
        const std::string problem = common::numberProblem(common::NumberKind::Quantity, qty);
        if (problem.empty()) return false;
        m_s.m_ui.warn(problem);
        return true;
    }

    ItemRow item(const Value& id) { return detail::readItem(m_s.m_dm.connection(), id); }

    // A line priced from its item as the buyer starts from: the piece or the box price and
    // unit (a box without a box price counts its pieces), the item's name.
    static void priceLine(Dataset& l, const ItemRow& it, int unit) {
        // Works on a line in edit or insert state and leaves Qty and Amount alone: the caller sets
        // Qty, may overwrite Price, and checkLine computes Amount when the line is posted.
        l.setValue("id_item", it.id);
        l.setValue("Price", it.priceOne);
        if (unit == 0) {
            l.setValue("ID_uNIT", it.unitOne);
        } else if (unit == 1) {
            // With a piece price of 2.5, a CAP of 12 and no box price, the box costs 30. A unit
            // other than 0 or 1 keeps the piece price and sets no unit.
            l.setValue("Price", it.priceBox.isNull() ? Value(it.priceOne.toDouble() * it.cap.toDouble())
                                                     : it.priceBox);
            l.setValue("ID_uNIT", it.unitBox);
            l.setValue("CAP", it.cap);
        }
        l.setValue("items", Value(common::trimmed(it.name.toString())));
    }

    // What every line must be before it is stored, whichever path posts it.
    void checkLine(Dataset& l) {
        // Called from the lines' beforePost, so throwing keeps the row from being stored. Besides
        // refusing, it completes the line: CAP, Price and items are filled when missing, and
        // Amount is overwritten each time.
        auto& ui = m_s.m_ui;
        const auto refuse = [&](const std::string& text) {
            ui.warn(text);
            throw data::AbortOperation();
        };
        // Tested first because the checks below look the invoice up by this id.
        if (l.isNull("id_m")) {
            ui.inform(kNoSupplyInvoice);
            throw data::AbortOperation();
        }
        if (storedPosted(l.value("id_m"))) refuse(kSupplyPosted);
        // Only changes to an existing line are refused here; an invoice with returns can still
        // take new lines, since no return rests on those.
        if (l.state() == DatasetState::Edit && hasReturns(l.value("id_m"))) refuse(kSupplyLineHasReturns);
        const ItemRow it = item(l.value("id_item"));
        if (!it.found) refuse(kNoItemChosen);
        if (l.isNull("Qty")) refuse(kBadQuantity);
        using common::NumberKind;
        const double qty = l.amount("Qty");
        if (auto p = common::numberProblem(NumberKind::Quantity, qty); !p.empty()) refuse(p);
        const bool box = it.isBoxLine(l.value("ID_uNIT"));
        if (box && !it.hasBoxUnit()) refuse(kNoBoxUnit);
        // A CAP already on the line is kept, even when the item's own has changed since.
        if (box && l.isNull("CAP")) l.setValue("CAP", it.cap);
        // A line typed in the grid without a price starts from the item's, as the search's.
        if (l.isNull("Price")) l.setValue("Price", box && !it.priceBox.isNull() ? it.priceBox : it.priceOne);
        // Reached when the item has no price either; the line then counts as zero in the total.
        if (l.isNull("Price")) l.setValue("Price", Value(0.0));
        if (common::trimmed(l.text("items")).empty())
            l.setValue("items", Value(common::trimmed(it.name.toString())));
        const double price = l.amount("Price");
        if (auto p = common::numberProblem(NumberKind::Amount, price); !p.empty()) refuse(p);
        // What enters stock: a box line's pieces.
        if (box) {
            const double cap = l.amount("CAP");
            // Five boxes with a CAP of 12 are checked as 60 pieces, so a quantity that passed as
            // boxes can still be refused here.
            if (auto p = common::numberProblem(NumberKind::Quantity, qty * cap); !p.empty()) refuse(p);
        }
        // Price and Qty are both in the line's own unit: 5 boxes at 30 make 150, and CAP plays no
        // part.
        const double amount = price * qty;
        if (auto p = common::numberProblem(NumberKind::Amount, amount); !p.empty()) refuse(p);
        // Sums the invoice's other lines so that the new total can be checked before anything is
        // stored. With stored lines of 100 and 50, changing the 50 to 80 tests 180. IS NOT is
        // needed for a new line whose id is null: a plain != against null would match no row and
        // leave the other lines out.
        const double others =
            data::queryScalar(m_s.m_dm.connection(),
                              "SELECT total(Amount) FROM d_z1 WHERE id_m = :m AND id IS NOT :id",
                              {{"m", l.value("id_m")}, {"id", l.value("id")}})
                .toDouble();
        if (auto p = common::numberProblem(NumberKind::Amount, others + amount); !p.empty()) refuse(p);
        l.setValue("Amount", Value(amount));
    }

    double storedTotal(const Value& id) {
        if (id.isNull()) return 0;
        // SQLite's total() gives 0.0 when there are no rows, where sum() would give null. Lines
        // still being typed are not counted.
        return data::queryScalar(m_s.m_dm.connection(), "SELECT total(Amount) FROM d_z1 WHERE id_m = :m",
                                 {{"m", id}})
            .toDouble();
    }

    void rereadSum() {
        auto& q = *m_s.m_sum;
        if (q.active())
            q.refresh();
        else
            q.open();
    }

    // Tot := the sum of the invoice's lines, stored. A header being edited keeps it in its
    // buffer too, its other changes still pending.
    void writeTot() {
        // Runs after a line is posted or deleted, and on save and print. It needs the line change
        // to be stored already, because the sum is read from the table.
        auto& h = m_s.header();
        if (!h.active() || (h.isEmpty() && !editing(h))) return;
        const Value id = h.value("id");
        if (id.isNull()) return;
        const double total = storedTotal(id);
        rereadSum();
        if (editing(h)) {
            // Posting the header here would store changes the user has not confirmed, so the total
            // goes straight to the table. The buffer gets it as well, so that a later post of the
            // header does not put the old Tot back.
            h.setValue("Tot", Value(total));
            data::queryScalar(m_s.m_dm.connection(), "UPDATE Looksys1 SET Tot = :t WHERE id = :id",
                              {{"t", Value(total)}, {"id", id}});
            // cancel() looks at this to know that the row it falls back to has an outdated Tot.
            totUnderPending = true;
            return;
        }
        // An unchanged total causes no header post; the tolerance absorbs rounding in the
        // floating-point sum.
        if (!h.isNull("Tot") && std::abs(h.amount("Tot") - total) < 1e-9) return;
        // Without this flag, beforeEdit and beforePost would refuse the rewrite on a posted
        // invoice.
        Raised r(totOnly);
        h.edit();
        h.setValue("Tot", Value(total));
        h.post();
    }
};

Supply::Supply(data::DataModule& dm, shell::Interaction& ui, std::function<std::int64_t()> userId, Clock clock)
    : m_dm(dm), m_ui(ui), m_userId(std::move(userId)), m_clock(std::move(clock)) {
    m_impl = std::make_unique<Impl>(*this);
    // The query stays in the data module when a Supply is destroyed, so a later one picks it up
    // and does not add a second under the same name.
    if (auto* existing = dynamic_cast<data::QueryDataset*>(dm.dataset("ABSQuery_sum1"))) {
        m_sum = existing;
    } else {
        m_sum = dm.addQuery("ABSQuery_sum1", "select sum(amount) as s\nfrom d_z1\nwhere id_m=:id");
        m_sum->setFieldType("s", data::FieldType::Amount);
        // The :id parameter follows the header's current row, which makes the sum that of the
        // invoice shown.
        m_sum->setParamSource(dm.Ds_Looksys1);
        m_sum->addCalculatedField("display_DL", data::FieldType::Text, 100);
        m_sum->onCalcFields = [](Dataset& q) { q.setValue("display_DL", Value(common::A1(q.amount("s")))); };
        dm.addSource("Ds_ABSQuery_sum1", m_sum);
    }
    // Until setUnitChoice supplies a function, items are added by the piece.
    m_unitChoice = [] { return 0; };

    auto& h = header();
    auto& l = lines();
    // The hooks below keep references to this object and to Impl, which is why the destructor has
    // to take them off again.
    Impl& im = *m_impl;
    h.onNewRecord = [this](Dataset& d) {
        d.setValue("dateTran", Value(m_clock.today()));
        d.setValue("user_id", Value(static_cast<long long>(m_userId())));
    };
    // Posted means locked: only the total follows its lines (for the print).
    h.beforeEdit = [this, &im](Dataset& d) {
        if (!im.totOnly && d.flag("ok")) {
            m_ui.warn(kSupplyPosted);
            throw data::AbortOperation();
        }
    };
    h.beforePost = [this, &im](Dataset& d) {
        // Read from the table, since the buffer's ok may be the very thing that changed. A new
        // header has no stored state and counts as not posted.
        const bool wasPosted = d.state() == DatasetState::Edit && im.storedPosted(d.value("id"));
        if (wasPosted && !im.totOnly) {
            m_ui.warn(kSupplyPosted);
            throw data::AbortOperation();
        }
        // Only post() may change ok. Ticking it on an open invoice gets the message to post
        // through the button; clearing it on a posted one gets the posted message.
        if (!im.posting && d.flag("ok") != wasPosted) {
            m_ui.warn(wasPosted ? kSupplyPosted : kPostThroughButton);
            throw data::AbortOperation();
        }
        if (!goodRate(d.value("Rate"))) {
            m_ui.warn(kBadRate);
            throw data::AbortOperation();
        }
        if (!d.isNull("dateTran") && !common::isDate(d.text("dateTran"))) {
            m_ui.warn(kBadDate);
            throw data::AbortOperation();
        }
        // The cheap tests come first, so the database is asked only for a real edit of an existing
        // header.
        if (d.state() == DatasetState::Edit && !im.totOnly && im.hasReturns(d.value("id")) &&
            im.returnsKeepChanged(d)) {
            m_ui.warn(kSupplyKeepsReturns);
            throw data::AbortOperation();
        }
        // A missing supplier is let through so that an unfinished invoice can be saved; post() is
        // where it becomes compulsory.
        if (d.integer("idDisplay") == shell::codes::kPayOnAccount && !d.isNull("StNo") && !im.isSupplier(d.value("StNo"))) {
            m_ui.warn(kNotSupplier);
            throw data::AbortOperation();
        }
    };
    h.beforeDelete = [this, &im](Dataset& d) {
        // deleteInvoice() makes the same checks before its question; these cover a header deleted
        // by any other route.
        if (im.storedPosted(d.value("id"))) {
            m_ui.warn(kSupplyPosted);
            throw data::AbortOperation();
        }
        if (im.hasReturns(d.value("id"))) {
            m_ui.warn(kSupplyHasReturns);
            throw data::AbortOperation();
        }
        // The line being typed belongs to the invoice that is going, so it is dropped before its
        // stored neighbours are.
        if (editing(lines())) lines().cancel();
        // Deleting by SQL does not run the lines' own dataset hooks, so Tot is not rewritten for
        // each line removed.
        data::queryScalar(m_dm.connection(), "DELETE FROM d_z1 WHERE id_m = :m", {{"m", d.value("id")}});
    };
    h.aroundPost = [this](Dataset&, const std::function<void()>& post) { atomically(post); };
    h.addObserver(m_impl.get());

    l.beforeInsert = [this, &im](Dataset&) {
        auto& h = header();
        if (im.refuseWithoutInvoice()) throw data::AbortOperation();
        if (im.refuseIfPosted()) throw data::AbortOperation();
        // A line belongs to a stored invoice: a header being typed is posted first.
        if (editing(h)) h.post();
    };
    // Shared by editing and deleting a line: both are refused once the invoice is posted or has
    // returns.
    const auto keepReturned = [this, &im](Dataset& d) {
        if (im.deleting) return;
        if (im.refuseIfPosted()) throw data::AbortOperation();
        if (im.hasReturns(d.value("id_m"))) {
            m_ui.warn(kSupplyLineHasReturns);
            throw data::AbortOperation();
        }
    };
    l.beforeEdit = keepReturned;
    l.beforeDelete = keepReturned;
    l.beforePost = [&im](Dataset& d) { im.checkLine(d); };
    l.afterPost = [this, &im](Dataset& d) {
        // Taken before writeTot, whose header post can move the lines to another row.
        const Value id = d.value("id");
        im.writeTot();
        // Posting the header reads the lines again from the first; stay on the posted one.
        if (!id.isNull() && !(d.value("id") == id)) d.locate("id", id);
    };
    l.afterDelete = [&im](Dataset&) {
        if (!im.deleting) im.writeTot();
    };
    // Without a rate, or with a rate of 0, the local fields are left unset. With Price 10, Qty 4
    // and a rate of 3.75, Price_Local is 37.5 and Tot_Local is 150.
    l.onCalcFields = [this](Dataset& d) {
        const auto& h = header();
        if (!h.active()) return;
        const Value rate = h.value("Rate");
        if (rate.isNull() || rate.toDouble() == 0) return;
        const double r = rate.toDouble();
        const double local = d.amount("Price") * r;
        d.setValue("Rate", Value(r));
        d.setValue("Price_Local", Value(local));
        d.setValue("Tot_Local", Value(d.amount("Qty") * local));
    };
    // A line and the total it rewrites land together, whichever path posts the line.
    l.aroundPost = [this](Dataset&, const std::function<void()>& post) { atomically(post); };
}

// The datasets belong to the data module and outlive this object, so the observer and the hooks
// must go before m_impl is freed; a later event would otherwise call into a destroyed object.
Supply::~Supply() {
    auto& h = header();
    auto& l = lines();
    h.removeObserver(m_impl.get());
    detail::removeDocumentRules(h, l);
    l.onCalcFields = nullptr;
}

// Calls nest: save(), for example, posts lines inside its own unit, and their aroundPost hook
// comes through here again.
void Supply::atomically(const std::function<void()>& f) {
    // After a rollback the lines, the header and the sum may show rows no longer stored.
    data::inUnitOfWork(m_dm.connection(), f, [this] { detail::rereadAfterRollback(header(), lines(), m_sum); });
}

// --- screen events ---

void Supply::created() {
    m_dm.X = 7;
    auto& acc = *m_dm.ABSTable_Accounts;
    acc.setFiltered(false);
    acc.setFiltered(true);
}

void Supply::showing() {
    auto& h = header();
    if (!h.active()) h.open();
    // A header being typed keeps its place, since moving to the last invoice would leave the row
    // under edit.
    if (!editing(h)) h.last();
    if (!lines().active()) lines().open();
    activated();
}

void Supply::activated() {
    if (!m_sum->active()) m_sum->open();
}

bool Supply::posted() const {
    const auto& h = *m_dm.ABSTable_Looksys1;
    return h.active() && !h.isEmpty() && h.flag("ok");
}

bool Supply::pending() const {
    const auto& h = *m_dm.ABSTable_Looksys1;
    const auto& l = *m_dm.ABSTable_D_z1;
    return (h.active() && editing(h)) || (l.active() && editing(l));
}

// --- the document ---

bool Supply::create() {
    auto& h = header();
    if (!h.active()) showing();
    // What was being typed on the invoice shown is stored first, the line before its header.
    atomically([&] {
        if (editing(lines())) lines().post();
        if (editing(h)) h.post();
    });
    auto& pay = *m_dm.Type_Pay;
    if (!pay.active()) pay.open();
    // With no payment methods defined, the new header starts with idDisplay null.
    const Value method = pay.isEmpty() ? Value() : pay.value("id");
    h.append();
    try {
        h.setValue("dateTran", Value(m_clock.today()));
        h.setValue("TimeTran", Value(m_clock.now()));
        h.setValue("idDisplay", method);
        h.post();
    } catch (...) {
        // A header that could not be stored is dropped, so no half-made invoice stays in insert
        // state. The state is tested because the failure may already have ended the insert.
        if (h.state() == DatasetState::Insert) h.cancel();
        throw;
    }
    // The flag spoke of the previous invoice; left up, it would make a later cancel() reread this
    // one for nothing.
    m_impl->totUnderPending = false;
    m_impl->rereadSum();
    return true;
}

void Supply::edit() {
    if (m_impl->refuseWithoutInvoice() || m_impl->refuseIfPosted()) return;
    header().edit();
}

void Supply::save() {
    auto& h = header();
    if (!m_impl->hasInvoice()) return;
    // A posted invoice has nothing to save: its lines and total are final.
    if (!editing(h) && !editing(lines()) && posted()) {
        m_ui.warn(kSupplyPosted);
        return;
    }
    // Posting the line puts the new total into the pending header's buffer, and the header post
    // then stores it. The last call catches a Tot that was out of step although no line was
    // pending.
    atomically([&] {
        if (editing(lines())) lines().post();
        if (editing(h)) h.post();
        m_impl->writeTot();
    });
    m_impl->totUnderPending = false;
}

void Supply::cancel() {
    auto& h = header();
    auto& l = lines();
    if (l.active() && editing(l)) l.cancel();
    if (h.active() && editing(h)) h.cancel();
    // A total written while the header was being edited is the stored one: show it.
    if (m_impl->totUnderPending && h.active()) {
        m_impl->totUnderPending = false;
        h.refresh();
    }
}

bool Supply::post() {
    if (m_ui.confirm(kPostSupplyQuestion, Buttons::OkCancel) != Answer::Ok) return false;
    if (m_impl->refuseWithoutInvoice()) return false;
    if (m_impl->refuseIfPosted()) return false;
    {
        auto& h = header();
        // Checked on the header's current values, typed but unsaved ones included, and before the
        // unit of work starts, so a refusal stores nothing.
        if (h.integer("idDisplay") == shell::codes::kPayOnAccount && h.isNull("StNo")) {
            m_ui.warn(kNoSupplierOnAccount);
            return false;
        }
    }
    Raised r(m_impl->posting);
    atomically([&] {
        // The pending line has to go first: once ok is stored, checkLine refuses every line of the
        // invoice.
        if (editing(lines())) lines().post();
        auto& h = header();
        h.edit();
        h.setValue("ok", Value(true));
        // Summed after the line above is stored, so ok and the final total are written in the same
        // header post.
        h.setValue("Tot", Value(m_impl->storedTotal(h.value("id"))));
        h.post();
    });
    m_impl->totUnderPending = false;
    m_impl->rereadSum();
    return true;
}

bool Supply::deleteInvoice() {
    auto& h = header();
    if (!h.active() || (h.isEmpty() && !editing(h))) {
        m_ui.inform(kNoSupplyInvoice);
        return false;
    }
    // A header never stored can be neither posted nor returned against, so only the confirmation
    // applies to it.
    if (h.state() != DatasetState::Insert) {
        if (m_impl->refuseIfPosted()) return false;
        if (m_impl->hasReturns(h.value("id"))) {
            m_ui.warn(kSupplyHasReturns);
            return false;
        }
    }
    if (m_ui.confirm(kDeleteSupplyQuestion, Buttons::YesNo) != Answer::Yes) return false;
    Raised r(m_impl->deleting);
    atomically([&] {
        if (editing(lines())) lines().cancel();
        // An unsaved header has nothing in the tables, so cancelling the insert is the whole
        // deletion.
        if (h.state() == DatasetState::Insert) {
            h.cancel();
            return;
        }
        if (editing(h)) h.cancel();
        // The header's beforeDelete hook removes the lines, inside this same unit of work.
        h.remove();
    });
    m_impl->totUnderPending = false;
    // The lines went by SQL behind the dataset's back, so it has to be read again to stop showing
    // them.
    if (lines().active()) lines().refresh();
    if (m_sum->active()) m_sum->refresh();
    return true;
}

void Supply::chooseSupplier() {
    if (m_impl->refuseIfPosted()) return;
    if (m_ui.showModal("F_SearchByNameAcc") != Answer::Ok) return;
    auto& h = header();
    h.edit();
    // Number and name must both be filled for the header to stay as it is; a number with an empty
    // name is still replaced from the search's row.
    if (!h.isNull("StNo") && !h.text("NameSt").empty()) return;
    auto& find = *m_dm.ABSQuery_find;
    if (!find.active() || find.isEmpty()) return;
    h.setValue("StNo", find.value("no_st"));
    h.setValue("NameSt", find.value("name_st"));
}

void Supply::changePayType() {
    if (m_impl->refuseIfPosted()) return;
    if (m_ui.showModal("F_type_pay") != Answer::Ok) return;
    header().edit();
    header().setValue("idDisplay", m_dm.Type_Pay->value("id"));
}

bool Supply::setRate(const std::string& text) {
    if (m_impl->refuseWithoutInvoice() || m_impl->refuseIfPosted() || m_impl->refuseIfReturned()) return false;
    Value rate;
    if (!common::trimmed(text).empty()) {
        // Parsed and checked before the header enters edit state, so a refused text leaves it
        // untouched. Blank text skips this and clears the rate, while "abc" and "0" are refused.
        const auto n = common::parseNumber(text);
        if (!n || !goodRate(Value(*n))) {
            m_ui.warn(kBadRate);
            return false;
        }
        rate = Value(*n);
    }
    header().edit();
    header().setValue("Rate", rate);
    return true;
}

void Supply::setCurrency(std::optional<std::int64_t> currencyId) {
    if (m_impl->refuseWithoutInvoice() || m_impl->refuseIfPosted() || m_impl->refuseIfReturned()) return;
    header().edit();
    header().setValue("Type_Currency",
                      currencyId ? Value(static_cast<long long>(*currencyId)) : Value());
}

void Supply::setDocumentNumber(const std::string& noDoc) {
    if (m_impl->refuseWithoutInvoice() || m_impl->refuseIfPosted()) return;
    header().edit();
    header().setValue("no_doc", Value(common::trimmed(noDoc)));
}

void Supply::preparePrint() {
    if (!m_impl->hasInvoice()) return;
    auto& h = header();
    atomically([&] {
        // On a posted invoice the pending rows are not posted, and writeTot alone corrects the
        // total under its own flag.
        if (!posted()) {
            if (editing(lines())) lines().post();
            if (editing(h)) h.post();
        }
        m_impl->writeTot();
    });
    m_impl->totUnderPending = false;
}

// --- lines ---

void Supply::enterLines() {
    // Lines need the id of a stored header; addItems() and addLine() call this for the same reason
    // before they append.
    if (editing(header())) atomically([&] { header().post(); });
}

int Supply::addItems() {
    int added = 0;
    for (;;) {
        // Tested again on each round. Lines stored in earlier rounds stay when a later one is
        // refused or given up, since each was posted in its own unit of work.
        if (m_impl->refuseWithoutInvoice() || m_impl->refuseIfPosted()) break;
        const auto chosen = detail::askItemAndQuantity(m_dm, m_ui);
        if (!chosen) break;
        const int unit = m_unitChoice();
        const ItemRow it = m_impl->item(chosen->id);
        if (!it.found) {
            m_ui.warn(kNoItemChosen);
            break;
        }
        if (unit == 1 && !it.hasBoxUnit()) {
            m_ui.warn(kNoBoxUnit);
            break;
        }
        enterLines();
        auto& l = lines();
        if (!editing(l)) l.append();
        try {
            Impl::priceLine(l, it, unit);
            l.setValue("Qty", Value(chosen->qty));
            l.post();
        } catch (const data::AbortOperation&) {
            // Refused by the line's check, which said why.
            if (editing(l)) l.cancel();
            break;
        } catch (...) {
            // Anything other than a refusal goes on to the caller, but the half-filled line is
            // dropped first.
            if (editing(l)) l.cancel();
            throw;
        }
        ++added;
        if (m_ui.confirm(kAnotherItemQuestion, Buttons::OkCancel) != Answer::Ok) break;
    }
    return added;
}

bool Supply::addLine(std::int64_t itemId, double qty, std::optional<double> price, int unit) {
    if (m_impl->refuseWithoutInvoice() || m_impl->refuseIfPosted()) return false;
    // All the arguments are checked before enterLines(), so a refused call does not post a pending
    // header as a side effect.
    if (m_impl->refuseQuantity(qty)) return false;
    const ItemRow it = m_impl->item(Value(static_cast<long long>(itemId)));
    if (!it.found) {
        m_ui.warn(kNoItemChosen);
        return false;
    }
    if (unit == 1 && !it.hasBoxUnit()) {
        m_ui.warn(kNoBoxUnit);
        return false;
    }
    if (price) {
        if (auto p = common::numberProblem(common::NumberKind::Amount, *price); !p.empty()) {
            m_ui.warn(p);
            return false;
        }
    }
    enterLines();
    auto& l = lines();
    // A line left open in the grid is stored first, so that the new one does not take its place.
    if (editing(l)) l.post();
    return detail::appendAndPost(l, [&](Dataset& line) {
        Impl::priceLine(line, it, unit);
        // Must follow priceLine, which would overwrite it. For a box line the given price is that
        // of the whole box.
        if (price) line.setValue("Price", Value(*price));
        line.setValue("Qty", Value(qty));
    });
}

bool Supply::postLine() {
    return detail::postTypedLine(lines());
}

bool Supply::deleteLine() {
    auto& l = lines();
    if (!l.active() || (l.isEmpty() && !editing(l))) return false;
    if (m_impl->refuseIfPosted()) return false;
    // A line still being inserted was never stored, so no return can rest on it and it can be
    // dropped freely.
    if (l.state() != DatasetState::Insert && m_impl->hasReturns(l.value("id_m"))) {
        m_ui.warn(kSupplyLineHasReturns);
        return false;
    }
    const std::string question = l.text("Lookup_item") + " " + kDeleteSupplyLineQuestion;
    if (m_ui.confirm(question, Buttons::YesNo) != Answer::Yes) return false;
    // The line and the total it leaves land together.
    atomically([&] { detail::dropLine(l); });
    return true;
}

double Supply::total() {
    const auto& h = header();
    // Only stored lines are counted; one being typed enters the total once it is posted.
    if (!h.active() || h.isEmpty()) return 0;
    return m_impl->storedTotal(h.value("id"));
}

double Supply::localTotal() {
    const double t = total();
    const auto& h = header();
    if (!h.active() || h.isEmpty()) return t;
    // Uses the rate in the header's buffer, so one typed but not yet saved already counts.
    return data::bookValue(t, h.amount("Rate"));
}

} // namespace zumraqa::sales
