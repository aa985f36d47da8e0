#include "sqlcipher_connection.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errors.h"

namespace zumraqa::data {

namespace {

constexpr const char* kBusyText =
    "قاعدة البيانات مستخدمة من برنامج آخر ولم يُحفظ التغيير، حاول مرة أخرى — the database is in use by "
    "another program and the change was not saved; try again";

// How long a statement waits for another program's lock before it is refused as busy.
constexpr int kBusyTimeoutMs = 2000;

// Files up to this size get the engine's quick check each time they are opened.
constexpr std::uintmax_t kQuickCheckOnOpenBytes = 64u << 20;

// Stored-format settings fixed for every file this program writes and reads.
constexpr const char* kCipherPageSize = "4096";

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw DatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

bool isBusy(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The engine's failure as the project's exception: a lock held by another program past the
// wait is told apart, since the user can simply try again.
[[noreturn]] void throwEngineError(int rc, const std::string& engineMessage) {
    if (isBusy(rc)) throw BusyError(std::string(kBusyText) + " (" + engineMessage + ")");
    throw DatabaseError(engineMessage);
}

class SqlCipherStatement final : public Statement {
public:
    SqlCipherStatement(SqlCipherConnection* conn, sqlite3* db, sqlite3_stmt* st)
        : m_conn(conn), m_db(db), m_st(st), m_readOnly(sqlite3_stmt_readonly(st) != 0) {
        const int n = sqlite3_bind_parameter_count(m_st);
        for (int i = 1; i <= n; ++i) {
            const char* name = sqlite3_bind_parameter_name(m_st, i);
            m_params.emplace_back(name ? lower(name + 1) : std::string());
        }
    }
    ~SqlCipherStatement() override { sqlite3_finalize(m_st); }

    void bind(std::string_view name, const Value& v) override {
        // Parameter names match without regard to case, as the system's queries expect.
        const std::string key = lower(name);
        bool found = false;
        for (std::size_t i = 0; i < m_params.size(); ++i) {
            if (m_params[i] == key) {
                bindIndex(static_cast<int>(i + 1), v);
                found = true;
            }
        }
        if (!found) throw DatabaseError("unknown query parameter: " + std::string(name));
    }
    bool hasParameter(std::string_view name) const override {
        return std::find(m_params.begin(), m_params.end(), lower(name)) != m_params.end();
    }
    std::vector<std::string> parameterNames() const override {
        std::vector<std::string> out;
        for (int i = 1; i <= static_cast<int>(m_params.size()); ++i) {
            const char* n = sqlite3_bind_parameter_name(m_st, i);
            std::string s = n ? n + 1 : "";
            if (std::find_if(out.begin(), out.end(), [&](auto& o) { return lower(o) == lower(s); }) == out.end())
                out.push_back(s);
        }
        return out;
    }
    bool step() override {
        m_conn->beforeStep(m_readOnly);
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        const std::string msg = sqlite3_errmsg(m_db);
        sqlite3_reset(m_st);
        m_conn->failed(rc, msg);
    }
    int columnCount() const override { return sqlite3_column_count(m_st); }
    std::string columnName(int i) const override {
        const char* n = sqlite3_column_name(m_st, i);
        return n ? n : "";
    }
    Value column(int i) const override {
        switch (sqlite3_column_type(m_st, i)) {
        case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_column_int64(m_st, i)));
        case SQLITE_FLOAT: return Value(sqlite3_column_double(m_st, i));
        case SQLITE_TEXT: {
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
            return Value(std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_st, i))));
        }
        case SQLITE_BLOB: {
            auto p = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_st, i));
            const int n = sqlite3_column_bytes(m_st, i);
            return Value(Blob(p, p + n));
        }
        default: return Value();
        }
    }
    void reset() override { sqlite3_reset(m_st); }
    void clearBindings() override { sqlite3_clear_bindings(m_st); }

private:
    void bindIndex(int idx, const Value& v) {
        int rc;
        if (v.isNull()) rc = sqlite3_bind_null(m_st, idx);
        else if (v.isInt()) rc = sqlite3_bind_int64(m_st, idx, v.toInt());
        else if (v.isReal()) rc = sqlite3_bind_double(m_st, idx, v.toDouble());
        else if (v.isText()) {
            const std::string* s = v.textPtr();
            rc = sqlite3_bind_text(m_st, idx, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        } else {
            const Blob& b = v.blob();
            rc = sqlite3_bind_blob(m_st, idx, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) fail(m_db, "bind");
    }

    SqlCipherConnection* m_conn;
    sqlite3* m_db;
    sqlite3_stmt* m_st;
    bool m_readOnly;
    std::vector<std::string> m_params;
};

} // namespace

