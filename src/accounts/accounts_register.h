#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zumraqa::data {
class Connection;
class DataModule;
class Dataset;
} // namespace zumraqa::data
namespace zumraqa::shell {
class Interaction;
}

namespace zumraqa::accounts {

// Messages of the accounts register.
inline constexpr const char* kDeleteQuestion = "هل تريد حذف البيانات ";
inline constexpr const char* kAccountInUse =
    "عفواً لا يمكن حذف الحساب لوجود فواتير او سندات او حسابات تابعة او فرعية مرتبطة به";
inline constexpr const char* kTypeInUse = "عفواً لا يمكن حذف نوع الحساب لوجود حسابات من هذا النوع";

// Why an account may not go: the first kind of row that still names it, or empty.
std::optional<std::string> accountReferences(data::Connection& c, std::int64_t account);
bool accountTypeInUse(data::Connection& c, std::int64_t type);

// Delete on the accounts page: asks, names the account, refuses while anything refers to
// it. True when the row was deleted.
bool deleteAccount(data::DataModule& dm, shell::Interaction& ui);
// Delete on the types page: the same for the current account type.
bool deleteAccountType(data::DataModule& dm, shell::Interaction& ui);

// Name-prefix search of the accounts screen: every change of the box, and Esc.
void searchAccountsByPrefix(data::DataModule& dm, const std::string& text);
void showAllAccounts(data::DataModule& dm);
// Closing the accounts screen: the prefix filter goes off (other screens look accounts up
// through the same dataset) and the table is read anew.
void closeAccountsScreen(data::DataModule& dm);

// The account search: pattern "%" + text without outer blanks + "%".
void findAccounts(data::DataModule& dm, const std::string& text);
// The account type filter of the search (DM.X); off when type is empty.
void setFindTypeFilter(data::DataModule& dm, std::optional<int> type);

// Parent account: the search dialog is shown with its type filter off; on OK the current
// account takes the chosen account as its parent (the dataset goes into edit state).
bool chooseParentAccount(data::DataModule& dm, shell::Interaction& ui);

// Takes the account chosen in the search into a document's account field.
void takeChosenAccount(data::DataModule& dm, data::Dataset& target, const std::string& field);

// Customer picker: what its showing and its search box do.
void showCustomerPicker(data::DataModule& dm);
void searchCustomers(data::DataModule& dm, const std::string& text);
void chooseCustomerType(data::DataModule& dm);

} // namespace zumraqa::accounts
