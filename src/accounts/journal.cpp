/*
 * Keeps double-entry journal entries consistent across two shared datasets, TranMaster for the
 * entries and TranDetails for their lines. The constructor hooks rules into the datasets'
 * handlers, so edits made through those datasets meet the same checks as the operations here. The
 * rules judge an entry by what the file holds, and a refusal is a warning followed by
 * AbortOperation, which the operations turn into false or none. An entry passes through two flags
 * in order: save checks the stored lines and sets `Balanced`, a changed line clears it again, and
 * post sets `ok`, after which the rules refuse changes. The `saving` and `posting` members tell
 * the entry's rules which operation is at work.
 */
#include "journal.h"

#include "common/dates.h"
#include "common/limits.h"
#include "common/raised.h"
#include "common/text.h"
#include "data/data_module.h"
#include "data/errors.h"
#include "data/table_dataset.h"
#include "dataset_hooks.h"
#include "shell/interaction.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace zumraqa::accounts {

using common::Raised;
using data::Dataset;
using data::DatasetState;
using data::Value;
using shell::Answer;
using shell::Buttons;

namespace {

constexpr std::size_t kNotesChars = 100;
// Ordered by level: index i holds the id of level i + 1, which chooseAccount and addLine rely on
// when they fill a line.
constexpr const char* kAccountFields[4] = {"Accid1", "Accid2", "Accid3", "Accid4"};

Value integer(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

bool editing(const Dataset& d) {
    return d.state() == DatasetState::Edit || d.state() == DatasetState::Insert;
}

// An amount in whole millionths: sums of these are exact, whatever their order.
std::int64_t micros(double v) {
    // With doubles 0.1 + 0.2 is not exactly 0.3, but 100000 + 200000 is exactly 300000. The value
    // must be finite, since llround gives no defined result for NaN or infinity; addLine tests
    // that before calling this.
    return std::llround(v * 1e6);
}
// Millionths rounded to thousandths, halves away from zero.
std::int64_t thousandths(std::int64_t micro) {
    // 1499 gives 1, 1500 gives 2 and -1500 gives -2. The negative branch mirrors the positive one
    // because integer division truncates toward zero.
    return micro >= 0 ? (micro + 500) / 1000 : -((-micro + 500) / 1000);
}

// Three decimals, so the totals in the unbalanced message show the precision at which
// entryProblems compares them.
std::string amountText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// The account a line names: the ids set (0 or empty below its level) and the deepest of them.
ChartKey accountOf(const Value ids[4]) {
    ChartKey k;
    const std::int64_t v[4] = {ids[0].toInt(), ids[1].toInt(), ids[2].toInt(), ids[3].toInt()};
    k.id1 = v[0];
    k.id2 = v[1];
    k.id3 = v[2];
    k.id4 = v[3];
    // Searches from the deepest level up: ids 4, 12, 0, 0 stop at i = 1 and give level 2. When all
    // four are 0 the level keeps ChartKey's default, and readEntry then looks up no name.
    for (int i = 3; i >= 0; --i)
        if (v[i] != 0) {
            k.level = i + 1;
            break;
        }
    return k;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : "\n") + p;
    return out;
}

// What the file holds of an entry now.
struct StoredEntry {
    bool exists = false, balanced = false, posted = false;
};

// Reads the file rather than the dataset, whose copy may be older. A null id or a missing row
// gives all flags false, so a caller to whom "not posted" and "not there" differ must test
// `exists` as well.
StoredEntry storedEntry(data::Connection& c, const Value& id) {
    StoredEntry s;
    if (id.isNull()) return s;
    auto st = c.prepare("SELECT Balanced, ok FROM TranMaster WHERE id = :id");
    st->bind("id", id);
    if (!st->step()) return s;
    s.exists = true;
    s.balanced = st->column(0).toBool();
    s.posted = st->column(1).toBool();
    return s;
}

} // namespace

// --- checking and reading entries ---

