#include "schema.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "database.h"
#include "errors.h"

namespace zumraqa::data {

namespace {

using F = FieldType;

ColumnDef A(const char* n) { return {n, F::AutoInc, 0}; }
ColumnDef I(const char* n) { return {n, F::Integer, 0}; }
ColumnDef S(const char* n) { return {n, F::SmallInt, 0}; }
ColumnDef T(const char* n, int size) { return {n, F::Text, size}; }
ColumnDef B(const char* n) { return {n, F::Boolean, 0}; }
ColumnDef M(const char* n) { return {n, F::Amount, 0}; }
ColumnDef R(const char* n) { return {n, F::Float, 0}; }
ColumnDef D(const char* n) { return {n, F::Date, 0}; }
ColumnDef Tm(const char* n) { return {n, F::Time, 0}; }
ColumnDef P(const char* n) { return {n, F::Blob, 0}; }
IndexDef U(std::vector<std::string> c) { return {std::move(c), true}; }
IndexDef X(std::vector<std::string> c) { return {std::move(c), false}; }

// Header of a sales return or purchase return (the two share one layout).
std::vector<ColumnDef> returnHeader() {
    return {A("id"), I("ID_Master"), I("idDisplay"), D("dateTran"), Tm("TimeTran"), I("StNo"),
            T("NameSt", 45), T("notes", 85), B("ok"), I("user_id"), M("Tot"), T("no_doc", 20)};
}
// Every line keeps the pieces per box it was entered with (`CAP`); lines stored before it was
// kept have none and count with their item's.
std::vector<ColumnDef> returnLines() {
    return {A("id"), I("id_m"), T("items", 35), R("Qty"), M("Price"), M("Amount"), I("id_item"), I("ID_uNIT"),
            R("CAP")};
}
std::vector<ColumnDef> voucher(bool withOk) {
    std::vector<ColumnDef> c = {A("id"), I("no_st"), M("value1"), T("notes", 100), B("flag"),
                                I("USer_id"), D("TranDate"), I("Type_Pay")};
    if (withOk) c.push_back(B("ok"));
    return c;
}
// `valued`: the header keeps a rate beside its total (its value in the books needs both).
std::vector<IndexDef> headerIndexes(const char* masterField, bool valued = false) {
    // The fourth reads one payment method's documents of a period in (date, number) order, and
    // its sums before, from the index alone (the cash book); the fifth lets the per-account sums
    // of documents on account stream in account order; the sixth reads one account's documents
    // of a period, and its sums before, from the index.
    std::vector<std::string> byMethod = {"idDisplay", "dateTran", "id", "Tot"};
    if (valued) byMethod.push_back("Rate");
    return {U({masterField, "id"}), X({"StNo"}), X({"dateTran"}), X(std::move(byMethod)),
            X({"idDisplay", "StNo", "Tot"}), X({"StNo", "idDisplay", "dateTran", "Tot"})};
}
std::vector<IndexDef> lineIndexes() {
    // Movement sums read (id_item, unit, quantity, pieces per box) straight from the index.
    return {U({"id_m", "id"}), X({"id_item", "ID_uNIT", "Qty", "CAP"})};
}

std::vector<TableDef> buildTables() {
    std::vector<TableDef> t;
    t.push_back({"STUDENT",
                 {A("no_st"), T("name_st", 35), I("type_class"), T("mobile_st", 20), T("address", 35), P("pic"),
                  T("username", 20), T("password", 20), D("DATEFROM"), D("DATETO"), D("DATECREATE"),
                  Tm("TIMECREATE"), I("id_s"), S("Gender"), T("Name_Eng", 45), I("id_nation"), I("Pre_Acc"),
                  I("Main_Acc"), I("Acc1_value1"), I("Acc2_value1"), I("Acc3_value1"), I("Acc4_value1"),
                  I("Acc1_value2"), I("Acc2_Value2"), I("Acc3_Value2"), I("Acc4_Value2"), M("bal")},
                 {X({"type_class"}), X({"name_st"}), X({"Pre_Acc"})}});
    t.push_back({"Diplomas",
                 {A("id"), T("Diploma", 45), I("id_admin_Diploma"), T("DiplomaEng", 45), D("DateStart"), M("Price"),
                  I("number_lacture"), I("ID_LEVEL")},
                 {}});
    t.push_back({"Child",
                 {A("id"), I("id_M"), T("Name_Child", 45), T("BrithYear", 20), B("notWork"), T("AddressWork", 45),
                  T("Mobile", 20), T("Level_edu", 35)},
                 {U({"id_M", "id"})}});
    t.push_back({"users",
                 {A("id"), T("UserName", 35), T("Password", 35), B("Flag"), B("Flag1"), B("Fleq2"), B("Fleg3"),
                  B("Fleg4"), B("B_Accounts"), B("B_in_money"), B("B_out_money"), B("B_Salary"), B("B_Setting"),
                  B("B_Sales"), B("B_items"), B("B_Account_Sheet"), B("B_Scan"), B("B_emp"), B("B_buy"),
                  B("B_Reports"), B("B_TreeAccount"), B("B_Tran"), B("ADMIN"), B("USER")},
                 {}});
    t.push_back({"Type_Pay", {A("id"), T("Type_Pay", 20)}, {}});
    t.push_back({"Type_Currency", {A("ID"), T("Type_Currency", 35)}, {}});
    t.push_back({"YEAR_DIPLOMA", {A("ID"), T("YEAR_STUDY", 45)}, {}});
    t.push_back({"infoCompany",
                 {A("id"), T("CompanyName", 65), T("Address", 65), T("Telephone", 65), T("Email", 100),
                  T("WebSite", 100), T("Facebook", 50), T("Whastup", 50), P("Logo")},
                 {}});
    t.push_back({"Display_Field", {A("id"), T("Display_Field", 20)}, {}});
    t.push_back({"car", {A("id"), T("ModelCar", 20), P("BrandLogo")}, {}});
    t.push_back({"LEVEL", {A("ID"), T("LEVEL", 35)}, {}});
    t.push_back({"nation", {A("id"), T("nation", 45)}, {}});
    t.push_back({"job", {A("id"), T("job", 45)}, {}});
    t.push_back({"pic", {A("id"), P("pic"), T("STNO", 10), P("QRcodeLink")}, {U({"STNO", "id"})}});
    t.push_back({"Acc1", {A("id1"), T("AccName1", 45), I("TypeAcc"), I("id_user"), I("code_id")}, {}});
    t.push_back({"Acc2", {A("id2"), I("id1"), T("AccName2", 45), I("TypeAcc"), I("id_user"), I("code_id")},
                 {U({"id1", "id2"})}});
    t.push_back({"Acc3",
                 {A("id3"), I("id2"), I("id1"), T("AccName3", 45), I("TypeAcc"), I("id_user"), I("code_id")},
                 {U({"id1", "id2", "id3"})}});
    // The fourth level keeps the layout of the three above it (files made with the picker's
    // layout are moved to this one on opening: migrateLayouts).
    t.push_back({"Acc4",
                 {A("id4"), I("id3"), I("id2"), I("id1"), T("AccName4", 55), I("TypeAcc"), I("id_user"),
                  I("code_id")},
                 {U({"id1", "id2", "id3", "id4"})}});
    // `Balanced`: the entry was checked whole (two lines or more, each with an account and one
    // side, debits equal to credits) when last saved; `ok`: posted, no longer changed.
    t.push_back({"TranMaster", {A("id"), D("DateTran"), T("notes", 100), I("user_id"), B("Balanced"), B("ok")},
                 {X({"DateTran"})}});
    t.push_back({"TranDetails",
                 {A("id"), I("id_Master"), I("Accid1"), I("Accid2"), I("Accid3"), I("Accid4"), M("Value1"),
                  M("Value2"), I("AccNo")},
                 {U({"id_Master", "id"})}});
    t.push_back({"ITEMS",
                 {A("ID"), T("ID_ITEM", 30), T("ITEM", 45), M("COST"), M("PRICE_ONE"), M("PRICE_BOX"), I("UNIT_ONE"),
                  I("UNIT_BOX"), R("CAP"), R("Balance_First"), I("Type_Currency"), M("Rate")},
                 {X({"ID_ITEM"}), X({"ITEM"})}});
    t.push_back({"barcode", {A("id"), I("id_item"), T("barcode", 20)}, {U({"id_item", "id"}), X({"barcode"})}});
    t.push_back({"Unit_Item", {A("id"), T("unit", 20)}, {}});
    t.push_back({"Looksys",
                 {A("id"), I("id_master"), I("idDisplay"), D("dateTran"), Tm("TimeTran"), I("StNo"), T("NameSt", 45),
                  T("notes", 85), B("ok"), I("user_id"), M("Tot"), I("idCar"), T("codebody", 20),
                  T("NuberCounter", 20), I("idModel"), B("Check_Oil")},
                 headerIndexes("id_master")});
    t.push_back({"d_z",
                 {A("id"), I("id_m"), T("items", 35), R("Qty"), M("Price"), M("Amount"), I("id_item"), I("ID_uNIT"),
                  I("CustID"), I("id_lab"), D("Date_Delivered"), T("notes", 50), R("CAP")},
                 lineIndexes()});
    t.push_back({"d_z_details_db", {A("id"), I("id_m"), I("id_d_z"), T("notes", 65)}, {U({"id_m", "id_d_z", "id"})}});
    t.push_back({"Looksys1",
                 {A("id"), I("ID_Master"), I("idDisplay"), D("dateTran"), Tm("TimeTran"), I("StNo"), T("NameSt", 45),
                  T("notes", 85), B("ok"), I("user_id"), M("Tot"), T("no_doc", 20), I("Type_Currency"), M("Rate"),
                  T("No_Doc121", 20)},
                 headerIndexes("ID_Master", true)});
    t.push_back({"d_z1",
                 {A("id"), I("id_m"), T("items", 35), R("Qty"), M("Price"), M("Amount"), I("id_item"), I("ID_uNIT"),
                  R("CAP")},
                 lineIndexes()});
    // A sales return keeps the number of the invoice it returns from.
    auto salesReturnIndexes = headerIndexes("ID_Master");
    salesReturnIndexes.push_back(X({"no_doc"}));
    t.push_back({"Looksys2", returnHeader(), salesReturnIndexes});
    t.push_back({"d_z2", returnLines(), lineIndexes()});
    // A purchase return keeps its supply invoice's currency and rate: its Tot is in that currency.
    auto purchaseReturn = returnHeader();
    purchaseReturn.push_back(I("Type_Currency"));
    purchaseReturn.push_back(M("Rate"));
    auto purchaseReturnIndexes = headerIndexes("ID_Master", true);
    purchaseReturnIndexes.push_back(X({"no_doc"}));
    t.push_back({"Looksys3", purchaseReturn, purchaseReturnIndexes});
    t.push_back({"d_z3", returnLines(), lineIndexes()});
    t.push_back({"Master_Day", {A("ID_Master"), D("DateTran")}, {}});
    // The fourth: an account's vouchers of a period and their sums read from the index alone.
    // The fifth (receipts): the receipt totals by payment method read from the index alone.
    // The last: one payment method's vouchers of a period in (date, number) order and their sums
    // before, read from the index alone (the cash book).
    t.push_back({"in_money", voucher(true),
                 {U({"id", "no_st"}), X({"no_st", "TranDate"}), X({"TranDate"}), X({"no_st", "TranDate", "value1"}),
                  X({"Type_Pay", "value1"}), X({"Type_Pay", "TranDate", "id", "value1"})}});
    t.push_back({"out_money", voucher(false),
                 {U({"id", "no_st"}), X({"no_st", "TranDate"}), X({"TranDate"}), X({"no_st", "TranDate", "value1"}),
                  X({"Type_Pay", "TranDate", "id", "value1"})}});
    t.push_back({"salary",
                 {A("id"), T("emp_id", 20), T("emp_name", 100), T("idnation", 20), T("idaccbank", 20), T("bank", 35),
                  I("m"), I("y"), D("datetran"), M("BASIC"), M("TAMAN"), M("TATHAMAN"), M("JAHAD"), M("RAAUISAHUA"),
                  M("TOT_CUT"), M("NET_TOT")},
                 {X({"y", "m"})}});
    t.push_back({"Employee",
                 {A("id"), I("Emp_ID"), T("NameEmp", 100), D("Brithdate"), I("ID_Nation"), I("ID_JOB"),
                  D("Date_Update_SALARY"), M("Salary_Basic")},
                 {}});
    t.push_back({"Employee_Salary",
                 {A("id"), I("id_m"), D("MONTHS"), I("WORKING DAYS"), M("SALARY"), M("OVERTIME"), M("ADVANCE"),
                  M("DEDUCTION"), M("SICK LEAVE"), M("HOLIDAY PAYMENT"), M("FUNDS"), M("TRANSACTIONS"), M("REMARKS"),
                  I("month121"), I("year121"), R("Overtime (Hrs)"), R("$ Rate(1USD =)"), M("Advance (USD)"),
                  M("Deductions (USD)"), I("Deductions (Days)"), D("Deductions_Date"), M("Payments (L.D)"),
                  M("Payments (USD)"), D("Payments_Date"), I("Sick Leave (Days)"), M("Sick Leave (USD)"),
                  M("Salary Trnsfr (USD)"), D("Salary Trnsfr_Date"), M("Net Salary (USD)")},
                 {U({"id_m", "id"})}});
    return t;
}

} // namespace

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

const ColumnDef& TableDef::keyColumn() const {
    for (auto& c : columns)
        if (c.type == FieldType::AutoInc) return c;
    throw DatasetError("table " + name + " has no auto-number key");
}

const ColumnDef* TableDef::findColumn(std::string_view n) const {
    for (auto& c : columns)
        if (iequals(c.name, n)) return &c;
    return nullptr;
}

const std::vector<TableDef>& schemaTables() {
    static const std::vector<TableDef> tables = buildTables();
    return tables;
}

const TableDef* findTable(std::string_view name) {
    for (auto& t : schemaTables())
        if (iequals(t.name, name)) return &t;
    return nullptr;
}

std::string sqlTypeName(FieldType t, int size) {
    switch (t) {
    case F::AutoInc: return "INTEGER PRIMARY KEY AUTOINCREMENT";
    case F::Integer: return "INTEGER";
    case F::SmallInt: return "SMALLINT";
    case F::Text: return "VARCHAR(" + std::to_string(size) + ")";
    case F::Boolean: return "BOOLEAN";
    case F::Amount: return "DOUBLE";
    case F::Float: return "REAL";
    case F::Date: return "DATE";
    case F::Time: return "TIME";
    case F::Blob: return "BLOB";
    }
    return "TEXT";
}

namespace {
struct IndexSql {
    std::string name, sql;
    std::vector<std::string> columns;
};

std::vector<IndexSql> speedIndexes() {
    std::vector<IndexSql> out;
    for (const auto& t : schemaTables()) {
        int n = 0;
        for (const auto& ix : t.indexes) {
            const std::string name = t.name + "_ix" + std::to_string(++n);
            if (ix.unique) continue;
            std::string cols;
            for (auto& col : ix.columns) cols += (cols.empty() ? "" : ", ") + Connection::quote(col);
            out.push_back({name,
                           "CREATE INDEX IF NOT EXISTS " + Connection::quote(name) + " ON " + Connection::quote(t.name) +
                               " (" + cols + ")",
                           ix.columns});
        }
    }
    return out;
}
} // namespace

std::vector<std::string> missingIndexes(Connection& c) {
    std::vector<std::string> present;
    auto st = c.prepare("SELECT name FROM sqlite_master WHERE type = 'index'");
    while (st->step()) present.push_back(st->column(0).toString());
    std::vector<std::string> out;
    for (const auto& ix : speedIndexes()) {
        if (!c.tableExists(ix.name.substr(0, ix.name.rfind("_ix")))) continue;
        const auto it =
            std::find_if(present.begin(), present.end(), [&](const std::string& p) { return iequals(p, ix.name); });
        if (it == present.end()) {
            out.push_back(ix.name);
            continue;
        }
        // An index an earlier version made with fewer columns (the lines' box size) is made anew.
        std::vector<std::string> cols;
        auto info = c.prepare("PRAGMA index_info(" + Connection::quote(*it) + ")");
        while (info->step()) cols.push_back(info->column(2).toString());
        const bool same = cols.size() == ix.columns.size() &&
                          std::equal(cols.begin(), cols.end(), ix.columns.begin(),
                                     [](const std::string& a, const std::string& b) { return iequals(a, b); });
        if (!same) out.push_back(ix.name);
    }
    return out;
}

namespace {
// The columns of this version that a file's tables lack, as ALTER TABLE statements.
std::vector<std::pair<std::string, std::string>> missingColumns(Connection& c) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& t : schemaTables()) {
        if (!c.tableExists(t.name)) continue;
        const auto present = c.columns(t.name);
        for (const auto& col : t.columns) {
            if (std::any_of(present.begin(), present.end(), [&](const ColumnInfo& p) { return iequals(p.name, col.name); }))
                continue;
            out.emplace_back(t.name + "." + col.name, "ALTER TABLE " + Connection::quote(t.name) + " ADD COLUMN " +
                                                          Connection::quote(col.name) + " " +
                                                          sqlTypeName(col.type, col.size));
        }
    }
    return out;
}
} // namespace

