#include "database_setup.h"

#include "auth.h"
#include "data/schema.h"
#include "data/sqlcipher_connection.h"
#include "settings.h"
#include "users.h"

#include <algorithm>
#include <stdexcept>

namespace zumraqa::shell {

using data::Value;

std::unique_ptr<data::Connection> openDatabase(const Settings& s, const std::function<void(int, int)>& indexProgress) {
    auto c = data::SqlCipherConnection::open(s.databasePath(), s.databaseKey());
    data::addMissingIndexes(*c, indexProgress);
    return c;
}

namespace {
void insertRow(data::Connection& c, const std::string& table, const std::vector<std::pair<std::string, Value>>& values) {
    std::string cols, params;
    for (std::size_t i = 0; i < values.size(); ++i) {
        cols += (i ? ", " : "") + data::Connection::quote(values[i].first);
        params += (i ? ", :p" : ":p") + std::to_string(i);
    }
    auto st = c.prepare("INSERT INTO " + data::Connection::quote(table) + " (" + cols + ") VALUES (" + params + ")");
    for (std::size_t i = 0; i < values.size(); ++i) st->bind("p" + std::to_string(i), values[i].second);
    st->step();
}
} // namespace

std::int64_t addUser(data::Connection& c, const std::string& name, const std::string& password,
                     const std::vector<std::string>& rights) {
    for (auto& g : rights)
        if (std::find(rightNames().begin(), rightNames().end(), g) == rightNames().end())
            throw std::invalid_argument("unknown right: " + g);
    if (auto problem = userNameProblem(name); !problem.empty()) throw UserRefused(problem);
    data::Transaction tx(c);
    std::vector<std::pair<std::string, Value>> row = {{"UserName", Value(name)}};
    for (auto& r : rightNames()) {
        bool on = false;
        for (auto& g : rights) on = on || g == r;
        row.emplace_back(r, Value(on));
    }
    insertRow(c, "users", row);
    const std::int64_t id = c.lastInsertId();
    setUserPassword(c, id, password);
    tx.commit();
    return id;
}

std::unique_ptr<data::Connection> createDatabase(const std::string& path, const std::string& key,
                                                 const std::string& adminName, const std::string& adminPassword) {
    auto conn = data::SqlCipherConnection::create(path, key);
    data::createSchema(*conn);
    data::Transaction tx(*conn);
    using namespace codes;
    for (auto [id, name] : {std::pair{kPayCash, "نقداً"}, std::pair{kPayCheque, "صكوك"}, std::pair{kPayEPay, "ادفع لي"},
                            std::pair{kPayOnAccount, "حساب زبون"}, std::pair{kPayMobiCash, "موبي كاش"},
                            std::pair{kPayOther, "تسوية"}})
        insertRow(*conn, "Type_Pay", {{"id", Value(id)}, {"Type_Pay", Value(name)}});
    for (auto [id, name] : {std::pair{kTypeSuppliers, "الموردين"}, std::pair{kTypeCustomers, "الزبائن"},
                            std::pair{kTypeExpenses, "المصروفات"}})
        insertRow(*conn, "Diplomas", {{"id", Value(id)}, {"Diploma", Value(name)}});
    insertRow(*conn, "YEAR_DIPLOMA", {{"ID", Value(kInvoiceRetail)}, {"YEAR_STUDY", Value("قطاعي")}});
    insertRow(*conn, "YEAR_DIPLOMA", {{"ID", Value(kInvoiceWholesale)}, {"YEAR_STUDY", Value("جملة")}});
    insertRow(*conn, "Unit_Item", {{"id", Value(kUnitPiece)}, {"unit", Value("قطعة")}});
    insertRow(*conn, "Unit_Item", {{"id", Value(kUnitBox)}, {"unit", Value("صندوق")}});
    insertRow(*conn, "Type_Currency", {{"ID", Value(1)}, {"Type_Currency", Value("دينار")}});
    insertRow(*conn, "Type_Currency", {{"ID", Value(2)}, {"Type_Currency", Value("دولار")}});
    insertRow(*conn, "infoCompany", {{"CompanyName", Value("الشركة")}});
    insertRow(*conn, "Display_Field", {{"Display_Field", Value("name_st")}});
    std::vector<std::string> all = rightNames();
    addUser(*conn, adminName, adminPassword, all);
    tx.commit();
    return conn;
}

} // namespace zumraqa::shell
