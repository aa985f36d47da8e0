/*
 * Validates dates and times held as text, moves them by days, and converts them between the stored
 * form and the one a user reads or types. Everything that takes a date passes it through isDate
 * first, so the fixed-position cuts and number conversions after it only meet ten characters of
 * known shape. Calendar rules such as month lengths and leap years are left to std::chrono.
 */
#include "dates.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace zumraqa::common {

namespace {

// `s` as three runs of digits joined by `sep`.
bool threeNumbers(const std::string& s, char sep, std::string (&out)[3]) {
    int i = 0;
    // Each run is cleared as it is reached, because storedDate hands the same array in twice:
    // "2024-01-05" tried with '/' leaves "2024" in out[0] before it fails at the dash.
    out[0].clear();
    for (char c : s) {
        if (c == sep) {
            // An empty run or a third separator ends the scan here, before i could index past
            // out[2].
            if (out[i].empty() || ++i == 3) return false;
            out[i].clear();
        } else if (c >= '0' && c <= '9') {
            out[i] += c;
        } else {
            return false;
        }
    }
    // The last run has no separator after it, so its emptiness is tested here.
    return i == 2 && !out[2].empty();
}

} // namespace

std::string today() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

bool isDate(const std::string& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    // Digits are checked before std::stoi, which would accept a sign or leading blanks and throws
    // when it finds no number.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (s[i] < '0' || s[i] > '9') return false;
    const int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(5, 2)), d = std::stoi(s.substr(8, 2));
    // There is no year 0 in the calendar the reports and screens use.
    if (y == 0) return false;
    using namespace std::chrono;
    // ok() refuses days the month lacks: 2023-02-29 fails, 2024-02-29 passes.
    return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}.ok();
}

bool isTime(const std::string& s, bool secondsRequired) {
    if (s.size() != 8 && (secondsRequired || s.size() != 5)) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Positions 2 and 5 must hold the colons.
        if (i % 3 == 2) {
            if (s[i] != ':') return false;
        } else if (s[i] < '0' || s[i] > '9') {
            return false;
        }
    }
    const int h = std::stoi(s.substr(0, 2)), mi = std::stoi(s.substr(3, 2));
    const int se = s.size() == 8 ? std::stoi(s.substr(6, 2)) : 0;
    return h < 24 && mi < 60 && se < 60;
}

std::string addDays(const std::string& date, int days) {
    if (!isDate(date)) return {};
    using namespace std::chrono;
    const int y = std::stoi(date.substr(0, 4)), m = std::stoi(date.substr(5, 2)), d = std::stoi(date.substr(8, 2));
    // Going through a count of days carries over month and year ends, also for negative `days`:
    // 2024-02-28 plus 2 gives 2024-03-01.
    const year_month_day ymd{sys_days{year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}} +
                             std::chrono::days{days}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return buf;
}

std::string shortDate(const std::string& stored) {
    if (!isDate(stored)) return stored;
    return stored.substr(8, 2) + "/" + stored.substr(5, 2) + "/" + stored.substr(0, 4);
}

std::string storedDate(const std::string& typed) {
    std::string p[3];
    std::string iso;
    if (threeNumbers(typed, '/', p)) {
        // Only day and month are padded: "5/3/2024" becomes "2024-03-05", while a two-digit year
        // leaves iso empty, which isDate then refuses.
        if (p[0].size() <= 2 && p[1].size() <= 2 && p[2].size() == 4)
            iso = p[2] + (p[1].size() == 1 ? "-0" : "-") + p[1] + (p[0].size() == 1 ? "-0" : "-") + p[0];
    } else if (threeNumbers(typed, '-', p) && p[0].size() == 4 && p[1].size() == 2 && p[2].size() == 2) {
        iso = typed;
    }
    return isDate(iso) ? iso : std::string();
}

} // namespace zumraqa::common
