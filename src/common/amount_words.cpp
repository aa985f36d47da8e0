#include "amount_words.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zumraqa::common {
namespace {

// Digit 1 to 9 (rows) by position 1 to 6 (columns).
constexpr const char* kWords[9][6] = {
    {"واحد", "عشرة", "مائة", "الف", "عشرة آلاف", "مائة الف"},
    {"اثنين", "عشرون", "مائتان", "الفان", "عشرون آلاف", "مائتي آلف"},
    {"ثلاثة", "ثلاثون", "ثلاثمائة", "ثلاثة آلاف", "ثلاثون آلاف", "ثلاثمائة آلف"},
    {"اربعة", "اربعون", "اربعمائة", "اربعة آلاف", "اربعون آلاف", "اربعمائة آلف "},
    {"خمسة", "خمسون", "خمسمائة", "خمسة آلاف", "خمسون آلاف", "خمسمائة آلف "},
    {"ست", "ستون", "ستمائة", "ستة آلاف", "ستون آلاف", "ستمائة آلف "},
    {"سبع", "سبعون", "سبعمائة", "سبعة آلاف", "سبعون آلاف", "سبعمائة آلف "},
    {"ثمانية", "ثمانون", "ثمانمائة", "ثمانية آلاف", "ثمانون آلاف", "ثمانمائة آلف "},
    {"تسعة", "تسعون", "تسعمائة", "تسعة آلاف", "تسعون آلاف", "تسعمائة آلف "},
};
constexpr const char* kTeens[9] = {"احدى عشر", "اثنى عشر", "ثلاثة عشر",  "اربعة عشر", "خمسة عشر",
                                   "ستة عشر",  "سبعة عشر", "ثمانية عشر", "تسعة عشر"};
constexpr const char* kJ = " و ";
constexpr const char* kThousand = " الف";
constexpr const char* kThousandBlank = " الف ";
constexpr const char* kBlank = " ";
constexpr const char* kMillion = "مليون";
constexpr const char* kDinar = " دينار ";
constexpr const char* kDirham = "  درهم ";
constexpr const char* kOnly = "  فقط  ";
constexpr const char* kNothingElse = " لاغـــير";
constexpr const char* kOnlyNoDinars = "فـقـط  ";
constexpr const char* kNothingElseNoDinars = "لاغـــير";
constexpr const char* kBillion = "مليار";
constexpr const char* kMinus = "سالب ";

std::string word(int digit, int position) {
    std::string r;
    A2(digit, 0, position, r);
    return r;
}
std::string U(int d) {
    return word(d, 1);
}
std::string T(int d) {
    return word(d, 2);
}
std::string H(int d) {
    return word(d, 3);
}
std::string K(int d) {
    return word(d, 4);
}
std::string C(int d) {
    return word(d, 6);
}
std::string Teen(int d) {
    std::string r;
    A2(1, d, 20, r);
    return r;
}

// The tens and units standing after a hundred.
std::string twoDigits(int a, int b) {
    if (a == 1 && b != 0) return Teen(b);
    if (a != 0 && b != 0) return U(b) + kJ + T(a);
    if (b != 0) return U(b);
    if (a != 0) return T(a);
    return {};
}

// Hundreds, tens and units appended to words already written, each joined by " و ".
std::string joinedTail(int h, int a, int b) {
    std::string w;
    if (h != 0) w += kJ + H(h);
    if (a == 1 && b != 0) {
        w += kJ + Teen(b);
    } else {
        if (b != 0) w += kJ + U(b);
        if (a != 0) w += kJ + T(a);
    }
    return w;
}

// The words of a group of one to three digits standing first.
std::string group(int n) {
    const int h = n / 100, a = n / 10 % 10, b = n % 10;
    if (n < 10) return U(n);
    if (n < 100) {
        if (n >= 11 && n <= 19) return Teen(b);
        if (b == 0) return T(a);
        return U(b) + kJ + T(a);
    }
    const std::string l = twoDigits(a, b);
    return l.empty() ? H(h) : H(h) + kJ + l;
}

// The thousands and the rest, after the millions.
std::string afterMillions(std::int64_t n) {
    const int t = static_cast<int>(n / 1000 % 1000), u = static_cast<int>(n % 1000);
    std::string w = joinedTail(t / 100, t / 10 % 10, t % 10);
    if (t != 0) w += kThousandBlank;
    return w + joinedTail(u / 100, u / 10 % 10, u % 10);
}

// The words W of a positive integer part.
std::string words(std::int64_t n) {
    if (n < 1000) return group(static_cast<int>(n));
    if (n < 10000) {
        const int k = static_cast<int>(n / 1000), h = n / 100 % 10, a = n / 10 % 10, b = n % 10;
        const std::string l = twoDigits(a, b);
        const std::string m = h == 0 ? l : (l.empty() ? H(h) : H(h) + kJ + l);
        return m.empty() ? K(k) : K(k) + kJ + m;
    }
    if (n < 100000) {
        const int p = static_cast<int>(n / 10000), q = n / 1000 % 10;
        const int h = n / 100 % 10, a = n / 10 % 10, b = n % 10;
        std::string w;
        if (p == 1 && q != 0)
            w = Teen(q);
        else if (q == 0)
            w = T(p);
        else
            w = U(q) + kJ + T(p);
        return w + kThousand + joinedTail(h, a, b);
    }
    if (n < 1000000) {
        const int c = static_cast<int>(n / 100000), p = n / 10000 % 10, q = n / 1000 % 10;
        const int h = n / 100 % 10, a = n / 10 % 10, b = n % 10;
        if (n % 100000 == 0) return C(c);
        return H(c) + joinedTail(0, p, q) + kThousandBlank + joinedTail(h, a, b);
    }
    if (n < 10000000) {
        const int m = static_cast<int>(n / 1000000);
        return (m != 1 ? U(m) : std::string()) + kBlank + kMillion + afterMillions(n);
    }
    // From ten million on, built the way the millions are: the count of millions as a group,
    // then the billions in front of them.
    const int g = static_cast<int>(n / 1000000000), m = static_cast<int>(n / 1000000 % 1000);
    std::string w;
    if (g == 0) {
        w = group(m) + kBlank + kMillion;
    } else {
        w = (g != 1 ? U(g) : std::string()) + kBlank + kBillion;
        if (m != 0) w += joinedTail(m / 100, m / 10 % 10, m % 10) + kBlank + kMillion;
    }
    return w + afterMillions(n);
}

// (X - N) x 1000 written out to 18 significant digits, then rounded on that decimal form,
// halves away from zero.
int dirhams(long double fraction) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", fraction);
    const char* s = buf;
    const bool negative = *s == '-';
    if (negative) ++s;
    char digits[18];
    int n = 0;
    for (; *s && *s != 'e' && n < 18; ++s)
        if (*s >= '0' && *s <= '9') digits[n++] = *s;
    const char* e = std::strchr(s, 'e');
    const int exponent = e ? std::atoi(e + 1) : 0;
    long long whole = 0;
    int next = 0; // the first digit after the whole part
    if (exponent >= 0) {
        for (int i = 0; i <= exponent && i < n; ++i)
            whole = whole * 10 + (digits[i] - '0');
        if (exponent + 1 < n) next = digits[exponent + 1] - '0';
    } else if (exponent == -1) {
        next = digits[0] - '0';
    }
    if (next >= 5) ++whole;
    return static_cast<int>(negative ? -whole : whole);
}

} // namespace

