#include "trial_balance.h"

#include "accounts/journal.h"
#include "common/dates.h"
#include "data/database.h"

#include <array>
#include <map>
#include <stdexcept>

namespace zumraqa::accounts {

namespace {

using Ids = std::array<std::int64_t, 4>;

struct Sums {
    std::int64_t debit = 0, credit = 0; // millionths
};

Ids idsOf(const ChartKey& k) {
    return {k.id1, k.id2, k.id3, k.id4};
}

ChartKey keyOf(const Ids& ids) {
    ChartKey k;
    k.id1 = ids[0];
    k.id2 = ids[1];
    k.id3 = ids[2];
    k.id4 = ids[3];
    for (int i = 3; i >= 0; --i)
        if (ids[static_cast<std::size_t>(i)] != 0) {
            k.level = i + 1;
            break;
        }
    return k;
}

double money(std::int64_t micros) {
    return static_cast<double>(micros) / 1e6;
}

} // namespace

TrialBalance trialBalance(data::Connection& c, const std::string& from, const std::string& to,
                          int level) {
    if (level < 1 || level > 4) throw std::invalid_argument(kBadTrialLevel);
    if (!common::isDate(from) || !common::isDate(to)) throw std::invalid_argument(kBadEntryDate);

    // The engine sums the lines per account named (exact sums in millionths); the accounts are
    // then taken up to the level asked. Lines of entries not saved whole since their last change
    // do not count.
    auto st =
        c.prepare("SELECT coalesce(d.Accid1, 0), coalesce(d.Accid2, 0), coalesce(d.Accid3, 0), "
                  "coalesce(d.Accid4, 0), "
                  "sum(CAST(round(coalesce(d.Value1, 0) * 1000000) AS INTEGER)), "
                  "sum(CAST(round(coalesce(d.Value2, 0) * 1000000) AS INTEGER)) "
                  "FROM TranDetails d JOIN TranMaster m ON m.id = d.id_Master "
                  "WHERE m.Balanced <> 0 AND m.DateTran >= :from AND m.DateTran <= :to "
                  "GROUP BY 1, 2, 3, 4");
    st->bind("from", data::Value(from));
    st->bind("to", data::Value(to));
    std::map<Ids, Sums> sums;
    while (st->step()) {
        Ids ids{};
        for (int i = 0; i < 4; ++i)
            ids[static_cast<std::size_t>(i)] = st->column(i).toInt();
        const ChartKey named = keyOf(ids);
        if (named.level == 0) continue; // a line without an account is never in a saved entry
        // An account below the level asked counts on its ancestor at that level; one above it
        // stays on itself.
        for (int i = std::min(named.level, level); i < 4; ++i)
            ids[static_cast<std::size_t>(i)] = 0;
        Sums& s = sums[ids];
        s.debit += st->column(4).toInt();
        s.credit += st->column(5).toInt();
    }

    TrialBalance tb;
    tb.from = from;
    tb.to = to;
    tb.level = level;
    std::int64_t debits = 0, credits = 0;
    const auto add = [&](const ChartKey& key, std::string path, std::string name, const Sums& s) {
        TrialRow r;
        r.account = key;
        r.path = std::move(path);
        r.name = std::move(name);
        r.debit = money(s.debit);
        r.credit = money(s.credit);
        debits += s.debit;
        credits += s.credit;
        tb.rows.push_back(std::move(r));
    };
    // In the chart's order, each with its chain of names.
    std::map<Ids, std::string> names;
    for (const ChartAccount& a : chartTree(c)) {
        Ids ids = idsOf(a.key);
        Ids parent = ids;
        parent[static_cast<std::size_t>(a.key.level - 1)] = 0;
        const auto p = names.find(parent);
        const std::string name =
            a.key.level > 1 && p != names.end() ? p->second + " / " + a.name : a.name;
        names[ids] = name;
        if (auto it = sums.find(ids); it != sums.end()) {
            add(a.key, a.path, name, it->second);
            sums.erase(it);
        }
    }
    // Lines on keys the chart no longer holds come last, by key: they still count.
    for (const auto& [ids, s] : sums)
        add(keyOf(ids), {}, {}, s);
    tb.debits = money(debits);
    tb.credits = money(credits);
    return tb;
}

} // namespace zumraqa::accounts