std::vector<std::string> entryProblems(const std::vector<JournalLine>& lines) {
    // Collects the problems instead of stopping at the first, so one warning can list them
    // together. An empty entry yields just the two-lines message, as its totals are both 0.
    std::vector<std::string> out;
    if (lines.size() < 2) out.emplace_back(kEntryNeedsTwoLines);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].account.id1 == 0) out.push_back(kLineWithoutAccount + std::to_string(i + 1));
    std::int64_t debits = 0, credits = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::int64_t d = micros(lines[i].debit), c = micros(lines[i].credit);
        debits += d;
        credits += c;
        // A side counts only if it is still nonzero at the thousandth: 0.0004 is 400 millionths,
        // rounds to 0 and is treated as empty.
        const bool hasDebit = thousandths(d) != 0, hasCredit = thousandths(c) != 0;
        if (hasDebit && hasCredit)
            out.push_back(kLineBothSides + std::to_string(i + 1));
        else if (!(hasDebit ? d > 0 : hasCredit && c > 0))
            out.push_back(kLineNoSide + std::to_string(i + 1));
    }
    // The exact sums are rounded, not the single lines, so small remainders don't pile up. Totals
    // of 10.0004 and 10.0001 both become 10000 thousandths and balance; 10.0006 becomes 10001 and
    // does not balance against 10.0004.
    if (thousandths(debits) != thousandths(credits))
        out.push_back(kEntryUnbalanced + amountText(static_cast<double>(debits) / 1e6) + " ≠ " +
                      amountText(static_cast<double>(credits) / 1e6));
    return out;
}

std::optional<JournalEntry> readEntry(data::Connection& c, std::int64_t id) {
    auto head = c.prepare(
        "SELECT id, DateTran, notes, Balanced, ok, user_id FROM TranMaster WHERE id = :id");
    head->bind("id", integer(id));
    if (!head->step()) return std::nullopt;
    JournalEntry e;
    e.id = head->column(0).toInt();
    e.date = head->column(1).toString();
    e.notes = head->column(2).toString();
    e.balanced = head->column(3).toBool();
    e.posted = head->column(4).toBool();
    // A NULL user leaves userId unset, which keeps it apart from a stored user id of 0.
    if (!head->column(5).isNull()) e.userId = head->column(5).toInt();
    // Ordered by id so that a line's position, which entryProblems puts in its messages, stays the
    // same from one reading to the next.
    auto st =
        c.prepare("SELECT id, Accid1, Accid2, Accid3, Accid4, Value1, Value2 FROM TranDetails "
                  "WHERE id_Master = :id ORDER BY id");
    st->bind("id", integer(id));
    std::int64_t debits = 0, credits = 0;
    while (st->step()) {
        JournalLine l;
        l.id = st->column(0).toInt();
        const Value ids[4] = {st->column(1), st->column(2), st->column(3), st->column(4)};
        l.account = accountOf(ids);
        l.debit = st->column(5).toDouble();
        l.credit = st->column(6).toDouble();
        // Totals are summed in millionths, as in entryProblems, and turned back into doubles once
        // at the end.
        debits += micros(l.debit);
        credits += micros(l.credit);
        e.lines.push_back(std::move(l));
    }
    for (auto& l : e.lines)
        if (l.account.level > 0) l.accountName = chartPathName(c, l.account);
    e.debits = static_cast<double>(debits) / 1e6;
    e.credits = static_cast<double>(credits) / 1e6;
    return e;
}

