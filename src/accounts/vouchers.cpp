/*
 * Runs receipts and payments over one dataset each: it attaches rules to the dataset as hooks,
 * drives the screen's operations, and reads the lists and receipt totals. A change goes from a
 * picker or setter through beginEdit() into the dataset, then through store() to the dataset's
 * post, where beforePost checks it again inside a unit of work. Locking rests on the flag as
 * stored, read afresh by query, because another program may share the file. For receipts, each
 * stored change ends in refreshTotals(). The hooks capture the Vouchers object, so it must outlive
 * their use and detaches them when destroyed.
 */
#include "vouchers.h"

#include "accounts/accounts_register.h"
#include "common/amount_words.h"
#include "common/dates.h"
#include "common/limits.h"
#include "common/raised.h"
#include "common/text.h"
#include "data/errors.h"
#include "shell/codes.h"

#include <utility>

namespace zumraqa::accounts {

using data::Dataset;
using data::DatasetState;
using data::QueryDataset;
using data::Value;
using shell::Answer;
using shell::Buttons;
using common::Raised;

namespace {

// The method a new receipt starts with. readTotals() tests for the same number when it sums cash,
// so the two must change together.
constexpr int kCashMethod = 1;
constexpr std::size_t kNotesChars = 100;

// A table name cannot be bound as a parameter, so it is joined into the SQL text; it comes from
// these two literals and not from input.
const char* tableOf(VoucherKind kind) { return kind == VoucherKind::Receipt ? "in_money" : "out_money"; }

bool editing(const Dataset& d) {
    return d.state() == DatasetState::Edit || d.state() == DatasetState::Insert;
}

// std::int64_t is long on some platforms and long long on others; the cast hands Value the same
// type on both.
Value integer(std::int64_t v) { return Value(static_cast<long long>(v)); }

// A date the screens and printouts can show: the year 0000 passes as a calendar date, but the
// calendar they use goes from 1 BC straight to AD 1, so such a voucher would list undated.
bool voucherDate(const std::string& s) { return common::isDate(s) && s.compare(0, 4, "0000") != 0; }

// The three receipt totals, as the screens show them under the receipts: every receipt, cash
// (method 1), and every method but cash and 42. Each query holds its total as sum121; the three
// are worked out in one pass over the receipts by method (an index keeps that pass in the index),
// since a save refreshes them and three passes over a busy shop's receipts cost too much.
constexpr const char* kTotalNames[3] = {"Q_In_money_Sum_All", "Q_in_money_Sum_Cash", "Q_in_money_Bank"};
// The total queries read no table: each gives back the number bound to :sum121 as a single row, so
// refreshTotals() can put in a sum worked out elsewhere and bound controls still see an ordinary
// dataset.
constexpr const char* kTotalSql = "select :sum121 as sum121";
constexpr const char* kByMethodSql = "SELECT Type_Pay, Sum(Value1) FROM in_money GROUP BY Type_Pay";

// Adds the per-method sums into the three totals. With rows (1, 100), (2, 50), (42, 30) and (null,
// 20), all is 200, cash is 100 and banks is 50: method 42 and a missing method count in the first
// total alone.
VoucherTotals readTotals(data::Statement& st) {
    VoucherTotals t;
    // A total stays empty until its first sum arrives, which keeps "no receipt counted" apart from
    // a sum of zero.
    const auto add = [](std::optional<double>& to, double v) { to = to.value_or(0) + v; };
    st.reset();
    while (st.step()) {
        const Value method = st.column(0);
        const Value sum = st.column(1);
        if (sum.isNull()) continue; // no amount under this method
        const double v = sum.toDouble();
        add(t.all, v);
        if (method.isNull()) continue; // a comparison with no method is never true
        // A method that is not a number compares unequal to every number.
        const bool numeric = method.isInt() || method.isReal();
        // The 0 for a method that is not a number is a filler; the tests below look at numeric
        // before they trust m.
        const double m = numeric ? method.toDouble() : 0;
        if (numeric && m == 1) add(t.cash, v);
        else if (!numeric || m != 42) add(t.banks, v);
    }
    st.reset();
    return t;
}

// Empty for a payment's missing query, a closed query or a null sum, so a caller need not check
// these cases itself.
std::optional<double> sumOf(const QueryDataset* q) {
    if (!q || !q->active() || q->isEmpty() || q->isNull("sum121")) return std::nullopt;
    return q->amount("sum121");
}

} // namespace

class Vouchers::Impl {
public:
    Impl(Vouchers& v, std::function<std::int64_t()> userId, std::function<bool()> isAdmin,
         std::function<std::string()> today)
        : m_v(v), userId(std::move(userId)), isAdmin(std::move(isAdmin)), today(std::move(today)) {
        // The constructor's parameter has the same name and was moved from above, so the member
        // must be reached through this->.
        if (!this->today) this->today = [] { return common::today(); };
        // Until setDateChoice() supplies the picker's answer, a chosen date is today's. The lambda
        // calls the member when asked, so a program left open past midnight gets the new day.
        dateChoice = [this] { return this->today(); };
    }

