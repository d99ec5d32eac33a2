// TVolgaFormatSettings: parsing dates, times and numbers written in the formats.
#include "TVolgaFormatSettings.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <string_view>
#include <vector>

#include "VolgaFormatInternal.h"

using namespace VolgaFormats;

namespace {

int CurrentYear() {
    using namespace std::chrono;
    // The year comes from the system clock's date, taken in UTC days.
    year_month_day ymd{floor<days>(system_clock::now())};
    return static_cast<int>(ymd.year());
}

// Two-digit years fall within the 50 years before and after the current year.
int ExpandTwoDigitYear(int y) {
    // The pivot is the current year minus 50, and the pivot's century is added to y. One more
    // century is added if y is still below the pivot. With a pivot of 1975, 30 becomes 1930 and
    // then 2030, while 80 becomes 1980.
    int pivot = CurrentYear() - 50;
    y += pivot / 100 * 100;
    if (y < pivot) y += 100;
    return y;
}

// ---------------------------------------------------------------------------------------------
// Parsing helpers.

// Reads 1..maxDigits digits (exactly `exact` when non-zero); fails when more digits follow.
bool ReadNumber(std::string_view s, size_t& pos, int maxDigits, int exact, int& value, int& count) {
    size_t start = pos;
    int limit = exact ? exact : maxDigits;
    value = 0;
    // Reading stops at the limit even when more digits follow, which lets adjacent fields share a
    // run of digits.
    while (pos < s.size() && IsDigit(s[pos]) && static_cast<int>(pos - start) < limit) {
        value = value * 10 + (s[pos] - '0');
        ++pos;
    }
    count = static_cast<int>(pos - start);
    if (count == 0 || (exact && count != exact)) return false;
    // Without an exact width, a further digit means the number is too long. With maxDigits 2,
    // "123" reads 12 and then fails. With exact 2, "0312" reads 03 and leaves 12 for the next
    // field.
    if (!exact && pos < s.size() && IsDigit(s[pos])) return false;
    return true;
}

bool ReadMonthName(std::string_view s, size_t& pos, int& month) {
    // Long names are tried first. Otherwise "March" would match "Mar" and leave "ch" unread.
    for (int i = 0; i < 12; ++i) {
        if (StartsWithCI(s, pos, kMonthLong[i])) {
            pos += std::string_view(kMonthLong[i]).size();
            month = i + 1;
            return true;
        }
    }
    for (int i = 0; i < 12; ++i) {
        if (StartsWithCI(s, pos, kMonthShort[i])) {
            pos += 3;
            month = i + 1;
            return true;
        }
    }
    return false;
}

// Reads the date part of `s` from `pos` in the order of `format`. Between two fields the text
// may use any separator (one character or more); a literal before the first or after the last
// field is optional. Fields written next to each other in the format take their full width.
bool ParseDatePart(std::string_view format, std::string_view s, size_t& pos, int64_t& dayNumber) {
    // Time elements are dropped, so a format that also contains times still drives only the date
    // fields.
    std::vector<FElem> all = SplitFormat(format);
    std::vector<FElem> elems;
    for (FElem& e : all) {
        if (e.Kind == FK::Literal || e.Kind == FK::Day || e.Kind == FK::DayName ||
            e.Kind == FK::Month || e.Kind == FK::MonthName || e.Kind == FK::Year2 ||
            e.Kind == FK::Year4)
            elems.push_back(std::move(e));
    }
    int y = -1, m = -1, d = -1;
    int yearDigits = 0;
    bool seenField = false;
    for (size_t i = 0; i < elems.size(); ++i) {
        const FElem& e = elems[i];
        const FElem* next = i + 1 < elems.size() ? &elems[i + 1] : nullptr;
        bool fieldFollows = false;
        // fieldFollows tells a literal between fields apart from a trailing one.
        for (size_t j = i + 1; j < elems.size(); ++j)
            if (elems[j].Kind != FK::Literal) fieldFollows = true;
        if (e.Kind == FK::Literal) {
            if (!seenField || !fieldFollows) {
                // Leading or trailing literal: its characters may be present, in order.
                for (char c : e.Text)
                    if (pos < s.size() && Lower(s[pos]) == Lower(c)) ++pos;
                continue;
            }
            // A literal between fields skips any run of non-digits, but must consume at least one
            // character. Letters are skipped only when the literal itself has letters and the next
            // element is not a name, so a month or day name is left for its own field.
            bool nameFollows = next && (next->Kind == FK::MonthName || next->Kind == FK::DayName);
            bool letters = false;
            for (char c : e.Text)
                if (IsAsciiLetter(c)) letters = true;
            size_t start = pos;
            while (pos < s.size() && !IsDigit(s[pos]) &&
                   (!IsAsciiLetter(s[pos]) || (letters && !nameFollows)))
                ++pos;
            if (pos == start) return false;
            continue;
        }
        seenField = true;
        int exact = 0;
        // Two numeric fields with no separator between them read fixed widths. With "yyyymmdd",
        // eight digits split into 4, 2 and 2. The last field, having no numeric successor, reads
        // up to its maximum.
        if (next && IsNumeric(next->Kind) && IsNumeric(e.Kind))
            exact = (e.Kind == FK::Year4) ? 4 : 2;
        int value = 0, count = 0;
        switch (e.Kind) {
            case FK::Day:
                if (!ReadNumber(s, pos, 2, exact, value, count)) return false;
                d = value;
                break;
            case FK::Month:
                if (!ReadNumber(s, pos, 2, exact, value, count)) return false;
                m = value;
                break;
            case FK::MonthName:
                // A month-name field also accepts the month as a number.
                if (pos < s.size() && IsDigit(s[pos])) {
                    if (!ReadNumber(s, pos, 2, 0, value, count)) return false;
                    m = value;
                } else if (!ReadMonthName(s, pos, m)) {
                    return false;
                }
                break;
            case FK::Year2:
            case FK::Year4:
                if (!ReadNumber(s, pos, 4, exact, value, count)) return false;
                y = value;
                yearDigits = count;
                break;
            case FK::DayName: {
                // A day name is skipped as a run of letters and is not checked against the name
                // tables.
                size_t start = pos;
                while (pos < s.size() && IsAsciiLetter(s[pos])) ++pos;
                if (pos == start) return false;
                break;
            }
            default:
                break;
        }
    }
    // A year typed with one or two digits is a two-digit year, whatever the format says.
    if (y < 0)
        y = CurrentYear();
    else if (yearDigits <= 2)
        y = ExpandTwoDigitYear(y);
    // A missing month or day defaults to 1. An impossible date, such as day 31 in a 30-day month,
    // fails below.
    if (m < 0) m = 1;
    if (d < 0) d = 1;
    if (!ValidDate(y, m, d)) return false;
    dayNumber = DayNumberOf(y, m, d);
    return true;
}

// Reads a time: hours, minutes, optionally seconds and a fraction of a second, optionally an
// AM/PM marker. Fields are separated by ":" or "." or a separator of the time format.
bool ParseTimePart(std::string_view format, char decimalSep, std::string_view s, size_t& pos,
                   int32_t& ms) {
    std::string formatSeps;
    for (const FElem& e : SplitFormat(format))
        if (e.Kind == FK::Literal) formatSeps += e.Text;
    // ':' and '.' always separate time fields. Other characters separate them only if they appear
    // in a literal of the time format, and never when they are blanks, digits or letters.
    auto isSep = [&](char c) {
        if (c == ':' || c == '.') return true;
        if (IsBlank(c) || IsDigit(c) || IsAsciiLetter(c)) return false;
        return formatSeps.find(c) != std::string::npos;
    };
    int h = 0, n = 0, sec = 0, frac = 0, count = 0;
    // Hours and minutes are required. Seconds are read only when a separator is directly followed
    // by a digit.
    if (!ReadNumber(s, pos, 2, 0, h, count)) return false;
    if (pos >= s.size() || !isSep(s[pos])) return false;
    ++pos;
    if (!ReadNumber(s, pos, 2, 0, n, count)) return false;
    if (pos + 1 < s.size() && isSep(s[pos]) && IsDigit(s[pos + 1])) {
        ++pos;
        if (!ReadNumber(s, pos, 2, 0, sec, count)) return false;
        // The fraction may follow a '.', a ',' or the decimal separator from the settings.
        if (pos + 1 < s.size() && (s[pos] == '.' || s[pos] == ',' || s[pos] == decimalSep) &&
            IsDigit(s[pos + 1])) {
            ++pos;
            if (!ReadNumber(s, pos, 3, 0, frac, count)) return false;
            // The fraction is scaled to milliseconds: "5" gives 500 and "05" gives 50.
            while (count < 3) {
                frac *= 10;
                ++count;
            }
        }
    }
    // An optional AM/PM marker, after optional blanks.
    size_t p = pos;
    while (p < s.size() && IsBlank(s[p])) ++p;
    int half = -1;  // 0 am, 1 pm
    // Two-letter markers are tried before one-letter ones.
    if (StartsWithCI(s, p, "am") || StartsWithCI(s, p, "pm")) {
        half = Lower(s[p]) == 'p';
        p += 2;
    } else if (StartsWithCI(s, p, "a") || StartsWithCI(s, p, "p")) {
        half = Lower(s[p]) == 'p';
        p += 1;
    }
    if (half >= 0) {
        // A marker followed by another letter is rejected rather than read as a shorter marker.
        if (p < s.size() && IsAsciiLetter(s[p])) return false;
        // With a marker, hours above 12 fail. 12 am becomes 0 and 12 pm becomes 12.
        if (h > 12) return false;
        if (h == 12) h = 0;
        if (half == 1) h += 12;
        // pos moves past the blanks only when a marker was read. Otherwise trailing blanks stay
        // unread, and the callers reject them.
        pos = p;
    }
    if (h > 23 || n > 59 || sec > 59) return false;
    // 13:05:07.5 gives ((13·60+5)·60+7)·1000+500 = 47107500 ms.
    ms = ((h * 60 + n) * 60 + sec) * 1000 + frac;
    return true;
}

std::string_view TrimView(std::string_view s) {
    // Any character up to and including the space counts as a blank, so control characters are
    // trimmed too.
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parsing.

bool TVolgaFormatSettings::ParseDate(const std::string& text, TDateTime& out) const {
    std::string_view s = TrimView(text);
    if (s.empty()) return false;
    size_t pos = 0;
    int64_t day = 0;
    // The whole trimmed text must be consumed. The day number is shifted so that day
    // kVolgaDateDelta becomes 0.
    if (!ParseDatePart(ShortDateFormat, s, pos, day) || pos != s.size()) return false;
    out = static_cast<double>(day - kVolgaDateDelta);
    return true;
}

bool TVolgaFormatSettings::ParseTime(const std::string& text, TDateTime& out) const {
    std::string_view s = TrimView(text);
    size_t pos = 0;
    int32_t ms = 0;
    // An empty text fails here because ReadNumber needs at least one digit. The result is the
    // fraction of a day.
    if (!ParseTimePart(LongTimeFormat, DecimalSeparator, s, pos, ms) || pos != s.size())
        return false;
    out = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    return true;
}

bool TVolgaFormatSettings::ParseDateTime(const std::string& text, TDateTime& out) const {
    std::string_view s = TrimView(text);
    if (s.empty()) return false;
    size_t pos = 0;
    int64_t day = 0;
    // A time may follow the date only after at least one blank. A date alone gives midnight.
    if (!ParseDatePart(ShortDateFormat, s, pos, day)) return false;
    int32_t ms = 0;
    if (pos != s.size()) {
        size_t start = pos;
        while (pos < s.size() && IsBlank(s[pos])) ++pos;
        if (pos == start) return false;
        if (!ParseTimePart(LongTimeFormat, DecimalSeparator, s, pos, ms) || pos != s.size())
            return false;
    }
    // ComposeDateTime subtracts the fraction for negative days, so their magnitude still grows
    // with the time of day.
    out = ComposeDateTime(static_cast<double>(day - kVolgaDateDelta), ms);
    return true;
}

bool TVolgaFormatSettings::ParseFloat(const std::string& text, double& out) const {
    std::string_view s = TrimView(text);
    // [sign] digits [separator digits] [e [sign] digits], at least one mantissa digit.
    std::string norm;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        // A '+' sign is dropped and a '-' is kept, because std::from_chars accepts no leading '+'.
        if (s[i] == '-') norm.push_back('-');
        ++i;
    }
    size_t mantissaDigits = 0;
    while (i < s.size() && IsDigit(s[i])) {
        norm.push_back(s[i++]);
        ++mantissaDigits;
    }
    // Only DecimalSeparator is taken as the decimal point, and it becomes '.' for from_chars.
    // Group separators are not accepted.
    if (i < s.size() && s[i] == DecimalSeparator) {
        norm.push_back('.');
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            norm.push_back(s[i++]);
            ++mantissaDigits;
        }
    }
    // Digits on either side of the separator count, so ".5" is accepted but "." and "-" are not.
    if (mantissaDigits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        norm.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) norm.push_back(s[i++]);
        size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) {
            norm.push_back(s[i++]);
            ++expDigits;
        }
        // An exponent marker needs at least one digit, so "1e" and "1e+" fail.
        if (expDigits == 0) return false;
    }
    if (i != s.size()) return false;
    double v = 0;
    auto res = std::from_chars(norm.data(), norm.data() + norm.size(), v);
    // An out-of-range value makes from_chars report an error, and the isfinite check rejects any
    // non-finite result.
    if (res.ec != std::errc() || res.ptr != norm.data() + norm.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}
