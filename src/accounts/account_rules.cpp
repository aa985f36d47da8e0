/*
 * Rules for the account datasets are attached here as event handlers, which run later when a
 * record is created, posted, deleted, filtered or calculated. The handlers keep a pointer to the
 * data module or a reference to the user interface, so both must outlive them. Filters read the
 * module's state at each call rather than when installed.
 */
#include "account_rules.h"

#include "common/dates.h"
#include "common/text.h"
#include "data/data_module.h"
#include "shell/interaction.h"

namespace zumraqa::accounts {

using data::Dataset;
using data::FieldType;
using data::Value;
using common::today;
using common::trimmed;
using common::utf8Length;
using common::utf8Prefix;


void installAccountTextRule(data::DataModule& dm, shell::Interaction& ui) {
    Dataset& accounts = *dm.ABSTable_Accounts;
    // The handler already in place is captured before being replaced and runs after the text
    // checks pass, so earlier rules still apply. The first bad field warns and aborts the post,
    // and the earlier handler is then not reached.
    accounts.beforePost = [&ui, rules = accounts.beforePost](Dataset& d) {
        for (const char* field : {"name_st", "mobile_st", "Name_Eng"}) {
            if (const std::string problem = common::textProblem(d.text(field)); !problem.empty()) {
                ui.warn(std::string(field) + ": " + problem);
                throw data::AbortOperation();
            }
        }
        if (rules) rules(d);
    };
}

void addCustomerPicker(data::DataModule& dm) {
    // A second call finds the query and returns, so nothing is added twice.
    if (dm.dataset("ABSQuery_List_AccMain")) return;
    auto* main = dm.addQuery("ABSQuery_List_AccMain", "select D1.\"id\", D1.\"Diploma\"\n  from \"Diplomas\" D1\nwhere D1.\"id\"=8");
    dm.setTypesFrom(*main, "Diplomas");
    auto* cust = dm.addQuery("ABSQuery_List_Cust",
                             "select *\nfrom student\nwhere (name_st like :s121)and(type_class=:id121)");
    dm.setTypesFrom(*cust, "STUDENT");
    // The pattern "%" leaves the name open until another is set, so the account type alone narrows
    // the list.
    cust->setParam("s121", Value("%"));
    cust->setParam("id121", Value(kCustomersType));
    dm.addSource("Ds_ABSQuery_List_AccMain", main);
    dm.addSource("Ds_ABSQuery_List_Cust", cust);
}

bool nameMatchesPrefix(std::string_view name, std::string_view typed) {
    // A name shorter than the typed text has no such prefix, so outer blanks match nothing.
    const std::size_t n = utf8Length(typed);
    // Typed "Sam" compares the first 3 characters of "Sami" and matches; typed "Sam " compares 4,
    // "Sami" against "Sam", and fails. Empty text matches every name.
    return utf8Length(name) >= n && utf8Prefix(name, n) == trimmed(typed);
}


void installAccountRules(data::DataModule& dm) {
    data::DataModule* m = &dm;

    dm.ABSTable_Accounts->onNewRecord = [](Dataset& d) { d.setValue("DATECREATE", Value(today())); };
    // A new account or a changed name shows at once in every lookup by the name list.
    dm.ABSTable_Accounts->afterPost = [m](Dataset&) {
        if (m->List_Accounts->active()) m->List_Accounts->refresh();
    };
    // This copies the handler, so it must come after afterPost is assigned.
    dm.ABSTable_Accounts->afterDelete = dm.ABSTable_Accounts->afterPost;
    dm.ABSTable_Accounts->onFilterRecord = [m](Dataset& d) { return nameMatchesPrefix(d.text("name_st"), m->s); };

    dm.ABSQuery_find->onFilterRecord = [m](Dataset& d) { return d.integer("type_class") == m->X; };

    // balanceRows computes the same two sides in SQL; a change to either must be made in both, or
    // the screen and the printed list will differ.
    dm.Main_Account_SubAccount->onCalcFields = [](Dataset& d) {
        const double v1 = d.amount("Looksys_sum") + d.amount("out_moneySum") + d.amount("Looksys_sum3");
        const double v2 = d.amount("in_moneySum") + d.amount("Looksys_sum1") + d.amount("Looksys_sum2");
        d.setValue("value1", Value(v1));
        d.setValue("Value2", Value(v2));
        d.setValue("Balance", Value(d.amount("bal") + v1 - v2));
    };
    dm.Main_Account_SubAccount->onFilterRecord = [m](Dataset& d) {
        return m->ABSTable_Type_Account->active() && !m->ABSTable_Type_Account->isEmpty() &&
               d.integer("id") == m->ABSTable_Type_Account->integer("id");
    };

    addCustomerPicker(dm);
}

} // namespace zumraqa::accounts