    Vouchers& m_v;
    std::function<std::int64_t()> userId;
    std::function<bool()> isAdmin;
    std::function<std::string()> today;
    std::function<std::string()> dateChoice;
    // In the order of kTotalNames: all, cash, banks. Filled for receipts only; for payments they
    // stay null, which sumOf() accepts.
    QueryDataset* totals[3] = {nullptr, nullptr, nullptr};
    bool posting = false; // post() sets the flag

    bool receipt() const { return m_v.m_kind == VoucherKind::Receipt; }
    data::TableDataset& table() { return m_v.table(); }
    data::Connection& conn() { return m_v.m_dm.connection(); }

    // Asks the table itself, since the row held by the dataset may have been read before another
    // program posted the voucher.
    bool storedPosted(const Value& id) {
        if (id.isNull()) return false;
        const std::string sql = std::string("SELECT flag FROM ") + tableOf(m_v.m_kind) + " WHERE id = :id";
        return data::queryScalar(conn(), sql, {{"id", id}}).toBool();
    }
    // Another program may have deleted the voucher shown here: an update of it would change
    // nothing and still look done.
    bool storedExists(const Value& id) {
        if (id.isNull()) return false;
        const std::string sql = std::string("SELECT count(*) FROM ") + tableOf(m_v.m_kind) + " WHERE id = :id";
        return data::queryScalar(conn(), sql, {{"id", id}}).toInt() > 0;
    }
    // The voucher being changed (or shown) is gone from the file: said, and the rows read again.
    bool refuseIfGone() {
        // A voucher in insert state has no stored row yet, so its absence from the table is no
        // reason to refuse.
        auto& t = table();
        if (!t.active() || t.state() == DatasetState::Insert || t.isEmpty()) return false;
        if (storedExists(t.value("id"))) return false;
        m_v.m_ui.warn(kVoucherGone);
        // The edit is dropped before the refresh, because there is no longer a row it could be
        // stored to.
        if (editing(t)) t.cancel();
        t.refresh();
        return true;
    }

    // A voucher to work on: one being typed or one shown.
    bool hasVoucher() {
        // Opens the table when needed, so callers may go on to read the state and the current row.
        // A new voucher in an empty table counts through editing().
        auto& t = table();
        if (!t.active()) t.open();
        return editing(t) || !t.isEmpty();
    }
    bool refuseWithoutVoucher() {
        if (hasVoucher()) return false;
        m_v.m_ui.inform(kNoVoucher);
        return true;
    }
    // The voucher shown (or being changed) is posted as stored: nothing of it changes.
    bool refuseIfPosted() {
        auto& t = table();
        if (!t.active() || t.state() == DatasetState::Insert || t.isEmpty()) return false;
        if (!storedPosted(t.value("id"))) return false;
        m_v.m_ui.warn(kVoucherPosted);
        return true;
    }
    // A browse-state voucher put into edit state (an empty table begins a new one).
    bool beginEdit() {
        // The common gate before a field is set. A voucher already being typed passes straight
        // through without a posted check; the callers that set a field make that check first, and
        // store() makes it again.
        auto& t = table();
        if (!t.active()) t.open();
        if (editing(t)) return true;
        if (refuseIfPosted()) return false;
        // The beforeEdit hook refuses by throwing AbortOperation after its own warning, so here it
        // becomes a plain false.
        try {
            t.edit();
        } catch (const data::AbortOperation&) {
            return false;
        }
        return true;
    }