std::vector<std::string> addMissingColumns(Connection& c) {
    std::vector<std::string> added;
    for (const auto& [name, sql] : missingColumns(c)) {
        c.execute(sql);
        added.push_back(name);
    }
    return added;
}

namespace {
struct MoneyDocuments {
    const char* table;
    const char* method;
    const char* date;
    const char* amount; // the columns of the book value
    const char* rate;   // or nullptr
};
// By kind (schema.h).
constexpr MoneyDocuments kMoneyDocuments[] = {
    {"Looksys", "idDisplay", "dateTran", "Tot", nullptr},
    {"Looksys1", "idDisplay", "dateTran", "Tot", "Rate"},
    {"Looksys2", "idDisplay", "dateTran", "Tot", nullptr},
    {"Looksys3", "idDisplay", "dateTran", "Tot", "Rate"},
    {"in_money", "Type_Pay", "TranDate", "value1", nullptr},
    {"out_money", "Type_Pay", "TranDate", "value1", nullptr}};

// What one row (NEW, OLD or an alias) adds to the totals: its key and its value in units.
struct MonthTerms {
    std::string method, month, units, key;
};
MonthTerms monthTerms(const MoneyDocuments& d, int kind, const std::string& row) {
    MonthTerms t;
    const std::string date = row + "." + Connection::quote(d.date);
    t.method = row + "." + Connection::quote(d.method);
    // A date that is not text (none, or a number) sorts before every date a range starts on.
    t.month =
        "(CASE WHEN typeof(" + date + ") = 'text' THEN substr(" + date + ", 1, 7) ELSE '' END)";
    const std::string value =
        d.rate ? bookValueSql(d.table, row) : row + "." + Connection::quote(d.amount);
    t.units = "ifnull(CAST(round(" + value + " * " +
              std::to_string(static_cast<long long>(kMethodMonthUnitsPerMoney)) +
              ") AS INTEGER), 0)";
    t.key =
        "method = " + t.method + " AND kind = " + std::to_string(kind) + " AND month = " + t.month;
    return t;
}

// No conflict clause anywhere: one on the statement that fires a trigger would override it.
std::string addRowSql(const MonthTerms& t, int kind) {
    return "INSERT INTO method_month (method, kind, month, total) SELECT " + t.method + ", " +
           std::to_string(kind) + ", " + t.month + ", 0 WHERE " + t.method +
           " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM method_month WHERE " + t.key +
           "); UPDATE method_month SET total = total + " + t.units + " WHERE " + t.key + "; ";
}
std::string removeRowSql(const MonthTerms& t) {
    return "UPDATE method_month SET total = total - " + t.units + " WHERE " + t.key + "; ";
}

// The table and its triggers as sqlite_master keeps them: (type, name, sql).
struct SchemaObject {
    std::string type, name, sql;
};
std::vector<SchemaObject> methodTotalsObjects() {
    std::vector<SchemaObject> out;
    out.push_back(
        {"table", kMethodMonthTable,
         "CREATE TABLE method_month (method INTEGER NOT NULL, kind INTEGER NOT NULL, month "
         "TEXT NOT NULL, total INTEGER NOT NULL, PRIMARY KEY (method, kind, month)) "
         "WITHOUT ROWID"});
    for (int k = 0; k < static_cast<int>(std::size(kMoneyDocuments)); ++k) {
        const MoneyDocuments& d = kMoneyDocuments[k];
        const std::string on = " ON " + Connection::quote(d.table) + " BEGIN ";
        const MonthTerms added = monthTerms(d, k, "NEW"), removed = monthTerms(d, k, "OLD");
        std::string columns = Connection::quote(d.method) + ", " + Connection::quote(d.date) +
                              ", " + Connection::quote(d.amount);
        if (d.rate) columns += ", " + Connection::quote(d.rate);
        const auto trigger = [&](const char* event, const std::string& when,
                                 const std::string& body) {
            const std::string name = std::string(d.table) + "_method_month_" + event;
            out.push_back({"trigger", name,
                           "CREATE TRIGGER " + Connection::quote(name) + " AFTER " + when + on +
                               body + "END"});
        };
        trigger("insert", "INSERT", addRowSql(added, k));
        trigger("delete", "DELETE", removeRowSql(removed));
        trigger("update", "UPDATE OF " + columns, removeRowSql(removed) + addRowSql(added, k));
    }
    return out;
}

bool moneyDocumentsPresent(Connection& c) {
    for (const auto& d : kMoneyDocuments)
        if (!c.tableExists(d.table)) return false;
    return true;
}

void dropMethodTotalsObjects(Connection& c, const std::vector<SchemaObject>& objects) {
    for (const auto& o : objects)
        if (o.type == "trigger") c.execute("DROP TRIGGER IF EXISTS " + Connection::quote(o.name));
    c.execute(std::string("DROP TABLE IF EXISTS ") + kMethodMonthTable);
}

// Drops whatever the file has of them, makes them anew and fills the table from the documents.
void makeMethodTotals(Connection& c) {
    const auto objects = methodTotalsObjects();
    dropMethodTotalsObjects(c, objects);
    for (const auto& o : objects)
        c.execute(o.sql);
    for (int k = 0; k < static_cast<int>(std::size(kMoneyDocuments)); ++k) {
        const MoneyDocuments& d = kMoneyDocuments[k];
        const MonthTerms t = monthTerms(d, k, "r");
        c.execute("INSERT INTO method_month (method, kind, month, total) SELECT " + t.method +
                  ", " + std::to_string(k) + ", " + t.month + ", total(" + t.units + ") FROM " +
                  Connection::quote(d.table) + " AS r WHERE " + t.method +
                  " IS NOT NULL GROUP BY 1, 3");
    }
}
} // namespace

