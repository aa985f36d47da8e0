/*
 * Reads and edits a four-level chart of accounts, with each level in its own table and each row
 * carrying the keys of the accounts above it. The free functions run SQL directly and turn paths
 * of codes into keys, keys into names, and the tables into a tree. Chart hangs its rules on the
 * four shared level datasets, so an edit through add, rename or setCode is checked in the same
 * handlers as one typed into those datasets. Its edits need the datasets positioned from the top
 * level down first, which locate does. ChartPicker walks the same tables with its own queries and
 * leaves those datasets alone.
 */
#include "chart.h"

#include "common/text.h"
#include "data/data_module.h"
#include "data/errors.h"
#include "data/query_dataset.h"
#include "data/schema.h"
#include "data/table_dataset.h"
#include "dataset_hooks.h"
#include "shell/interaction.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace zumraqa::accounts {

using data::Dataset;
using data::DatasetState;
using data::Value;

namespace {

// What sets a level apart: its table, its own key, its name field and the name's size.
struct Level {
    const char* table;
    const char* key;
    const char* name;
    std::size_t nameChars;
};
// Indexed by the level number itself, so entry 0 is a blank filler: the children of a level 0 key
// are read through kLevels[1], which is Acc1.
constexpr Level kLevels[5] = {{"", "", "", 0},
                              {"Acc1", "id1", "AccName1", 45},
                              {"Acc2", "id2", "AccName2", 45},
                              {"Acc3", "id3", "AccName3", 45},
                              {"Acc4", "id4", "AccName4", 55}};
// Counted from zero, unlike kLevels: the key of level n is kKeyNames[n - 1], so level 3 uses
// kKeyNames[2], "id3".
constexpr const char* kKeyNames[4] = {"id1", "id2", "id3", "id4"};

Value integer(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

// Keeps a null column apart from a stored 0, which matters for codes: an account without a code
// has no path.
std::optional<std::int64_t> optInt(const Value& v) {
    if (v.isNull()) return std::nullopt;
    return v.toInt();
}

bool editing(const Dataset& d) {
    return d.state() == DatasetState::Edit || d.state() == DatasetState::Insert;
}

std::int64_t idAt(const ChartKey& k, int i) {
    switch (i) {
    case 1:
        return k.id1;
    case 2:
        return k.id2;
    case 3:
        return k.id3;
    case 4:
        return k.id4;
    default:
        return 0;
    }
}

// Does nothing for a number outside 1 to 4, just as idAt answers 0 there, so loops over levels
// need no check of their own.
void setIdAt(ChartKey& k, int i, std::int64_t v) {
    switch (i) {
    case 1:
        k.id1 = v;
        break;
    case 2:
        k.id2 = v;
        break;
    case 3:
        k.id3 = v;
        break;
    case 4:
        k.id4 = v;
        break;
    default:
        break;
    }
}

// The key cut to its first `level` ids.
ChartKey prefixOf(const ChartKey& k, int level) {
    // The ids past `level` stay 0, so two keys for the same account compare equal whatever the
    // longer key held.
    ChartKey p;
    p.level = level;
    for (int i = 1; i <= level; ++i)
        setIdAt(p, i, idAt(k, i));
    return p;
}

// "id1 = :id1 AND id2 = :id2 ..." over the first `count` keys; only fixed text, values bound.
std::string keysWhere(int count) {
    // A count of 0 gives an empty text, so callers add WHERE or AND themselves and leave it out at
    // the top level.
    std::string w;
    for (int i = 0; i < count; ++i)
        w += std::string(w.empty() ? "" : " AND ") + kKeyNames[i] + " = :" + kKeyNames[i];
    return w;
}

// The count must be the one given to keysWhere for the same statement, so that each placeholder
// gets its value and no value lacks a placeholder.
void bindKeys(data::Statement& st, const ChartKey& k, int count) {
    for (int i = 1; i <= count; ++i)
        st.bind(kKeyNames[i - 1], integer(idAt(k, i)));
}

// One stored row of a level.
struct StoredAccount {
    std::string name;
    std::optional<std::int64_t> code, typeAcc, userId;
};

// `level` may be smaller than the key's own level: chainOf passes one full key and reads its
// ancestors by using just the first ids.
std::optional<StoredAccount> storedAccount(data::Connection& c, const ChartKey& key, int level) {
    const Level& l = kLevels[level];
    auto st = c.prepare(std::string("SELECT ") + l.name + ", code_id, TypeAcc, id_user FROM " +
                        l.table + " WHERE " + keysWhere(level));
    bindKeys(*st, key, level);
    if (!st->step()) return std::nullopt;
    return StoredAccount{st->column(0).toString(), optInt(st->column(1)), optInt(st->column(2)),
                         optInt(st->column(3))};
}

// The rows of the account's chain from the top, or none when a link of it is missing.
std::optional<std::vector<StoredAccount>> chainOf(data::Connection& c, const ChartKey& key) {
    if (key.level < 1 || key.level > 4) return std::nullopt;
    std::vector<StoredAccount> chain;
    for (int i = 1; i <= key.level; ++i) {
        auto a = storedAccount(c, key, i);
        if (!a) return std::nullopt;
        chain.push_back(std::move(*a));
    }
    return chain;
}

// The codes joined by "/"; empty when a link of the chain has no code (it cannot be named).
std::string pathOf(const std::vector<StoredAccount>& chain) {
    std::string path;
    for (const auto& a : chain) {
        // One missing code empties the whole path; a path with a gap would read as the path of
        // some other account.
        if (!a.code) return {};
        path += (path.empty() ? "" : "/") + std::to_string(*a.code);
    }
    return path;
}

std::string namesOf(const std::vector<StoredAccount>& chain) {
    std::string out;
    for (const auto& a : chain)
        out += (out.empty() ? "" : " / ") + a.name;
    return out;
}

// The accounts directly under `parent` (a key of level 0 to 3) count in `level` = parent + 1.
std::int64_t childrenOf(data::Connection& c, const ChartKey& parent) {
    // Keeps level + 1 inside kLevels, and answers 0 for a fourth-level key as well as for the
    // level -1 that marks a missing parent.
    if (parent.level < 0 || parent.level > 3) return 0;
    const int level = parent.level + 1;
    std::string sql = std::string("SELECT count(*) FROM ") + kLevels[level].table;
    if (parent.level > 0) sql += " WHERE " + keysWhere(parent.level);
    auto st = c.prepare(sql);
    bindKeys(*st, parent, parent.level);
    return st->step() ? st->column(0).toInt() : 0;
}

std::int64_t nextCode(data::Connection& c, const ChartKey& parent) {
    const int level = parent.level + 1;
    std::string sql = std::string("SELECT max(code_id) FROM ") + kLevels[level].table;
    if (parent.level > 0) sql += " WHERE " + keysWhere(parent.level);
    auto st = c.prepare(sql);
    bindKeys(*st, parent, parent.level);
    // max() over no rows still returns one row, holding null, so the null test is what gives a
    // first child the code 1.
    if (!st->step() || st->column(0).isNull()) return 1;
    // Gaps are not filled: siblings with codes 1, 2 and 7 give 8. A largest code below zero is
    // raised to 0 first, so the answer is at least 1.
    return std::max<std::int64_t>(st->column(0).toInt(), 0) + 1;
}

// Whether a sibling under `parent` (other than the account `self`, when given) has the code.
bool codeTaken(data::Connection& c, const ChartKey& parent, std::int64_t code, const Value& self) {
    const int level = parent.level + 1;
    const Level& l = kLevels[level];
    std::string sql = std::string("SELECT count(*) FROM ") + l.table + " WHERE code_id = :code";
    if (parent.level > 0) sql += " AND " + keysWhere(parent.level);
    // Comparing the last key is enough because the parent's keys are already in the condition.
    // Without this an account saved with its code unchanged would collide with itself.
    if (!self.isNull()) sql += std::string(" AND ") + l.key + " <> :self";
    auto st = c.prepare(sql);
    st->bind("code", integer(code));
    bindKeys(*st, parent, parent.level);
    if (!self.isNull()) st->bind("self", self);
    return st->step() && st->column(0).toInt() > 0;
}

// A code part of a path: digits only (Arabic-Indic digits taken as well), above zero.
std::optional<std::int64_t> codePart(std::string_view part) {
    const std::string s = common::asciiDigits(common::trimmed(part));
    // Eighteen digits always fit in 64 bits, so std::stoll below cannot overflow and throw.
    // Leading zeros count towards the limit but not the value: "007" is 7.
    if (s.empty() || s.size() > 18) return std::nullopt;
    if (!std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return std::nullopt;
    const std::int64_t v = std::stoll(s);
    if (v <= 0) return std::nullopt;
    return v;
}

// The key of a dataset row of that level (from its key fields).
ChartKey keyOfRow(const Dataset& d, int level) {
    ChartKey k;
    for (int i = 1; i <= level; ++i) {
        const Value v = d.value(kKeyNames[i - 1]);
        // A null key gives a level 0 key, which callers read as no account, rather than a key with
        // a 0 in the middle of its chain.
        if (v.isNull()) return {};
        setIdAt(k, i, v.toInt());
    }
    k.level = level;
    return k;
}

// Returns the text to warn with, or an empty one when the name will do. The name must come in
// trimmed, since a name of blanks is not empty here.
std::string nameProblem(const std::string& name, std::size_t chars) {
    if (name.empty()) return kChartNameRequired;
    if (auto p = common::textProblem(name, chars); !p.empty())
        return "اسم الحساب / account name: " + p;
    return {};
}

} // namespace

// --- reading the chart ---

std::vector<ChartAccount> chartTree(data::Connection& c) {
    // Every level read once, ordered as the tree shows children: by code, those without one
    // last, then by key.
    std::array<std::map<std::array<std::int64_t, 3>, std::vector<ChartAccount>>, 5> children;
    for (int level = 1; level <= 4; ++level) {
        const Level& l = kLevels[level];
        // The key columns come first, so the name sits at column `level`, followed by the code,
        // the kind and the user.
        std::string cols;
        for (int i = 0; i < level; ++i)
            cols += std::string(kKeyNames[i]) + ", ";
        auto st = c.prepare("SELECT " + cols + l.name + ", code_id, TypeAcc, id_user FROM " +
                            l.table + " ORDER BY (code_id IS NULL), code_id, " + l.key);
        while (st->step()) {
            ChartAccount a;
            a.key.level = level;
            bool keyed = true;
            for (int i = 0; i < level; ++i) {
                if (st->column(i).isNull()) keyed = false;
                setIdAt(a.key, i + 1, st->column(i).toInt());
            }
            // A row with a null key has no place under any parent and is left out of the tree.
            if (!keyed) continue;
            a.name = st->column(level).toString();
            a.code = optInt(st->column(level + 1));
            a.typeAcc = optInt(st->column(level + 2));
            a.userId = optInt(st->column(level + 3));
            // Rows are filed by level and by the keys above them: an Acc3 row with keys 2, 5, 9
            // goes to children[3] under {2, 5, 0}. Appending keeps the order of the query among
            // siblings.
            std::array<std::int64_t, 3> parent{0, 0, 0};
            for (int i = 1; i < level; ++i)
                parent[static_cast<std::size_t>(i - 1)] = idAt(a.key, i);
            children[static_cast<std::size_t>(level)][parent].push_back(std::move(a));
        }
    }
    std::vector<ChartAccount> out;
    // Goes depth first, putting each account before its children. It starts from the top and
    // follows parents, so a row whose parent was not read is never reached. It is a std::function
    // so that it can call itself.
    std::function<void(int, const std::array<std::int64_t, 3>&, const std::optional<std::string>&)>
        walk = [&](int level, const std::array<std::int64_t, 3>& parent,
                   const std::optional<std::string>& parentPath) {
            auto& byParent = children[static_cast<std::size_t>(level)];
            auto it = byParent.find(parent);
            if (it == byParent.end()) return;
            for (auto& a : it->second) {
                // No path and an empty path differ here: the empty one given to the top level
                // means no prefix yet, while none means an ancestor lacks a code. An account
                // without a code therefore leaves its whole subtree with blank paths, though the
                // accounts are still listed.
                std::optional<std::string> path;
                if (parentPath && a.code)
                    path = parentPath->empty() ? std::to_string(*a.code)
                                               : *parentPath + "/" + std::to_string(*a.code);
                a.path = path.value_or("");
                out.push_back(a);
                if (level < 4) {
                    std::array<std::int64_t, 3> mine = parent;
                    // Adds this account's key to its parents' to form the key its children were
                    // filed under: account 5 under {2, 0, 0} looks for {2, 5, 0}.
                    mine[static_cast<std::size_t>(level - 1)] = idAt(a.key, level);
                    walk(level + 1, mine, path);
                }
            }
        };
    walk(1, {0, 0, 0}, std::string());
    return out;
}

// Parses the whole path before the first query, then goes down one level per code. For "1/3", the
// Acc1 row with code 1 might have id1 = 7; the Acc2 row is then sought with code 3 and id1 = 7.
std::optional<ChartKey> findChartPath(data::Connection& c, const std::string& path) {
    std::vector<std::int64_t> codes;
    std::size_t from = 0;
    for (;;) {
        const std::size_t slash = path.find('/', from);
        const auto code = codePart(std::string_view(path).substr(
            from, slash == std::string::npos ? std::string::npos : slash - from));
        // An empty part fails too, so "1//2", "/1" and "1/" name no account.
        if (!code) return std::nullopt;
        codes.push_back(*code);
        if (codes.size() > 4) return std::nullopt;
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    ChartKey key;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int level = static_cast<int>(i) + 1;
        const Level& l = kLevels[level];
        std::string sql =
            std::string("SELECT ") + l.key + " FROM " + l.table + " WHERE code_id = :code";
        if (level > 1) sql += " AND " + keysWhere(level - 1);
        // Should siblings share a code, the one with the lowest key is taken, so the same path
        // gives the same account each time.
        sql += std::string(" ORDER BY ") + l.key + " LIMIT 1";
        auto st = c.prepare(sql);
        st->bind("code", integer(codes[i]));
        // `key` holds the ids found so far, which are exactly the level - 1 keys the condition
        // names.
        bindKeys(*st, key, level - 1);
        if (!st->step() || st->column(0).isNull()) return std::nullopt;
        setIdAt(key, level, st->column(0).toInt());
        key.level = level;
    }
    return key;
}

std::optional<ChartAccount> chartAccount(data::Connection& c, const ChartKey& key) {
    auto chain = chainOf(c, key);
    if (!chain) return std::nullopt;
    const StoredAccount& a = chain->back();
    ChartAccount out;
    // Clears ids a caller may have left below the level, so the key returned equals the one
    // chartTree gives for this account.
    out.key = prefixOf(key, key.level);
    out.name = a.name;
    out.code = a.code;
    out.path = pathOf(*chain);
    out.typeAcc = a.typeAcc;
    out.userId = a.userId;
    return out;
}

std::string chartPathName(data::Connection& c, const ChartKey& key) {
    auto chain = chainOf(c, key);
    return chain ? namesOf(*chain) : std::string();
}

std::int64_t chartChildCount(data::Connection& c, const ChartKey& key) {
    if (key.level >= 4) return 0;
    return childrenOf(c, key);
}

std::int64_t chartJournalUses(data::Connection& c, const ChartKey& key) {
    if (key.level < 1 || key.level > 4) return 0;
    std::string where;
    // A level 2 key gives "Accid1 = :id1 AND Accid2 = :id2". The columns below are not tested,
    // which is why lines on deeper accounts are counted as well.
    for (int i = 1; i <= key.level; ++i)
        where += (where.empty() ? "" : " AND ") + std::string("Accid") + std::to_string(i) +
                 " = :" + kKeyNames[i - 1];
    auto st = c.prepare("SELECT count(*) FROM TranDetails WHERE " + where);
    bindKeys(*st, key, key.level);
    return st->step() ? st->column(0).toInt() : 0;
}

// --- the editor's rules and operations ---

class Chart::Impl {
public:
    Impl(data::DataModule& dm, shell::Interaction& ui, std::function<std::int64_t()> userId)
        : dm(dm), ui(ui), userId(std::move(userId)) {}

    data::DataModule& dm;
    shell::Interaction& ui;
    std::function<std::int64_t()> userId;
    // Declared last, so it is destroyed first, while the members its handlers work with still
    // exist.
    DatasetHooks hooks;

    data::Connection& conn() { return dm.connection(); }

    data::TableDataset& dataset(int n) {
        switch (n) {
        case 1:
            return *dm.ACC1;
        case 2:
            return *dm.ACC2;
        case 3:
            return *dm.ACC3;
        default:
            return *dm.Acc4;
        }
    }
    // The levels are opened from the top, so that each one opens restricted to the one above.
    void ensureOpen() {
        for (int n = 1; n <= 4; ++n)
            if (!dataset(n).active()) dataset(n).open();
    }

    // The warning is shown before the throw, so whoever catches AbortOperation just gives up and
    // must not warn again.
    [[noreturn]] void refuse(const std::string& text) {
        ui.warn(text);
        throw data::AbortOperation();
    }

    // The parent keys a row of level n carries (filled from the level above when it began);
    // level -1 when one of them is missing.
    ChartKey parentOf(const Dataset& d, int n) {
        ChartKey p;
        for (int i = 1; i < n; ++i) {
            const Value v = d.value(kKeyNames[i - 1]);
            if (v.isNull()) return {-1};
            setIdAt(p, i, v.toInt());
        }
        p.level = n - 1;
        return p;
    }
    // Looks in the table rather than the dataset, because the keys a row carries do not prove that
    // its parent is still there. The top level needs no parent.
    bool parentStored(const ChartKey& parent) {
        if (parent.level < 0) return false;
        return parent.level == 0 || storedAccount(conn(), parent, parent.level).has_value();
    }

    void newRow(Dataset& d, int n) {
        // With no function to ask, the row is marked with user 0.
        d.setValue("id_user", integer(userId ? userId() : 0));
        const ChartKey parent = parentOf(d, n);
        // The row is left without a kind or code here; beforePost refuses it later, because a
        // parent of level -1 does not count as stored.
        if (parent.level < 0) return;
        if (parent.level > 0) {
            if (auto p = storedAccount(conn(), parent, parent.level); p && p->typeAcc)
                d.setValue("TypeAcc", integer(*p->typeAcc));
        }
        // This is a proposal the user may change; beforePost checks whatever code the row holds
        // when it is stored.
        d.setValue("code_id", integer(nextCode(conn(), parent)));
    }

    void beforeInsert(int n) {
        if (n == 1) return;
        Dataset& above = dataset(n - 1);
        // The level above must stand on a stored row with a key, or the new row would have nothing
        // to hang from. For n = 3 that is level 2 and its id2, kKeyNames[1].
        if (!above.active() || above.isEmpty() || above.state() == DatasetState::Insert ||
            above.isNull(kKeyNames[n - 2]))
            refuse(kChartNoParent);
    }

    void beforePost(Dataset& d, int n) {
        const Level& l = kLevels[n];
        const std::string name = common::trimmed(d.text(l.name));
        if (auto p = nameProblem(name, l.nameChars); !p.empty()) refuse(p);
        // Writes the trimmed name back so that the stored text is the one checked, and leaves the
        // field untouched when nothing changed.
        if (name != d.text(l.name)) d.setValue(l.name, Value(name));
        const ChartKey parent = parentOf(d, n);
        if (!parentStored(parent)) refuse(kChartNoParent);
        // A code the user cleared is filled in again instead of being refused.
        if (d.isNull("code_id")) {
            d.setValue("code_id", integer(nextCode(conn(), parent)));
        } else {
            const std::int64_t code = d.integer("code_id");
            if (code <= 0) refuse(kChartBadCode);
            // A row being inserted has no stored copy to leave out of the search, so a null is
            // passed and all the siblings are compared.
            const Value self = d.state() == DatasetState::Edit ? d.value(l.key) : Value();
            if (codeTaken(conn(), parent, code, self)) refuse(kChartCodeTaken);
        }
    }

    void beforeDelete(Dataset& d, int n) {
        const ChartKey key = keyOfRow(d, n);
        // Without a full key neither children nor journal lines can be looked up, so the delete
        // goes on unchecked.
        if (key.level == 0) return;
        if (chartChildCount(conn(), key) > 0) refuse(kChartHasChildren);
        if (chartJournalUses(conn(), key) > 0) refuse(kChartUsedByJournal);
    }

    void refreshLists() {
        for (data::QueryDataset* q :
             {dm.Q_Acc1_List, dm.Q_Acc2_List, dm.Q_Acc3_List, dm.Q_Acc4_List})
            if (q && q->active()) q->refresh();
    }

    // Edits `d` with `change` and stores it; a refusal leaves nothing being typed.
    bool store(Dataset& d, const std::function<void()>& change) {
        try {
            change();
            d.post();
        } catch (const data::AbortOperation&) {
            // A refused post leaves the row in edit or insert state. Cancelling drops it, so that
            // the next command does not start on a half-typed row. Exceptions other than
            // AbortOperation pass through to the caller.
            if (editing(d)) d.cancel();
            return false;
        }
        return true;
    }

    // The account a path names, warned when there is none.
    std::optional<ChartKey> named(const std::string& path) {
        auto key = findChartPath(conn(), path);
        if (!key) ui.warn(kChartNoSuchAccount);
        return key;
    }
};

Chart::Chart(data::DataModule& dm, shell::Interaction& ui, std::function<std::int64_t()> userId)
    : m_impl(std::make_unique<Impl>(dm, ui, std::move(userId))) {
    // The handlers keep this reference. Impl lives on the heap behind m_impl, so its address holds
    // for as long as the Chart does.
    Impl& im = *m_impl;
    for (int n = 1; n <= 4; ++n) {
        Dataset& d = im.dataset(n);
        im.hooks.add(d.beforeInsert, [&im, n](Dataset&) { im.beforeInsert(n); });
        im.hooks.add(d.onNewRecord, [&im, n](Dataset& ds) { im.newRow(ds, n); });
        im.hooks.add(d.beforePost, [&im, n](Dataset& ds) { im.beforePost(ds, n); });
        im.hooks.add(d.beforeDelete, [&im, n](Dataset& ds) { im.beforeDelete(ds, n); });
        im.hooks.add(d.afterPost, [&im](Dataset&) { im.refreshLists(); });
        im.hooks.add(d.afterDelete, [&im](Dataset&) { im.refreshLists(); });
        // The code checked against its siblings and the row stored in one unit of work.
        im.hooks.around(d.aroundPost, [&im](Dataset&, const std::function<void()>& post) {
            data::inUnitOfWork(im.conn(), post, [&im] { im.refreshLists(); });
        });
    }
}

Chart::~Chart() = default;

data::TableDataset& Chart::level(int n) {
    // Thrown before anything is opened, since dataset() would take any number outside 1 to 3 for
    // the fourth level.
    if (n < 1 || n > 4) throw std::out_of_range("the chart has levels 1 to 4");
    m_impl->ensureOpen();
    return m_impl->dataset(n);
}

ChartKey Chart::current(int n) {
    if (n < 1 || n > 4) return {};
    Dataset& d = m_impl->dataset(n);
    // A row still being inserted is not an account yet. A closed dataset is not opened for the
    // question; it also answers level 0.
    if (!d.active() || d.isEmpty() || d.state() == DatasetState::Insert) return {};
    return keyOfRow(d, n);
}

bool Chart::locate(const ChartKey& key) {
    // The whole chain is checked in the tables first, so a key that is not in the chart moves no
    // dataset. A level 0 key fails here too.
    if (!chartAccount(m_impl->conn(), key)) return false;
    m_impl->ensureOpen();
    try {
        // The order matters: each level is restricted to the row above, so a lower row can be
        // found once its parent is current.
        for (int n = 1; n <= key.level; ++n)
            if (!m_impl->dataset(n).locate(kKeyNames[n - 1], integer(idAt(key, n)))) return false;
    } catch (const data::AbortOperation&) {
        return false;
    }
    return true;
}

std::optional<ChartKey> Chart::add(const std::string& parentPath, const std::string& name,
                                   std::optional<std::int64_t> code) {
    Impl& im = *m_impl;
    // A blank parent path leaves this at level 0, which makes the new account a top-level one.
    ChartKey parent;
    if (!common::trimmed(parentPath).empty()) {
        auto p = im.named(parentPath);
        if (!p) return std::nullopt;
        parent = *p;
    }
    if (parent.level >= 4) {
        im.ui.warn(kChartTooDeep);
        return std::nullopt;
    }
    // For the parent "1/3" the key has level 2, so the new account goes into level 3, Acc3.
    const int n = parent.level + 1;
    const std::string clean = common::trimmed(name);
    // The name and code are checked before any dataset moves, so a refusal here leaves the editor
    // where it stood. beforePost checks them again when the row is stored.
    if (auto p = nameProblem(clean, kLevels[n].nameChars); !p.empty()) {
        im.ui.warn(p);
        return std::nullopt;
    }
    if (code && *code <= 0) {
        im.ui.warn(kChartBadCode);
        return std::nullopt;
    }
    if (code && codeTaken(im.conn(), parent, *code, Value())) {
        im.ui.warn(kChartCodeTaken);
        return std::nullopt;
    }
    // The new row takes its parent keys from the row the level above stands on, so the parent must
    // be current before append. The top level is skipped because locate answers false for level 0.
    if (parent.level > 0 && !locate(parent)) return std::nullopt;
    data::TableDataset& d = level(n);
    const bool stored = im.store(d, [&] {
        d.append();
        d.setValue(kLevels[n].name, Value(clean));
        // Replaces the code that newRow put in during append; without a given code that one stays.
        if (code) d.setValue("code_id", integer(*code));
    });
    if (!stored) return std::nullopt;
    // Read after the post, while the dataset stands on the new row, so the key includes the one
    // the row got when it was stored.
    return keyOfRow(d, n);
}

bool Chart::rename(const std::string& path, const std::string& name) {
    Impl& im = *m_impl;
    auto key = im.named(path);
    if (!key) return false;
    const Level& l = kLevels[key->level];
    const std::string clean = common::trimmed(name);
    if (auto p = nameProblem(clean, l.nameChars); !p.empty()) {
        im.ui.warn(p);
        return false;
    }
    if (!locate(*key)) return false;
    Dataset& d = level(key->level);
    return im.store(d, [&] {
        d.edit();
        d.setValue(l.name, Value(clean));
    });
}

// A code already used by a sibling is refused in beforePost, with the warning given there. Setting
// the code the account already has is accepted.
bool Chart::setCode(const std::string& path, std::int64_t code) {
    Impl& im = *m_impl;
    auto key = im.named(path);
    if (!key) return false;
    if (code <= 0) {
        im.ui.warn(kChartBadCode);
        return false;
    }
    if (!locate(*key)) return false;
    Dataset& d = level(key->level);
    return im.store(d, [&] {
        d.edit();
        d.setValue("code_id", integer(code));
    });
}

bool Chart::remove(const std::string& path) {
    Impl& im = *m_impl;
    auto key = im.named(path);
    if (!key) return false;
    if (!locate(*key)) return false;
    try {
        // beforeDelete refuses from inside this call and has warned by then, so the catch has
        // nothing to add.
        level(key->level).remove();
    } catch (const data::AbortOperation&) {
        return false;
    }
    return true;
}

void Chart::refreshLists() {
    m_impl->refreshLists();
}

// --- the account picker ---

class ChartPicker::Impl {
public:
    explicit Impl(data::Connection& c) : conn(c) {
        // The order matches chartTree, so siblings appear in the same order in the picker and in
        // the tree.
        static constexpr const char* kSql[4] = {
            "Select *\nfrom Acc1\norder by (code_id is null), code_id, id1",
            "Select *\nfrom Acc2\nwhere (id1=:id1)\norder by (code_id is null), code_id, id2",
            "Select *\nfrom Acc3\nwhere (id1=:id1)and(id2=:id2)\norder by (code_id is null), "
            "code_id, id3",
            "Select *\nfrom Acc4\nwhere (id1=:id1)and(id2=:id2)and(id3=:id3)\norder by (code_id is "
            "null), code_id, id4"};
        for (int i = 0; i < 4; ++i) {
            auto q = std::make_unique<data::QueryDataset>(c, "ABSQuery" + std::to_string(i + 1),
                                                          kSql[i]);
            // The field types come from the schema's table. An auto-increment key is declared a
            // plain integer, since the picker just reads it.
            if (const data::TableDef* t = data::findTable(kLevels[i + 1].table))
                for (const auto& col : t->columns)
                    q->setFieldType(col.name,
                                    col.type == data::FieldType::AutoInc ? data::FieldType::Integer
                                                                         : col.type,
                                    col.size);
            // The parent keys start at 0, which stands for no account in a ChartKey, so the lower
            // queries can be opened before a row has been chosen above them.
            for (int p = 0; p < i; ++p)
                q->setParam(kKeyNames[p], Value(0));
            queries[static_cast<std::size_t>(i)] = std::move(q);
        }
    }

    data::Connection& conn;
    std::array<std::unique_ptr<data::QueryDataset>, 4> queries;
    int depth = 1;
    std::array<ChartKey, 4> opened{}; // the row each level was left from, going down
    ChartKey result;

    data::QueryDataset& query(int level) { return *queries[static_cast<std::size_t>(level - 1)]; }

    ChartKey currentAt(int level) {
        auto& q = query(level);
        if (!q.active() || q.isEmpty()) return {};
        return keyOfRow(q, level);
    }
};

ChartPicker::ChartPicker(data::Connection& c) : m_impl(std::make_unique<Impl>(c)) {}

ChartPicker::~ChartPicker() = default;

data::QueryDataset& ChartPicker::query(int level) {
    if (level < 1 || level > 4) throw std::out_of_range("the chart has levels 1 to 4");
    return m_impl->query(level);
}

int ChartPicker::depth() const {
    return m_impl->depth;
}

void ChartPicker::showing() {
    Impl& im = *m_impl;
    im.result = {};
    // The lower queries keep the parameters of the last walk down. That does not show, because the
    // depth goes back to 1 and descend binds them anew before moving to a level.
    for (int n = 1; n <= 4; ++n)
        im.query(n).close();
    for (int n = 1; n <= 4; ++n)
        im.query(n).open();
    im.depth = 1;
    im.opened = {};
}

bool ChartPicker::descend() {
    Impl& im = *m_impl;
    if (im.depth >= 4) return false;
    const ChartKey k = im.currentAt(im.depth);
    // The count is read from the table, so a row that gained or lost its children since the list
    // was opened is judged by its present state.
    if (k.level == 0 || chartChildCount(im.conn, k) == 0) return false;
    auto& below = im.query(im.depth + 1);
    // Closed before the parameters change and opened after, so the rows are read for the new
    // parent. From level 1 on id1 = 4, the second query runs with :id1 = 4, opened[0] keeps that
    // key and the depth becomes 2.
    below.close();
    for (int i = 1; i <= k.level; ++i)
        below.setParam(kKeyNames[i - 1], integer(idAt(k, i)));
    below.open();
    im.opened[static_cast<std::size_t>(im.depth - 1)] = k;
    ++im.depth;
    return true;
}

bool ChartPicker::ascend() {
    Impl& im = *m_impl;
    if (im.depth <= 1) return false;
    --im.depth;
    // descend stored this key at index depth - 1 when it left the level, so after the decrement
    // the same index finds it again.
    const ChartKey k = im.opened[static_cast<std::size_t>(im.depth - 1)];
    auto& q = im.query(im.depth);
    // The upper query stayed open during the walk and usually still stands on that row; it is
    // moved just when it has wandered off.
    if (k.level == im.depth && q.active() && im.currentAt(im.depth) != k)
        q.locate(kKeyNames[im.depth - 1], integer(idAt(k, im.depth)));
    return true;
}

ChartKey ChartPicker::current() {
    return m_impl->currentAt(m_impl->depth);
}

bool ChartPicker::currentHasChildren() {
    const ChartKey k = current();
    // The fourth level is ruled out without a query.
    return k.level > 0 && k.level < 4 && chartChildCount(m_impl->conn, k) > 0;
}

std::string ChartPicker::currentPath() {
    return chartPathName(m_impl->conn, current());
}

bool ChartPicker::choose() {
    const ChartKey k = current();
    // An empty level leaves the earlier result as it was; showing is what clears it.
    if (k.level == 0) return false;
    m_impl->result = k;
    return true;
}

ChartKey ChartPicker::result() const {
    return m_impl->result;
}

} // namespace zumraqa::accounts