    // Why the voucher being typed cannot be stored; empty when it can.
    std::string problem(const Dataset& d) const {
        // Gives the first problem found and shows nothing itself, so store(), post() and the
        // beforePost hook can share it and each refuse in its own way. A missing date passes, and
        // so does a receipt without a method; a payment without one does not.
        if (d.isNull("value1")) return kAmountRequired;
        if (auto p = common::numberProblem(common::NumberKind::SignedAmount, d.amount("value1")); !p.empty()) return p;
        if (!receipt() && d.isNull("Type_Pay")) return kPaymentNeedsMethod;
        if (!d.isNull("TranDate") && !voucherDate(d.text("TranDate"))) return kBadVoucherDate;
        if (auto p = common::textProblem(d.text("notes"), kNotesChars); !p.empty()) return "البيان / notes: " + p;
        return {};
    }

    // Save and the command line's store: the refusals, then (when asked) the question, then
    // the post. True when stored.
    bool store(bool ask) {
        // The order matters: posted and deleted vouchers are dealt with first, as their edit is
        // cancelled, while a bad value leaves the voucher open for correction. The question comes
        // last, so the user is not asked to confirm something these checks would refuse.
        auto& t = table();
        if (!t.active() || !editing(t)) return false;
        if (t.state() == DatasetState::Edit && storedPosted(t.value("id"))) {
            // Posted since it was taken into edit: what was typed can never be stored.
            m_v.m_ui.warn(kVoucherPosted);
            t.cancel();
            return false;
        }
        if (t.state() == DatasetState::Edit && refuseIfGone()) return false;
        if (const auto p = problem(t); !p.empty()) {
            m_v.m_ui.warn(p);
            return false;
        }
        if (ask && m_v.m_ui.confirm(kVoucherSaveQuestion, Buttons::YesNo) != Answer::Yes) return false;
        try {
            t.post();
        } catch (const data::AbortOperation&) {
            return false; // a rule refused it and said why; it stays being typed
        }
        return true;
    }

