#include "account_rules.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "data/data_module.h"

namespace zumraqa::accounts {

using data::Dataset;
using data::FieldType;
using data::Value;

namespace {

// Characters, not bytes: names are mostly Arabic.
std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::string_view utf8Prefix(std::string_view s, std::size_t chars) {
    std::size_t i = 0, n = 0;
    while (i < s.size()) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == chars) break;
            ++n;
        }
        ++i;
    }
    return s.substr(0, i);
}


} // namespace

void addCustomerPicker(data::DataModule& dm) {
    if (dm.dataset("ABSQuery_List_AccMain")) return;
    auto* main = dm.addQuery("ABSQuery_List_AccMain", "select D1.\"id\", D1.\"Diploma\"\n  from \"Diplomas\" D1\nwhere D1.\"id\"=8");
    dm.setTypesFrom(*main, "Diplomas");
    auto* cust = dm.addQuery("ABSQuery_List_Cust",
                             "select *\nfrom student\nwhere (name_st like :s121)and(type_class=:id121)");
    dm.setTypesFrom(*cust, "STUDENT");
    cust->setParam("s121", Value("%"));
    cust->setParam("id121", Value(kCustomersType));
    dm.addSource("Ds_ABSQuery_List_AccMain", main);
    dm.addSource("Ds_ABSQuery_List_Cust", cust);
}

std::string trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

bool nameMatchesPrefix(std::string_view name, std::string_view typed) {
    // A name shorter than the typed text has no such prefix, so outer blanks match nothing.
    const std::size_t n = utf8Length(typed);
    return utf8Length(name) >= n && utf8Prefix(name, n) == trimmed(typed);
}

std::string today() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

bool isDate(const std::string& s) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (s.size() != 10 || std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
    using namespace std::chrono;
    return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}.ok();
}

std::string addDays(const std::string& date, int days) {
    if (!isDate(date)) return {};
    using namespace std::chrono;
    int y = 0, m = 0, d = 0;
    std::sscanf(date.c_str(), "%4d-%2d-%2d", &y, &m, &d);
    const year_month_day ymd{sys_days{year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}} +
                             std::chrono::days{days}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return buf;
}

void installAccountRules(data::DataModule& dm) {
    data::DataModule* m = &dm;

    dm.ABSTable_Accounts->onNewRecord = [](Dataset& d) { d.setValue("DATECREATE", Value(today())); };
    // A new account or a changed name shows at once in every lookup by the name list.
    dm.ABSTable_Accounts->afterPost = [m](Dataset&) {
        if (m->List_Accounts->active()) m->List_Accounts->refresh();
    };
    dm.ABSTable_Accounts->afterDelete = dm.ABSTable_Accounts->afterPost;
    dm.ABSTable_Accounts->onFilterRecord = [m](Dataset& d) { return nameMatchesPrefix(d.text("name_st"), m->s); };

    dm.ABSQuery_find->onFilterRecord = [m](Dataset& d) { return d.integer("type_class") == m->X; };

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
