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

// Arabic letters as pdftotext gives them, in their shaped (presentation) forms, back to the
// letters typed: each run of forms (isolated, final, initial, medial) of one letter.
struct ShapedRun {
    char32_t first;
    int forms;
    const char* letters;
};
inline constexpr ShapedRun kShaped[] = {
    {0xFE80, 1, "ء"}, {0xFE81, 2, "آ"},  {0xFE83, 2, "أ"},  {0xFE85, 2, "ؤ"},  {0xFE87, 2, "إ"},
    {0xFE89, 4, "ئ"}, {0xFE8D, 2, "ا"},  {0xFE8F, 4, "ب"},  {0xFE93, 2, "ة"},  {0xFE95, 4, "ت"},
    {0xFE99, 4, "ث"}, {0xFE9D, 4, "ج"},  {0xFEA1, 4, "ح"},  {0xFEA5, 4, "خ"},  {0xFEA9, 2, "د"},
    {0xFEAB, 2, "ذ"}, {0xFEAD, 2, "ر"},  {0xFEAF, 2, "ز"},  {0xFEB1, 4, "س"},  {0xFEB5, 4, "ش"},
    {0xFEB9, 4, "ص"}, {0xFEBD, 4, "ض"},  {0xFEC1, 4, "ط"},  {0xFEC5, 4, "ظ"},  {0xFEC9, 4, "ع"},
    {0xFECD, 4, "غ"}, {0xFED1, 4, "ف"},  {0xFED5, 4, "ق"},  {0xFED9, 4, "ك"},  {0xFEDD, 4, "ل"},
    {0xFEE1, 4, "م"}, {0xFEE5, 4, "ن"},  {0xFEE9, 4, "ه"},  {0xFEED, 2, "و"},  {0xFEEF, 2, "ى"},
    {0xFEF1, 4, "ي"}, {0xFEF5, 2, "لآ"}, {0xFEF7, 2, "لأ"}, {0xFEF9, 2, "لإ"}, {0xFEFB, 2, "لا"},
};

// The text of a PDF as a reader sees it: shaped Arabic letters unshaped, and without the
// direction marks pdftotext puts round right-to-left runs.
inline std::string pdfUnshapedText(const std::string& pdf) {
    const auto r = runProgram("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string out;
    const std::string& in = r.out;
    for (std::size_t i = 0; i < in.size();) {
        const unsigned char b = static_cast<unsigned char>(in[i]);
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n && i + k < in.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
        const bool mark = cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
                          (cp >= 0x2066 && cp <= 0x2069);
        const ShapedRun* shaped = nullptr;
        for (const auto& run : kShaped)
            if (cp >= run.first && cp < run.first + static_cast<char32_t>(run.forms)) shaped = &run;
        if (shaped)
            out += shaped->letters;
        else if (!mark)
            out.append(in, i, n);
        i += n;
    }
    return out;
}

} // namespace zumraqa::test