std::vector<JournalEntry> listEntries(data::Connection& c, const std::optional<std::string>& from,
                                      const std::optional<std::string>& to) {
    // Only fixed text enters the SQL; the dates are bound.
    std::string sql = "SELECT m.id, m.DateTran, m.notes, m.Balanced, m.ok, m.user_id, "
                      "sum(CAST(round(coalesce(d.Value1, 0) * 1000000) AS INTEGER)), "
                      "sum(CAST(round(coalesce(d.Value2, 0) * 1000000) AS INTEGER)) "
                      "FROM TranMaster m LEFT JOIN TranDetails d ON d.id_Master = m.id WHERE 1 = 1";
    // The dates compare as text, which matches calendar order because YYYY-MM-DD puts the year
    // first. The "WHERE 1 = 1" above lets either condition be added with AND, whether or not the
    // other is there.
    if (from) sql += " AND m.DateTran >= :from";
    if (to) sql += " AND m.DateTran <= :to";
    // One row for each entry. The left join keeps an entry without lines, whose missing amounts
    // coalesce to 0 and give totals of 0.
    sql += " GROUP BY m.id ORDER BY m.id";
    auto st = c.prepare(sql);
    if (from) st->bind("from", Value(*from));
    if (to) st->bind("to", Value(*to));
    std::vector<JournalEntry> out;
    while (st->step()) {
        JournalEntry e;
        e.id = st->column(0).toInt();
        e.date = st->column(1).toString();
        e.notes = st->column(2).toString();
        e.balanced = st->column(3).toBool();
        e.posted = st->column(4).toBool();
        if (!st->column(5).isNull()) e.userId = st->column(5).toInt();
        // The SQL sums whole millionths, so 1500000 comes back as 1.5.
        e.debits = static_cast<double>(st->column(6).toInt()) / 1e6;
        e.credits = static_cast<double>(st->column(7).toInt()) / 1e6;
        out.push_back(std::move(e));
    }
    return out;
}

// --- the journal's rules and operations ---

class Journal::Impl {
public:
    Impl(data::DataModule& dm, shell::Interaction& ui, std::function<std::int64_t()> userId,
         std::function<bool()> isAdmin, std::function<std::string()> today)
        : dm(dm), ui(ui), userId(std::move(userId)), isAdmin(std::move(isAdmin)),
          today(std::move(today)) {
        // `this->` is needed: the plain name is the constructor's parameter, which has already
        // been moved from.
        if (!this->today) this->today = [] { return common::today(); };
    }

    data::DataModule& dm;
    shell::Interaction& ui;
    std::function<std::int64_t()> userId;
    std::function<bool()> isAdmin;
    std::function<std::string()> today;
    std::function<ChartKey()> choice;
    // Declared after the callbacks, so it is destroyed before them and the datasets get their
    // former handlers back while the callbacks still exist. The datasets themselves must outlive
    // this object, because restoring writes into their slots.
    DatasetHooks hooks;
    bool posting = false; // post() sets `ok`
    bool saving = false;  // save() sets `Balanced`
    // Raised while syncEntry runs, so a call that comes back to it from its own refresh returns at
    // once.
    bool syncing = false;

    data::Connection& conn() { return dm.connection(); }
    data::TableDataset& h() { return *dm.TranMaster; }
    data::TableDataset& l() { return *dm.TranDetails; }

    void ensureOpen() {
        if (!h().active()) h().open();
        if (!l().active()) l().open();
    }

    // Never returns. The user has been told by the time the exception leaves, so callers that
    // catch AbortOperation report failure without a second message.
    [[noreturn]] void refuse(const std::string& text) {
        ui.warn(text);
        throw data::AbortOperation();
    }

    // Calls nest: newEntry wraps h().post() in a unit of work, and the around-post hook on the
    // entries opens another inside it.
    void atomically(const std::function<void()>& f) {
        data::inUnitOfWork(conn(), f, [this] { rereadAfterRollback(); });
    }
    void rereadAfterRollback() noexcept {
        try {
            // A line still being typed stops both refreshes, so the user's input survives the
            // rollback. An entry being typed is likewise left alone below, though its lines are
            // reread.
            if (l().active() && editing(l())) return;
            if (h().active() && !editing(h())) h().refresh();
            if (l().active()) l().refresh();
        } catch (...) {
        }
    }

    // The stored entry the screen stands on, or empty (none, or one being typed).
    Value currentEntry() {
        auto& m = h();
        // An entry in Insert state has no row in the file yet, so it counts as no entry, and
        // lineInsert refuses lines for it. An entry in Edit state is stored and gives its id.
        if (!m.active() || m.state() == DatasetState::Insert || m.isEmpty()) return {};
        return m.value("id");
    }

