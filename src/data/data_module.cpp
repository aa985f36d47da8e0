/*
 * Builds the whole set of tables, queries and data sources that the program works with, and links
 * them to each other. The constructor stores the connection and runs build(), which makes each
 * object through table(), query() or source() and keeps its pointer in a named member. Data then
 * flows along two kinds of link: a detail follows the current row of its master through a data
 * source, and a lookup field fetches a value from another dataset by key. Both need their target
 * to exist first, so the order of statements in build() matters. create() opens the datasets
 * afterwards; the destructor closes and frees them in reverse.
 */
#include "data_module.h"

#include <stdexcept>

#include "errors.h"

namespace zumraqa::data {

namespace {
using F = FieldType;

// Sets the captions of several fields of one dataset in one call. Each pair is a field name and
// its label, and the label replaces whatever caption the field definition had.
void labels(Dataset* ds, std::initializer_list<std::pair<const char*, const char*>> l) {
    for (auto& [f, label] : l) ds->fieldDef(f).displayLabel = label;
}
} // namespace

// The connection has to be in m_conn before build() runs, because table() and query() dereference
// it for every dataset they make. It must therefore not be null. build() opens nothing, so a
// finished DataModule holds closed datasets until create() or a caller opens them.
DataModule::DataModule(std::unique_ptr<Connection> connection) : m_conn(std::move(connection)) { build(); }

// The elements are popped one at a time because a vector does not promise to destroy its elements
// last to first. Since build() makes a master before its details, popping from the back frees the
// details first. The data sources and the connection are members, so they outlive this body and
// are still there while the datasets go.
DataModule::~DataModule() {
    // Details observe their masters: close everything, then free details before masters.
    closeAll();
    while (!m_owned.empty()) m_owned.pop_back();
}

// Makes a table dataset and registers it twice: m_owned holds the ownership, m_datasets a plain
// pointer for searching and closing. The raw pointer is taken before the move, which empties ds.
// It stays valid when the vectors grow, because the dataset itself lives on the heap, but it must
// never be deleted by the caller.
TableDataset* DataModule::table(std::string name, std::string tableName, std::vector<std::string> order) {
    auto ds = std::make_unique<TableDataset>(*m_conn, std::move(name), std::move(tableName));
    ds->setOrder(std::move(order));
    TableDataset* p = ds.get();
    m_datasets.push_back(p);
    m_owned.push_back(std::move(ds));
    return p;
}

// Same registration as table(), but without a sort order: rows come in whatever order the SQL text
// gives. Both lists must get the dataset in creation order, since closeAll() and the destructor
// rely on it.
QueryDataset* DataModule::query(std::string name, std::string sql) {
    auto ds = std::make_unique<QueryDataset>(*m_conn, std::move(name), std::move(sql));
    QueryDataset* p = ds.get();
    m_datasets.push_back(p);
    m_owned.push_back(std::move(ds));
    return p;
}

// The module owns the data source, while ds is only pointed to and belongs to m_owned. The source
// must be made before setMasterSource() can name it as the master of a detail.
DataSource* DataModule::source(std::string name, Dataset* ds, bool autoEdit) {
    m_sources.push_back(std::make_unique<DataSource>(std::move(name), ds, autoEdit));
    return m_sources.back().get();
}

// Gives a query the column types and sizes of a table definition, so they need not be repeated by
// hand. AutoInc columns become Integer and the others keep their type. It goes through every
// column of the table, even ones the query does not select, and does nothing when no table of that
// name is defined. Computed columns such as sums are not covered and need their own setFieldType()
// call.
void DataModule::typesFrom(QueryDataset* q, std::string_view tableName) {
    if (const TableDef* t = findTable(tableName))
        for (auto& c : t->columns) q->setFieldType(c.name, c.type == F::AutoInc ? F::Integer : c.type, c.size);
}

// Adds a table after construction, refusing a name already taken by a table or a query. The test
// comes before the moves because they would leave name empty. A dataset added here stands last in
// both lists, so it is closed and freed before those of build() and can be a detail of any of
// them.
TableDataset* DataModule::addTable(std::string name, std::string tableName, std::vector<std::string> order) {
    if (dataset(name)) throw std::logic_error("dataset already in the data module: " + name);
    return table(std::move(name), std::move(tableName), std::move(order));
}

// Shares its names with addTable(): a query cannot take the name of an existing table, because
// dataset() searches both kinds in one list.
QueryDataset* DataModule::addQuery(std::string name, std::string sql) {
    if (dataset(name)) throw std::logic_error("dataset already in the data module: " + name);
    return query(std::move(name), std::move(sql));
}

// Checks against the data sources alone, so a source may bear the same name as a dataset. A
// duplicate would otherwise be hidden, as dataSource() stops at the first match.
DataSource* DataModule::addSource(std::string name, Dataset* ds, bool autoEdit) {
    if (dataSource(name)) throw std::logic_error("data source already in the data module: " + name);
    return source(std::move(name), ds, autoEdit);
}

// Linear search in creation order; the first match wins. build() does not check its own names for
// duplicates, so they have to be kept distinct by hand there.
Dataset* DataModule::dataset(std::string_view name) const {
    for (auto* d : m_datasets)
        if (d->name() == name) return d;
    // An unknown name is no error here; callers have to test for null before using the result.
    return nullptr;
}

DataSource* DataModule::dataSource(std::string_view name) const {
    for (auto& s : m_sources)
        if (s->name() == name) return s.get();
    return nullptr;
}

// Goes from the newest dataset to the oldest, so a detail is closed before the master it observes.
// The datasets stay registered and can be opened again.
void DataModule::closeAll() {
    for (auto it = m_datasets.rbegin(); it != m_datasets.rend(); ++it) (*it)->close();
}

void DataModule::build() {
    // --- reference tables ---
    ABSTable_Type_Account = table("ABSTable_Type_Account", "Diplomas");
    // These tables come first because later statements dereference their members as lookup
    // targets; a member used before its assignment would not point to a dataset. The first
    // argument is the name that dataset() finds, the second is the table that is read, and the two
    // often differ: Lab reads LEVEL and Type_Of_Vouvher reads YEAR_DIPLOMA.
    Type_Pay = table("Type_Pay", "Type_Pay");
    Type_Currency = table("Type_Currency", "Type_Currency");
    Type_Of_Vouvher = table("Type_Of_Vouvher", "YEAR_DIPLOMA");
    infoCompany = table("infoCompany", "infoCompany");
    Display_Field = table("Display_Field", "Display_Field");
    cAR = table("cAR", "car");
    Lab = table("Lab", "LEVEL");
    job = table("job", "job");
    nation = table("nation", "nation");
    ABSTable1 = table("ABSTable1", "pic");
    ABSTable_Unit_Item = table("ABSTable_Unit_Item", "Unit_Item");
    ABSTable_users = table("ABSTable_users", "users");

    // --- shared lookup queries ---
    ABSQuery_users = query("ABSQuery_users", "select *\nfrom users");
    typesFrom(ABSQuery_users, "users");
    ABSQuery_users->declareFields({"id", "UserName", "Password", "Flag", "Flag1", "Fleq2", "Fleg3", "Fleg4"});

    List_Accounts = query("List_Accounts", "select *\nfrom  student");
    typesFrom(List_Accounts, "STUDENT");
    List_Accounts->declareFields({"no_st", "name_st"});
    // Adds a second statement that reads the row of a single key, with :k0 standing for the value
    // of no_st. It must give the same columns as the full query, since lookup fields take name_st
    // from this dataset.
    List_Accounts->setKeyedLookup({"no_st"}, "select *\nfrom student where no_st = :k0");

    ABSQuery_List_item = query("ABSQuery_List_item", "select *\nfrom items");
    typesFrom(ABSQuery_List_item, "ITEMS");
    ABSQuery_List_item->declareFields(
        {"ID", "ITEM", "COST", "PRICE_ONE", "PRICE_BOX", "ID_ITEM", "UNIT_ONE", "UNIT_BOX", "CAP", "Balance_First"});
    ABSQuery_List_item->setKeyedLookup({"ID"}, "select *\nfrom items where ID = :k0");

    // Carries just the key and ID_ITEM. The invoice line tables use it to show an item's code,
    // next to ABSQuery_List_item, which gives the item's name for the same id_item.
    List_items = query("List_items", "Select ID,ID_ITEM\nFrom items");
    typesFrom(List_items, "ITEMS");
    List_items->setKeyedLookup({"ID"}, "Select ID,ID_ITEM\nFrom items where ID = :k0");

    Q_Acc1_List = query("Q_Acc1_List", "select A1.\"*\"\nfrom \"Acc1\" A1");
    Q_Acc1_List->setSql("select A1.*\nfrom \"Acc1\" A1");
    typesFrom(Q_Acc1_List, "Acc1");
    Q_Acc2_List = query("Q_Acc2_List", "Select *\nfrom Acc2");
    typesFrom(Q_Acc2_List, "Acc2");
    Q_Acc3_List = query("Q_Acc3_List", "select *\nfrom Acc3");
    typesFrom(Q_Acc3_List, "Acc3");
    Q_Acc3_List->declareFields({"id3", "id2", "id1", "AccName3", "TypeAcc"});
    Q_Acc4_List = query("Q_Acc4_List", "select *\nfrom Acc4");
    typesFrom(Q_Acc4_List, "Acc4");

    // Per-item movement sums, lookup sources of the stock fields of the catalogue.
    struct Movement {
        // Address of the module member to fill, so that one loop can assign four different
        // members.
        QueryDataset** slot;
        const char* name;
        const char* table;
        // Serves as the alias of the sum in the SQL and as the field name given to setFieldType().
        // The stock lookups of iTEMS ask for it by the same spelling, so a change here has to be
        // made there too.
        const char* column;
    };
    for (auto m : {Movement{&ABSQuery_D_z, "ABSQuery_D_z", "d_z", "Sales_Qty"},
                   Movement{&ABSQuery_D_z1, "ABSQuery_D_z1", "d_z1", "Come_Qty"},
                   Movement{&ABSQuery_D_z2, "ABSQuery_D_z2", "d_z2", "Come_Sales_Qty"},
                   Movement{&ABSQuery_D_z3, "ABSQuery_D_z3", "d_z3", "Returen_out_Qty"}}) {
        // The head is kept apart because a where clause has to stand before group by. For d_z the
        // full text is "Select id_item,Sum(Qty) as Sales_Qty From d_z group by id_item", and the
        // keyed one puts "where id_item = :k0" between the table and the grouping. An item without
        // movements has no group, so the query gives no row for it, not a row with zero.
        const std::string head = std::string("Select id_item,Sum(Qty) as ") + m.column + "\nFrom " + m.table;
        *m.slot = query(m.name, head + "\ngroup by id_item");
        (*m.slot)->setFieldType("id_item", F::Integer);
        (*m.slot)->setFieldType(m.column, F::Float);
        (*m.slot)->setKeyedLookup({"id_item"}, head + "\nwhere id_item = :k0\ngroup by id_item");
    }

    // Per-account sums behind the account balances.
    struct AccountSum {
        QueryDataset** slot;
        const char* name;
        const char* table;
        // Chooses the shape of the query: false sums the book value of an invoice table by StNo,
        // true sums value1 of a voucher table by no_st. The key and result names differ too, so
        // lookups have to use the pair that fits.
        bool voucher;
    };
    for (auto a : {AccountSum{&sum_looksys, "sum_looksys", "Looksys", false},
                   AccountSum{&sum_looksys1, "sum_looksys1", "Looksys1", false},
                   AccountSum{&sum_looksys2, "sum_looksys2", "Looksys2", false},
                   AccountSum{&sum_looksys3, "sum_looksys3", "Looksys3", false},
                   AccountSum{&sum_in_money, "sum_in_money", "in_money", true},
                   AccountSum{&sum_out_money, "sum_out_money", "out_money", true}}) {
        const std::string t = a.table;
        if (!a.voucher) {
            // The summed expression comes from bookValueSql() for the table under the alias L1.
            // Rows whose idDisplay is not 4 are left out, so grouping by idDisplay as well still
            // gives one row per StNo. As the head already ends in a where clause, the keyed
            // statement continues with "and".
            const std::string head = "select L1.\"StNo\", L1.\"idDisplay\", sum (" + bookValueSql(t, "L1") +
                                     ") as sumtot\n  from \"" + t +
                                     "\" L1\n where (L1.\"idDisplay\" =4)";
            *a.slot = query(a.name, head + "\n group by   L1.\"StNo\", L1.\"idDisplay\"");
            (*a.slot)->setKeyedLookup({"StNo"},
                                      head + " and L1.\"StNo\" = :k0\n group by   L1.\"StNo\", L1.\"idDisplay\"");
            (*a.slot)->setFieldType("StNo", F::Integer);
            (*a.slot)->setFieldType("idDisplay", F::Integer);
            (*a.slot)->setFieldType("sumtot", F::Amount);
        } else {
            // No condition is set on the vouchers, so every row counts and the keyed statement has
            // to start its own where clause, unlike the invoice branch.
            const std::string head = "select i1.\"no_st\", sum(i1.\"value1\") as \"sumvalue1\"\n  from \"" + t + "\" i1";
            *a.slot = query(a.name, head + "\n group by i1.\"no_st\"");
            (*a.slot)->setKeyedLookup({"no_st"}, head + "\n where i1.\"no_st\" = :k0\n group by i1.\"no_st\"");
            (*a.slot)->setFieldType("no_st", F::Integer);
            (*a.slot)->setFieldType("sumvalue1", F::Amount);
        }
    }

    // --- accounts ---
    ABSTable_Accounts = table("ABSTable_Accounts", "STUDENT");
    ABSTable_Accounts->declareFields({"no_st", "name_st", "type_class", "mobile_st", "address", "pic", "username",
                                      "password", "DATEFROM", "DATETO", "DATECREATE", "TIMECREATE", "id_s", "Gender",
                                      "Name_Eng", "id_nation", "Pre_Acc", "Main_Acc", "bal"});
    // The arguments run: field name, type, size, key fields in this table, the dataset to search,
    // its key fields, and the field to return. Here type_class of the account is matched with id
    // of Diplomas, and Diploma is shown.
    ABSTable_Accounts->addLookupField("Lookup_Type_Account", F::Text, 45, {"type_class"}, *ABSTable_Type_Account,
                                      {"id"}, "Diploma");
    // Pre_Acc holds the number of another account, so the name comes from List_Accounts, a
    // separate dataset over the accounts.
    ABSTable_Accounts->addLookupField("Lookup_Account", F::Text, 45, {"Pre_Acc"}, *List_Accounts, {"no_st"},
                                      "name_st");
    ABSTable_Accounts->addLookupField("Lookup_Main_Account", F::Text, 45, {"Main_Acc"}, *ABSTable_Type_Account,
                                      {"id"}, "Diploma");
    // Has to exist before Child is linked below, since the link goes through the source and not
    // straight to the table.
    DS_Accounts = source("DS_Accounts", ABSTable_Accounts);
    Ds_ABSTable_Type_Account = source("Ds_ABSTable_Type_Account", ABSTable_Type_Account);
    Child = table("Child", "Child", {"id_M"});
    // The two field lists are paired by position: Child shows the rows whose id_M equals no_st of
    // the current account. Each detail table in build() is also sorted by its link fields, as
    // Child is by id_M.
    Child->setMasterSource(DS_Accounts, {"no_st"}, {"id_M"});
    // The last argument turns autoEdit off. Ds_Child and Ds_out_money pass false; the other
    // sources made here take the default.
    Ds_Child = source("Ds_Child", Child, false);
    DS_ABSTable_users = source("DS_ABSTable_users", ABSTable_users);
    Ds_ABSQuery_users = source("Ds_ABSQuery_users", ABSQuery_users);

    ABSQuery_find = query("ABSQuery_find", "select *\nfrom STUDENT\nwhere name_st like :s121");
    typesFrom(ABSQuery_find, "STUDENT");
    // The pattern starts as "%", so the search gives every account that has a name until a caller
    // sets a narrower one. A null name_st is not matched even by "%".
    ABSQuery_find->setParam("s121", Value("%"));
    ABSQuery_find->declareFields({"no_st", "name_st", "type_class", "mobile_st", "address", "pic", "username",
                                  "password", "DATEFROM", "DATETO", "DATECREATE", "TIMECREATE", "id_s", "Gender",
                                  "Name_Eng", "id_nation", "Pre_Acc", "Main_Acc", "bal"});
    ABSQuery_find->addLookupField("Lookup_Accounting", F::Text, 45, {"type_class"}, *ABSTable_Type_Account, {"id"},
                                  "Diploma");
    Ds_ABSQuery_find = source("Ds_ABSQuery_find", ABSQuery_find);

    // The inner join drops accounts whose type_class has no matching id in Diplomas; they do not
    // appear in this list at all.
    Main_Account_SubAccount = query("Main_Account_SubAccount",
                                    "select D2.\"id\", D2.\"Diploma\", S1.\"no_st\", S1.\"name_st\", S1.\"bal\"\n"
                                    "  from \"Diplomas\" D2 \n inner join \"STUDENT\" S1\n"
                                    "    on (D2.\"id\" = S1.\"type_class\")");
    // The columns come from two tables, so their types are given one by one here and not through
    // typesFrom(). Sizes matter for the text columns; the numeric ones pass 0.
    for (auto [n, t, sz] : {std::tuple{"id", F::Integer, 0}, std::tuple{"Diploma", F::Text, 45},
                            std::tuple{"no_st", F::Integer, 0}, std::tuple{"name_st", F::Text, 35},
                            std::tuple{"bal", F::Amount, 0}})
        Main_Account_SubAccount->setFieldType(n, t, sz);
    // Six sums are attached to each account row. The four invoice sums are found by StNo and
    // return sumtot, the two voucher sums by no_st and return sumvalue1. An account without
    // matching rows has no row in that sum.
    Main_Account_SubAccount->addLookupField("Looksys_sum", F::Amount, 0, {"no_st"}, *sum_looksys, {"StNo"}, "sumtot");
    Main_Account_SubAccount->addLookupField("Looksys_sum1", F::Amount, 0, {"no_st"}, *sum_looksys1, {"StNo"},
                                            "sumtot");
    Main_Account_SubAccount->addLookupField("Looksys_sum2", F::Amount, 0, {"no_st"}, *sum_looksys2, {"StNo"},
                                            "sumtot");
    Main_Account_SubAccount->addLookupField("Looksys_sum3", F::Amount, 0, {"no_st"}, *sum_looksys3, {"StNo"},
                                            "sumtot");
    Main_Account_SubAccount->addLookupField("in_moneySum", F::Amount, 0, {"no_st"}, *sum_in_money, {"no_st"},
                                            "sumvalue1");
    Main_Account_SubAccount->addLookupField("out_moneySum", F::Amount, 0, {"no_st"}, *sum_out_money, {"no_st"},
                                            "sumvalue1");
    // Calculated fields are not columns of the SQL. The call declares a name and a type and takes
    // no formula.
    Main_Account_SubAccount->addCalculatedField("value1", F::Amount);
    Main_Account_SubAccount->addCalculatedField("Value2", F::Amount);
    Main_Account_SubAccount->addCalculatedField("Balance", F::Amount);
    Main_Account_SubAccount->addLookupField("Lookup_Account", F::Text, 45, {"no_st"}, *List_Accounts, {"no_st"},
                                            "name_st");
    Ds_MainAccountSubAcc = source("Ds_MainAccountSubAcc", Main_Account_SubAccount);

    // --- items ---
    iTEMS = table("iTEMS", "ITEMS", {"ID"});
    // addLookupField() returns the new field's definition, which lets the caption be set in the
    // same statement. The small and the large unit both come from the same unit table, each
    // through its own key column.
    iTEMS->addLookupField("Lookup_UnitOne", F::Text, 15, {"UNIT_ONE"}, *ABSTable_Unit_Item, {"id"}, "unit")
        .displayLabel = "الوحدة الصغري";
    iTEMS->addLookupField("Lookup_UnitBox", F::Text, 15, {"UNIT_BOX"}, *ABSTable_Unit_Item, {"id"}, "unit")
        .displayLabel = "الوحدة الكبري";
    // The next four fields bring the movement sums into the item row, matching ID with id_item.
    // Their captions name them as sales, purchases, sales returns and purchase returns, in that
    // order.
    iTEMS->addLookupField("Lookup_Qty", F::Float, 0, {"ID"}, *ABSQuery_D_z, {"id_item"}, "Sales_Qty").displayLabel =
        "المبيعات";
    iTEMS->addLookupField("Lookup_Qty_Come", F::Float, 0, {"ID"}, *ABSQuery_D_z1, {"id_item"}, "Come_Qty")
        .displayLabel = "المشتريات";
    iTEMS->addLookupField("Lookup_Come_Sales", F::Float, 0, {"ID"}, *ABSQuery_D_z2, {"id_item"}, "Come_Sales_Qty")
        .displayLabel = "مردودات المبيعات";
    iTEMS->addLookupField("Lookup_Qty_Out_Come", F::Float, 0, {"ID"}, *ABSQuery_D_z3, {"id_item"}, "Returen_out_Qty")
        .displayLabel = "مردودات المشتريات";
    iTEMS->addCalculatedField("Balance", F::Float).displayLabel = "الرصيد الحالي";
    iTEMS->addCalculatedField("BoxQty", F::Float);
    iTEMS->addCalculatedField("Amount_of_Value", F::Amount);
    Ds_iTEMS = source("Ds_iTEMS", iTEMS);
    barcode = table("barcode", "barcode", {"id_item"});
    // The barcodes shown are those of the current item, so moving in iTEMS changes the rows of
    // this table.
    barcode->setMasterSource(Ds_iTEMS, {"ID"}, {"id_item"});
    Ds_barcode = source("Ds_barcode", barcode);
    DS_Unit_Item = source("DS_Unit_Item", ABSTable_Unit_Item);

    ABSQuery_FIND_ITEM_byname =
        query("ABSQuery_FIND_ITEM_byname", "SELECT *\nFROM ITEMS\nWHERE (ITEM LIKE :S121)or(ID_ITEM like :v121)");
    typesFrom(ABSQuery_FIND_ITEM_byname, "ITEMS");
    // The two conditions are joined by "or", so both patterns have to be set for a search to
    // narrow. With S121 at "pen%" and v121 left at "%", every item that has an ID_ITEM still comes
    // back.
    ABSQuery_FIND_ITEM_byname->setParam("S121", Value("%"));
    ABSQuery_FIND_ITEM_byname->setParam("v121", Value("%"));
    ABSQuery_FIND_ITEM_byname->declareFields({"ID", "ITEM", "COST", "PRICE_ONE", "PRICE_BOX", "UNIT_ONE", "UNIT_BOX",
                                              "CAP", "ID_ITEM", "Balance_First", "Rate"});
    DS_ABSQuery_FIND_ITEM = source("DS_ABSQuery_FIND_ITEM", ABSQuery_FIND_ITEM_byname);
    Ds_ABSQuery_List_item = source("Ds_ABSQuery_List_item", ABSQuery_List_item);
    // Compares for equality, so wildcards do not work as in the search by name. :id121 gets no
    // starting value here and create() does not open this query: the code to find is set first.
    ABSQuery_find_barcode = query("ABSQuery_find_barcode", "select *\nfrom items\nwhere id_item=:id121");
    typesFrom(ABSQuery_find_barcode, "ITEMS");
    ABSQuery_find_barcode->declareFields(
        {"ID", "ITEM", "ID_ITEM", "COST", "PRICE_ONE", "PRICE_BOX", "UNIT_ONE", "UNIT_BOX", "CAP", "Balance_First"});
    Ds_ABSQuery_find_barcode = source("Ds_ABSQuery_find_barcode", ABSQuery_find_barcode);

    // --- sales invoices ---
    ABSTable1_Looksys = table("ABSTable1_Looksys", "Looksys", {"id"});
    ABSTable1_Looksys->setDefaultAlignment(Alignment::Center);
    ABSTable1_Looksys->addLookupField("Lookup_type_pay", F::Text, 45, {"idDisplay"}, *Type_Pay, {"id"}, "Type_Pay");
    ABSTable1_Looksys->addLookupField("Lookup_User", F::Text, 45, {"user_id"}, *ABSQuery_users, {"id"}, "UserName");
    ABSTable1_Looksys->addLookupField("Lookup_Information_Car", F::Text, 25, {"idCar"}, *cAR, {"id"}, "ModelCar");
    // The invoice kind comes from YEAR_DIPLOMA: id_master is matched with ID and YEAR_STUDY is
    // shown under the caption set below.
    ABSTable1_Looksys->addLookupField("Lookup_Retail", F::Text, 35, {"id_master"}, *Type_Of_Vouvher, {"ID"},
                                      "YEAR_STUDY")
        .displayLabel = "نوع الفاتورة";
    ABSTable1_Looksys->addCalculatedField("ResultCounter", F::Text, 20);
    ABSTable1_Looksys->addCalculatedField("BARCODE121", F::Text, 100);
    Ds_Looksys = source("Ds_Looksys", ABSTable1_Looksys);

    ABSTable2_d_z = table("ABSTable2_d_z", "d_z", {"id_m"});
    ABSTable2_d_z->setDefaultAlignment(Alignment::Center);
    // Shows the lines whose id_m equals the id of the current invoice. Ds_D_z, made further down,
    // passes the current line on to the next level.
    ABSTable2_d_z->setMasterSource(Ds_Looksys, {"id"}, {"id_m"});
    ABSTable2_d_z->addLookupField("Lookup_item", F::Text, 45, {"id_item"}, *ABSQuery_List_item, {"ID"}, "ITEM");
    ABSTable2_d_z->addLookupField("Lookup_Unit", F::Text, 15, {"ID_uNIT"}, *ABSTable_Unit_Item, {"id"}, "unit");
    ABSTable2_d_z->addLookupField("Lookup_id_item", F::Text, 100, {"id_item"}, *List_items, {"ID"}, "ID_ITEM");
    ABSTable2_d_z->addLookupField("Lookup_lab", F::Text, 35, {"id_lab"}, *Lab, {"ID"}, "LEVEL");
    Ds_D_z = source("Ds_D_z", ABSTable2_d_z);
    ABSTable_d_z_details_db = table("ABSTable_d_z_details_db", "d_z_details_db", {"id_m", "id_d_z"});
    ABSTable_d_z_details_db->setDefaultAlignment(Alignment::Center);
    // Both fields are needed to find the rows of one line. With a current line of id 5 on invoice
    // 12, id_m gives 12 and id gives 5, so the rows with id_m 12 and id_d_z 5 are shown. The
    // fields are paired by position, so the two lists must keep the same order.
    ABSTable_d_z_details_db->setMasterSource(Ds_D_z, {"id_m", "id"}, {"id_m", "id_d_z"});
    Ds_d_z_details_db = source("Ds_d_z_details_db", ABSTable_d_z_details_db);
    ABSTable_d_z1_details_db = table("ABSTable_d_z1_details_db", "d_z_details_db", {"id_m", "id_d_z"});
    // A second dataset over the same table with the same link, so it follows the same invoice line
    // as ABSTable_d_z_details_db.
    ABSTable_d_z1_details_db->setMasterSource(Ds_D_z, {"id_m", "id"}, {"id_m", "id_d_z"});

    // --- supply invoices ---
    ABSTable_Looksys1 = table("ABSTable_Looksys1", "Looksys1");
    ABSTable_Looksys1->declareFields({"id", "ID_Master", "idDisplay", "dateTran", "TimeTran", "StNo", "NameSt",
                                      "notes", "ok", "user_id", "Tot", "no_doc", "Type_Currency", "Rate"});
    ABSTable_Looksys1->addLookupField("Lookup_type_pay", F::Text, 45, {"idDisplay"}, *Type_Pay, {"id"}, "Type_Pay");
    ABSTable_Looksys1->addLookupField("Lookup_User", F::Text, 45, {"user_id"}, *ABSQuery_users, {"id"}, "UserName");
    ABSTable_Looksys1->addLookupField("Lookup_Type_Account", F::Text, 45, {"Type_Currency"}, *Type_Currency, {"ID"},
                                      "Type_Currency")
        .displayLabel = "نوع العملة";
    Ds_Looksys1 = source("Ds_Looksys1", ABSTable_Looksys1);
    ABSTable_D_z1 = table("ABSTable_D_z1", "d_z1", {"id_m"});
    // Same pattern as the sales lines: the header's id selects the lines by id_m.
    ABSTable_D_z1->setMasterSource(Ds_Looksys1, {"id"}, {"id_m"});
    ABSTable_D_z1->addLookupField("Lookup_item", F::Text, 45, {"id_item"}, *ABSQuery_List_item, {"ID"}, "ITEM");
    ABSTable_D_z1->addLookupField("Lookup_Unit", F::Text, 15, {"ID_uNIT"}, *ABSTable_Unit_Item, {"id"}, "unit");
    ABSTable_D_z1->addLookupField("Lookup_id_item", F::Text, 45, {"id_item"}, *List_items, {"ID"}, "ID_ITEM");
    // Prices and totals in the supplier's currency show two decimals.
    ABSTable_D_z1->fieldDef("Price").displayFormat = "0.00";
    ABSTable_D_z1->fieldDef("Amount").displayFormat = "0.00";
    ABSTable_D_z1->addCalculatedField("Price_Local", F::Amount);
    // This Rate is a calculated field of the line and distinct from the Rate field declared on the
    // header ABSTable_Looksys1.
    ABSTable_D_z1->addCalculatedField("Rate", F::Amount);
    ABSTable_D_z1->addCalculatedField("Tot_Local", F::Amount);
    Ds_ABSTable_D_z1 = source("Ds_ABSTable_D_z1", ABSTable_D_z1);

    // --- returns ---
    ABSTable_Master_Day121 = table("ABSTable_Master_Day121", "Master_Day");
    Ds_ABSTable_Master_Day = source("Ds_ABSTable_Master_Day", ABSTable_Master_Day121);
    ABSTable_Looksys2 = table("ABSTable_Looksys2", "Looksys2", {"ID_Master"});
    ABSTable_Looksys2->declareFields(
        {"id", "ID_Master", "idDisplay", "dateTran", "TimeTran", "StNo", "NameSt", "notes", "ok", "user_id"});
    // Starts a chain of three levels: the current Master_Day row selects the headers by ID_Master,
    // and the current header selects the lines of d_z2 by id_m.
    ABSTable_Looksys2->setMasterSource(Ds_ABSTable_Master_Day, {"ID_Master"}, {"ID_Master"});
    Ds_ABSTable_Looksys2 = source("Ds_ABSTable_Looksys2", ABSTable_Looksys2);
    ABSTable_d_z2 = table("ABSTable_d_z2", "d_z2", {"id_m"});
    ABSTable_d_z2->setMasterSource(Ds_ABSTable_Looksys2, {"id"}, {"id_m"});
    Ds_ABSTable_d_z2 = source("Ds_ABSTable_d_z2", ABSTable_d_z2);
    // A second source over the same dataset as Ds_ABSTable_d_z2, so both reflect the same current
    // row.
    DS_z1 = source("DS_z1", ABSTable_d_z2);
    ABSTable_Looksys3 = table("ABSTable_Looksys3", "Looksys3");
    Ds_ABSTable_Looksys3 = source("Ds_ABSTable_Looksys3", ABSTable_Looksys3);
    // Purchase-return lines, a detail of their headers.
    ABSTable_d_z3 = table("ABSTable_d_z3", "d_z3", {"id_m"});
    ABSTable_d_z3->setMasterSource(Ds_ABSTable_Looksys3, {"id"}, {"id_m"});
    ABSTable_d_z3->addLookupField("Lookup_item", F::Text, 45, {"id_item"}, *ABSQuery_List_item, {"ID"}, "ITEM");
    ABSTable_d_z3->addLookupField("Lookup_Unit", F::Text, 15, {"ID_uNIT"}, *ABSTable_Unit_Item, {"id"}, "unit");
    ABSTable_d_z3->addLookupField("Lookup_id_item", F::Text, 45, {"id_item"}, *List_items, {"ID"}, "ID_ITEM");
    Ds_ABSTable_d_z3 = source("Ds_ABSTable_d_z3", ABSTable_d_z3);

    // --- vouchers ---
    auto voucherFields = [&](TableDataset* v) {
        v->addLookupField("Lookup_Type_Pay", F::Text, 35, {"Type_Pay"}, *Type_Pay, {"id"}, "Type_Pay").displayLabel =
            "طريقة الدفع";
        // The customer's name is looked up in ABSTable_Accounts itself, not in List_Accounts, so
        // the accounts table has to be made before this helper is called.
        v->addLookupField("Lookup_Customer", F::Text, 55, {"no_st"}, *ABSTable_Accounts, {"no_st"}, "name_st");
        v->addLookupField("Lookup_User", F::Text, 45, {"USer_id"}, *ABSQuery_users, {"id"}, "UserName");
        // The words of a large amount run past the hundred characters a stored text would
        // hold; this one is never stored, so it is not cut (the voucher prints them whole).
        v->addCalculatedField("AmountText", F::Text, 0);
    };
    ABSTable_in_money = table("ABSTable_in_money", "in_money");
    // Runs the same helper as for out_money below, so both voucher tables get the same extra
    // fields. Each must therefore have the key columns Type_Pay, no_st and USer_id.
    voucherFields(ABSTable_in_money);
    DS_ABSTable_in_money = source("DS_ABSTable_in_money", ABSTable_in_money);
    out_money = table("out_money", "out_money");
    voucherFields(out_money);
    Ds_out_money = source("Ds_out_money", out_money, false);

    // --- payroll ---
    ABSTable_salary = table("ABSTable_salary", "salary");
    ABSTable_salary->addCalculatedField("DisplaySalaryText", F::Text, 100).displayLabel = "المرتب بالحروف";
    // The first item of each pair has to match a field name of the salary table; the second is the
    // Arabic caption shown for it.
    labels(ABSTable_salary, {{"id", "الرقم"},
                             {"emp_id", "الرقم الوظيفي"},
                             {"emp_name", "اسم الموظف"},
                             {"idnation", "الرقم الوطني"},
                             {"idaccbank", "رقم حساب المصرف"},
                             {"bank", "المصرف"},
                             {"m", "الشهر"},
                             {"y", "السنة"},
                             {"datetran", "التاريخ"},
                             {"BASIC", "المرتب الاساسي"},
                             {"TAMAN", "ضمان اجتماعي"},
                             {"TATHAMAN", "التضامن اجتماعي"},
                             {"JAHAD", "ضريبة الجهاد"},
                             {"RAAUISAHUA", "رعاية الصحية"},
                             {"TOT_CUT", "اجمالي الخصميات"},
                             {"NET_TOT", "صافي المرتب"}});
    Ds_ABSTable_salary = source("Ds_ABSTable_salary", ABSTable_salary);
    Employee = table("Employee", "Employee");
    Employee->addLookupField("Lookup_job", F::Text, 45, {"ID_JOB"}, *job, {"id"}, "job");
    Employee->addLookupField("Lookup_Nation", F::Text, 45, {"ID_Nation"}, *nation, {"id"}, "nation");
    Ds_Employee = source("Ds_Employee", Employee);
    Employee_Salary = table("Employee_Salary", "Employee_Salary", {"id_m"});
    // The salary rows follow the current employee: id of Employee is matched with id_m.
    Employee_Salary->setMasterSource(Ds_Employee, {"id"}, {"id_m"});
    // The dollar amounts show two decimals with thousands separators.
    for (const char* f : {"Advance (USD)", "Deductions (USD)", "Payments (USD)", "Sick Leave (USD)",
                          "Salary Trnsfr (USD)", "Net Salary (USD)"})
        Employee_Salary->fieldDef(f).displayFormat = "#,##0.00";
    Ds_Employee_Salary = source("Ds_Employee_Salary", Employee_Salary);
    DS_job = source("DS_job", job);
    DS_nation = source("DS_nation", nation);
    Ds_Type_Currency = source("Ds_Type_Currency", Type_Currency);
    DataSource1 = source("DataSource1", ABSTable1);

    // --- chart of accounts and journal ---
    ACC1 = table("ACC1", "Acc1");
    ds_ACC1 = source("ds_ACC1", ACC1);
    // Every level exposes who made an account (`id_user`) and its code (`code_id`): the chart's
    // rules set them. A level shows the children of the current row above it.
    ACC2 = table("ACC2", "Acc2", {"id1"});
    ACC2->declareFields({"id2", "id1", "AccName2", "TypeAcc", "id_user", "code_id"});
    ACC2->setMasterSource(ds_ACC1, {"id1"}, {"id1"});
    ds_ACC2 = source("ds_ACC2", ACC2);
    ACC3 = table("ACC3", "Acc3", {"id1", "id2"});
    ACC3->declareFields({"id3", "id2", "id1", "AccName3", "TypeAcc", "id_user", "code_id"});
    // The link takes both ids from the current ACC2 row, so ACC2 has to keep id1 among its
    // declared fields, not just its own id2. With id1 = 1 and id2 = 3 there, ACC3 shows the
    // accounts with that same pair.
    ACC3->setMasterSource(ds_ACC2, {"id1", "id2"}, {"id1", "id2"});
    ds_ACC3 = source("ds_ACC3", ACC3);
    Acc4 = table("Acc4", "Acc4", {"id1", "id2", "id3"});
    Acc4->declareFields({"id4", "id3", "id2", "id1", "AccName4", "TypeAcc", "id_user", "code_id"});
    // The path grows by one id per level. A move in ACC1 changes the current row of ACC2, then of
    // ACC3, and so reaches the accounts shown here.
    Acc4->setMasterSource(ds_ACC3, {"id1", "id2", "id3"}, {"id1", "id2", "id3"});
    ds_acc4 = source("ds_acc4", Acc4);
    TranMaster = table("TranMaster", "TranMaster");
    dsTranMaster = source("dsTranMaster", TranMaster);
    // The lines of the current entry.
    TranDetails = table("TranDetails", "TranDetails", {"id_Master"});
    TranDetails->declareFields({"id", "id_Master", "Accid1", "Accid2", "Accid3", "Accid4", "Value1", "Value2", "AccNo"});
    TranDetails->setMasterSource(dsTranMaster, {"id"}, {"id_Master"});
    // Each of the four lookups matches the level's own id alone, without the ids of the levels
    // above. An id therefore has to be unique within its whole table for the right account name to
    // be found.
    TranDetails->addLookupField("Lookup_Acc1", F::Text, 45, {"Accid1"}, *Q_Acc1_List, {"id1"}, "AccName1");
    TranDetails->addLookupField("Lookup_Acc2_List", F::Text, 45, {"Accid2"}, *Q_Acc2_List, {"id2"}, "AccName2");
    TranDetails->addLookupField("Lookup_Acc3", F::Text, 45, {"Accid3"}, *Q_Acc3_List, {"id3"}, "AccName3");
    TranDetails->addLookupField("Lookup_Acc4", F::Text, 55, {"Accid4"}, *Q_Acc4_List, {"id4"}, "AccName4");
    // The captions fix the meaning of the two amounts: Value1 is the debit side and Value2 the
    // credit side.
    labels(TranDetails, {{"Value1", "المدين"}, {"Value2", "الدائن"}});
    dsTranDetails = source("dsTranDetails", TranDetails);
}

// Opens the listed datasets and reports failures instead of throwing, so the caller has to look at
// the result. An empty vector means that no listed open() threw a std::exception; anything thrown
// that is not derived from it still leaves this function.
std::vector<DataModule::OpenFailure> DataModule::create() {
    // Where a master and its detail are both listed, the master comes first, and new entries
    // should keep to that. Some names are repeated, ABSTable1_Looksys three times, so open() is
    // also called on datasets that are already open. A dataset not listed, such as
    // ABSTable_Looksys3, is not opened by this loop.
    const std::vector<Dataset*> order = {
        ABSTable1_Looksys, ABSTable1_Looksys, ABSTable_Looksys1, ABSTable_in_money, ABSTable_users,
        ABSTable_Accounts, Type_Pay, iTEMS, ABSTable1_Looksys, ABSTable2_d_z, ABSTable_d_z_details_db,
        ABSQuery_D_z, ABSQuery_D_z1, ABSQuery_D_z2, ABSQuery_D_z3, ABSTable_Accounts, infoCompany, ABSTable_users,
        ABSTable_D_z1, barcode, Type_Pay, out_money, List_Accounts, Main_Account_SubAccount, Child, ABSTable1,
        ABSTable_Looksys2, ABSTable_d_z2, List_items, ABSQuery_List_item, ABSQuery_users, ACC1, ACC2, ACC3,
        Acc4, TranMaster, TranDetails, Lab};
    std::vector<OpenFailure> failures;
    for (Dataset* d : order) {
        // The try block sits inside the loop so that one table that cannot be opened does not keep
        // the rest closed.
        try {
            d->open();
        } catch (const std::exception& e) {
            // Adds one entry per failed attempt, not per dataset: a table listed three times that
            // fails each time is reported three times. An entry also stays when a later attempt
            // succeeds.
            failures.push_back({d->name(), e.what()});
        }
    }
    return failures;
}

} // namespace zumraqa::data
