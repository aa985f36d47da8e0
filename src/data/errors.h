#pragma once

#include <stdexcept>
#include <string>

namespace zumraqa::data {

// A failure of the database engine; what() carries the engine's own message.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Another program holds the file's lock longer than we wait for it; nothing was changed.
class BusyError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The file failed its integrity check: it is damaged, and it is not written to.
class DamagedError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The database file could not be opened: missing, wrong key, damaged or not a database.
class OpenError : public DatabaseError {
public:
    OpenError(const std::string& message, std::string path)
        : DatabaseError(message), m_path(std::move(path)) {}
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// A dataset used against its state or definition (post while browsing, unknown field...).
class DatasetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace zumraqa::data
