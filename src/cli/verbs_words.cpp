// Amounts in words, for scripts and checks: the same text the documents print.
#include "cli.h"
#include "common/amount_words.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <regex>

namespace zumraqa::cli {
namespace {

double parseAmount(const std::string& text) {
    static const std::regex number(R"([-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?)");
    if (!std::regex_match(text, number)) throw UsageError("not an amount: \"" + text + "\"");
    errno = 0;
    const double v = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(v)) throw UsageError("amount out of range: " + text);
    return v;
}

int runWords(Context& ctx) {
    const auto& amounts = ctx.args.positional();
    if (amounts.empty()) throw UsageError("missing AMOUNT");
    std::vector<double> values;
    for (auto& a : amounts)
        values.push_back(parseAmount(a));
    if (ctx.json) {
        std::vector<std::vector<data::Value>> rows;
        for (std::size_t i = 0; i < values.size(); ++i)
            rows.push_back({data::Value(values[i]), data::Value(common::A1(values[i]))});
        ctx.printRows({"amount", "text"}, rows);
        return kExitOk;
    }
    for (double v : values)
        *ctx.out << common::A1(v) << "\n";
    return kExitOk;
}

const Registrar words{{"words",
                       "write amounts out in Arabic words (dinars and dirhams), one line each",
                       "words AMOUNT...\n"
                       "Prints the text of each amount exactly as the documents carry it (blanks "
                       "included);\nan integer part outside the signed 32-bit range prints an "
                       "empty line.",
                       {},
                       {},
                       runWords}};

} // namespace
} // namespace zumraqa::cli