std::string Connection::quote(std::string_view identifier) {
    std::string out = "\"";
    for (char c : identifier) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

Value queryScalar(Connection& c, std::string_view sql, const std::vector<std::pair<std::string, Value>>& params) {
    auto st = c.prepare(sql);
    for (auto& [n, v] : params) st->bind(n, v);
    if (!st->step()) return {};
    return st->column(0);
}

void inUnitOfWork(Connection& c, const std::function<void()>& work, const std::function<void()>& afterRollback) {
    std::exception_ptr failure;
    {
        Transaction tx(c);
        try {
            work();
            tx.commit();
            return;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (afterRollback) afterRollback();
    std::rethrow_exception(failure);
}

std::unique_ptr<SqlCipherConnection> SqlCipherConnection::open(const std::string& path, const std::string& key) {
    return openImpl(path, key, false);
}

std::unique_ptr<SqlCipherConnection> SqlCipherConnection::create(const std::string& path, const std::string& key) {
    return openImpl(path, key, true);
}

std::unique_ptr<SqlCipherConnection> SqlCipherConnection::openImpl(const std::string& path, const std::string& key,
                                                                   bool create) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    if (!create && !exists)
        throw OpenError("The database file does not exist: " + path + " (ملف قاعدة البيانات غير موجود)", path);
    if (create && exists)
        throw OpenError("A file of that name exists already: " + path, path);
    if (!create && fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0)
        throw OpenError("The database file " + path +
                            " is empty (0 bytes): it is not a database (الملف فارغ وليس قاعدة بيانات)",
                        path);
    if (create) {
        const fs::path parent = fs::path(path).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        // Owner-only from the first byte: the engine makes its journals with the file's mode.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw OpenError("Cannot create the database file " + path + ": " + std::strerror(errno), path);
        ::close(fd);
    }
    if (!create && ::access(path.c_str(), R_OK) != 0)
        throw OpenError("Cannot open the database file " + path + ": " + std::strerror(errno), path);
    // A file this user may read but not write is opened for reading, and says so on a write.
    const bool readOnly = !create && ::access(path.c_str(), W_OK) != 0;
    sqlite3* db = nullptr;
    const int flags = create ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
                             : (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw OpenError("Cannot open the database file " + path + ": " + msg, path);
    }
    std::unique_ptr<SqlCipherConnection> conn(new SqlCipherConnection(db, path));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (sqlite3_key(db, key.data(), static_cast<int>(key.size())) != SQLITE_OK)
        throw OpenError("Cannot set the key of " + path + ": " + sqlite3_errmsg(db), path);
    try {
        conn->execute(std::string("PRAGMA cipher_page_size = ") + kCipherPageSize);
        // Reading the schema is the first access that needs the key to be right.
        queryScalar(*conn, "SELECT count(*) FROM sqlite_master");
        conn->execute("PRAGMA foreign_keys = OFF; PRAGMA temp_store = MEMORY; PRAGMA cache_size = -32768;");
    } catch (const BusyError&) {
        throw OpenError("The database file " + path +
                            " is in use by another program that holds it locked; try again when it has "
                            "finished (قاعدة البيانات مستخدمة من برنامج آخر)",
                        path);
    } catch (const DatabaseError& e) {
        throw OpenError("The database file " + path +
                            " cannot be opened with this key, or it is not a database (" + e.what() + ")",
                        path);
    }
    conn->m_keyAccepted = true;
    if (readOnly)
        conn->m_writeRefusal = "The database file " + path +
                               " cannot be written by this user (permission denied); it is open for reading only "
                               "(لا صلاحية للكتابة في ملف قاعدة البيانات)";
    // The quick check reads the whole file, about a second for each 300 MB: on open it is
    // run on files a small shop makes in its first years; larger ones are checked by the
    // `check` command, and any damaged page met while working stops the writes then.
    std::error_code sizeError;
    if (!create && fs::file_size(path, sizeError) <= kQuickCheckOnOpenBytes) {
        const auto problems = conn->integrityProblems(true);
        if (!problems.empty())
            conn->refuseWrites(problems.front() +
                               (problems.size() > 1 ? " (+" + std::to_string(problems.size() - 1) + " more)" : ""));
    }
    return conn;
}

SqlCipherConnection::~SqlCipherConnection() {
    if (m_db) sqlite3_close_v2(m_db);
}

std::unique_ptr<Statement> SqlCipherConnection::prepare(std::string_view sql) {
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
    if (rc != SQLITE_OK) failed(rc, std::string(sqlite3_errmsg(m_db)) + " [" + std::string(sql) + "]");
    if (!st) throw DatabaseError("empty statement");
    return std::make_unique<SqlCipherStatement>(this, m_db, st);
}

void SqlCipherConnection::execute(std::string_view sql) {
    idle(); // whatever it runs (a write, a transaction statement) runs outside a read burst
    std::string s(sql);
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, s.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(m_db);
        sqlite3_free(err);
        failed(rc, msg);
    }
}

std::int64_t SqlCipherConnection::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }
std::int64_t SqlCipherConnection::changes() const { return sqlite3_changes(m_db); }