    void clearBalanced(const Value& entry) {
        if (entry.isNull()) return;
        // Written straight to the file: through the dataset, entryPost would put the stored flag
        // back. The dataset therefore shows the old flag until syncEntry refreshes it.
        auto st =
            conn().prepare("UPDATE TranMaster SET Balanced = 0 WHERE id = :id AND Balanced <> 0");
        st->bind("id", entry);
        st->step();
    }

    // Whether the line being stored differs from what the file holds of it.
    bool lineChanged(const Dataset& d) {
        if (d.state() == DatasetState::Insert) return true;
        auto st = conn().prepare(
            "SELECT id_Master, Accid1, Accid2, Accid3, Accid4, Value1, Value2, AccNo "
            "FROM TranDetails WHERE id = :id");
        st->bind("id", d.value("id"));
        if (!st->step()) return true;
        // Must stay in the order of the SELECT's columns, since both are read with the same index.
        static constexpr const char* kFields[8] = {"id_Master", "Accid1", "Accid2", "Accid3",
                                                   "Accid4",    "Value1", "Value2", "AccNo"};
        for (int i = 0; i < 8; ++i) {
            const Value stored = st->column(i), typed = d.value(kFields[i]);
            // Emptiness is compared on its own, so an amount going from empty to 0 counts as a
            // change.
            if (stored.isNull() != typed.isNull() || stored != typed) return true;
        }
        return false;
    }

    // The entry the file has this line under, which differs from the dataset's id_Master while a
    // line is being moved to another entry.
    Value storedLineEntry(const Value& line) {
        if (line.isNull()) return {};
        return data::queryScalar(conn(), "SELECT id_Master FROM TranDetails WHERE id = :id",
                                 {{"id", line}});
    }

    // The entry shown follows its stored `Balanced` and `ok` once a line has changed them, on
    // the line it stood on.
    void syncEntry() {
        if (syncing) return;
        Raised r(syncing);
        auto& m = h();
        if (!m.active() || m.state() != DatasetState::Browse || m.isEmpty()) return;
        const StoredEntry s = storedEntry(conn(), m.value("id"));
        // Refreshes only when a flag really differs, for example when the screen shows `Balanced`
        // true and linePost has just cleared it in the file.
        if (!s.exists || (s.balanced == m.flag("Balanced") && s.posted == m.flag("ok"))) return;
        auto& d = l();
        // Noted before the refresh, which can move the lines' cursor, and used afterwards to
        // return to the same line.
        const Value line = d.active() && d.state() == DatasetState::Browse && !d.isEmpty()
                               ? d.value("id")
                               : Value();
        m.refresh();
        if (!line.isNull() && d.active() && d.state() == DatasetState::Browse) d.locate("id", line);
    }

    // --- rules of the entries ---
    void entryNew(Dataset& d) {
        // These defaults are all that newEntry stores, as it posts right after append. create sets
        // its own date over this one.
        d.setValue("DateTran", Value(today()));
        d.setValue("user_id", integer(userId ? userId() : 0));
        d.setValue("Balanced", Value(false));
        d.setValue("ok", Value(false));
    }
    void entryEdit(Dataset& d) {
        // Asks the file, so an entry posted since the dataset last read it is refused too.
        if (!posting && storedEntry(conn(), d.value("id")).posted) refuse(kEntryPosted);
    }
    void entryPost(Dataset& d) {
        const bool update = d.state() == DatasetState::Edit;
        // An inserted entry gets the blank StoredEntry, so a `Balanced` or `ok` set by hand on a
        // new entry is put back to false before it is stored.
        const StoredEntry s = update ? storedEntry(conn(), d.value("id")) : StoredEntry{};
        if (update && !s.exists) refuse(kNoEntry);
        if (update && s.posted && !posting) refuse(kEntryPosted);
        // The two flags belong to save and post: whatever else stores the entry keeps them.
        if (!saving && d.flag("Balanced") != s.balanced) d.setValue("Balanced", Value(s.balanced));
        if (!posting && d.flag("ok") != s.posted) d.setValue("ok", Value(s.posted));
        // An empty date passes this rule; just a date that is given must be valid.
        if (!d.isNull("DateTran") && !common::isDate(d.text("DateTran"))) refuse(kBadEntryDate);
        if (auto p = common::textProblem(d.text("notes"), kNotesChars); !p.empty())
            refuse("البيان / notes: " + p);
    }
    void entryDelete(Dataset& d) {
        const Value id = d.value("id");
        // Must come before the DELETE, which goes straight to the file and so doesn't run
        // lineDelete, with its own posted check, for the lines.
        if (storedEntry(conn(), id).posted) refuse(kEntryPosted);
        // The lines go with their entry.
        auto st = conn().prepare("DELETE FROM TranDetails WHERE id_Master = :id");
        st->bind("id", id);
        st->step();
    }