void A2(int digit, int teenUnit, int position, std::string& result) {
    if (position == 20) {
        if (digit == 1 && teenUnit >= 1 && teenUnit <= 9) result = kTeens[teenUnit - 1];
        return;
    }
    if (digit < 1 || digit > 9 || position < 1 || position > 6) return;
    result = kWords[digit - 1][position - 1];
}

std::string ShowValue(int dinars, int dirhams, const std::string& words) {
    if (dinars != 0)
        return kOnly + words + kDinar + kJ + std::to_string(dirhams) + kDirham + kNothingElse;
    return kOnlyNoDinars + std::to_string(dirhams) + kDirham + kNothingElseNoDinars;
}

std::string A1(double amount) {
    // Outside the 32-bit range (and NaN) there is no text: the callers' fields show nothing.
    if (!(amount > -2147483649.0 && amount < 2147483648.0)) return {};
    std::int64_t n = static_cast<std::int64_t>(std::trunc(amount));
    int d = dirhams((static_cast<long double>(amount) - static_cast<long double>(n)) * 1000.0L);
    // A fraction that rounds to a whole dinar belongs to the dinars.
    if (d == 1000 || d == -1000) {
        n += d / 1000;
        d = 0;
    }
    if (n < INT32_MIN || n > INT32_MAX) return {};
    std::string w;
    if (n > 0)
        w = words(n);
    else if (n < 0)
        w = kMinus + words(-n);
    return ShowValue(static_cast<int>(n), d, w);
}

} // namespace zumraqa::common
