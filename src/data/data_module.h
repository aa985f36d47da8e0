#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database.h"
#include "query_dataset.h"
#include "table_dataset.h"

namespace zumraqa::data {

// The data module: the connection and every shared dataset, data source and shared query
// that the screens and operations work on. The application makes one and hands it round;
// a test makes its own over a temporary database.
class DataModule {
public:
    struct OpenFailure {
        std::string dataset;
        std::string message;
    };

    explicit DataModule(std::unique_ptr<Connection> connection);
    ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    Connection& connection() { return *m_conn; }

    // Opens the start-up datasets in their order. A dataset that fails to open is reported
    // in the result and skipped; the others are opened all the same.
    std::vector<OpenFailure> create();

    // Every dataset and data source by its name (nullptr when there is none).
    Dataset* dataset(std::string_view name) const;
    DataSource* dataSource(std::string_view name) const;
    const std::vector<Dataset*>& datasets() const { return m_datasets; }

    // Closes every dataset; the connection stays open.
    void closeAll();

    // Module values screens set before switching on a record filter.
    std::string s;
    int X = 0;

    // Datasets and data sources that a subsystem adds to the module for its own screens
    // (found afterwards by name like every other). A name already in use is refused.
    TableDataset* addTable(std::string name, std::string table, std::vector<std::string> order = {});
    QueryDataset* addQuery(std::string name, std::string sql);
    DataSource* addSource(std::string name, Dataset* ds, bool autoEdit = true);
    // Gives a query's fields the types and sizes of a table's columns of the same names.
    void setTypesFrom(QueryDataset& q, std::string_view table) { typesFrom(&q, table); }

private:
    std::unique_ptr<Connection> m_conn;
    std::vector<Dataset*> m_datasets;
    std::vector<std::unique_ptr<DataSource>> m_sources;

    TableDataset* table(std::string name, std::string table, std::vector<std::string> order = {});
    QueryDataset* query(std::string name, std::string sql);
    DataSource* source(std::string name, Dataset* ds, bool autoEdit = true);
    void typesFrom(QueryDataset* q, std::string_view table);
    void build();

    std::vector<std::unique_ptr<Dataset>> m_owned;

public:
    // Table datasets
    TableDataset *ABSTable_Accounts, *ABSTable_Type_Account, *Child, *ABSTable_users, *Type_Pay, *Type_Currency,
        *Type_Of_Vouvher, *infoCompany, *Display_Field, *cAR, *Lab, *job, *nation, *ABSTable1, *ACC1, *ACC2, *ACC3,
        *Acc4, *TranMaster, *TranDetails, *iTEMS, *barcode, *ABSTable_Unit_Item, *ABSTable1_Looksys,
        *ABSTable2_d_z, *ABSTable_d_z_details_db, *ABSTable_Looksys1, *ABSTable_D_z1, *ABSTable_d_z1_details_db,
        *ABSTable_Master_Day121, *ABSTable_Looksys2, *ABSTable_d_z2, *ABSTable_Looksys3, *ABSTable_d_z3, *ABSTable_in_money,
        *out_money, *ABSTable_salary, *Employee, *Employee_Salary;
    // Shared queries
    QueryDataset *ABSQuery_users, *List_Accounts, *ABSQuery_List_item, *List_items, *Q_Acc1_List, *Q_Acc2_List,
        *Q_Acc3_List, *Q_Acc4_List, *ABSQuery_find, *ABSQuery_FIND_ITEM_byname, *ABSQuery_find_barcode, *ABSQuery_D_z,
        *ABSQuery_D_z1, *ABSQuery_D_z2, *ABSQuery_D_z3, *Main_Account_SubAccount, *sum_looksys, *sum_looksys1,
        *sum_looksys2, *sum_looksys3, *sum_in_money, *sum_out_money;
    // Data sources
    DataSource *DS_Accounts, *Ds_ABSTable_Type_Account, *Ds_Child, *DS_ABSTable_users, *Ds_ABSQuery_users,
        *Ds_ABSQuery_find, *Ds_Looksys, *Ds_D_z, *Ds_d_z_details_db, *Ds_Looksys1, *Ds_ABSTable_D_z1,
        *Ds_ABSTable_Master_Day, *Ds_ABSTable_Looksys2, *Ds_ABSTable_d_z2, *DS_z1, *Ds_ABSTable_Looksys3, *Ds_ABSTable_d_z3, *Ds_iTEMS,
        *Ds_barcode, *DS_Unit_Item, *DS_ABSQuery_FIND_ITEM, *Ds_ABSQuery_List_item, *Ds_ABSQuery_find_barcode,
        *DS_ABSTable_in_money, *Ds_out_money, *Ds_MainAccountSubAcc, *Ds_ABSTable_salary, *Ds_Employee,
        *Ds_Employee_Salary, *DS_job, *DS_nation, *Ds_Type_Currency, *DataSource1, *ds_ACC1, *ds_ACC2, *ds_ACC3,
        *ds_acc4, *dsTranMaster, *dsTranDetails;
};

} // namespace zumraqa::data
