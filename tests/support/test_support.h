#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "data/data_module.h"
#include "data/database.h"

namespace zumraqa::test {

// A folder of its own under /tmp for one test, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string file(const std::string& name) const { return (m_dir / name).string(); }

private:
    std::filesystem::path m_dir;
};

inline constexpr const char* kKey = "test-key-123";
inline constexpr const char* kAdmin = "admin";
inline constexpr const char* kAdminPassword = "admin-pw";

// A fresh encrypted database with the schema, reference rows and one administrator.
class TestDatabase {
public:
    TestDatabase();
    const std::string& path() const { return m_path; }
    std::unique_ptr<data::Connection> connect() const;
    // A data module over a new connection, created (its start-up datasets opened).
    std::unique_ptr<data::DataModule> dataModule() const;

private:
    TempDir m_dir;
    std::string m_path;
};

// Runs SQL with named parameters (test fixtures only).
void exec(data::Connection& c, const std::string& sql, const std::vector<std::pair<std::string, data::Value>>& p = {});
std::int64_t addAccount(data::Connection& c, const std::string& name, int type, double bal = 0);
std::int64_t addItem(data::Connection& c, const std::string& code, const std::string& name, double price);
std::int64_t addSale(data::Connection& c, std::int64_t account, const std::string& date, int pay, double tot);
std::int64_t addSaleLine(data::Connection& c, std::int64_t invoice, std::int64_t item, double qty, double price);

} // namespace zumraqa::test

namespace zumraqa::test {

struct RunResult {
    int status = -1;
    std::string out, err;
};
// Runs a program with arguments (no shell), an environment addition and no standard input.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {});

} // namespace zumraqa::test
