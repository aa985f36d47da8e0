#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zumraqa::data {

using Blob = std::vector<std::uint8_t>;

// One stored or computed value: empty (NULL), integer, real, text (UTF-8) or blob.
// Dates are text "YYYY-MM-DD", times "HH:MM:SS", booleans integers 0/1.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : m_v(std::int64_t{v}) {}
    Value(long v) : m_v(std::int64_t{v}) {}
    Value(long long v) : m_v(std::int64_t{v}) {}
    Value(unsigned v) : m_v(std::int64_t{v}) {}
    Value(bool v) : m_v(std::int64_t{v ? 1 : 0}) {}
    Value(double v) : m_v(v) {}
    Value(std::string v) : m_v(std::move(v)) {}
    Value(std::string_view v) : m_v(std::string(v)) {}
    Value(const char* v) : m_v(std::string(v)) {}
    Value(Blob v) : m_v(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(m_v); }
    bool isReal() const { return std::holds_alternative<double>(m_v); }
    bool isText() const { return std::holds_alternative<std::string>(m_v); }
    bool isBlob() const { return std::holds_alternative<Blob>(m_v); }

    // Conversions never throw: an empty or unconvertible value gives 0 / "" / false.
    std::int64_t toInt() const;
    double toDouble() const;
    std::string toString() const;
    bool toBool() const { return toInt() != 0 || (isReal() && toDouble() != 0.0); }
    const Blob& blob() const;

    const std::string* textPtr() const { return std::get_if<std::string>(&m_v); }

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    // A stable text form used as a hash key (type-tagged so 1 and "1" differ only when
    // the stored types differ; numbers compare by value).
    std::string keyString() const;

private:
    std::variant<std::monostate, std::int64_t, double, std::string, Blob> m_v;
};

using Row = std::vector<Value>;

} // namespace zumraqa::data