bool methodTotalsKept(Connection& c) {
    const auto want = methodTotalsObjects();
    std::vector<bool> found(want.size(), false);
    auto st =
        c.prepare("SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'trigger')");
    while (st->step()) {
        const std::string type = st->column(0).toString(), name = st->column(1).toString();
        for (std::size_t i = 0; i < want.size(); ++i)
            if (!found[i] && want[i].type == type && iequals(want[i].name, name))
                found[i] = st->column(2).toString() == want[i].sql;
    }
    return std::all_of(found.begin(), found.end(), [](bool f) { return f; });
}

void dropMethodTotals(Connection& c) {
    dropMethodTotalsObjects(c, methodTotalsObjects());
}

void rebuildMethodTotals(Connection& c) {
    Transaction tx(c);
    makeMethodTotals(c);
    tx.commit();
}

namespace {
// One table of this version with its indexes, named as createSchema names them.
void createTable(Connection& c, const TableDef& t) {
    std::string sql = "CREATE TABLE " + Connection::quote(t.name) + " (";
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        if (i) sql += ", ";
        sql += Connection::quote(t.columns[i].name) + " " + sqlTypeName(t.columns[i].type, t.columns[i].size);
    }
    sql += ")";
    c.execute(sql);
    int n = 0;
    for (const auto& ix : t.indexes) {
        std::string cols;
        for (auto& col : ix.columns) cols += (cols.empty() ? "" : ", ") + Connection::quote(col);
        c.execute(std::string(ix.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                  Connection::quote(t.name + "_ix" + std::to_string(++n)) + " ON " + Connection::quote(t.name) +
                  " (" + cols + ")");
    }
}
} // namespace