    // --- rules of the lines ---
    void lineInsert() {
        const Value entry = currentEntry();
        if (entry.isNull()) refuse(kNoEntry);
        if (storedEntry(conn(), entry).posted) refuse(kEntryPosted);
    }
    void lineEdit(Dataset& d) {
        if (storedEntry(conn(), d.value("id_Master")).posted) refuse(kEntryPosted);
    }
    void linePost(Dataset& d) {
        const Value entry = d.value("id_Master");
        const StoredEntry s = storedEntry(conn(), entry);
        if (!s.exists) refuse(kNoEntry);
        if (s.posted) refuse(kEntryPosted);
        Value was;
        // An edited line may have been moved here from another entry. The entry it leaves must be
        // unposted as well, or the move would change a posted entry's lines.
        if (d.state() == DatasetState::Edit) {
            was = storedLineEntry(d.value("id"));
            if (!was.isNull() && was != entry && storedEntry(conn(), was).posted)
                refuse(kEntryPosted);
        }
        for (const char* f : {"Value1", "Value2"})
            if (!d.isNull(f))
                if (auto p = common::numberProblem(common::NumberKind::Amount, d.amount(f));
                    !p.empty())
                    refuse(p);
        // Storing a line with nothing changed leaves `Balanced` as it was, so the entry needs no
        // new save.
        if (!lineChanged(d)) return;
        // A line moved from entry 7 to entry 9 changes the totals of both, so both lose the flag
        // and must be saved again.
        clearBalanced(entry);
        if (!was.isNull() && was != entry) clearBalanced(was);
    }
    void lineDelete(Dataset& d) {
        const Value entry = d.value("id_Master");
        if (storedEntry(conn(), entry).posted) refuse(kEntryPosted);
        clearBalanced(entry);
    }

    // What is being typed (a line, then the entry) stored; false when it was refused.
    bool storeTyped() {
        if (!h().active() || !l().active()) ensureOpen();
        // Only a refusal becomes false; other exceptions go on to the caller.
        try {
            if (editing(l())) l().post();
            if (editing(h())) atomically([&] { h().post(); });
        } catch (const data::AbortOperation&) {
            return false;
        }
        return true;
    }

    // True means refused, the opposite sense of the operations, so callers return false when this
    // returns true.
    bool refuseWithoutEntry(const Value& entry) {
        if (!entry.isNull()) return false;
        ui.inform(kNoEntry);
        return true;
    }

