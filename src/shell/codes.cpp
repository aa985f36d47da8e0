/*
 * Keeps one row per code with its command-line name and default value, and checks or stores codes
 * through app_settings. A code is stored under "code." plus its name, so PriceRate lives in the
 * row "code.price-rate". checkCode compares with the default only while no value is stored; after
 * setCode the hash alone decides.
 */
#include "codes.h"

#include "auth.h"
#include "data/database.h"

namespace zumraqa::shell {

using data::Value;

const std::vector<CodeInfo>& allCodes() {
    static const std::vector<CodeInfo> all = {{Code::Supervisor, "supervisor", "73916458"},
                                              {Code::PriceRate, "price-rate", "478120539"},
                                              {Code::CompanyInfo, "company-info", "864907*"}};
    return all;
}

const CodeInfo* findCode(const std::string& name) {
    for (auto& c : allCodes())
        if (name == c.name) return &c;
    return nullptr;
}

namespace {
const CodeInfo& info(Code code) {
    for (auto& c : allCodes())
        if (c.code == code) return c;
    return allCodes().front();
}
std::string settingName(Code code) { return std::string("code.") + info(code).name; }
} // namespace

bool checkCode(data::Connection& c, Code code, const std::string& typed) {
    const Value stored =
        data::queryScalar(c, "SELECT value FROM app_settings WHERE name = :n", {{"n", Value(settingName(code))}});
    if (stored.isNull()) return typed == info(code).defaultValue;
    return verifyHash(stored.toString(), typed);
}

// The replacement relies on name being unique in app_settings: SQLite's OR REPLACE removes the old
// row only on a uniqueness conflict.
void setCode(data::Connection& c, Code code, const std::string& value) {
    auto st = c.prepare("INSERT OR REPLACE INTO app_settings (name, value) VALUES (:n, :v)");
    st->bind("n", Value(settingName(code)));
    st->bind("v", Value(hashPassword(value)));
    st->step();
}

} // namespace zumraqa::shell
