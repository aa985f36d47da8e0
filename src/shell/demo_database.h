#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zumraqa::shell {

class Interaction;

enum class DemoScale { Small, Busy };

struct DemoUser {
    std::string name;
    std::string password;
    std::string role;
};

struct DemoSummary {
    std::vector<DemoUser> users; // their demo passwords, to be shown once
    std::int64_t items = 0, accounts = 0, salesInvoices = 0, salesLines = 0, supplyInvoices = 0, returns = 0,
                 receipts = 0, payments = 0;
};

// Creates a new database at `path` filled with sample data: `Small` is a shop to click
// through, `Busy` ten years of a busy shop for benchmarks. Progress goes to `ui` when given.
DemoSummary createDemoDatabase(const std::string& path, const std::string& key, DemoScale scale,
                               Interaction* ui = nullptr, unsigned seed = 20261213);

} // namespace zumraqa::shell
