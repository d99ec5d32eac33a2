// What the formatting (TVolgaFormatSettings.cpp) and the parsing (VolgaFormatParse.cpp) of
// dates, times and numbers share: the calendar arithmetic, the names of months and days, the
// character classes and the elements of a format string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "VolgaTypes.h"

namespace VolgaFormats {

constexpr int64_t kMsPerDay = kMSecsPerDay;

// ---------------------------------------------------------------------------------------------
// Calendar arithmetic over the proleptic Gregorian calendar. Day numbers are those of the Date
// encoding: 1 January of year 1 is day 1.

constexpr bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr int DaysInMonth(int y, int m) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && IsLeapYear(y)) ? 29 : kDays[m - 1];
}

constexpr int64_t DayNumberOf(int y, int m, int d) {
    constexpr int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int64_t p = y - 1;
    int64_t n = p * 365 + p / 4 - p / 100 + p / 400 + kBefore[m - 1] + d;
    if (m > 2 && IsLeapYear(y)) ++n;
    return n;
}

constexpr int64_t kMaxDayNumber = DayNumberOf(9999, 12, 31);
static_assert(DayNumberOf(1899, 12, 30) == kVolgaDateDelta);

inline bool ValidDate(int y, int m, int d) {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

inline TDateTime ComposeDateTime(double days, int64_t ms) {
    double frac = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    return days < 0 ? days - frac : days + frac;
}

// Names of months and days.
inline constexpr const char* kMonthShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
inline constexpr const char* kMonthLong[12] = {"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
inline constexpr const char* kDayShort[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
inline constexpr const char* kDayLong[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};

// ASCII character classes.
inline char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

inline bool StartsWithCI(std::string_view s, size_t pos, std::string_view word) {
    if (s.size() - pos < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(s[pos + i]) != Lower(word[i])) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Format strings, split into elements.

enum class FK {
    Literal,
    Day,
    DayName,
    Month,
    MonthName,
    Year2,
    Year4,
    Hour,
    Minute,
    Second,
    MSec,
    AmPm
};

struct FElem {
    FK Kind = FK::Literal;
    int Width = 1;     // 1 or 2 (3 for zzz); for names 3 = short, 4 = long
    std::string Text;  // literal text; for AmPm the two markers, "am/pm" or "a/p" as written
};

inline bool IsNumeric(FK k) {
    return k == FK::Day || k == FK::Month || k == FK::Year2 || k == FK::Year4 || k == FK::Hour ||
           k == FK::Minute || k == FK::Second || k == FK::MSec;
}

// The elements of a format string, in order.
std::vector<FElem> SplitFormat(std::string_view f);

}  // namespace VolgaFormats
