#pragma once

#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "value.h"

namespace zumraqa::data {

// A prepared statement. Parameters are bound by name (":name" in the SQL text, the name
// given here without the colon); values are never spliced into SQL text.
class Statement {
public:
    virtual ~Statement() = default;
    virtual void bind(std::string_view name, const Value& value) = 0;
    // True when the statement has a parameter of that name.
    virtual bool hasParameter(std::string_view name) const = 0;
    virtual std::vector<std::string> parameterNames() const = 0;
    // Advances to the next result row; false when there are no more.
    virtual bool step() = 0;
    virtual int columnCount() const = 0;
    virtual std::string columnName(int i) const = 0;
    virtual Value column(int i) const = 0;
    // Back to before the first row, keeping the bindings.
    virtual void reset() = 0;
    virtual void clearBindings() = 0;
};

struct ColumnInfo {
    std::string name;
    std::string declaredType;
    bool primaryKey = false;
};

// One open database. Implementations: SQLCipher (embedded, encrypted file); the interface
// keeps to what a server database offers too.
class Connection {
public:
    virtual ~Connection() = default;
    virtual std::unique_ptr<Statement> prepare(std::string_view sql) = 0;
    // Runs statements that take no parameters (several separated by ';' are allowed).
    virtual void execute(std::string_view sql) = 0;
    virtual std::int64_t lastInsertId() const = 0;
    virtual std::int64_t changes() const = 0;
    virtual bool tableExists(std::string_view table) = 0;
    virtual std::vector<ColumnInfo> columns(std::string_view table) = 0;
    virtual const std::string& path() const = 0;

    // Nested scopes are allowed: the outermost is a transaction, inner ones savepoints.
    virtual void beginScope() = 0;
    virtual void commitScope() = 0;
    virtual void rollbackScope() = 0;
    virtual int scopeDepth() const = 0;

    // Reads in bursts: with this on, the first read after an idle moment begins a read
    // transaction that lasts until idle() (or until a write begins), so the statements of one
    // user action share one file lock instead of taking it one by one. The program that turns
    // it on calls idle() whenever it waits for the user: no lock is held across a wait.
    virtual void setReadBursts(bool on) { (void)on; }
    virtual void idle() {}

    // Why the file must not be written (a damaged file is opened for reading only); empty
    // when writes are allowed.
    virtual const std::string& writeRefusal() const {
        static const std::string none;
        return none;
    }

    // Quotes an identifier for this engine's SQL (names with blanks and signs).
    static std::string quote(std::string_view identifier);
};

// A unit of work that rolls back unless commit() is called.
class Transaction {
public:
    explicit Transaction(Connection& c) : m_conn(c) { m_conn.beginScope(); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() {
        if (!m_done) {
            try {
                m_conn.rollbackScope();
            } catch (...) {
            }
        }
    }
    void commit() {
        m_conn.commitScope();
        m_done = true;
    }

private:
    Connection& m_conn;
    bool m_done = false;
};

// Runs `work` as one unit of work: committed when it returns; when it throws, rolled back, then
// `afterRollback` (what shows the stored rows must read them again), then the error goes on.
void inUnitOfWork(Connection& c, const std::function<void()>& work,
                  const std::function<void()>& afterRollback);

// Convenience: runs a query and returns the first column of the first row (empty if none).
Value queryScalar(Connection& c, std::string_view sql,
                  const std::vector<std::pair<std::string, Value>>& params = {});

} // namespace zumraqa::data