    // Runs while a failed unit of work is being undone. Anything thrown here is swallowed, since
    // an exception leaving a noexcept function ends the program and the first error is the one the
    // caller needs.
    void rereadAfterRollback() noexcept {
        try {
            auto& t = table();
            if (t.active()) {
                if (editing(t)) t.cancel();
                t.refresh();
            }
            if (receipt()) m_v.refreshTotals();
        } catch (...) {
        }
    }
};

Vouchers::Vouchers(data::DataModule& dm, shell::Interaction& ui, VoucherKind kind, std::function<std::int64_t()> userId,
                   std::function<bool()> isAdmin, std::function<std::string()> today)
    : m_dm(dm), m_ui(ui), m_kind(kind) {
    // Made in the body, after m_dm, m_ui and m_kind are set, because Impl reaches all three
    // through the reference it is given.
    m_impl = std::make_unique<Impl>(*this, std::move(userId), std::move(isAdmin), std::move(today));
    Impl& im = *m_impl;

    if (kind == VoucherKind::Receipt) {
        for (int k = 0; k < 3; ++k) {
            const char* name = kTotalNames[k];
            // Looked up before being added, because the destructor leaves the queries in the
            // module and a Vouchers made later on the same module must take them over.
            auto* q = dynamic_cast<QueryDataset*>(dm.dataset(name));
            if (!q) {
                q = dm.addQuery(name, kTotalSql);
                q->setFieldType("sum121", data::FieldType::Amount);
            }
            const std::string source = std::string("Ds_") + name;
            if (!dm.dataSource(source)) dm.addSource(source, q);
            im.totals[k] = q;
        }
    }

    auto& t = table();
    // A payment starts without a method on purpose of the rules: problem() refuses it until one is
    // chosen, whereas a receipt starts as cash.
    t.onNewRecord = [this, &im](Dataset& d) {
        d.setValue("TranDate", Value(im.today()));
        if (m_kind == VoucherKind::Receipt) d.setValue("Type_Pay", Value(kCashMethod));
        d.setValue("USer_id", integer(im.userId()));
    };
    t.onCalcFields = [](Dataset& d) {
        if (d.isNull("value1")) {
            d.setValue("AmountText", Value());
            return;
        }
        // Whole: cut at a hundred characters, the words of an amount in the tens of millions
        // lose their dirhams and closing word, and would no longer say the amount printed.
        d.setValue("AmountText", Value(common::A1(d.amount("value1"))));
    };
    // A posted voucher is locked, whichever path tries to change it.
    t.beforeEdit = [this, &im](Dataset& d) {
        // This looks at the flag in the loaded row; the stored flag is checked in beginEdit() and
        // again in beforePost.
        if (!im.posting && d.flag("flag")) {
            m_ui.warn(kVoucherPosted);
            throw data::AbortOperation();
        }
    };
    // Catches every post of this dataset, including one made directly by a grid that did not go
    // through store(). Throwing AbortOperation stops the post and leaves the voucher being typed.
    t.beforePost = [this, &im](Dataset& d) {
        const auto refuse = [this](const std::string& text) {
            m_ui.warn(text);
            throw data::AbortOperation();
        };
        // Checked again inside the unit of work, which no other program can enter.
        if (d.state() == DatasetState::Edit && !im.storedExists(d.value("id"))) refuse(kVoucherGone);
        // post() sets the flag itself, which the check for a raised flag below would refuse; the
        // existence check above still applies to it.
        if (im.posting) return;
        if (d.state() == DatasetState::Edit && im.storedPosted(d.value("id"))) refuse(kVoucherPosted);
        // The flag was raised by some path other than post(), which would skip the administrator
        // check and the question.
        if (d.flag("flag")) refuse(kPostThroughPost);
        if (const auto p = im.problem(d); !p.empty()) refuse(p);
    };
    // Both checks read the stored row, so a delete started outside deleteVoucher() meets the same
    // lock.
    t.beforeDelete = [this, &im](Dataset& d) {
        if (!im.storedExists(d.value("id"))) {
            m_ui.warn(kVoucherGone);
            throw data::AbortOperation();
        }
        if (im.storedPosted(d.value("id"))) {
            m_ui.warn(kDeletePostedVoucher);
            throw data::AbortOperation();
        }
    };
    // Puts the checks of beforePost and the write in one unit of work. When post() stores a
    // voucher it is already inside atomically(), so units of work are nested there.
    t.aroundPost = [this](Dataset&, const std::function<void()>& post) { atomically(post); };
    if (kind == VoucherKind::Receipt) {
        // The totals follow every stored change of the receipts.
        t.afterPost = [this](Dataset&) { refreshTotals(); };
        t.afterDelete = [this](Dataset&) { refreshTotals(); };
        // The first fill; it needs im.totals, so it must stay after the loop that finds or adds
        // the queries.
        refreshTotals();
    }
}

Vouchers::~Vouchers() {
    // The hooks hold this and the Impl, while the dataset belongs to the module and lives on; one
    // left behind would call into a destroyed object.
    auto& t = table();
    t.onNewRecord = nullptr;
    t.onCalcFields = nullptr;
    t.beforeEdit = nullptr;
    t.beforePost = nullptr;
    t.beforeDelete = nullptr;
    t.aroundPost = nullptr;
    t.afterPost = nullptr;
    t.afterDelete = nullptr;
}

data::TableDataset& Vouchers::table() {
    return m_kind == VoucherKind::Receipt ? *m_dm.ABSTable_in_money : *m_dm.out_money;
}

data::QueryDataset* Vouchers::totalAll() const { return m_impl->totals[0]; }
data::QueryDataset* Vouchers::totalCash() const { return m_impl->totals[1]; }
data::QueryDataset* Vouchers::totalBanks() const { return m_impl->totals[2]; }

// Reads what the queries hold now without summing again; call refreshTotals() first when receipts
// may have changed elsewhere.
VoucherTotals Vouchers::totals() const {
    return {sumOf(totalAll()), sumOf(totalCash()), sumOf(totalBanks())};
}

void Vouchers::refreshTotals() {
    if (m_kind != VoucherKind::Receipt) return;
    auto& im = *m_impl;
    // Summed anew each time, so that receipts another program stored count too.
    const VoucherTotals t = receiptTotals(m_dm.connection());
    // Same order as kTotalNames, since index k pairs a sum with its query.
    const std::optional<double>* sums[3] = {&t.all, &t.cash, &t.banks};
    for (int k = 0; k < 3; ++k) {
        QueryDataset* q = im.totals[k];
        // The first star reaches the optional and the second its number; an empty total is bound
        // as null, which sumOf() turns back into empty. The query must be closed and opened for
        // the new parameter to show.
        q->setParam("sum121", *sums[k] ? Value(**sums[k]) : Value());
        q->close();
        q->open();
    }
}

void Vouchers::setDateChoice(std::function<std::string()> f) {
    // An empty function is ignored, so dateChoice can be called without a check.
    if (f) m_impl->dateChoice = std::move(f);
}

// --- screen events ---

void Vouchers::created() { setFindTypeFilter(m_dm, std::nullopt); }

void Vouchers::showing() {
    auto& t = table();
    if (!t.active()) t.open();
    if (m_kind == VoucherKind::Receipt) {
        // Skipped while a receipt is being typed, so that showing the screen again does not move
        // off it.
        if (!editing(t)) t.last();
        if (!m_impl->totals[0]->active()) refreshTotals();
    }
}

// --- operations of the screen ---

bool Vouchers::create() {
    auto& t = table();
    if (!t.active()) showing();
    // What was being typed is stored first, with the same refusals as a save.
    if (editing(t) && !store()) return false;
    t.append();
    // The pickers' answers are ignored: closing one leaves the new voucher being typed with that
    // field unset, and create() still returns true.
    chooseAccount();
    if (m_kind == VoucherKind::Payment) choosePayType();
    return true;
}

bool Vouchers::edit() {
    auto& t = table();
    if (m_kind == VoucherKind::Receipt) {
        if (t.active() && t.state() == DatasetState::Insert) {
            m_ui.warn(kEditDuringInsert);
            return false;
        }
    } else {
        // Without an isAdmin function nobody counts as an administrator. This comes before the
        // editing test below, so a payment already being typed is refused to others as well.
        if (!m_impl->isAdmin || !m_impl->isAdmin()) {
            m_ui.warn(kEditAdminOnly);
            return false;
        }
        if (t.active() && editing(t)) return true;
    }
    return m_impl->beginEdit();
}

bool Vouchers::save() { return m_impl->store(true); }

bool Vouchers::store() { return m_impl->store(false); }

void Vouchers::cancel() {
    auto& t = table();
    if (t.active() && editing(t)) t.cancel();
}

bool Vouchers::deleteVoucher() {
    auto& t = table();
    if (m_impl->refuseWithoutVoucher()) return false;
    // Checked before the code and the question, so nobody is asked for either over a voucher that
    // cannot go. beforeDelete checks once more at the moment of removal.
    if (t.state() != DatasetState::Insert && m_impl->storedPosted(t.value("id"))) {
        m_ui.warn(kDeletePostedVoucher);
        return false;
    }
    if (m_impl->refuseIfGone()) return false;
    const auto typed = m_ui.askText("PasswordDlg1", true);
    // A dismissed dialog and a wrong code end the same way, without a message from here.
    if (!typed || !shell::checkCode(m_dm.connection(), shell::Code::Supervisor, *typed)) return false;
    if (m_ui.confirm(kDeleteVoucherQuestion, Buttons::YesNo) != Answer::Yes) return false;
    try {
        atomically([&] {
            // A voucher still being inserted has no stored row, so dropping what was typed is the
            // whole deletion.
            if (t.state() == DatasetState::Insert) {
                t.cancel();
                return;
            }
            if (editing(t)) t.cancel();
            t.remove();
        });
    } catch (const data::AbortOperation&) {
        return false;
    }
    return true;
}

bool Vouchers::post() {
    if (!m_impl->isAdmin || !m_impl->isAdmin()) {
        m_ui.warn(kPostAdminOnly);
        return false;
    }
    // These run in this order because the later two read the current row, which the first makes
    // sure exists.
    if (m_impl->refuseWithoutVoucher() || m_impl->refuseIfPosted() || m_impl->refuseIfGone()) return false;
    auto& t = table();
    if (editing(t)) {
        if (const auto p = m_impl->problem(t); !p.empty()) {
            m_ui.warn(p);
            return false;
        }
    }
    if (m_ui.confirm(kPostVoucherQuestion, Buttons::YesNo) != Answer::Yes) return false;
    try {
        // What is being typed is stored with the flag, or neither.
        atomically([&] {
            // This first post runs with posting still down, so what was typed passes all the rules
            // of beforePost. Only then is posting raised for the second round, which writes the
            // flag; if that round throws, the first is rolled back too.
            if (editing(t)) t.post();
            Raised r(m_impl->posting);
            t.edit();
            t.setValue("flag", Value(true));
            t.post();
        });
    } catch (const data::AbortOperation&) {
        return false;
    }
    return true;
}

bool Vouchers::chooseDate() {
    if (m_impl->refuseIfPosted()) return false;
    if (m_ui.showModal("F_Date") != Answer::Ok) return false;
    // Asked for after the dialog answers OK, when the choice is made. The date is checked before
    // beginEdit(), so a bad one does not leave a browsed voucher in edit state.
    const std::string date = m_impl->dateChoice();
    if (!voucherDate(date)) {
        m_ui.warn(kBadVoucherDate);
        return false;
    }
    if (!m_impl->beginEdit()) return false;
    table().setValue("TranDate", Value(date));
    return true;
}

bool Vouchers::choosePayType() {
    if (m_impl->refuseIfPosted()) return false;
    if (m_ui.showModal("F_type_pay") != Answer::Ok) return false;
    auto& pay = *m_dm.Type_Pay;
    // The picker leaves its choice as the current row of Type_Pay, so a closed or empty dataset
    // means nothing was chosen.
    if (!pay.active() || pay.isEmpty()) return false;
    if (!m_impl->beginEdit()) return false;
    table().setValue("Type_Pay", pay.value("id"));
    return true;
}

bool Vouchers::chooseAccount() {
    if (m_impl->refuseIfPosted()) return false;
    if (m_ui.showModal("F_SearchByNameAcc") != Answer::Ok) return false;
    auto& find = *m_dm.ABSQuery_find;
    if (!find.active() || find.isEmpty()) return false;
    if (!m_impl->beginEdit()) return false;
    takeChosenAccount(m_dm, table(), "no_st");
    return true;
}

bool Vouchers::amountLeft(const std::string& text) {
    // Payments may leave the box empty for now; problem() still refuses them when they are stored.
    if (m_kind != VoucherKind::Receipt) return true;
    if (!common::trimmed(text).empty()) return true;
    m_ui.warn(kAmountRequired);
    return false;
}

bool Vouchers::posted() const {
    // Picks the dataset by hand because table() is not const. The answer comes from the stored
    // flag, not from the row as typed.
    const auto& t = m_kind == VoucherKind::Receipt ? *m_dm.ABSTable_in_money : *m_dm.out_money;
    if (!t.active() || t.state() == DatasetState::Insert || t.isEmpty()) return false;
    return m_impl->storedPosted(t.value("id"));
}

bool Vouchers::pending() const {
    const auto& t = m_kind == VoucherKind::Receipt ? *m_dm.ABSTable_in_money : *m_dm.out_money;
    return t.active() && editing(t);
}

// --- without dialogs ---

bool Vouchers::locate(std::int64_t id) {
    auto& t = table();
    if (!t.active()) t.open();
    // Moving away would abandon what is being typed, so it is stored first; if that is refused,
    // the place does not change.
    if (editing(t) && !store()) return false;
    if (t.locate("id", integer(id))) return true;
    m_ui.inform(kNoVoucher);
    return false;
}

bool Vouchers::setAccount(std::int64_t noSt) {
    if (m_impl->refuseWithoutVoucher() || m_impl->refuseIfPosted()) return false;
    // The account is looked up before the edit begins, so an unknown number leaves the voucher as
    // it was.
    if (data::queryScalar(m_dm.connection(), "SELECT count(*) FROM STUDENT WHERE no_st = :n", {{"n", integer(noSt)}})
            .toInt() == 0) {
        m_ui.warn(kNoSuchAccount);
        return false;
    }
    if (!m_impl->beginEdit()) return false;
    table().setValue("no_st", integer(noSt));
    return true;
}

bool Vouchers::setAmount(const std::string& text) {
    if (m_impl->refuseWithoutVoucher() || m_impl->refuseIfPosted()) return false;
    if (common::trimmed(text).empty()) {
        m_ui.warn(kAmountRequired);
        return false;
    }
    const auto n = common::parseNumber(text);
    if (!n) {
        m_ui.warn(kBadAmount);
        return false;
    }
    // The same limit that problem() applies on storing, told here at once while the old amount is
    // still in place.
    if (auto p = common::numberProblem(common::NumberKind::SignedAmount, *n); !p.empty()) {
        m_ui.warn(p);
        return false;
    }
    if (!m_impl->beginEdit()) return false;
    table().setValue("value1", Value(*n));
    return true;
}

bool Vouchers::setDate(const std::string& date) {
    if (m_impl->refuseWithoutVoucher() || m_impl->refuseIfPosted()) return false;
    const std::string d = common::trimmed(date);
    // Tested and stored in trimmed form, so " 2024-05-01 " is taken as 2024-05-01, whereas year
    // 0000 is refused.
    if (!voucherDate(d)) {
        m_ui.warn(kBadVoucherDate);
        return false;
    }
    if (!m_impl->beginEdit()) return false;
    table().setValue("TranDate", Value(d));
    return true;
}

bool Vouchers::setPayType(std::int64_t id) {
    if (m_impl->refuseWithoutVoucher() || m_impl->refuseIfPosted()) return false;
    if (data::queryScalar(m_dm.connection(), "SELECT count(*) FROM Type_Pay WHERE id = :id", {{"id", integer(id)}})
            .toInt() == 0) {
        m_ui.warn(kNoSuchPayType);
        return false;
    }
    if (!m_impl->beginEdit()) return false;
    table().setValue("Type_Pay", integer(id));
    return true;
}

bool Vouchers::setNotes(const std::string& notes) {
    if (m_impl->refuseWithoutVoucher() || m_impl->refuseIfPosted()) return false;
    if (const auto p = common::textProblem(notes, kNotesChars); !p.empty()) {
        m_ui.warn("البيان / notes: " + p);
        return false;
    }
    if (!m_impl->beginEdit()) return false;
    table().setValue("notes", Value(notes));
    return true;
}

void Vouchers::atomically(const std::function<void()>& f) {
    // The last argument is the work for a rollback: the dataset may still show values the file no
    // longer holds, so it is read again.
    data::inUnitOfWork(m_dm.connection(), f, [this] { m_impl->rereadAfterRollback(); });
}

// --- lists ---

std::vector<VoucherRow> listVouchers(data::Connection& c, VoucherKind kind, const VoucherFilter& filter) {
    // Only fixed text enters the SQL; every value is bound.
    std::string sql = std::string(
                          "SELECT v.id, v.TranDate, v.Type_Pay, t.Type_Pay, v.no_st, s.name_st, v.value1, v.notes, "
                          "v.USer_id, u.UserName, v.flag FROM ") +
                      tableOf(kind) +
                      " v LEFT JOIN Type_Pay t ON t.id = v.Type_Pay"
                      " LEFT JOIN STUDENT s ON s.no_st = v.no_st"
                      " LEFT JOIN users u ON u.id = v.USer_id WHERE 1 = 1";
    // Values are gathered as the text grows and bound after prepare, so each condition must add
    // its own pair. "WHERE 1 = 1" lets each one begin with AND: from and payType together add "
    // AND v.TranDate >= :from AND v.Type_Pay = :pay".
    std::vector<std::pair<std::string, Value>> params;
    // Dates are compared as text, which gives calendar order because YYYY-MM-DD puts the year
    // first. A voucher without a date meets neither bound, so setting either one leaves it out.
    if (filter.from) {
        sql += " AND v.TranDate >= :from";
        params.emplace_back("from", Value(*filter.from));
    }
    if (filter.to) {
        sql += " AND v.TranDate <= :to";
        params.emplace_back("to", Value(*filter.to));
    }
    if (filter.payType) {
        sql += " AND v.Type_Pay = :pay";
        params.emplace_back("pay", integer(*filter.payType));
    }
    if (filter.account) {
        sql += " AND v.no_st = :acc";
        params.emplace_back("acc", integer(*filter.account));
    }
    sql += " ORDER BY v.id";
    auto st = c.prepare(sql);
    for (const auto& [name, value] : params) st->bind(name, value);
    std::vector<VoucherRow> out;
    // Keeps a missing number apart from a stored 0, which toInt() alone could not promise.
    const auto optInt = [](const Value& v) -> std::optional<std::int64_t> {
        if (v.isNull()) return std::nullopt;
        return v.toInt();
    };
    // Column numbers follow the SELECT list above, so a field added there in the middle shifts
    // every later one here. The LEFT JOINs keep a voucher whose method, account or user has no
    // match.
    while (st->step()) {
        VoucherRow r;
        r.id = st->column(0).toInt();
        r.date = st->column(1).toString();
        r.payType = optInt(st->column(2));
        r.payTypeName = st->column(3).toString();
        r.account = optInt(st->column(4));
        r.accountName = st->column(5).toString();
        r.amount = st->column(6).toDouble();
        r.notes = st->column(7).toString();
        r.userId = optInt(st->column(8));
        r.userName = st->column(9).toString();
        r.posted = st->column(10).toBool();
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<std::string> voucherColumnTitles() {
    // Eight captions that must stay in step with voucherCells(), as the two are matched by
    // position alone.
    return {"رقم الايصال", "التاريخ", "طريقة الدفع", "رقم الحساب", "الحساب", "المبلغ", "البيان", "المستخدم"};
}

std::vector<Value> voucherCells(const VoucherRow& row) {
    // The account number is left null when there is none, so an export shows a blank cell and not
    // a 0. The method appears by name, and the posted flag has no column.
    return {integer(row.id),
            Value(row.date),
            Value(row.payTypeName),
            row.account ? integer(*row.account) : Value(),
            Value(row.accountName),
            Value(row.amount),
            Value(row.notes),
            Value(row.userName)};
}

VoucherTotals receiptTotals(data::Connection& c) {
    auto st = c.prepare(kByMethodSql);
    return readTotals(*st);
}

} // namespace zumraqa::accounts