    // Save of the current entry: what is typed stored, the entry checked whole, `Balanced` set.
    bool save() {
        ensureOpen();
        if (!editing(h()) && h().isEmpty()) {
            ui.inform(kNoEntry);
            return false;
        }
        // Tested before anything typed is stored. An entry in Insert state is skipped, having no
        // stored row to be posted.
        if (h().state() != DatasetState::Insert && storedEntry(conn(), h().value("id")).posted) {
            ui.warn(kEntryPosted);
            return false;
        }
        // Stored ahead of the check, so what was typed stays in the file even when problems are
        // found and `Balanced` is not set.
        if (!storeTyped()) return false;
        const Value id = currentEntry();
        if (refuseWithoutEntry(id)) return false;
        std::vector<std::string> problems;
        try {
            // Checked and marked in one unit of work, so no line changes in between.
            atomically([&] {
                const auto e = readEntry(conn(), id.toInt());
                problems = e ? entryProblems(e->lines) : std::vector<std::string>{kNoEntry};
                // Leaves the unit of work normally, with nothing marked. The warning is shown
                // after the unit has ended, from the list kept outside it.
                if (!problems.empty()) return;
                // Without this flag entryPost would see `Balanced` differ from the file and set it
                // back to false.
                Raised r(saving);
                h().edit();
                h().setValue("Balanced", Value(true));
                h().post();
            });
        } catch (const data::AbortOperation&) {
            return false;
        }
        if (!problems.empty()) {
            ui.warn(joined(problems));
            return false;
        }
        ui.inform(kEntrySaved);
        return true;
    }

    bool post(bool ask) {
        // With no isAdmin callback given, posting is refused to everyone.
        if (!isAdmin || !isAdmin()) {
            ui.warn(kPostEntryAdminOnly);
            return false;
        }
        ensureOpen();
        const Value id = currentEntry();
        if (refuseWithoutEntry(id)) return false;
        const StoredEntry s = storedEntry(conn(), id);
        if (s.posted) {
            ui.warn(kEntryPosted);
            return false;
        }
        // Saved, as stored and whole: nothing typed since, and the lines still as checked.
        const auto e = readEntry(conn(), id.toInt());
        if (editing(h()) || editing(l()) || !s.balanced || !e || !entryProblems(e->lines).empty()) {
            ui.warn(kPostUnsavedEntry);
            return false;
        }
        // The overload that takes an entry's number passes ask as false, and && then skips the
        // dialog altogether.
        if (ask && ui.confirm(kPostEntryQuestion, Buttons::YesNo) != Answer::Yes) return false;
        try {
            atomically([&] {
                // Lets entryPost keep the new `ok`. `saving` stays down, so `Balanced` is still
                // held to its stored value.
                Raised r(posting);
                h().edit();
                h().setValue("ok", Value(true));
                h().post();
            });
        } catch (const data::AbortOperation&) {
            return false;
        }
        return true;
    }
};

Journal::Journal(data::DataModule& dm, shell::Interaction& ui, std::function<std::int64_t()> userId,
                 std::function<bool()> isAdmin, std::function<std::string()> today)
    : m_impl(
          std::make_unique<Impl>(dm, ui, std::move(userId), std::move(isAdmin), std::move(today))) {
    // The handlers below capture this reference. It stays valid because Impl lives on the heap
    // until the journal is destroyed, which also takes the handlers out.
    Impl& im = *m_impl;
    Dataset& h = im.h();
    Dataset& l = im.l();
    im.hooks.add(h.onNewRecord, [&im](Dataset& d) { im.entryNew(d); });
    im.hooks.add(h.beforeEdit, [&im](Dataset& d) { im.entryEdit(d); });
    im.hooks.add(h.beforePost, [&im](Dataset& d) { im.entryPost(d); });
    im.hooks.add(h.beforeDelete, [&im](Dataset& d) { im.entryDelete(d); });
    im.hooks.around(h.aroundPost,
                    [&im](Dataset&, const std::function<void()>& post) { im.atomically(post); });
    im.hooks.add(l.beforeInsert, [&im](Dataset&) { im.lineInsert(); });
    im.hooks.add(l.beforeEdit, [&im](Dataset& d) { im.lineEdit(d); });
    im.hooks.add(l.beforePost, [&im](Dataset& d) { im.linePost(d); });
    im.hooks.add(l.beforeDelete, [&im](Dataset& d) { im.lineDelete(d); });
    im.hooks.add(l.afterDelete, [&im](Dataset&) { im.syncEntry(); });
    // Whichever path stores a line, the line and the entry's `Balanced` it clears are one unit
    // of work.
    im.hooks.around(l.aroundPost, [&im](Dataset&, const std::function<void()>& post) {
        im.atomically(post);
        // Runs after the unit of work has succeeded; if the post is refused, the exception skips
        // it.
        im.syncEntry();
    });
}

// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
Journal::~Journal() = default;

data::TableDataset& Journal::entries() {
    return m_impl->h();
}
data::TableDataset& Journal::lines() {
    return m_impl->l();
}

void Journal::setAccountChoice(std::function<ChartKey()> choice) {
    m_impl->choice = std::move(choice);
}

bool Journal::newEntry() {
    Impl& im = *m_impl;
    if (!im.storeTyped()) return false;
    try {
        im.atomically([&] {
            im.h().append();
            im.h().post();
        });
    } catch (const data::AbortOperation&) {
        // A refused post can leave the new record open in the dataset; cancelling it returns the
        // screen to stored entries.
        if (editing(im.h())) im.h().cancel();
        return false;
    }
    return true;
}

bool Journal::save() {
    return m_impl->save();
}

bool Journal::post() {
    return m_impl->post(true);
}

bool Journal::deleteEntry() {
    Impl& im = *m_impl;
    im.ensureOpen();
    auto& h = im.h();
    // An entry still being typed is not in the file, so cancelling the insert is the whole
    // deletion.
    if (h.state() == DatasetState::Insert) {
        if (im.ui.confirm(kDeleteEntryQuestion, Buttons::YesNo) != Answer::Yes) return false;
        h.cancel();
        return true;
    }
    const Value id = im.currentEntry();
    if (im.refuseWithoutEntry(id)) return false;
    if (storedEntry(im.conn(), id).posted) {
        im.ui.warn(kEntryPosted);
        return false;
    }
    if (im.ui.confirm(kDeleteEntryQuestion, Buttons::YesNo) != Answer::Yes) return false;
    try {
        im.atomically([&] {
            // Typed changes are dropped rather than stored, since they would go with the entry
            // anyway. remove() then reaches entryDelete, which deletes the lines.
            if (editing(im.l())) im.l().cancel();
            if (editing(h)) h.cancel();
            h.remove();
        });
    } catch (const data::AbortOperation&) {
        return false;
    }
    return true;
}

bool Journal::chooseAccount() {
    Impl& im = *m_impl;
    im.ensureOpen();
    const Value entry = im.currentEntry();
    if (im.refuseWithoutEntry(entry)) return false;
    if (storedEntry(im.conn(), entry).posted) {
        im.ui.warn(kEntryPosted);
        return false;
    }
    if (im.ui.showModal("F_Select_Accounts") != Answer::Ok) return false;
    const ChartKey key = im.choice ? im.choice() : ChartKey{};
    if (key.level < 1 || key.level > 4) return false;
    auto& l = im.l();
    try {
        // A line already being typed is kept and just takes the account; otherwise the current
        // line is opened, or a new one begun when there are none. The line is left in editing, to
        // be stored by a later step.
        if (!editing(l)) {
            if (l.isEmpty())
                l.append();
            else
                l.edit();
        }
    } catch (const data::AbortOperation&) {
        return false;
    }
    const std::int64_t ids[4] = {key.id1, key.id2, key.id3, key.id4};
    // Level 2 with ids 4 and 12 sets Accid1 and Accid2 and empties the other two, so no deeper id
    // of an earlier choice is left behind.
    for (int i = 0; i < 4; ++i)
        l.setValue(kAccountFields[i], i < key.level ? integer(ids[i]) : Value());
    return true;
}

bool Journal::currentPosted() const {
    const Value id = m_impl->currentEntry();
    return !id.isNull() && storedEntry(m_impl->conn(), id).posted;
}

