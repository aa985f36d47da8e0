#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database.h"

struct sqlite3;

namespace zumraqa::data {

class SqlCipherConnection final : public Connection {
public:
    // Opens an existing database file with its key. Throws OpenError naming the file when
    // it is missing or the key does not open it.
    static std::unique_ptr<SqlCipherConnection> open(const std::string& path, const std::string& key);
    // Creates a new, empty encrypted file (refuses to overwrite an existing one).
    static std::unique_ptr<SqlCipherConnection> create(const std::string& path, const std::string& key);

    ~SqlCipherConnection() override;

    std::unique_ptr<Statement> prepare(std::string_view sql) override;
    void execute(std::string_view sql) override;
    std::int64_t lastInsertId() const override;
    std::int64_t changes() const override;
    bool tableExists(std::string_view table) override;
    std::vector<ColumnInfo> columns(std::string_view table) override;
    const std::string& path() const override { return m_path; }

    void beginScope() override;
    void commitScope() override;
    void rollbackScope() override;
    int scopeDepth() const override { return m_depth; }

    // Re-encrypts the open file with a new key.
    void rekey(const std::string& key);

    void setReadBursts(bool on) override;
    void idle() override;
    // A statement is about to step: a read burst begins, or a write ends the burst first.
    void beforeStep(bool readOnly);

    // How long a statement waits for another program's lock before it fails as busy.
    void setBusyTimeout(int milliseconds);

    // The engine's integrity check (`quick`: the cheaper one, without index contents):
    // the problems found, empty when the file is sound. A page that cannot be decrypted
    // is a problem too, not an exception.
    std::vector<std::string> integrityProblems(bool quick);

    // Why this file is open for reading only (empty when writes are allowed). A file that
    // fails its quick check on open is kept from every write: writing on into a damaged
    // file spreads the damage.
    const std::string& writeRefusal() const override { return m_writeRefusal; }
    // Keeps the file from every write from now on, naming the problem found.
    void refuseWrites(const std::string& problem);
    // Throws the engine's failure `rc` as the project's exception (busy, damaged, other).
    [[noreturn]] void failed(int rc, const std::string& engineMessage);

private:
    SqlCipherConnection(sqlite3* db, std::string path) : m_db(db), m_path(std::move(path)) {}
    static std::unique_ptr<SqlCipherConnection> openImpl(const std::string& path, const std::string& key,
                                                         bool create);
    sqlite3* m_db = nullptr;
    std::string m_path;
    int m_depth = 0;
    std::string m_writeRefusal;
    bool m_keyAccepted = false;
    bool m_readBursts = false;
    bool m_readOpen = false; // the read transaction of a burst is open
};

} // namespace zumraqa::data
