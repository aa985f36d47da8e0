#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zumraqa::data {
class Connection;
class DataModule;
class Dataset;
class QueryDataset;
class TableDataset;
} // namespace zumraqa::data
namespace zumraqa::shell {
class Interaction;
}

namespace zumraqa::accounts {

// Texts of the chart of accounts (screen F_TreeAccounts, picker F_Select_Accounts).
inline constexpr const char* kChartNameRequired = "عفواً يجب ادخال اسم الحساب / the account needs a name";
inline constexpr const char* kChartBadCode =
    "عفواً رمز الحساب يجب ان يكون رقماً صحيحاً موجباً / an account's code is a whole number above zero";
inline constexpr const char* kChartCodeTaken =
    "عفواً رمز الحساب مستخدم لحساب آخر تحت نفس الحساب / the code is taken by another account under the same "
    "account";
inline constexpr const char* kChartHasChildren =
    "عفواً لا يمكن حذف حساب له حسابات تابعة / the account has accounts under it and cannot be deleted";
inline constexpr const char* kChartUsedByJournal =
    "عفواً لا يمكن حذف حساب مستخدم في القيود اليومية / journal lines name the account; it cannot be deleted";
inline constexpr const char* kChartNoSuchAccount =
    "عفواً الحساب غير موجود في دليل الحسابات / there is no such account in the chart";
inline constexpr const char* kChartNoParent =
    "عفواً اختر الحساب الاعلى اولاً / choose the account above first";
inline constexpr const char* kChartTooDeep =
    "عفواً دليل الحسابات اربعة مستويات فقط / the chart has four levels; there is no level below the fourth";

// The titles of the four levels, from the top.
inline constexpr const char* kChartLevelTitles[4] = {"الحساب ", "الحساب الرئيسي", "الحساب الفرعي",
                                                     "الحساب التحليلي"};

// An account of the chart: its level (1 to 4) and the keys of its chain from the top (id1 of
// Acc1, id2 of Acc2, id3 of Acc3, id4 of Acc4), 0 below its level. Level 0 names no account.
struct ChartKey {
    int level = 0;
    std::int64_t id1 = 0, id2 = 0, id3 = 0, id4 = 0;
    bool operator==(const ChartKey&) const = default;
};

// One account as the tree, the picker and the command line show it.
struct ChartAccount {
    ChartKey key;
    std::string name;                  // AccName1 .. AccName4
    std::optional<std::int64_t> code;  // code_id
    std::string path;                  // the codes from the top joined by "/": "1/3/2"
    std::optional<std::int64_t> typeAcc;
    std::optional<std::int64_t> userId; // id_user
};

// The whole chart in tree order: each account followed by its children, children by code
// (accounts without a code last, by key).
std::vector<ChartAccount> chartTree(data::Connection& c);
// The account a path of codes names ("1/3/2"; blanks around the parts ignored), or none
// (also for an empty or malformed path).
std::optional<ChartKey> findChartPath(data::Connection& c, const std::string& path);
// The account with this key as the tree shows it, or none when it is not in the chart.
std::optional<ChartAccount> chartAccount(data::Connection& c, const ChartKey& key);
// The names from the top down to the account joined by " / "; empty for level 0.
std::string chartPathName(data::Connection& c, const ChartKey& key);
// The accounts directly under this one (level 0: the top level) count.
std::int64_t chartChildCount(data::Connection& c, const ChartKey& key);
// Journal lines that name this account at its own level (lines on accounts below it count).
std::int64_t chartJournalUses(data::Connection& c, const ChartKey& key);

// The chart's rules on the four level datasets (DM.ACC1, DM.ACC2, DM.ACC3, DM.Acc4), attached
// when one is made and removed with it; every path that edits the levels (the editor's grids
// and navigators, the command line) goes through them:
// - a new row takes who made it (`id_user`), the kind of its parent (`TypeAcc`; none at the
//   top) and the next code under its parent (1 + the largest code among its siblings);
// - a row is stored only with a name (blanks around it removed; kChartNameRequired) and a
//   code above zero that no sibling has (kChartBadCode, kChartCodeTaken); the refusal is
//   warned and the row stays being typed;
// - a row with accounts under it, or named by journal lines, is not deleted
//   (kChartHasChildren, kChartUsedByJournal);
// - after every store or delete the journal lines' account lists (DM.Q_Acc1_List ..
//   DM.Q_Acc4_List) are read again, so the lines show the chart's names at once.
class Chart {
public:
    Chart(data::DataModule& dm, shell::Interaction& ui, std::function<std::int64_t()> userId);
    ~Chart();
    Chart(const Chart&) = delete;
    Chart& operator=(const Chart&) = delete;

    // DM.ACC1 .. DM.Acc4 for levels 1 to 4.
    data::TableDataset& level(int n);
    // The account the editor stands on at a level (its current row), level 0 when it is empty.
    ChartKey current(int level);
    // Moves each level's dataset down the account's chain, so the editor shows it; false when
    // the account is not in the chart.
    bool locate(const ChartKey& key);

    // --- without dialogs (command line); refusals are warned and return none / false ---
    // A new account named `name` under the account `parentPath` names ("" for the top level),
    // with the code given or the next one.
    std::optional<ChartKey> add(const std::string& parentPath, const std::string& name,
                                std::optional<std::int64_t> code = {});
    bool rename(const std::string& path, const std::string& name);
    bool setCode(const std::string& path, std::int64_t code);
    bool remove(const std::string& path);

    // Reads the journal lines' account lists again (what the rules do after each change).
    void refreshLists();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// The account picker (F_Select_Accounts): its own four read-only queries, one per level
// (ABSQuery1 "Select * from Acc1"; ABSQuery2 the children of :id1; ABSQuery3 those of
// :id1, :id2; ABSQuery4 those of :id1, :id2, :id3), and the walk down and up the chart.
// One level is shown at a time; the result is the account chosen at whatever level it
// stands, as the four values id1 .. id4 (0 where the level was not chosen).
class ChartPicker {
public:
    explicit ChartPicker(data::Connection& c);
    ~ChartPicker();
    ChartPicker(const ChartPicker&) = delete;
    ChartPicker& operator=(const ChartPicker&) = delete;

    data::QueryDataset& query(int level); // 1 .. 4
    int depth() const;                    // the level shown, 1 .. 4

    // On show: the four values 0, the queries opened again, the top level shown.
    void showing();
    // Enter or a double-click on a row: its children at the next level (true); false, and
    // nothing moves, when the row has none or is at the fourth level.
    bool descend();
    // Backspace: the level above, on the row that was opened (false at the top).
    bool ascend();
    // The current row of the level shown (level 0 when that level is empty).
    ChartKey current();
    bool currentHasChildren();
    // The names of the current account's chain joined by " / " (for the picker's path line).
    std::string currentPath();

    // OK (or a double-click on a row without children): the current account becomes the
    // result; false when there is none (an empty level).
    bool choose();
    // The result of the last choose() since the last showing(); level 0 when none.
    ChartKey result() const;
    std::int64_t id1() const { return result().id1; }
    std::int64_t id2() const { return result().id2; }
    std::int64_t id3() const { return result().id3; }
    std::int64_t id4() const { return result().id4; }

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zumraqa::accounts
