#pragma once

#include <string>
#include <vector>

namespace zumraqa::data {
class Connection;
}

namespace zumraqa::shell {

// The codes typed into the code prompts before guarded actions. Each is a setting kept in
// the database as a hash; a database that never set one uses the system's original value.
enum class Code { Supervisor, PriceRate, CompanyInfo };

struct CodeInfo {
    Code code;
    const char* name; // as the command line names it
    const char* defaultValue;
};
const std::vector<CodeInfo>& allCodes();
const CodeInfo* findCode(const std::string& name);

// True only when the text matches exactly (a trailing blank does not match).
bool checkCode(data::Connection& c, Code code, const std::string& typed);
void setCode(data::Connection& c, Code code, const std::string& value);

} // namespace zumraqa::shell
