#pragma once

#include <string>
#include <string_view>

namespace zumraqa::data {
class DataModule;
}
namespace zumraqa::shell {
class Interaction;
}

namespace zumraqa::accounts {

// Account types the system itself relies on.
inline constexpr int kCustomersType = 8;
inline constexpr int kSuppliersType = 7;
// The payment method under which a document is carried on its account.
inline constexpr int kOnAccount = 4;

// Attaches the rules of the accounts' shared datasets to the data module and adds the
// customer picker's queries (ABSQuery_List_AccMain, ABSQuery_List_Cust) to it. Called
// once by the screens or the command line; calling it again changes nothing.
void installAccountRules(data::DataModule& dm);

// Text typed or pasted into an account's name, mobile or description is refused (with a
// message through `ui`) when it holds control characters or is not UTF-8, before the rules
// already attached run.
void installAccountTextRule(data::DataModule& dm, shell::Interaction& ui);

// The customer picker's two queries with their sources (ABSQuery_List_AccMain,
// ABSQuery_List_Cust), added once; installAccountRules adds them too.
void addCustomerPicker(data::DataModule& dm);

// The name-prefix test of the accounts dataset: the first n characters of the name (n the
// length of the typed text) equal the typed text without its outer blanks; case-sensitive.
bool nameMatchesPrefix(std::string_view name, std::string_view typed);


} // namespace zumraqa::accounts
