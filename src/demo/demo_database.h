#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zumraqa::shell {
class Interaction;
}

namespace zumraqa::demo {

enum class DemoScale { Small, Busy };

struct DemoUser {
    std::string name;
    std::string password;
    std::string role;
};

struct DemoSummary {
    std::vector<DemoUser> users; // their demo passwords, to be shown once
    std::int64_t items = 0, accounts = 0, salesInvoices = 0, salesLines = 0, supplyInvoices = 0,
                 returns = 0, receipts = 0, payments = 0;
};

// How much a generated shop holds and over which days.
struct DemoVolumes {
    int items = 0, customers = 0, suppliers = 0, expenseAccounts = 0, employees = 0;
    std::int64_t salesInvoices = 0, salesLines = 0;
    int supplyInvoices = 0, salesReturns = 0, purchaseReturns = 0, receipts = 0,
        supplierPayments = 0, expensePayments = 0;
    int days = 1;             // the period ends on lastDay and spans this many days
    std::string lastDay;      // "YYYY-MM-DD"; empty: today
    int lastDayClosesAt = -1; // seconds after midnight; -1: the time now when lastDay is today
    // Share of customers and items that exist before the first day; the rest appear over
    // the period.
    double foundingShare = 1.0;
};

DemoVolumes demoVolumes(DemoScale scale);

// Creates a new database at `path` filled with sample data: `Small` is a shop to click
// through, `Busy` ten years of a busy shop for benchmarks. Progress goes to `ui` when given.
// The same seed and period give the same data; the users' passwords are drawn afresh.
// The file is built under a temporary name and put in place when complete, so a generation
// that fails or is killed leaves no half-made file; an existing file is never replaced.
DemoSummary createDemoDatabase(const std::string& path, const std::string& key, DemoScale scale,
                               shell::Interaction* ui = nullptr, unsigned seed = 20261213);
DemoSummary createDemoDatabase(const std::string& path, const std::string& key,
                               const DemoVolumes& volumes, shell::Interaction* ui = nullptr,
                               unsigned seed = 20261213);

} // namespace zumraqa::demo
