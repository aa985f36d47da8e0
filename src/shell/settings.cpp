/*
 * Reads and writes the settings file as "name = value" lines and finds the database path and key
 * from it. Lookups fall back to a default when a name is absent. Key files are handled apart from
 * the settings: one key on the first line.
 */
#include "settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zumraqa::shell {

namespace {
// An empty HOME counts as unset, and the current folder is used instead.
std::string home() {
    const char* h = std::getenv("HOME");
    return h && *h ? h : ".";
}
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
} // namespace

std::string Settings::defaultDatabasePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string base = xdg && *xdg ? xdg : home() + "/.local/share";
    return base + "/zumraqa/DBdr.db";
}

std::string Settings::defaultSettingsPath() {
    if (const char* s = std::getenv("ZUMRAQA_SETTINGS"); s && *s) return s;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string base = xdg && *xdg ? xdg : home() + "/.config";
    return base + "/zumraqa/zumraqa.conf";
}

// A file that cannot be opened gives empty settings, so lookups return their fallbacks. When a
// name appears twice the last line wins.
Settings Settings::load(const std::string& path) {
    Settings s;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Only the first "=" separates, so "a = b=c" gives the name "a" and the value "b=c". A
        // line without one is skipped.
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        s.m_values[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return s;
}

void Settings::save(const std::string& path) const {
    if (const auto dir = std::filesystem::path(path).parent_path(); !dir.empty())
        std::filesystem::create_directories(dir);
    // The file may hold a key: readable by its owner only, from the moment it exists.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The mode given to open() applies only when it creates the file; fchmod brings one that
    // existed before to the same mode.
    if (fd < 0) throw std::runtime_error("Cannot write the settings file " + path + ": " + std::strerror(errno));
    ::fchmod(fd, 0600);
    // Written from the stored values alone, so comments and skipped lines of a loaded file are not
    // carried over.
    std::string text;
    for (auto& [k, v] : m_values) text += k + " = " + v + "\n";
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close() stands first in the condition so that it runs even after a failed write.
    if (::close(fd) != 0 || !ok) throw std::runtime_error("Cannot write the settings file " + path);
}

std::string Settings::get(const std::string& name, const std::string& fallback) const {
    auto it = m_values.find(name);
    return it == m_values.end() ? fallback : it->second;
}

std::string Settings::databasePath() const { return get("database.path", defaultDatabasePath()); }

// A key file takes precedence over database.key, and if it cannot be read the KeyFileError goes to
// the caller with no fallback.
std::string Settings::databaseKey() const {
    const std::string keyFile = get("database.key_file");
    if (!keyFile.empty()) return readKeyFile(keyFile);
    return get("database.key", kDefaultDatabaseKey);
}

std::string readKeyFile(const std::string& path) {
    std::error_code ec;
    // Tested first because opening a folder for reading can succeed on Linux, and it would then
    // look like an empty key file.
    if (std::filesystem::is_directory(path, ec)) throw KeyFileError("The key file " + path + " is a folder");
    std::ifstream in(path);
    if (!in) throw KeyFileError("Cannot read the key file " + path + ": " + std::strerror(errno));
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // Only line endings are stripped, so blanks around the key remain part of it.
    if (line.empty()) throw KeyFileError("The key file " + path + " is empty: its first line must hold the key");
    return line;
}

void writeKeyFile(const std::string& path, const std::string& key) {
    if (key.empty()) throw KeyFileError("An empty key cannot be written to " + path);
    // O_EXCL makes the call fail when the file exists, so a key already there is never
    // overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw KeyFileError("Cannot create the key file " + path + ": " + std::strerror(errno));
    const std::string text = key + "\n";
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = ::close(fd) == 0;
    // The incomplete file is removed, as otherwise O_EXCL would refuse the next attempt at the
    // same path.
    if (!ok || !closed) {
        ::unlink(path.c_str());
        throw KeyFileError("Cannot write the key file " + path);
    }
}

} // namespace zumraqa::shell
