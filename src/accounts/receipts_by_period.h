#pragma once

#include "accounts/vouchers.h"
#include "data/data_module.h"
#include "shell/interaction.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zumraqa::accounts {

// Our own text: a range the list cannot be read for.
inline constexpr const char* kBadPeriodDate =
    "عفواً التاريخ غير صحيح / the dates of the period must be calendar dates written YYYY-MM-DD";

// The receipts of a period (screen F_TranDayIn_Money): the receipts dated within a range, of
// every method and account or of the chosen ones, and the list printed with its total.
//
// Making one adds its read-only queries to the module, once, with their sources:
// ABSQuery_DayTran_In_money (the receipts of :d1..:d2, with the lookups Lookup_Type and
// Lookup_AccName; the method and account are bound parameters :pay and :acc, empty for every
// one), ABSQuery_Type_Pay (the payment methods) and ABSQuery_List_Accounting (the accounts).
// The queries keep their last range, so the list shows it again at the next showing.
class ReceiptsByPeriod {
public:
    ReceiptsByPeriod(data::DataModule& dm, shell::Interaction& ui);

    data::QueryDataset& list() { return *m_list; }
    data::QueryDataset& payTypes() { return *m_payTypes; }
    data::QueryDataset& accounts() { return *m_accounts; }
    data::DataSource& listSource() { return *m_listSource; }
    data::DataSource& payTypesSource() { return *m_payTypesSource; }

    // The method chosen in the drop-down, and "تحديد": the list takes only the chosen method
    // while it is ticked (ticked with none chosen, it takes every method). Either change reads
    // the list again over the range last applied.
    void chooseMethod(std::optional<std::int64_t> id);
    void setMethodFilter(bool on);
    std::optional<std::int64_t> chosenMethod() const { return m_method; }
    bool methodFilter() const { return m_methodOn; }
    // Only the receipts of this account (none: every account); read again like the method.
    void setAccount(std::optional<std::int64_t> noSt);

    // "تطبيق Apply": the receipts dated from `from` to `to`, both days included, in number
    // order. A date that is not a calendar date is refused (warned, false) and the list stays.
    bool apply(const std::string& from, const std::string& to);
    // The range last applied (none before the first apply: the list is then empty).
    std::optional<std::string> from() const { return m_from; }
    std::optional<std::string> to() const { return m_to; }
    // What the list takes now: range, method and account.
    VoucherFilter filter() const;

    // On show: the list opened again over the range last applied (so it shows what was stored
    // meanwhile), and the two lookup queries opened.
    void showing();

    // Print: the receipts the list shows, as the receipts list prints them; empty when the list
    // is empty, and then nothing is printed.
    std::vector<VoucherRow> printRows();

private:
    void reread();

    data::DataModule& m_dm;
    shell::Interaction& m_ui;
    data::QueryDataset* m_list = nullptr;
    data::QueryDataset* m_payTypes = nullptr;
    data::QueryDataset* m_accounts = nullptr;
    data::DataSource* m_listSource = nullptr;
    data::DataSource* m_payTypesSource = nullptr;
    std::optional<std::string> m_from, m_to;
    std::optional<std::int64_t> m_method, m_account;
    bool m_methodOn = false;
};

} // namespace zumraqa::accounts
