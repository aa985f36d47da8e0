/*
 * Runs the sales invoice: a header dataset, its lines and a query that sums them. The constructor
 * hooks the rules onto the datasets, so a line posted from a grid meets the same checks as one
 * posted by a method here. A line post goes through checkLine, gets its Amount, and then
 * refreshTotal writes the new sum to the header, all in one unit of work. The flags m_posting,
 * m_unlocked and m_deletingInvoice are raised for one operation to let it past a rule, and
 * m_priced remembers the item and unit the pending line was priced for.
 */
#include "sales.h"

#include "common/dates.h"

#include "accounts/account_rules.h"

#include "common/limits.h"
#include "common/text.h"
#include "sales/document_rules.h"
#include "shell/codes.h"
#include "stock/item_codes.h"
#include "common/amount_words.h"

#include <charconv>
#include <ctime>
#include <exception>

namespace zumraqa::sales {

using common::asciiDigits;
using common::parseQuantity;
using common::Quantity;

using data::Dataset;
using data::DatasetEvent;
using data::DatasetState;
using data::Value;
using shell::Answer;
using shell::Buttons;

namespace {

// Formats the present moment in the machine's own time zone. The two formats used below give 10
// and 8 characters, well within the buffer.
std::string localTime(const char* format) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

} // namespace

// Dates come as year-month-day and times on the 24-hour clock. autoEditAllowed compares this date
// with the stored one as text, so the format has to stay the one dateTran is stored in.
Clock Clock::system() {
    return {[] { return localTime("%Y-%m-%d"); }, [] { return localTime("%H:%M:%S"); }};
}

// Keeps the header's auto-edit switch in step with the invoice shown.
class Sales::HeaderWatch : public data::DatasetObserver {
public:
    explicit HeaderWatch(Sales& s) : m_sales(s) {}
    void datasetChanged(Dataset& ds, DatasetEvent ev) override {
        if (ev == DatasetEvent::UpdateRecord || ev == DatasetEvent::StateChanged) return;
        // While the header is being edited its fields may hold unsaved values, so the switch stays
        // as it was until the edit ends.
        if (ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert) return;
        m_sales.m_dm.Ds_Looksys->setAutoEdit(m_sales.autoEditAllowed());
    }

private:
    Sales& m_sales;
};

// The sum query is shared through the data module: one already there is reused, otherwise it is
// made here with its parameter fed by the header's source, so that it sums the lines of the
// invoice shown. The rules go on last, once the members they use are set.
Sales::Sales(data::DataModule& dm, shell::Interaction& ui, std::function<std::int64_t()> userId,
             Clock clock)
    : m_dm(dm), m_ui(ui), m_userId(std::move(userId)), m_clock(std::move(clock)) {
    if (auto* existing = dynamic_cast<data::QueryDataset*>(dm.dataset("ABSQuery_sum"))) {
        m_sum = existing;
    } else {
        m_sum = dm.addQuery("ABSQuery_sum", "select sum(amount) as s\nfrom d_z\nwhere id_m=:id");
        m_sum->setFieldType("s", data::FieldType::Amount);
        m_sum->setParamSource(dm.Ds_Looksys);
        m_sum->addCalculatedField("display_DL", data::FieldType::Text, 100);
        m_sum->onCalcFields = [](Dataset& q) {
            q.setValue("display_DL", Value(common::A1(q.amount("s"))));
        };
        dm.addSource("Ds_ABSQuery_sum", m_sum);
    }
    // Defaults: unit 0, which the line methods take as the piece (1 is the box), and today as the
    // delivery date.
    m_unitChoice = [] { return 0; };
    m_dateChoice = [this] { return m_clock.today(); };
    installRules();
}

// The handlers hold a pointer to this object while the datasets belong to the data module and can
// outlive it, so they have to come off here.
Sales::~Sales() {
    removeRules();
}

bool Sales::editing(const Dataset& ds) const {
    return detail::editing(ds);
}

// Whatever is hooked up here must also be cleared in removeRules, since the handlers capture this
// object.
void Sales::installRules() {
    auto& h = header();
    auto& l = lines();
    h.onNewRecord = [this](Dataset& d) {
        d.setValue("dateTran", Value(m_clock.today()));
        d.setValue("user_id", Value(static_cast<long long>(m_userId())));
        d.setValue("TimeTran", Value(m_clock.now()));
    };
    h.onCalcFields = [](Dataset& d) { d.setValue("BARCODE121", Value(common::trimmed(d.text("NameSt")))); };
    h.beforeDelete = [this](Dataset&) {
        auto& lines = this->lines();
        if (!lines.active()) lines.open();
        // While this is raised the line rules let deletions through. Otherwise the lines of a
        // posted invoice would be refused and the header's deletion aborted with them.
        detail::Raised r(m_deletingInvoice);
        lines.first();
        while (!lines.isEmpty())
            lines.remove();
    };
    // Posted means locked: the header's fields, `ok` included, change no more; the payment
    // method popup and the deletion with the supervisor code are the only ways through.
    h.beforeEdit = [this](Dataset& d) {
        if (!m_unlocked && d.flag("ok")) {
            m_ui.inform(kPostedMessage);
            throw data::AbortOperation();
        }
    };
    h.beforePost = [this](Dataset& d) {
        // The stored row is asked because the field already holds the value about to be saved. A
        // header being inserted counts as not posted.
        const bool wasPosted = d.state() == DatasetState::Edit && storedPosted(d.value("id"));
        if (wasPosted && !m_unlocked) {
            m_ui.inform(kPostedMessage);
            throw data::AbortOperation();
        }
        // Example: stored as not posted, with ok ticked on the screen, gives true against false
        // and is refused; post() raises m_posting to get through. A payment change on a posted
        // invoice leaves ok at true on both sides and passes.
        if (!m_posting && d.flag("ok") != wasPosted) {
            m_ui.inform(wasPosted ? kPostedMessage : kPostThroughButton);
            throw data::AbortOperation();
        }
        // The date box is typed: only a calendar date is kept, or every report misreads it.
        if (!d.isNull("dateTran") && !common::isDate(d.text("dateTran"))) {
            m_ui.warn(kBadDate);
            throw data::AbortOperation();
        }
    };
    const auto lock = [this](Dataset&) {
        if (!m_deletingInvoice && refuseIfPosted()) throw data::AbortOperation();
    };
    // A line that returns may draw on keeps what it sold: new lines are still welcome.
    const auto keepReturned = [this, lock](Dataset& d) {
        lock(d);
        if (!m_deletingInvoice && hasReturns(d.value("id_m"))) {
            m_ui.inform(kLineHasReturns);
            throw data::AbortOperation();
        }
    };
    l.beforeInsert = [this, lock](Dataset& d) {
        if (refuseWithoutInvoice()) throw data::AbortOperation();
        lock(d);
    };
    // A new line starts with no remembered pricing, so checkLine cannot take the previous line's
    // for its own.
    l.onNewRecord = [this](Dataset&) { m_priced.reset(); };
    l.beforeEdit = keepReturned;
    l.beforeDelete = keepReturned;
    l.beforePost = [this](Dataset& d) {
        if (refuseIfPosted()) throw data::AbortOperation();
        checkLine(d);
        // Worked out after checkLine, which may have replaced the price: 3 at 2.5 gives 7.5.
        d.setValue("Amount", Value(d.amount("Price") * d.amount("Qty")));
    };
    l.afterPost = [this](Dataset& d) {
        m_priced.reset();
        // Kept before the total is refreshed, as that moves the lines off this row.
        const Value id = d.value("id");
        refreshTotal();
        // Saving the header reads the lines again from the first; stay on the posted one.
        if (!id.isNull()) d.locate("id", id);
    };
    l.afterCancel = [this](Dataset&) { m_priced.reset(); };
    // Whichever path posts a line (an operation, the grid leaving its row, a navigator, the
    // invoice moving), the line and the total it rewrites are one unit of work.
    l.aroundPost = [this](Dataset&, const std::function<void()>& post) { atomically(post); };
    // The watch is registered with the header as a raw pointer, so removeRules has to unregister
    // it before m_watch is destroyed.
    m_watch = std::make_unique<HeaderWatch>(*this);
    h.addObserver(m_watch.get());
}

// Undoes installRules handler by handler. It runs in the destructor's body, when the members are
// still alive.
void Sales::removeRules() {
    auto& h = header();
    auto& l = lines();
    h.onNewRecord = nullptr;
    h.onCalcFields = nullptr;
    h.beforeDelete = nullptr;
    h.beforeEdit = h.beforePost = nullptr;
    l.beforeInsert = l.beforeEdit = l.beforeDelete = l.beforePost = l.afterPost = nullptr;
    l.onNewRecord = l.afterCancel = nullptr;
    l.aroundPost = nullptr;
    h.removeObserver(m_watch.get());
}

// A closed header counts as not posted, so callers need no test of their own.
bool invoicePosted(const data::Dataset& header) { return header.active() && header.flag("ok"); }

bool Sales::posted() const { return invoicePosted(*m_dm.ABSTable1_Looksys); }

// Typing straight into the screen opens an edit on today's unposted invoice alone. An older
// unposted one can still be changed through edit().
bool Sales::autoEditAllowed() const {
    const auto& h = m_dm.ABSTable1_Looksys;
    return h->active() && !h->flag("ok") && h->text("dateTran") == m_clock.today();
}

// True means refused, with the user already told, so callers simply stop. The other refuse methods
// follow the same convention.
bool Sales::refuseIfPosted() {
    if (!posted()) return false;
    m_ui.inform(kPostedMessage);
    return true;
}

bool Sales::hasReturns(const Value& invoiceId) {
    return detail::hasReturns(m_dm.connection(), "Looksys2", invoiceId);
}

bool Sales::refuseWithoutInvoice() {
    const auto& h = header();
    // A header still being inserted counts as an invoice even when no row is stored yet.
    if (h.active() && (editing(h) || !h.isEmpty())) return false;
    m_ui.inform(kNoInvoice);
    return true;
}

bool Sales::refuseQuantity(double qty) {
    const std::string problem = common::numberProblem(common::NumberKind::Quantity, qty);
    if (problem.empty()) return false;
    m_ui.warn(problem);
    return true;
}

// Reads the flag from the database by id, past whatever the header dataset holds unsaved.
bool Sales::storedPosted(const Value& id) {
    return detail::storedPosted(m_dm.connection(), "Looksys", id);
}

// Decided by the account's type in the database. No account at all is not a customer.
bool Sales::isCustomer(const Value& account) {
    if (account.isNull()) return false;
    return data::queryScalar(m_dm.connection(), "SELECT type_class FROM STUDENT WHERE no_st = :n",
                             {{"n", account}})
               .toInt() == accounts::kCustomersType;
}

// Fills item, name, unit, price and box size from the item's stored row. Unit 1 takes the box
// price whatever the invoice type; any other unit is the piece, at Rate for type 2 and PRICE_ONE
// otherwise. Returns false with the line untouched when the item does not exist.
bool Sales::priceFromItem(Dataset& l, const Value& itemId, int unit) {
    auto st = m_dm.connection().prepare("SELECT ID, ITEM, PRICE_ONE, PRICE_BOX, Rate, UNIT_ONE, UNIT_BOX, CAP "
                                        "FROM ITEMS WHERE ID = :id");
    st->bind("id", itemId);
    if (!st->step()) return false;
    const std::int64_t type = header().integer("id_master");
    l.setValue("id_item", st->column(0));
    l.setValue("items", st->column(1));
    if (unit == 1) {
        l.setValue("Price", st->column(3));
        l.setValue("ID_uNIT", st->column(6));
    } else {
        l.setValue("Price", type == 2 ? st->column(4) : st->column(2));
        l.setValue("ID_uNIT", st->column(5));
    }
    l.setValue("CAP", st->column(7));
    // Marks the line as priced for this item and unit, so checkLine does not price a new line
    // again.
    m_priced = std::make_pair(l.value("id_item"), l.value("ID_uNIT"));
    return true;
}

// What every line must be before it is stored, whichever path posts it.
void Sales::checkLine(Dataset& l) {
    if (l.isNull("id_m")) {
        m_ui.inform(kNoInvoice);
        throw data::AbortOperation();
    }
    if (l.isNull("id_item")) {
        m_ui.warn(kNoItemChosen);
        throw data::AbortOperation();
    }
    // A line whose item or unit was changed in the grid is priced again from its item.
    std::optional<std::pair<Value, Value>> was = m_priced;
    // An edited line is compared with its stored row instead of m_priced. A price retyped on the
    // same item and unit therefore stays, while a changed item or unit is priced anew.
    if (l.state() == DatasetState::Edit) {
        auto st = m_dm.connection().prepare("SELECT id_item, ID_uNIT FROM d_z WHERE id = :id");
        st->bind("id", l.value("id"));
        if (st->step()) was = std::make_pair(st->column(0), st->column(1));
    }
    const Value item = l.value("id_item");
    auto st = m_dm.connection().prepare("SELECT UNIT_ONE, UNIT_BOX, CAP FROM ITEMS WHERE ID = :id");
    st->bind("id", item);
    const bool found = st->step();
    const Value one = found ? st->column(0) : Value(), box = found ? st->column(1) : Value();
    const Value itemCap = found ? st->column(2) : Value();
    // A box line as stock counts it: the item's box unit, distinct from its piece unit.
    const auto boxLine = [&] {
        // An item whose box and piece share one unit has no box lines: with both set to unit 3, a
        // line in unit 3 counts as pieces.
        const Value unit = l.value("ID_uNIT");
        return !unit.isNull() && !box.isNull() && unit == box && !(one == box);
    };
    const bool same = was && was->first == item && was->second == l.value("ID_uNIT");
    // A new line typed in the grid keeps a price typed with it.
    const bool typedPrice = !was && !l.isNull("Price");
    if (!same && !typedPrice) {
        if (!found) {
            m_ui.warn(kNoItemChosen);
            throw data::AbortOperation();
        }
        // Decided before priceFromItem rewrites the unit. A unit left over from another item
        // matches no box here, so the line becomes a piece line of the new item.
        const bool asBox = boxLine();
        if (asBox && refuseBoxLine(item, true)) throw data::AbortOperation();
        if (!priceFromItem(l, item, asBox ? 1 : 0)) {
            m_ui.warn(kNoItemChosen);
            throw data::AbortOperation();
        }
    }
    if (l.isNull("Qty")) {
        m_ui.warn(kBadQuantity);
        throw data::AbortOperation();
    }
    using common::NumberKind;
    // The checks below run in order and stop at the first problem, which is the one shown to the
    // user.
    const double qty = l.amount("Qty");
    std::string problem = common::numberProblem(NumberKind::Quantity, qty);
    if (problem.empty() && !l.isNull("Price"))
        problem = common::numberProblem(NumberKind::Amount, l.amount("Price"));
    // What leaves stock: a box line's pieces, by the box size it keeps (else its item's).
    if (problem.empty() && boxLine()) {
        // The size kept on the line comes first, so a later change to the item's box size does not
        // alter this count. Example: 20 boxes of 12 are checked as 240 pieces.
        const double cap = (l.isNull("CAP") ? itemCap : l.value("CAP")).toDouble();
        if (cap > 0) problem = common::numberProblem(NumberKind::Quantity, qty * cap);
    }
    // The line's amount, and the invoice's total with it in place of what it was.
    const double amount = l.amount("Price") * qty;
    if (problem.empty()) problem = common::numberProblem(NumberKind::Amount, amount);
    if (problem.empty()) {
        // Sums the invoice without this line, so an edit is not counted twice: with lines of 50
        // and 30, changing the 30 to 45 checks 50 + 45 = 95. IS NOT also works when the id is
        // null, where a plain <> would match no row and give 0.
        const double others =
            data::queryScalar(m_dm.connection(),
                              "SELECT COALESCE(SUM(Amount), 0) FROM d_z WHERE id_m = :m AND id IS NOT :id",
                              {{"m", l.value("id_m")}, {"id", l.value("id")}})
                .toDouble();
        problem = common::numberProblem(NumberKind::Amount, others + amount);
    }
    if (!problem.empty()) {
        m_ui.warn(problem);
        throw data::AbortOperation();
    }
}

// True means refused, with the reason shown. The box price matters just to callers that charge it,
// which they say with atBoxPrice.
bool Sales::refuseBoxLine(const Value& item, bool atBoxPrice) {
    const detail::ItemRow it = detail::readItem(m_dm.connection(), item);
    if (!it.found) return false; // no such item: the line's check says so
    // Stock counts such a line as pieces while it is charged as boxes.
    if (!it.hasBoxUnit()) {
        m_ui.warn(kNoBoxUnit);
        return true;
    }
    if (atBoxPrice && it.priceBox.isNull()) {
        m_ui.warn(kNoBoxPrice);
        return true;
    }
    return false;
}

// Runs f as one unit of work and re-reads the datasets if it is rolled back. Calls nest: save()
// wraps a line post whose aroundPost hook comes through here again.
void Sales::atomically(const std::function<void()>& f) {
    data::inUnitOfWork(m_dm.connection(), f, [this] { resync(); });
}

// After a rollback the lines and the sum may show rows that are no longer stored.
void Sales::resync() {
    // This runs while another failure is being handled, so its own errors are swallowed to leave
    // the first one to reach the caller. A line still being edited is not refreshed, which keeps
    // what was typed.
    try {
        if (lines().active() && !editing(lines())) lines().refresh();
        if (m_sum->active()) m_sum->refresh();
    } catch (...) {
    }
}

// Sums the stored lines again and saves the result as the header's Tot: lines of 10 and 15.5 give
// 25.5. The line must already be stored, or its amount is missing from the sum. Saving the header
// also stores other header changes still pending, and on a posted invoice the header's rules
// refuse the edit.
void Sales::refreshTotal() {
    if (m_sum->active())
        m_sum->refresh();
    else
        m_sum->open();
    auto& h = header();
    h.edit();
    h.setValue("Tot", Value(m_sum->amount("s")));
    h.post();
}

data::QueryDataset& Sales::customerList() {
    // Where the customer list's screen is not there (the command line), its queries are
    // made as that screen makes them.
    accounts::addCustomerPicker(m_dm);
    // Relies on the call above having left this query in the data module.
    return *dynamic_cast<data::QueryDataset*>(m_dm.dataset(kCustomerListQuery));
}

// --- screen events ---

void Sales::showing() {
    m_dm.X = 8;
    auto& find = *m_dm.ABSQuery_find;
    // Switching the filter off and on applies it afresh to the search list.
    if (find.filtered()) {
        find.setFiltered(false);
        find.setFiltered(true);
    }
    auto& h = header();
    if (!h.active()) h.open();
    // A header in the middle of an edit stays where it is, so pending changes are not left behind
    // by the move.
    if (!editing(h)) h.last();
    if (!lines().active()) lines().open();
    activated();
    m_dm.Ds_Looksys->setAutoEdit(autoEditAllowed());
}

void Sales::activated() {
    if (!m_sum->active()) m_sum->open();
}

void Sales::closing() {
    // The pending line goes first: saving the header would drop it.
    atomically([&] {
        // Posting the line also saves the header through refreshTotal. The second test is for a
        // header edited with no line pending.
        if (editing(lines())) lines().post();
        if (editing(header())) header().post();
    });
}

// --- the document ---

bool Sales::create() {
    // Both choices come before anything is touched, so cancelling either leaves the current
    // invoice and its pending edits as they were.
    if (m_ui.showModal("F_Type_of_voucher") != Answer::Ok) return false;
    if (m_ui.showModal("F_type_pay") != Answer::Ok) return false;
    const Value pay = m_dm.Type_Pay->value("id");
    // Saves what is pending on the invoice shown before the header moves to a new row.
    closing();
    auto& h = header();
    h.append();
    try {
        // Method 4 is a sale on account, which needs a customer from the list. Cancelling that
        // list drops the new header as well.
        if (pay.toInt() == 4) {
            if (!chooseCustomerFromList()) {
                h.cancel();
                return false;
            }
        } else {
            // The account the search last stood on; none before any search has run.
            auto& find = *m_dm.ABSQuery_find;
            if (find.active() && !find.isEmpty()) {
                h.setValue("StNo", find.value("no_st"));
                h.setValue("NameSt", find.value("name_st"));
            }
        }
        // A new invoice starts as type 1, which prices pieces at PRICE_ONE.
        h.setValue("id_master", Value(1));
        h.setValue("dateTran", Value(m_clock.today()));
        h.setValue("TimeTran", Value(m_clock.now()));
        h.setValue("idDisplay", pay);
        const std::string name = h.text("NameSt");
        if (!name.empty()) {
            // Runs the account search again for this name, with wildcards on both sides, so the
            // search and the statement follow the new invoice's account.
            auto& find = *m_dm.ABSQuery_find;
            find.close();
            find.setParam("s121", Value("%" + name + "%"));
            find.open();
            if (m_statementRefresh) m_statementRefresh(name);
        }
        atomically([&] { h.post(); });
    } catch (...) {
        // A header that is no longer being inserted is left alone here; an unfinished one must not
        // stay behind pending.
        if (h.state() == DatasetState::Insert) h.cancel();
        throw;
    }
    // The result is ignored on purpose: the header is stored by now, so cancelling the item search
    // leaves an invoice without lines and still counts as created.
    addNewItem();
    return true;
}

bool Sales::chooseCustomerFromList() {
    if (refuseIfPosted()) return false;
    auto& list = customerList();
    if (auto* types = m_dm.dataset("ABSQuery_List_AccMain")) {
        types->close();
        types->open();
    }
    list.close();
    list.open();
    if (m_ui.showModal("F_ListCustomer") != Answer::Ok) return false;
    // The picker can stand on an account that is not a customer, so its type is looked up before
    // the account is taken.
    if (list.isEmpty() || !isCustomer(list.value("no_st"))) {
        m_ui.warn(kNotCustomer);
        return false;
    }
    // Fills the header without saving it: create() posts it in its own unit of work, and other
    // callers have to save afterwards.
    auto& h = header();
    h.edit();
    h.setValue("StNo", list.value("no_st"));
    h.setValue("NameSt", list.value("name_st"));
    h.setValue("codebody", list.value("mobile_st"));
    return true;
}

void Sales::chooseAccountByName() {
    if (refuseIfPosted()) return;
    if (m_ui.showModal("F_SearchByNameAcc") != Answer::Ok) return;
    auto& h = header();
    h.edit();
    // An account already on the invoice is kept; the found one is taken when the number or the
    // name is missing.
    if (!h.isNull("StNo") && !h.text("NameSt").empty()) return;
    auto& find = *m_dm.ABSQuery_find;
    h.setValue("StNo", find.value("no_st"));
    h.setValue("NameSt", find.value("name_st"));
}

void Sales::edit() {
    if (refuseIfPosted()) return;
    header().edit();
}

void Sales::save() {
    // A posted invoice has nothing to save: its lines and total are final.
    if (!editing(header()) && refuseIfPosted()) return;
    // refreshTotal ends by posting the header, so changed header fields are saved here even when
    // no line was pending.
    atomically([&] {
        if (editing(lines())) lines().post();
        refreshTotal();
    });
}

bool Sales::post() {
    if (m_ui.confirm(kPostQuestion, Buttons::OkCancel) != Answer::Ok) return false;
    if (posted()) {
        m_ui.inform(kPostedMessage);
        return false;
    }
    // Lets the header's beforePost rule accept the change of ok, which it refuses from anywhere
    // else.
    detail::Raised r(m_posting);
    atomically([&] { detail::postHeaderField(lines(), header(), "ok", Value(true)); });
    return true;
}

void Sales::changePayType() {
    if (posted()) return;
    if (m_ui.showModal("F_type_pay") != Answer::Ok) return;
    // Leaves the header in edit for a later save, unlike changePayTypeAndSave, which stores the
    // choice at once.
    header().edit();
    header().setValue("idDisplay", m_dm.Type_Pay->value("id"));
}

void Sales::changePayTypeAndSave() {
    // Escape in the picker leaves the invoice as it was.
    if (m_ui.showModal("F_type_pay") != Answer::Ok) return;
    // The one change a posted invoice takes.
    detail::Raised r(m_unlocked);
    atomically([&] { detail::postHeaderField(lines(), header(), "idDisplay", m_dm.Type_Pay->value("id")); });
}

void Sales::invoiceTypeChosen() {
    // With no header edit under way there is nothing to store, so a pending line is left alone
    // too.
    if (!editing(header())) return;
    closing();
}

void Sales::setInvoiceType(std::int64_t type) {
    if (refuseIfPosted()) return;
    // The lines are not priced again here; the new type counts the next time a line takes its
    // price from its item.
    atomically([&] { detail::postHeaderField(lines(), header(), "id_master", detail::integer(type)); });
}

// Posted invoices can be deleted too, so the supervisor code is asked first. Sales returns made
// against the invoice block the deletion whatever the code, because they draw on its lines.
bool Sales::deleteInvoice() {
    const auto typed = m_ui.askText("PasswordDlg1", true);
    if (!typed) return false;
    if (!shell::checkCode(m_dm.connection(), shell::Code::Supervisor, *typed)) return false;
    auto& h = header();
    if (h.isEmpty()) return false;
    if (hasReturns(h.value("id"))) {
        m_ui.warn(kInvoiceHasReturns);
        return false;
    }
    const std::string question = std::string(kDeleteInvoiceQuestion) + h.text("id") + " " + "  " +
                                 kCustomerLabel + h.text("NameSt");
    if (m_ui.confirm(question, Buttons::YesNo) != Answer::Yes) return false;
    atomically([&] {
        // Pending edits are dropped instead of posted, so a half-typed line cannot fail its check
        // and stop the deletion. Removing the header then takes the stored lines with it through
        // beforeDelete.
        if (lines().state() == DatasetState::Insert || lines().state() == DatasetState::Edit)
            lines().cancel();
        if (editing(h)) h.cancel();
        h.remove();
    });
    // Deleting lines does not refresh the sum the way posting them does, so it is done here.
    if (m_sum->active()) m_sum->refresh();
    return true;
}

void Sales::setNextReading(int step) {
    if (refuseIfPosted()) return;
    auto& h = header();
    const std::string current = h.text("notes");
    long long n = 0;
    // The whole text of notes must be a number. With a step of 5, "120" stores "125" in
    // NuberCounter and leaves notes alone, while "120 km" stops the parse early and is refused, as
    // is an empty text.
    const auto [end, ec] = std::from_chars(current.data(), current.data() + current.size(), n);
    if (current.empty() || ec != std::errc() || end != current.data() + current.size()) {
        m_ui.error("'" + current + "' is not a valid integer value");
        return;
    }
    h.edit();
    h.setValue("NuberCounter", Value(std::to_string(n + step)));
}

void Sales::chooseCarModel() {
    if (refuseIfPosted()) return;
    if (m_ui.showModal("F_CarInformation") != Answer::Ok) return;
    header().edit();
    header().setValue("idCar", m_dm.cAR->value("id"));
}

// --- lines ---

void Sales::enterLines() {
    // The header is stored before its lines, which refer to it by id.
    if (editing(header())) atomically([&] { header().post(); });
}

void Sales::beginLine() {
    enterLines();
    // If the pending line is refused, the exception leaves before a new line is appended, and the
    // refused one stays for the user.
    if (editing(lines())) lines().post();
    lines().append();
}

bool Sales::scan(const std::string& typed, double qty, bool piecePrice) {
    const std::string code = common::trimmed(asciiDigits(typed));
    auto& found = *m_dm.ABSQuery_find_barcode;
    const auto id = stock::findItemByCode(m_dm.connection(), code);
    // Closed before the result is tested, so an unknown code does not leave the previous item on
    // show.
    found.close();
    if (!id) {
        m_ui.inform(kUnknownCode);
        return false;
    }
    if (refuseWithoutInvoice() || refuseIfPosted() || refuseQuantity(qty)) return false;
    // A scan at the box price needs both a box unit and a box price on the item; this is settled
    // before a line is opened.
    if (!piecePrice && refuseBoxLine(Value(static_cast<long long>(*id)), true)) return false;
    // The item as stored; the found-item box shows it by its own code, which an extra
    // barcode is not.
    auto st = m_dm.connection().prepare("SELECT ID, ITEM, ID_ITEM, PRICE_ONE, PRICE_BOX, UNIT_ONE, "
                                        "UNIT_BOX, CAP FROM ITEMS WHERE ID = :id");
    st->bind("id", Value(static_cast<long long>(*id)));
    if (!st->step()) return false;
    found.setParam("id121", st->column(2));
    found.open();
    // Kept outside the try below: an earlier line that fails to post here is the user's own and
    // must not be cancelled as if it were the scanned one.
    beginLine();
    auto& l = lines();
    try {
        l.setValue("id_item", st->column(0));
        l.setValue("items", st->column(1));
        l.setValue("Qty", Value(qty));
        if (piecePrice) {
            l.setValue("Price", st->column(3));
            l.setValue("ID_uNIT", st->column(5));
        } else {
            l.setValue("ID_uNIT", st->column(6));
            l.setValue("Price", st->column(4));
        }
        l.setValue("CAP", st->column(7));
        // Set before the post, so checkLine keeps the price just filled in.
        m_priced = std::make_pair(l.value("id_item"), l.value("ID_uNIT"));
        l.post();
    } catch (const data::AbortOperation&) {
        // Refused by the line's check, which said why.
        l.cancel();
        return false;
    } catch (...) {
        // The scanned line was never the user's typing: it does not stay behind pending.
        l.cancel();
        throw;
    }
    return true;
}

namespace {
// The item the search dialog stands on, and the price of one piece for the invoice type.
double piecePrice(const Dataset& item, std::int64_t type) {
    return type == 1 ? item.amount("PRICE_ONE") : item.amount("Rate");
}
} // namespace

bool Sales::addNewItem() {
    if (refuseWithoutInvoice() || refuseIfPosted()) return false;
    if (m_ui.showModal("F_QUERY_FIND_ITEM") != Answer::Ok) return false;
    auto& item = *m_dm.ABSQuery_FIND_ITEM_byname;
    if (!item.active() || item.isEmpty() || item.isNull("ID")) {
        m_ui.warn(kNoItemChosen);
        return false;
    }
    // Asked before the lines are touched, so cancelling leaves no half-filled line.
    const auto text = m_ui.askText("F_QTY", false);
    if (!text) return false;
    const int unit = m_unitChoice();
    // A box priced as its pieces: the box price is not needed, the box itself is.
    if (unit == 1 && refuseBoxLine(item.value("ID"), false)) return false;
    enterLines();
    auto& l = lines();
    // A line already being edited is filled in instead of adding another.
    if (!editing(l)) l.append();
    l.setValue("id_item", item.value("ID"));
    const Quantity q = parseQuantity(*text);
    if (!q.ok || !q.value) {
        m_ui.warn(kBadQuantity);
        return false; // the line stays pending for the user to correct or cancel
    }
    if (refuseQuantity(*q.value)) return false;
    l.setValue("Qty", Value(*q.value));
    const std::int64_t type = header().integer("id_master");
    switch (unit) {
    case 0:
        l.setValue("ID_uNIT", item.value("UNIT_ONE"));
        l.setValue("Price", Value(piecePrice(item, type)));
        break;
    case 1:
        l.setValue("ID_uNIT", item.value("UNIT_BOX"));
        // A box costs its pieces here, not PRICE_BOX: 2.5 a piece with 12 in the box gives 30. The
        // pair stored in m_priced below keeps checkLine from replacing that on a new line.
        l.setValue("Price", Value(piecePrice(item, type) * item.amount("CAP")));
        break;
    default:
        break;
    }
    l.setValue("items", item.value("ITEM"));
    l.setValue("CAP", item.value("CAP"));
    m_priced = std::make_pair(l.value("id_item"), l.value("ID_uNIT"));
    try {
        l.post();
    } catch (const data::AbortOperation&) {
        // Refused by the line's check, which said why; the line was this operation's own.
        l.cancel();
        return false;
    }
    return true;
}

// Handles the button in a grid cell and returns the column the grid should go to: the price after
// an item was filled in, otherwise the one it came from. The line stays pending, so its checks run
// when it is posted later.
int Sales::gridEditButton(int column) {
    auto& l = lines();
    if (column == kItemColumn && m_ui.showModal("F_QUERY_FIND_ITEM") == Answer::Ok) {
        auto& item = *m_dm.ABSQuery_FIND_ITEM_byname;
        if (!item.active() || item.isEmpty() || item.isNull("ID")) {
            m_ui.warn(kNoItemChosen);
            return column;
        }
        const auto text = m_ui.askText("F_QTY", false);
        if (!text) return column;
        if (refuseWithoutInvoice() || refuseIfPosted()) return column;
        const int unit = m_unitChoice();
        if (unit == 1 && refuseBoxLine(item.value("ID"), true)) return column;
        if (!editing(l)) {
            enterLines();
            l.append();
        }
        l.setValue("id_item", item.value("ID"));
        const Quantity q = parseQuantity(*text);
        if (!q.ok || !q.value) {
            m_ui.warn(kBadQuantity);
            return column;
        }
        if (refuseQuantity(*q.value)) return column;
        l.setValue("Qty", Value(*q.value));
        const std::int64_t type = header().integer("id_master");
        switch (unit) {
        // Other invoice types leave the price as it stands on the line.
        case 0:
            if (type == 1)
                l.setValue("Price", item.value("PRICE_ONE"));
            else if (type == 2)
                l.setValue("Price", item.value("Rate"));
            l.setValue("ID_uNIT", item.value("UNIT_ONE"));
            break;
        case 1:
            // Boxes take the item's own box price here, which is why the check above also asks for
            // one.
            l.setValue("Price", item.value("PRICE_BOX"));
            l.setValue("ID_uNIT", item.value("UNIT_BOX"));
            break;
        default:
            break;
        }
        l.setValue("items", item.value("ITEM"));
        l.setValue("CAP", item.value("CAP"));
        m_priced = std::make_pair(l.value("id_item"), l.value("ID_uNIT"));
        column = kPriceColumn;
    }
    if ((column == kLabColumn || column == kDeliveredColumn) &&
        (refuseWithoutInvoice() || refuseIfPosted()))
        return column;
    if (column == kLabColumn && m_ui.showModal("F_lab") == Answer::Ok) {
        // On a stored line this runs the beforeEdit rule, so an invoice with returns aborts here
        // after the picker has closed.
        l.edit();
        l.setValue("id_lab", m_dm.Lab->value("ID"));
    }
    if (column == kDeliveredColumn && m_ui.showModal("F_Date") == Answer::Ok) {
        l.edit();
        l.setValue("Date_Delivered", Value(m_dateChoice()));
    }
    return column;
}

bool Sales::deleteLine() {
    auto& l = lines();
    if (!l.active() || l.isEmpty()) return false;
    if (refuseIfPosted()) return false;
    // The beforeDelete rule would refuse this as well; testing first spares the user a question
    // whose answer could not be carried out.
    if (hasReturns(l.value("id_m"))) {
        m_ui.inform(kLineHasReturns);
        return false;
    }
    const std::string question = l.text("Lookup_item") + " " + kDeleteLineQuestion;
    if (m_ui.confirm(question, Buttons::YesNo) != Answer::Yes) return false;
    // The total follows at once: a stale total would be a wrong invoice.
    atomically([&] {
        // Removing a line does not run afterPost, so the total has to be refreshed explicitly, in
        // the same unit of work.
        l.remove();
        refreshTotal();
    });
    return true;
}

bool Sales::postLine() {
    // False means there was nothing to post. A line refused by its checks leaves as AbortOperation
    // instead, with the message already shown.
    if (!editing(lines())) return false;
    lines().post();
    return true;
}

} // namespace zumraqa::sales
