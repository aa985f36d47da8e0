/*
 * Makes a new database through createDatabase with one administrator, and returns that login in a
 * summary whose counts stay 0.
 */
#include "demo_database.h"

#include <stdexcept>

#include "database_setup.h"

namespace zumraqa::shell {

DemoSummary createDemoDatabase(const std::string& path, const std::string& key, DemoScale scale, Interaction* ui,
                               unsigned seed) {
    DemoSummary s;
    s.users.push_back({"admin", "admin-demo", "administrator"});
    createDatabase(path, key, "admin", "admin-demo");
    return s;
}

} // namespace zumraqa::shell
