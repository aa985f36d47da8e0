#pragma once

#include <QString>

#include "reports/layout.h"
#include "reports/report_data.h"

namespace zumraqa::data {
class DataModule;
}

namespace zumraqa::accounts {

class AccountStatement;

// Templates of the accounts' printed lists and statement.
inline const QString kAccountListTemplate = QStringLiteral("accounts/account_list");
inline const QString kAccountDetailsTemplate = QStringLiteral("accounts/account_list_detailed");
inline const QString kStatementTemplate = QStringLiteral("accounts/account_statement");
inline const QString kBalanceListTemplate = QStringLiteral("accounts/balance_list");

// Every row of DM.ABSTable_Accounts under its current filter, as frxDBAccounts.
reports::ReportData accountListData(data::DataModule& dm);
// The statement rows (sheet), the account (frxAcc), the period (frxDB_DateFromTo) and the
// company (frxDBinfoCompany).
reports::ReportData statementData(data::DataModule& dm, const AccountStatement& st, std::int64_t account,
                                  const QString& accountName, double openingBalance);
// The balance list's title when the cash book prints it.
inline const QString kCashBalanceListTitle = QStringLiteral("حركة الخزينة");

// DM.Main_Account_SubAccount as filtered, as frxdb, with each account's opening balance (bal);
// `title` in place of the template's when given.
reports::ReportData balanceListData(data::DataModule& dm, const QString& title = {});

// Lays out a template of the accounts folder; throws reports::TemplateError or
// std::runtime_error when the template is missing or wrong.
reports::Document layoutAccountsReport(const QString& templateName, const reports::ReportData& data);

} // namespace zumraqa::accounts
