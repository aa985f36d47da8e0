// Amounts in words, for scripts and checks: the same text the documents print.
#include "cli.h"
#include "common/amount_words.h"
#include "common/text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace zumraqa::cli {
namespace {

// A decimal number: sign, digits with at most one point, an optional exponent. Checked by
// hand, as a regular expression recurses once per character and a long amount overflowed
// the stack.
bool isDecimal(const std::string& t) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return i - from;
    };
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < t.size() && t[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == t.size();
}

double parseAmount(const std::string& text) {
    // A long text is named by its beginning.
    const std::string shown =
        common::utf8Length(text) > 40 ? std::string(common::utf8Prefix(text, 40)) + "..." : text;
    if (!isDecimal(text)) throw UsageError("not an amount: \"" + shown + "\"");
    errno = 0;
    const double v = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(v)) throw UsageError("amount out of range: " + shown);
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
