#include "value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zumraqa::data {

namespace {
const Blob kEmptyBlob;

// Whole numbers below 1e15 print without point or exponent, so 1500000.0 gives "1500000"; other
// values get up to 15 significant digits.
std::string formatReal(double d) {
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}
} // namespace

std::int64_t Value::toInt() const {
    if (auto i = std::get_if<std::int64_t>(&m_v)) return *i;
    if (auto d = std::get_if<double>(&m_v)) return std::isfinite(*d) ? static_cast<std::int64_t>(*d) : 0;
    if (auto s = std::get_if<std::string>(&m_v)) {
        std::int64_t out = 0;
        const char* b = s->data();
        while (b < s->data() + s->size() && *b == ' ') ++b;
        auto [p, ec] = std::from_chars(b, s->data() + s->size(), out);
        if (ec == std::errc() && (p == s->data() + s->size() || *p != '.')) return out;
        return static_cast<std::int64_t>(toDouble());
    }
    return 0;
}

double Value::toDouble() const {
    if (auto d = std::get_if<double>(&m_v)) return *d;
    if (auto i = std::get_if<std::int64_t>(&m_v)) return static_cast<double>(*i);
    if (auto s = std::get_if<std::string>(&m_v)) {
        char* end = nullptr;
        double d = std::strtod(s->c_str(), &end);
        return end == s->c_str() ? 0.0 : d;
    }
    return 0.0;
}

std::string Value::toString() const {
    if (auto s = std::get_if<std::string>(&m_v)) return *s;
    if (auto i = std::get_if<std::int64_t>(&m_v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&m_v)) return formatReal(*d);
    if (auto b = std::get_if<Blob>(&m_v)) return std::string(b->begin(), b->end());
    return {};
}

const Blob& Value::blob() const {
    if (auto b = std::get_if<Blob>(&m_v)) return *b;
    return kEmptyBlob;
}

bool Value::operator==(const Value& o) const {
    if ((isInt() || isReal()) && (o.isInt() || o.isReal())) {
        if (isInt() && o.isInt()) return toInt() == o.toInt();
        return toDouble() == o.toDouble();
    }
    return m_v == o.m_v;
}

std::string Value::keyString() const {
    if (isNull()) return std::string("\x01N");
    if (isInt()) return "n" + std::to_string(toInt());
    if (isReal()) {
        double d = toDouble();
        // A whole real gets the text of the equal integer: 2.0 and 2 both give "n2", in step with
        // operator==.
        if (d == std::floor(d) && std::fabs(d) < 9e15) return "n" + std::to_string(static_cast<std::int64_t>(d));
        return "n" + formatReal(d);
    }
    if (isText()) return "s" + *textPtr();
    return "b" + toString();
}

} // namespace zumraqa::data
