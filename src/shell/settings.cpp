#include "settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zumraqa::shell {

namespace {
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

Settings Settings::load(const std::string& path) {
    Settings s;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        s.m_values[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return s;
}

void Settings::save(const std::string& path) const {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path);
    for (auto& [k, v] : m_values) out << k << " = " << v << "\n";
    out.close();
    // The file may hold a key: readable by its owner only.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

std::string Settings::get(const std::string& name, const std::string& fallback) const {
    auto it = m_values.find(name);
    return it == m_values.end() ? fallback : it->second;
}

std::string Settings::databasePath() const { return get("database.path", defaultDatabasePath()); }

std::string Settings::databaseKey() const {
    const std::string keyFile = get("database.key_file");
    if (!keyFile.empty()) return readKeyFile(keyFile);
    return get("database.key", kDefaultDatabaseKey);
}

std::string readKeyFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("Cannot read the key file " + path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

} // namespace zumraqa::shell
