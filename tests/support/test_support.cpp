/*
 * Gives tests throwaway databases, rows to fill them and a way to run a program and collect its
 * results. A test database lives inside its own temporary folder, so both go away together, and
 * each connection to it is opened separately with the same key. The row helpers insert through one
 * shared routine and return the new row's id, which a later call can take: an account's id for a
 * sale, a sale's and an item's for a sale line. Running a program uses another temporary folder to
 * hold what it writes.
 */
#include "test_support.h"

#include <unistd.h>

#include <atomic>

#include "data/sqlcipher_connection.h"
#include "shell/database_setup.h"

namespace zumraqa::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id keeps test programs running side by side apart, and the atomic counter does
    // so for threads and repeated use within one.
    m_dir = std::filesystem::temp_directory_path() /
            ("zumraqa-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // A killed run leaves its folder behind, and process ids are reused, so old contents are
    // cleared first.
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
}

TempDir::~TempDir() {
    // With an error code a failed removal is ignored; an exception leaving a destructor would end
    // the test program.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

// The path is built from m_dir, so m_dir has to stay declared before m_path.
TestDatabase::TestDatabase() : m_path(m_dir.file("test.db")) {
    shell::createDatabase(m_path, kKey, kAdmin, kAdminPassword);
}

std::unique_ptr<data::Connection> TestDatabase::connect() const { return data::SqlCipherConnection::open(m_path, kKey); }

std::unique_ptr<data::DataModule> TestDatabase::dataModule() const {
    auto dm = std::make_unique<data::DataModule>(connect());
    dm->create();
    return dm;
}

void exec(data::Connection& c, const std::string& sql, const std::vector<std::pair<std::string, data::Value>>& p) {
    auto st = c.prepare(sql);
    // Names come without the colon: "n" fills :n.
    for (auto& [n, v] : p) st->bind(n, v);
    st->step();
}

std::int64_t addAccount(data::Connection& c, const std::string& name, int type, double bal) {
    exec(c, "INSERT INTO STUDENT (name_st, type_class, bal) VALUES (:n, :t, :b)",
         {{"n", name}, {"t", type}, {"b", bal}});
    return c.lastInsertId();
}

std::int64_t addItem(data::Connection& c, const std::string& code, const std::string& name, double price) {
    exec(c, "INSERT INTO ITEMS (ID_ITEM, ITEM, PRICE_ONE, UNIT_ONE, UNIT_BOX, CAP) VALUES (:c, :n, :p, 1, 2, 12)",
         {{"c", code}, {"n", name}, {"p", price}});
    return c.lastInsertId();
}

std::int64_t addSale(data::Connection& c, std::int64_t account, const std::string& date, int pay, double tot) {
    exec(c, "INSERT INTO Looksys (id_master, idDisplay, dateTran, StNo, Tot, user_id) VALUES (1, :p, :d, :a, :t, 1)",
         {{"p", pay}, {"d", date}, {"a", account}, {"t", tot}});
    return c.lastInsertId();
}

std::int64_t addSaleLine(data::Connection& c, std::int64_t invoice, std::int64_t item, double qty, double price) {
    // The amount is worked out here, so 3 at 2.5 stores 7.5; the sale's own Tot is left as it was.
    exec(c, "INSERT INTO d_z (id_m, id_item, Qty, Price, Amount, ID_uNIT) VALUES (:m, :i, :q, :p, :a, 1)",
         {{"m", invoice}, {"i", item}, {"q", qty}, {"p", price}, {"a", qty * price}});
    return c.lastInsertId();
}

} // namespace zumraqa::test

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <sstream>

extern char** environ;

namespace zumraqa::test {

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env) {
    TempDir dir;
    const std::string outPath = dir.file("out"), errPath = dir.file("err");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    // Files, unlike pipes, cannot fill up and block the child while the parent waits for it.
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argStore = {program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once argStore is complete, since growing it could move the strings.
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        // An inherited password is dropped, so the child sees one only if the caller passes it in
        // env.
        if (s.rfind("ZUMRAQA_PASSWORD=", 0) == 0) continue;
        envStore.push_back(s);
    }
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The child starts with no signal blocked or ignored, whatever the test's threads had set.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    RunResult r;
    const int spawned = posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    // The status is still -1 here, the same as for a child ended by a signal.
    if (spawned != 0) return r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](const std::string& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
}

} // namespace zumraqa::test
