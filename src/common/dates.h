#pragma once

#include <string>

// Dates and times as the files store them: "YYYY-MM-DD" and "HH:MM:SS".
namespace zumraqa::common {

// Today's date as "YYYY-MM-DD" (local time).
std::string today();
// A real calendar date written "YYYY-MM-DD".
bool isDate(const std::string& s);
// A time of day written "HH:MM:SS" (or "HH:MM", which is not how it is stored).
bool isTime(const std::string& s, bool secondsRequired = true);
// A "YYYY-MM-DD" date moved by whole days; empty when it is not a date.
std::string addDays(const std::string& date, int days);

// A stored date "YYYY-MM-DD" as the short date the user reads, dd/mm/yyyy; any other text as
// it is.
std::string shortDate(const std::string& stored);
// A date as the user types it, as stored "YYYY-MM-DD": the short date dd/mm/yyyy (day and
// month of one or two digits) or the stored form itself. Empty when it is no calendar date.
std::string storedDate(const std::string& typed);

} // namespace zumraqa::common
