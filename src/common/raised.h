#pragma once

namespace zumraqa::common {

// Raises a flag for the length of a scope, whatever way the scope is left (a return, an
// exception), and puts back what it was: a guard of "this is already under way" that nests.
class Raised {
public:
    explicit Raised(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~Raised() { m_flag = m_was; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

} // namespace zumraqa::common
