#pragma once

// The command-line program run on a real test database, as the tests of its verbs run it. The
// including test program names the program in ZUMRAQA_CLI.

#include "shell/codes.h"
#include "support/test_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#ifndef ZUMRAQA_CLI
#error "a test program that runs the command line defines ZUMRAQA_CLI as its path"
#endif

namespace zumraqa::test {

// A fresh test database, its key in a file, and the command-line program run on it.
struct CliShop {
    TestDatabase db;
    TempDir dir;
    std::string keyFile = dir.file("key");

    CliShop() { std::ofstream(keyFile) << kKey << "\n"; }

    RunResult as(const std::string& user, const std::string& password,
                 const std::vector<std::string>& args) const {
        std::vector<std::string> all = {"--database", db.path(), "--key-file",
                                        keyFile,      "--user",  user};
        all.insert(all.end(), args.begin(), args.end());
        return runProgram(ZUMRAQA_CLI, all, {"ZUMRAQA_PASSWORD=" + password});
    }
    // As the administrator.
    RunResult cli(const std::vector<std::string>& args) const {
        return as(kAdmin, kAdminPassword, args);
    }
    // With --json, as the administrator; expected to succeed (null when it did not).
    nlohmann::json ok(std::vector<std::string> args) const {
        args.insert(args.begin(), "--json");
        const RunResult r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status == 0 ? nlohmann::json::parse(r.out) : nlohmann::json();
    }
};

inline bool has(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

// A number the program wrote in its JSON, as it is typed back on its command line.
inline std::string str(const nlohmann::json& v) {
    return std::to_string(v.get<long long>());
}

// The supervisor's code as a new database has it.
inline std::string supervisorCode() {
    for (const auto& info : shell::allCodes())
        if (info.code == shell::Code::Supervisor) return info.defaultValue;
    return {};
}

// pdftotext's text with the direction marks round right-to-left runs taken out.
inline std::string pdfText(const std::string& pdf) {
    const auto r = runProgram("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string out;
    for (std::size_t i = 0; i < r.out.size(); ++i) {
        if (r.out.compare(i, 2, "\xE2\x80") == 0 && i + 2 < r.out.size()) {
            const unsigned char c = static_cast<unsigned char>(r.out[i + 2]);
            if (c == 0x8E || c == 0x8F || (c >= 0xAA && c <= 0xAE)) {
                i += 2;
                continue;
            }
        }
        out += r.out[i];
    }
    return out;
}

} // namespace zumraqa::test
