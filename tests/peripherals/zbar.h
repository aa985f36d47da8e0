#pragma once

#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

namespace zumraqa::test {

// The bytes a real decoder reads from the first QR symbol of a PNG file, exactly as the
// symbol carries them (no character set guessed); none when it finds no symbol.
inline std::optional<std::string> zbarDecode(const std::string& png) {
    static const std::string zbarimg = [] {
        std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin");
        for (std::string dir; std::getline(path, dir, ':');)
            if (std::filesystem::exists(dir + "/zbarimg")) return dir + "/zbarimg";
        return std::string();
    }();
    if (zbarimg.empty()) throw std::runtime_error("zbarimg is not installed (zbar-tools)");
    auto r = runProgram(zbarimg, {"--quiet", "--raw", "-Sbinary", "-Sqrcode.enable", png});
    if (r.status != 0) return std::nullopt;
    return r.out;
}

} // namespace zumraqa::test
