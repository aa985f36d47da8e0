#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace zumraqa::shell {

// The program's settings: a small "name = value" file, overridden by command-line options.
// Every setting has a default equal to the system's fixed value.
class Settings {
public:
    // Default key of the database file; an installation can set its own.
    static constexpr const char* kDefaultDatabaseKey = "846139570268";

    // ~/.local/share/zumraqa/DBdr.db (or $XDG_DATA_HOME/zumraqa/DBdr.db).
    static std::string defaultDatabasePath();
    // $ZUMRAQA_SETTINGS, else ~/.config/zumraqa/zumraqa.conf (or $XDG_CONFIG_HOME/...).
    static std::string defaultSettingsPath();

    // Reads the file when it exists; a missing file gives the defaults.
    static Settings load(const std::string& path = defaultSettingsPath());
    void save(const std::string& path = defaultSettingsPath()) const;

    std::string get(const std::string& name, const std::string& fallback = {}) const;
    void set(const std::string& name, const std::string& value) { m_values[name] = value; }

    std::string databasePath() const;
    void setDatabasePath(const std::string& p) { set("database.path", p); }
    // The key: from the key file when one is set ("database.key_file" or --key-file),
    // else "database.key", else the default.
    std::string databaseKey() const;
    void setKeyFile(const std::string& p) { set("database.key_file", p); }

private:
    std::map<std::string, std::string> m_values;
};

// A key file that cannot be read or holds no key; the message names the file.
class KeyFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a key file: its first line, without the line end. A missing, unreadable or empty
// key is refused (KeyFileError): an empty key would leave the file unencrypted.
std::string readKeyFile(const std::string& path);

// Writes a key file readable by its owner only; an existing file is never replaced.
void writeKeyFile(const std::string& path, const std::string& key);

} // namespace zumraqa::shell
