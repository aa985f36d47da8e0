/*
 * Carries out the deletes, searches and account choices of the accounts screens on datasets shared
 * through the data module, keeping no state of its own. A delete probes the tables for rows that
 * name the current one, then asks, then removes. A search stores its text or type in dm.s, dm.X or
 * a query parameter first and only then refilters or reopens, so the rows are read against the new
 * value. The picker functions look their two queries up by name, so addCustomerPicker or
 * installAccountRules must have run before them.
 */
#include "accounts_register.h"

#include "common/text.h"

#include "account_rules.h"
#include "data/data_module.h"
#include "shell/interaction.h"

namespace zumraqa::accounts {

using data::Dataset;
using data::DatasetState;
using data::Value;

// Probes one table after another and stops at the first hit: an account with both a sales invoice
// and a receipt voucher gives "sales invoices". Each query selects the constant 1, so a null
// scalar can only mean that no row matched.
std::optional<std::string> accountReferences(data::Connection& c, std::int64_t account) {
    struct Ref {
        const char* what;
        const char* sql;
    };
    // The document headers name the account StNo, the vouchers no_st. The last query leaves out
    // the account itself, so one that is its own parent is not held back by that.
    static const Ref refs[] = {
        {"sales invoices", "SELECT 1 FROM Looksys WHERE StNo = :a LIMIT 1"},
        {"supply invoices", "SELECT 1 FROM Looksys1 WHERE StNo = :a LIMIT 1"},
        {"sales returns", "SELECT 1 FROM Looksys2 WHERE StNo = :a LIMIT 1"},
        {"purchase returns", "SELECT 1 FROM Looksys3 WHERE StNo = :a LIMIT 1"},
        {"receipt vouchers", "SELECT 1 FROM in_money WHERE no_st = :a LIMIT 1"},
        {"payment vouchers", "SELECT 1 FROM out_money WHERE no_st = :a LIMIT 1"},
        {"dependants", "SELECT 1 FROM Child WHERE id_M = :a LIMIT 1"},
        {"sub-accounts", "SELECT 1 FROM STUDENT WHERE Pre_Acc = :a AND no_st <> :a LIMIT 1"},
    };
    for (const Ref& r : refs)
        if (!data::queryScalar(c, r.sql, {{"a", Value(account)}}).isNull()) return std::string(r.what);
    return std::nullopt;
}

// A type counts as used when an account names it in either column, type_class or Main_Acc.
bool accountTypeInUse(data::Connection& c, std::int64_t type) {
    return !data::queryScalar(c, "SELECT 1 FROM STUDENT WHERE type_class = :t OR Main_Acc = :t LIMIT 1",
                              {{"t", Value(type)}})
                .isNull();
}

namespace {
bool confirmDelete(shell::Interaction& ui, const std::string& name) {
    return ui.confirm(std::string(kDeleteQuestion) + name, shell::Buttons::YesNo) == shell::Answer::Yes;
}
} // namespace

bool deleteAccount(data::DataModule& dm, shell::Interaction& ui) {
    Dataset& a = *dm.ABSTable_Accounts;
    if (!a.active() || a.isEmpty()) return false;
    // A pending edit is dropped first, so the number checked and the row removed are not those of
    // unsaved input. It stays dropped even if the delete is then refused or declined.
    if (a.state() != DatasetState::Browse) a.cancel();
    // Checked before the question, so the user is not asked to confirm a delete that would be
    // refused.
    if (accountReferences(dm.connection(), a.integer("no_st"))) {
        ui.warn(kAccountInUse);
        return false;
    }
    if (!confirmDelete(ui, a.text("name_st"))) return false;
    a.remove();
    return true;
}

bool deleteAccountType(data::DataModule& dm, shell::Interaction& ui) {
    Dataset& t = *dm.ABSTable_Type_Account;
    if (!t.active() || t.isEmpty()) return false;
    // As with accounts, unsaved changes are given up before the id is read, whatever the outcome.
    if (t.state() != DatasetState::Browse) t.cancel();
    if (accountTypeInUse(dm.connection(), t.integer("id"))) {
        ui.warn(kTypeInUse);
        return false;
    }
    if (!confirmDelete(ui, t.text("Diploma"))) return false;
    t.remove();
    return true;
}

void searchAccountsByPrefix(data::DataModule& dm, const std::string& text) {
    dm.s = text;
    // Off and on again, so that every row is tested against the new text.
    dm.ABSTable_Accounts->setFiltered(false);
    dm.ABSTable_Accounts->setFiltered(true);
}

void showAllAccounts(data::DataModule& dm) { dm.ABSTable_Accounts->setFiltered(false); }

void closeAccountsScreen(data::DataModule& dm) {
    Dataset& a = *dm.ABSTable_Accounts;
    a.setFiltered(false);
    // Done before close(), so an unfinished row is dropped explicitly when the screen is left.
    if (a.state() == DatasetState::Edit || a.state() == DatasetState::Insert) a.cancel();
    a.close();
    a.open();
}

// " ali " becomes "%ali%"; empty or blank text becomes "%%".
void findAccounts(data::DataModule& dm, const std::string& text) {
    dm.ABSQuery_find->close();
    dm.ABSQuery_find->setParam("s121", Value("%" + common::trimmed(text) + "%"));
    dm.ABSQuery_find->open();
}

// The filter goes off before dm.X changes and on after it, so the rows are tested against the new
// type. Without a type dm.X keeps its old value.
void setFindTypeFilter(data::DataModule& dm, std::optional<int> type) {
    dm.ABSQuery_find->setFiltered(false);
    if (type) {
        dm.X = *type;
        dm.ABSQuery_find->setFiltered(true);
    }
}

void takeChosenAccount(data::DataModule& dm, data::Dataset& target, const std::string& field) {
    // A target already in edit or insert state is left in it, keeping what was entered so far.
    // Nothing is posted here; saving is up to the caller.
    if (target.state() == DatasetState::Browse) target.edit();
    target.setValue(field, dm.ABSQuery_find->value("no_st"));
}

bool chooseParentAccount(data::DataModule& dm, shell::Interaction& ui) {
    setFindTypeFilter(dm, std::nullopt);
    if (ui.showModal("F_SearchByNameAcc") != shell::Answer::Ok) return false;
    // OK pressed with no row found leaves the account untouched and counts as no choice.
    if (!dm.ABSQuery_find->active() || dm.ABSQuery_find->isEmpty()) return false;
    takeChosenAccount(dm, *dm.ABSTable_Accounts, "Pre_Acc");
    return true;
}

void showCustomerPicker(data::DataModule& dm) {
    Dataset* main = dm.dataset("ABSQuery_List_AccMain");
    main->close();
    main->open();
    Dataset* cust = dm.dataset("ABSQuery_List_Cust");
    // Customers already listed stay as the last search left them; only the types are read again.
    if (!cust->active()) cust->open();
}

namespace {
// Sets only the type: s121 keeps the pattern of the last search, so changing the type does not
// lose the search text.
void reopenCustomers(data::DataModule& dm, const Value& type) {
    auto* cust = static_cast<data::QueryDataset*>(dm.dataset("ABSQuery_List_Cust"));
    cust->close();
    cust->setParam("id121", type);
    cust->open();
}
} // namespace

void searchCustomers(data::DataModule& dm, const std::string& text) {
    auto* cust = static_cast<data::QueryDataset*>(dm.dataset("ABSQuery_List_Cust"));
    Dataset* main = dm.dataset("ABSQuery_List_AccMain");
    // Set before the reopening, which runs the query with both parameters. The type is null while
    // the types query is closed.
    cust->setParam("s121", Value("%" + common::trimmed(text) + "%"));
    reopenCustomers(dm, main->active() ? main->value("id") : Value());
}

void chooseCustomerType(data::DataModule& dm) {
    Dataset* main = dm.dataset("ABSQuery_List_AccMain");
    reopenCustomers(dm, main->active() ? main->value("id") : Value());
}

} // namespace zumraqa::accounts