bool migrateLayouts(Connection& c) {
    // The chart's fourth level in the picker's layout (id, id_Acc1..3, Acc4, user_id): the rows
    // move to the layout of the levels above, keys and names kept.
    if (!c.tableExists("Acc4")) return false;
    const auto present = c.columns("Acc4");
    if (std::none_of(present.begin(), present.end(), [](const ColumnInfo& p) { return iequals(p.name, "id_Acc1"); }))
        return false;
    Transaction tx(c);
    c.execute("ALTER TABLE \"Acc4\" RENAME TO \"Acc4_old\"");
    // Indexes keep their names when their table is renamed: drop them, or the new ones clash.
    std::vector<std::string> indexes;
    {
        auto st = c.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Acc4_old' "
                            "AND sql IS NOT NULL");
        while (st->step()) indexes.push_back(st->column(0).toString());
    }
    for (const auto& name : indexes) c.execute("DROP INDEX " + Connection::quote(name));
    createTable(c, *findTable("Acc4"));
    c.execute("INSERT INTO \"Acc4\" (\"id4\", \"id1\", \"id2\", \"id3\", \"AccName4\", \"TypeAcc\", \"id_user\") "
              "SELECT \"id\", \"id_Acc1\", \"id_Acc2\", \"id_Acc3\", \"Acc4\", \"TypeAcc\", \"user_id\" "
              "FROM \"Acc4_old\"");
    c.execute("DROP TABLE \"Acc4_old\"");
    tx.commit();
    return true;
}