bool SqlCipherConnection::tableExists(std::string_view table) {
    return queryScalar(*this, "SELECT count(*) FROM sqlite_master WHERE type='table' AND lower(name)=lower(:n)",
                       {{"n", Value(table)}})
               .toInt() > 0;
}

std::vector<ColumnInfo> SqlCipherConnection::columns(std::string_view table) {
    // PRAGMA takes no parameters: the name is quoted as an identifier instead.
    auto st = prepare("PRAGMA table_info(" + quote(table) + ")");
    std::vector<ColumnInfo> out;
    while (st->step())
        out.push_back({st->column(1).toString(), st->column(2).toString(), st->column(5).toInt() != 0});
    return out;
}

void SqlCipherConnection::setReadBursts(bool on) {
    if (!on) idle();
    m_readBursts = on;
}

void SqlCipherConnection::idle() {
    if (!m_readOpen) return;
    m_readOpen = false;
    // A read transaction has nothing to save: COMMIT only lets the lock go.
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
}

void SqlCipherConnection::beforeStep(bool readOnly) {
    if (!m_readBursts || m_depth > 0) return;
    if (!readOnly) {
        // A write outside a unit of work commits by itself, at once, as it would without
        // bursts: the burst ends first, so it is not held back until the next idle moment.
        idle();
        return;
    }
    if (!m_readOpen && sqlite3_get_autocommit(m_db)) {
        const int rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) failed(rc, sqlite3_errmsg(m_db));
        m_readOpen = true;
    }
}

void SqlCipherConnection::beginScope() {
    if (!m_writeRefusal.empty()) throw DamagedError(m_writeRefusal);
    if (m_depth == 0) execute("BEGIN IMMEDIATE");
    else execute("SAVEPOINT sp" + std::to_string(m_depth));
    ++m_depth;
}

void SqlCipherConnection::commitScope() {
    if (m_depth == 0) throw DatabaseError("commit without a transaction");
    if (m_depth > 1) {
        execute("RELEASE sp" + std::to_string(m_depth - 1));
        --m_depth;
        return;
    }
    try {
        execute("COMMIT");
    } catch (...) {
        // A COMMIT refused (busy, disk full) leaves the transaction open and its locks held:
        // it is rolled back, so the file is free for the others and the next unit of work
        // starts clean; the caller hears that nothing was saved.
        if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_depth = 0;
        throw;
    }
    m_depth = 0;
}

void SqlCipherConnection::rollbackScope() {
    if (m_depth == 0) return;
    --m_depth;
    if (m_depth == 0) {
        // The engine may have rolled back already (after a full disk, for instance).
        if (!sqlite3_get_autocommit(m_db)) execute("ROLLBACK");
    } else {
        execute("ROLLBACK TO sp" + std::to_string(m_depth) + "; RELEASE sp" + std::to_string(m_depth));
    }
}

void SqlCipherConnection::refuseWrites(const std::string& problem) {
    if (!m_writeRefusal.empty()) return;
    // One line: the first problem found stands for the rest (`check` lists them all).
    m_writeRefusal = "The database file " + m_path +
                     " is damaged and is open for reading only; restore it from a backup "
                     "(الملف تالف وفُتح للقراءة فقط، استرجع نسخة احتياطية): " +
                     problem;
    sqlite3_exec(m_db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
}

void SqlCipherConnection::failed(int rc, const std::string& engineMessage) {
    const int primary = rc & 0xFF;
    // While the key is being tried, "not a database" means a wrong key, not damage.
    if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && m_keyAccepted) {
        // A page that does not decrypt or does not parse: the file is damaged.
        refuseWrites(engineMessage);
        throw DamagedError(m_writeRefusal);
    }
    if (primary == SQLITE_READONLY && !m_writeRefusal.empty()) throw DamagedError(m_writeRefusal);
    throwEngineError(rc, engineMessage);
}

void SqlCipherConnection::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(m_db, milliseconds); }

std::vector<std::string> SqlCipherConnection::integrityProblems(bool quick) {
    std::vector<std::string> out;
    try {
        auto st = prepare(quick ? "PRAGMA quick_check(100)" : "PRAGMA integrity_check(100)");
        // The engine may give several problems in one row, one a line.
        while (st->step()) {
            const std::string text = st->column(0).toString();
            if (text == "ok") continue;
            std::size_t from = 0;
            while (from < text.size()) {
                const std::size_t end = std::min(text.find('\n', from), text.size());
                const std::string line = text.substr(from, end - from);
                if (!line.empty() && line.rfind("*** in database", 0) != 0) out.push_back(line);
                from = end + 1;
            }
        }
    } catch (const BusyError&) {
        throw;
    } catch (const DatabaseError& e) {
        out.push_back(e.what());
    }
    return out;
}

void SqlCipherConnection::rekey(const std::string& key) {
    if (sqlite3_rekey(m_db, key.data(), static_cast<int>(key.size())) != SQLITE_OK) fail(m_db, "rekey");
}

} // namespace zumraqa::data