std::optional<std::int64_t> Journal::create(const std::string& date, const std::string& notes) {
    Impl& im = *m_impl;
    const std::string d = common::trimmed(date);
    // The date and notes are checked before storeTyped, so bad arguments leave the screen's typing
    // untouched.
    if (!common::isDate(d)) {
        im.ui.warn(kBadEntryDate);
        return std::nullopt;
    }
    if (auto p = common::textProblem(notes, kNotesChars); !p.empty()) {
        im.ui.warn("البيان / notes: " + p);
        return std::nullopt;
    }
    if (!im.storeTyped()) return std::nullopt;
    auto& h = im.h();
    try {
        im.atomically([&] {
            h.append();
            // Set after append, whose entryNew rule has already filled in today's date.
            h.setValue("DateTran", Value(d));
            if (!notes.empty()) h.setValue("notes", Value(notes));
            h.post();
        });
    } catch (const data::AbortOperation&) {
        if (editing(h)) h.cancel();
        return std::nullopt;
    }
    return h.integer("id");
}

bool Journal::addLine(std::int64_t entry, const ChartKey& account, std::optional<double> debit,
                      std::optional<double> credit) {
    Impl& im = *m_impl;
    // The checks down to the amount run before locate, so a refused call neither stores what is
    // being typed nor moves to another entry.
    const StoredEntry s = storedEntry(im.conn(), integer(entry));
    if (!s.exists) {
        im.ui.warn(kNoEntry);
        return false;
    }
    if (s.posted) {
        im.ui.warn(kEntryPosted);
        return false;
    }
    if (!chartAccount(im.conn(), account)) {
        im.ui.warn(kChartNoSuchAccount);
        return false;
    }
    const std::string number = std::to_string(
        data::queryScalar(im.conn(), "SELECT count(*) FROM TranDetails WHERE id_Master = :id",
                          {{"id", integer(entry)}})
            .toInt() +
        1);
    if (debit && credit) {
        im.ui.warn(kLineBothSides + number);
        return false;
    }
    if (!debit && !credit) {
        im.ui.warn(kLineNoSide + number);
        return false;
    }
    const double amount = debit ? *debit : *credit;
    // 500 millionths is the smallest amount that rounds to a thousandth: (500 + 500) / 1000 is 1,
    // while 499 gives 0 and entryProblems would see no side. Zero and negative amounts fail the
    // same test. The finite test comes first because micros needs it.
    if (!std::isfinite(amount) || micros(amount) < 500 ||
        !common::numberProblem(common::NumberKind::Amount, amount).empty()) {
        im.ui.warn(kBadLineAmount);
        return false;
    }
    // Makes the entry current, because lineInsert tests the current entry, not this function's
    // argument.
    if (!locate(entry)) return false;
    auto& l = im.l();
    try {
        l.append();
        const std::int64_t ids[4] = {account.id1, account.id2, account.id3, account.id4};
        for (int i = 0; i < account.level; ++i)
            l.setValue(kAccountFields[i], integer(ids[i]));
        l.setValue(debit ? "Value1" : "Value2", Value(amount));
        l.post();
    } catch (const data::AbortOperation&) {
        if (editing(l)) l.cancel();
        return false;
    }
    return true;
}

bool Journal::save(std::int64_t entry) {
    // A failed locate has already given its message, so save is not tried on whichever entry is
    // current.
    return locate(entry) && m_impl->save();
}

bool Journal::post(std::int64_t entry) {
    Impl& im = *m_impl;
    // Tested here as well as in Impl::post, so that a caller who may not post doesn't cause locate
    // to store typing or change the current entry.
    if (!im.isAdmin || !im.isAdmin()) {
        im.ui.warn(kPostEntryAdminOnly);
        return false;
    }
    return locate(entry) && im.post(false);
}

bool Journal::locate(std::int64_t entry) {
    Impl& im = *m_impl;
    // Typing is stored before moving, and a refused record keeps the cursor where it is. This also
    // opens both datasets when they are closed.
    if (!im.storeTyped()) return false;
    try {
        if (im.h().locate("id", integer(entry))) return true;
    } catch (const data::AbortOperation&) {
        return false;
    }
    im.ui.inform(kNoEntry);
    return false;
}

} // namespace zumraqa::accounts
