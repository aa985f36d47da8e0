#pragma once

#include "accounts/chart.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zumraqa::data {
class Connection;
class DataModule;
class TableDataset;
} // namespace zumraqa::data
namespace zumraqa::shell {
class Interaction;
}

namespace zumraqa::accounts {

// Texts of the journal entries (screen F_TranAccounting).
inline constexpr const char* kEntryNeedsTwoLines =
    "عفواً القيد يحتاج سطرين على الاقل / an entry needs at least two lines";
// The line's number (its position in the entry, from 1) follows these three.
inline constexpr const char* kLineWithoutAccount = "عفواً سطر بدون حساب / a line names no account: line ";
inline constexpr const char* kLineBothSides =
    "عفواً سطر له مدين ودائن معاً / a line has both a debit and a credit: line ";
inline constexpr const char* kLineNoSide =
    "عفواً سطر بدون مدين او دائن اكبر من الصفر / a line has neither a debit nor a credit above zero: line ";
// The two totals follow this one.
inline constexpr const char* kEntryUnbalanced =
    "عفواً القيد غير متوازن: مجموع المدين لا يساوي مجموع الدائن / the entry does not balance: ";
inline constexpr const char* kEntryPosted = "عفواً القيد مرحل: لا يعدل ولا يحذف / the entry is posted and cannot be changed";
inline constexpr const char* kNoEntry = "عفواً لا يوجد قيد / there is no journal entry";
inline constexpr const char* kEntrySaved = "تم حفظ القيد / the entry is saved";
inline constexpr const char* kPostEntryQuestion =
    "هل تريد ترحيل القيد ؟ بعد الترحيل لا يعدل ولا يحذف / post the entry? A posted entry can no longer be "
    "changed or deleted";
inline constexpr const char* kPostEntryAdminOnly =
    "عفواً .... الترحيل من صلاحية مسئول النظام / only an administrator may post an entry";
inline constexpr const char* kPostUnsavedEntry =
    "عفواً يجب حفظ القيد متوازناً قبل الترحيل / save the entry (balanced) before posting it";
inline constexpr const char* kDeleteEntryQuestion = "هل تريد حذف القيد وسطوره ؟ / delete the entry and its lines?";
inline constexpr const char* kBadEntryDate =
    "عفواً التاريخ غير صحيح / the date must be a calendar date written YYYY-MM-DD";
inline constexpr const char* kBadLineAmount =
    "عفواً المبلغ يجب ان يكون رقماً اكبر من الصفر / the amount must be a number above zero";

// One line of an entry.
struct JournalLine {
    std::int64_t id = 0;
    ChartKey account;        // from Accid1 .. Accid4 (level: the deepest set)
    std::string accountName; // the names of its chain joined by " / "
    double debit = 0;        // Value1 (0 when empty)
    double credit = 0;       // Value2
};

// One entry (TranMaster) with its lines in line order.
struct JournalEntry {
    std::int64_t id = 0;
    std::string date; // DateTran, "YYYY-MM-DD"
    std::string notes;
    bool balanced = false; // checked and found whole at its last save
    bool posted = false;   // ok
    std::optional<std::int64_t> userId;
    std::vector<JournalLine> lines;
    double debits = 0, credits = 0;
};

// What keeps an entry of these lines from being saved, each as its message, in this order:
// fewer than two lines; each line without an account (Accid1 empty or 0); each line with both
// sides, or with no side above zero; debits unequal to credits (compared to the thousandth).
// Empty when the entry can be saved.
std::vector<std::string> entryProblems(const std::vector<JournalLine>& lines);

// The entry with its lines, or none.
std::optional<JournalEntry> readEntry(data::Connection& c, std::int64_t id);
// Entries dated within the range (both ends included; either end may be open), in number
// order, with their totals (lines left empty).
std::vector<JournalEntry> listEntries(data::Connection& c, const std::optional<std::string>& from = {},
                                      const std::optional<std::string>& to = {});

// The journal's rules on DM.TranMaster and DM.TranDetails, attached when one is made and
// removed with it, and the operations of the journal screen:
// - a new entry is dated today and takes the logged-in user; a new line belongs to the current
//   entry (through the master link), and is refused while no stored entry is current;
// - an entry stays unbalanced (`Balanced` false) from any change of its lines until it is
//   saved again; save checks it whole (entryProblems) and stores `Balanced` only when nothing
//   is wrong, warning the problems otherwise and changing nothing;
// - a posted entry (`ok`) and its lines are neither changed nor deleted, whichever path tries
//   (kEntryPosted), and no line is added to it.
class Journal {
public:
    Journal(data::DataModule& dm, shell::Interaction& ui, std::function<std::int64_t()> userId,
            std::function<bool()> isAdmin, std::function<std::string()> today = {});
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    data::TableDataset& entries(); // DM.TranMaster
    data::TableDataset& lines();   // DM.TranDetails

    // Where the account picker leaves its choice (the screens give the picker's result).
    void setAccountChoice(std::function<ChartKey()> choice);

    // --- operations of the screen, on the current entry ---
    // "اضافة": what is being typed is stored, and a new entry dated today is stored and made
    // current, ready for its lines; false when what was typed could not be stored.
    bool newEntry();
    // Save: the lines being typed stored, then the entry checked (see above); true when saved.
    bool save();
    // Post: administrators only, a saved entry only, after the question; true when posted.
    bool post();
    // Delete: an unposted entry with its lines, after the question.
    bool deleteEntry();
    // The ellipsis of the lines' account column: the picker (F_Select_Accounts) modally; on
    // OK the current line (a new one when there is none) takes the chosen account in Accid1 ..
    // Accid4 (0 below its level stored as empty). False on Cancel or a posted entry.
    bool chooseAccount();
    bool currentPosted() const;

    // --- without dialogs (command line); refusals are warned and return none / false ---
    std::optional<std::int64_t> create(const std::string& date, const std::string& notes);
    // A line of the entry on the account, with one side: exactly one of debit and credit,
    // above zero.
    bool addLine(std::int64_t entry, const ChartKey& account, std::optional<double> debit,
                 std::optional<double> credit);
    bool save(std::int64_t entry);
    // Posts without the question (the command line asks with --yes); administrators only.
    bool post(std::int64_t entry);
    bool locate(std::int64_t entry);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zumraqa::accounts