int addMissingIndexes(Connection& c, const std::function<void(int, int)>& progress) {
    // Columns first: a file from an earlier version is read with every column of this one.
    // Nothing is written (no write lock taken) when nothing is missing, and a file open for
    // reading only is read as it is.
    if (!c.writeRefusal().empty()) return 0;
    migrateLayouts(c);
    if (const auto columns = missingColumns(c); !columns.empty()) {
        Transaction tx(c);
        for (const auto& [name, sql] : columns) c.execute(sql);
        tx.commit();
    }
    const std::vector<std::string> missing = missingIndexes(c);
    const bool totals = moneyDocumentsPresent(c) && !methodTotalsKept(c);
    const int steps = static_cast<int>(missing.size()) + (totals ? 1 : 0);
    int done = 0;
    if (steps && progress) progress(0, steps);
    for (const auto& ix : speedIndexes()) {
        if (std::find(missing.begin(), missing.end(), ix.name) == missing.end()) continue;
        Transaction tx(c);
        c.execute("DROP INDEX IF EXISTS " + Connection::quote(ix.name));
        c.execute(ix.sql);
        tx.commit();
        ++done;
        if (progress) progress(done, steps);
    }
    if (totals) {
        rebuildMethodTotals(c);
        ++done;
        if (progress) progress(done, steps);
    }
    return done;
}

void createSchema(Connection& c) {
    Transaction tx(c);
    for (const auto& t : schemaTables()) createTable(c, t);
    makeMethodTotals(c);
    c.execute("CREATE TABLE app_settings (name VARCHAR(100) PRIMARY KEY, value TEXT)");
    // Password hashes live apart from the users row, whose Password field is too short for one.
    c.execute("CREATE TABLE user_passwords (user_id INTEGER PRIMARY KEY, hash VARCHAR(255) NOT NULL)");
    c.execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    tx.commit();
}

std::string bookValueSql(std::string_view table, std::string_view alias) {
    const std::string q = alias.empty() ? std::string() : std::string(alias) + ".";
    if (iequals(table, "Looksys1") || iequals(table, "Looksys3"))
        return "(" + q + "\"Tot\" * (CASE WHEN ifnull(" + q + "\"Rate\", 0) = 0 THEN 1 ELSE " + q + "\"Rate\" END))";
    return q + "\"Tot\"";
}

double bookValue(double tot, double rate) { return rate == 0 ? tot : tot * rate; }

} // namespace zumraqa::data
