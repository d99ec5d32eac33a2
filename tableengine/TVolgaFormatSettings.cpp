// TVolgaFormatSettings: the text forms of dates, times and numbers, the stored encodings and the
// calendar helpers. Parsing is in VolgaFormatParse.cpp.
#include "TVolgaFormatSettings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "VolgaFormatInternal.h"

using namespace VolgaFormats;

namespace {

// Inverse of DayNumberOf for 1 <= n <= kMaxDayNumber.
void CivilOf(int64_t n, int& y, int& m, int& d) {
    // Counts down 400-year (146097 days), 100-year (36524), 4-year (1461) and 1-year (365) blocks,
    // then walks the months. Day 1 gives all quotients 0, which is 1 January of year 1.
    int64_t z = n - 1;  // days since 1 January of year 1
    int64_t q400 = z / 146097;
    z %= 146097;
    int64_t q100 = z / 36524;
    // Day 146097 of a cycle (z = 146096) would give q100 = 4. Clamping it to 3 leaves z = 36524,
    // which is 31 December of the cycle's last, leap year.
    if (q100 == 4) q100 = 3;  // the last day of a 400-year cycle
    z -= q100 * 36524;
    int64_t q4 = z / 1461;
    z %= 1461;
    int64_t q1 = z / 365;
    // Day 1461 of a 4-year block would give q1 = 4. Clamping to 3 leaves z = 365, which is 31
    // December of that leap year.
    if (q1 == 4) q1 = 3;  // the last day of a leap year
    z -= q1 * 365;
    y = static_cast<int>(q400 * 400 + q100 * 100 + q4 * 4 + q1 + 1);
    m = 1;
    while (z >= DaysInMonth(y, m)) {
        z -= DaysInMonth(y, m);
        ++m;
    }
    d = static_cast<int>(z) + 1;
}

// A TDateTime split into the day number and the milliseconds of that day. Negative values keep
// the time as the positive fraction of a day before 30 December 1899.
struct TimeStamp {
    int64_t Day = 0;
    int32_t Ms = 0;
};

// Values beyond 4,000,000 days either way, or not finite, give day 0 and ms 0.
TimeStamp ToTimeStamp(TDateTime value) {
    TimeStamp ts;
    // Beyond the representable calendar the value is meaningless; treat it as no date.
    if (!std::isfinite(value) || std::fabs(value) > 4.0e6) return ts;
    // Rounding to whole milliseconds before the division means 1.5 gives total 129600000.
    // Truncating division then yields Day 1 + kVolgaDateDelta and Ms 43200000. For -1.25 the total
    // is -108000000, giving Day -1 + kVolgaDateDelta and Ms 21600000.
    int64_t total = std::llround(value * static_cast<double>(kMsPerDay));
    ts.Day = total / kMsPerDay + kVolgaDateDelta;
    ts.Ms = static_cast<int32_t>(std::llabs(total) % kMsPerDay);
    return ts;
}

// Pads with zeros up to width but never cuts, so 2024 at width 2 stays "2024".
void AppendNumber(std::string& out, int64_t v, int width) {
    std::string digits = std::to_string(v);
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

// The elements of a format string. A long list of values is formatted with the same one or two
// formats (a date and a time, say): the last two are kept per thread.
const std::vector<FElem>& SplitFormatCached(std::string_view format) {
    // The returned reference stays valid only until two other formats have been split on the same
    // thread.
    struct Slot {
        std::string Format;
        std::vector<FElem> Elems;
        bool Used = false;
    };
    static thread_local Slot slots[2];
    static thread_local int next = 0;
    for (Slot& slot : slots)
        if (slot.Used && slot.Format == format) return slot.Elems;
    Slot& slot = slots[next];
    // Slots are replaced in turn, whichever one was hit last.
    next = 1 - next;
    slot.Format = std::string(format);
    slot.Elems = SplitFormat(format);
    slot.Used = true;
    return slot.Elems;
}

// Formats one format string with the given calendar parts (dow: 0 = Sunday).
std::string FormatWith(std::string_view format, int y, int mo, int d, int dow, int32_t ms) {
    const std::vector<FElem>& elems = SplitFormatCached(format);
    // Any am/pm element anywhere switches every hour in the format to 12-hour form.
    bool twelveHour = false;
    for (const FElem& e : elems)
        if (e.Kind == FK::AmPm) twelveHour = true;
    // For example, ms 45296789 gives h 12, n 34, s 56 and z 789.
    int h = ms / 3600000, n = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
    std::string out;
    for (const FElem& e : elems) {
        switch (e.Kind) {
            case FK::Literal:
                out += e.Text;
                break;
            case FK::Day:
                AppendNumber(out, d, e.Width);
                break;
            case FK::DayName:
                // Width 3 picks the short names, anything else the long ones. dow is used directly
                // as the index.
                out += (e.Width == 3 ? kDayShort : kDayLong)[dow];
                break;
            case FK::Month:
                AppendNumber(out, mo, e.Width);
                break;
            case FK::MonthName:
                // Months are 1-based here.
                out += (e.Width == 3 ? kMonthShort : kMonthLong)[mo - 1];
                break;
            case FK::Year2:
                // Always two digits, so 2024 gives "24" and 2005 gives "05".
                AppendNumber(out, y % 100, 2);
                break;
            case FK::Year4:
                AppendNumber(out, y, 4);
                break;
            case FK::Hour: {
                int hh = h;
                if (twelveHour) {
                    // Hour 0 shows as 12 and hour 13 as 1.
                    hh = h % 12;
                    if (hh == 0) hh = 12;
                }
                AppendNumber(out, hh, e.Width);
                break;
            }
            case FK::Minute:
                AppendNumber(out, n, e.Width);
                break;
            case FK::Second:
                AppendNumber(out, s, e.Width);
                break;
            case FK::MSec:
                AppendNumber(out, z, e.Width);
                break;
            case FK::AmPm: {
                // "am/pm" gives the first or the second marker, in the letter case written.
                size_t slash = e.Text.find('/');
                // The text as written is split at the slash, so "AM/PM" gives "AM" before noon and
                // "PM" after, and "a/p" gives "a" or "p".
                out += h < 12 ? e.Text.substr(0, slash) : e.Text.substr(slash + 1);
                break;
            }
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Format strings, split into elements.

std::vector<FElem> VolgaFormats::SplitFormat(std::string_view f) {
    // Adjacent literal pieces are merged into one element.
    std::vector<FElem> out;
    auto literal = [&out](std::string_view s) {
        if (!out.empty() && out.back().Kind == FK::Literal) {
            out.back().Text += s;
        } else {
            FElem e;
            e.Text = std::string(s);
            out.push_back(std::move(e));
        }
    };
    char last = 0;  // the last field letter, so that "m" after "h" means minutes
    size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        char lc = Lower(c);
        // Text in single or double quotes is copied as a literal. A missing closing quote takes
        // the rest of the format.
        if (c == '\'' || c == '"') {
            size_t close = f.find(c, i + 1);
            if (close == std::string_view::npos) close = f.size();
            literal(f.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        if (lc == 'a') {
            // "am/pm" is tested before "a/p". Any other 'a' is a literal.
            if (StartsWithCI(f, i, "am/pm") || StartsWithCI(f, i, "a/p")) {
                size_t len = StartsWithCI(f, i, "am/pm") ? 5 : 3;
                FElem e;
                e.Kind = FK::AmPm;
                e.Text = std::string(f.substr(i, len));
                out.push_back(std::move(e));
                i += len;
                continue;
            }
            literal(f.substr(i, 1));
            ++i;
            continue;
        }
        if (lc != 'd' && lc != 'm' && lc != 'y' && lc != 'h' && lc != 'n' && lc != 's' &&
            lc != 'z') {
            literal(f.substr(i, 1));
            ++i;
            continue;
        }
        // Counts the run of the same letter, ignoring case, so "yyyy" gives k = 4.
        size_t k = 1;
        while (i + k < f.size() && Lower(f[i + k]) == lc) ++k;
        i += k;
        FElem e;
        switch (lc) {
            case 'd':
                if (k <= 2) {
                    e.Kind = FK::Day;
                    e.Width = static_cast<int>(k);
                } else {
                    e.Kind = FK::DayName;
                    // "ddd" is the short day name, and "dddd" or longer the long one.
                    e.Width = k == 3 ? 3 : 4;
                }
                break;
            case 'm':
                // last is updated only by field letters, so in "hh:mm dd/mm" the first "mm"
                // becomes minutes and the second, after "dd", a month. Setting lc to 'n' records
                // the minute as the last letter.
                if (last == 'h' && k <= 2) {
                    e.Kind = FK::Minute;
                    e.Width = static_cast<int>(k);
                    lc = 'n';
                } else if (k <= 2) {
                    e.Kind = FK::Month;
                    e.Width = static_cast<int>(k);
                } else {
                    e.Kind = FK::MonthName;
                    e.Width = k == 3 ? 3 : 4;
                }
                break;
            case 'y':
                // "y" or "yy" gives two digits, and three or more letters give four.
                e.Kind = k <= 2 ? FK::Year2 : FK::Year4;
                break;
            case 'h':
                e.Kind = FK::Hour;
                e.Width = k >= 2 ? 2 : 1;
                break;
            case 'n':
                e.Kind = FK::Minute;
                e.Width = k >= 2 ? 2 : 1;
                break;
            case 's':
                e.Kind = FK::Second;
                e.Width = k >= 2 ? 2 : 1;
                break;
            default:
                e.Kind = FK::MSec;
                // "z" or "zz" gives width 1, and "zzz" or longer width 3.
                e.Width = k >= 3 ? 3 : 1;
                break;
        }
        last = lc;
        out.push_back(std::move(e));
    }
    return out;
}

// The ISO form is the default-constructed settings.
TVolgaFormatSettings TVolgaFormatSettings::Iso() {
    return TVolgaFormatSettings();
}

// ---------------------------------------------------------------------------------------------
// Text forms.

std::string TVolgaFormatSettings::FormatDateNumber(int32_t day) const {
    // A day outside 1..kMaxDayNumber gives an empty string. Day 1 is a Monday, so day % 7 yields 0
    // for Sunday, as FormatWith expects.
    if (day < 1 || day > kMaxDayNumber) return std::string();
    int y, m, d;
    CivilOf(day, y, m, d);
    return FormatWith(ShortDateFormat, y, m, d, day % 7, 0);
}

std::string TVolgaFormatSettings::FormatTimeMs(int32_t ms) const {
    // Negative values wrap into the day, so -1000 shows as 23:59:59.
    int64_t v = ms % kMsPerDay;
    if (v < 0) v += kMsPerDay;
    // Date letters in a time format show 30 December 1899, a Saturday.
    return FormatWith(LongTimeFormat, 1899, 12, 30, 6, static_cast<int32_t>(v));
}

std::string TVolgaFormatSettings::FormatDate(TDateTime value) const {
    TimeStamp ts = ToTimeStamp(value);
    if (ts.Day < 1 || ts.Day > kMaxDayNumber) return std::string();
    return FormatDateNumber(static_cast<int32_t>(ts.Day));
}

std::string TVolgaFormatSettings::FormatTime(TDateTime value) const {
    return FormatTimeMs(ToTimeStamp(value).Ms);
}

std::string TVolgaFormatSettings::FormatDateTime(TDateTime value) const {
    TimeStamp ts = ToTimeStamp(value);
    std::string out = FormatDate(value);
    // Exact midnight shows the date alone. A date outside the calendar shows only the time.
    if (ts.Ms != 0) {
        if (!out.empty()) out += ' ';
        out += FormatTimeMs(ts.Ms);
    }
    return out;
}

std::string TVolgaFormatSettings::FormatFloat(double value) const {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // Fifteen significant digits (what a double holds reliably), then rounded half away from
    // zero to six decimals in decimal, so that 1.0000005 shows as 1.000001.
    char buf[64];
    // Fourteen decimals in scientific form give 15 significant digits, so 1234.5 becomes
    // "1.23450000000000e+03".
    auto res = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::scientific, 14);
    std::string_view sci(buf, res.ptr - buf);
    bool negative = false;
    size_t i = 0;
    if (sci[i] == '-') {
        negative = true;
        ++i;
    }
    std::string digits;
    for (; i < sci.size() && sci[i] != 'e'; ++i)
        if (IsDigit(sci[i])) digits.push_back(sci[i]);
    // The decimal point is skipped, so for that example digits is "123450000000000" and exponent
    // is 3.
    int exponent = std::atoi(std::string(sci.substr(i + 1)).c_str());

    // digits[k] has the place value 10^(exponent - k); keep the places down to 10^-6.
    int keep = exponent + 1 + 6;
    // keep is the number of leading digits down to 10^-6, for example 10 for exponent 3. An
    // exponent of -8 or lower gives keep < 0, which shows as 0.
    if (keep < 0) {
        digits.clear();
    } else if (keep < static_cast<int>(digits.size())) {
        // 6e-7 has keep 0: digits[0] is '6', digits become empty and the carry adds '1' at
        // exponent -6, giving "0.000001".
        bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            int k = keep - 1;
            while (k >= 0 && digits[k] == '9') digits[k--] = '0';
            if (k >= 0) {
                ++digits[k];
            } else {
                // Carry past all nines: 9.9999996 rounds its seven kept digits to zeros, gains a
                // leading '1' and exponent 1, and shows as "10".
                digits.insert(digits.begin(), '1');
                ++exponent;
            }
        }
    }
    std::string intPart, fracPart;
    int top = exponent > 0 ? exponent : 0;
    // Walks each place from the highest down to 10^-6. Places beyond the stored digits are filled
    // with '0', which writes out large values such as 1.5e20 in full.
    for (int place = top; place >= -6; --place) {
        int k = exponent - place;
        char c = (k >= 0 && k < static_cast<int>(digits.size())) ? digits[k] : '0';
        (place >= 0 ? intPart : fracPart).push_back(c);
    }
    while (!fracPart.empty() && fracPart.back() == '0') fracPart.pop_back();
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    std::string out;
    // The minus sign is dropped when the result rounds to zero, so -1e-9 gives "0".
    if (negative && (intPart != "0" || !fracPart.empty())) out.push_back('-');
    out += intPart;
    if (!fracPart.empty()) {
        out.push_back(DecimalSeparator);
        out += fracPart;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Stored encodings.

int32_t TVolgaFormatSettings::DateToDayNumber(TDateTime value) {
    return static_cast<int32_t>(ToTimeStamp(value).Day);
}

int32_t TVolgaFormatSettings::TimeToMs(TDateTime value) {
    return ToTimeStamp(value).Ms;
}

// The stamp counts milliseconds: Day * ms per day + Ms, using the rounding of ToTimeStamp.
double TVolgaFormatSettings::DateTimeToStamp(TDateTime value) {
    TimeStamp ts = ToTimeStamp(value);
    return static_cast<double>(ts.Day) * static_cast<double>(kMsPerDay) +
           static_cast<double>(ts.Ms);
}

TDateTime TVolgaFormatSettings::DayNumberToDate(int32_t day) {
    return static_cast<double>(static_cast<int64_t>(day) - kVolgaDateDelta);
}

TDateTime TVolgaFormatSettings::MsToTime(int32_t ms) {
    return static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

// Stamps that are not finite or exceed 1e15 in magnitude give 0.
TDateTime TVolgaFormatSettings::StampToDateTime(double stamp) {
    if (!std::isfinite(stamp) || std::fabs(stamp) > 1.0e15) return 0;
    int64_t total = std::llround(stamp);
    int64_t day = total / kMsPerDay;
    int64_t ms = total % kMsPerDay;
    // Makes the division floor instead of truncate, so stamp -1 gives day -1 and ms 86399999.
    if (ms < 0) {
        ms += kMsPerDay;
        --day;
    }
    return ComposeDateTime(static_cast<double>(day - kVolgaDateDelta), ms);
}

// ---------------------------------------------------------------------------------------------
// Calendar helpers.

bool TVolgaFormatSettings::EncodeDate(int year, int month, int day, TDateTime& out) {
    // Converts the day number into whole TDateTime days.
    if (!ValidDate(year, month, day)) return false;
    out = static_cast<double>(DayNumberOf(year, month, day) - kVolgaDateDelta);
    return true;
}

void TVolgaFormatSettings::DecodeDate(TDateTime value, int& year, int& month, int& day) {
    TimeStamp ts = ToTimeStamp(value);
    // Dates outside the calendar decode as year, month and day 0.
    if (ts.Day < 1 || ts.Day > kMaxDayNumber) {
        year = month = day = 0;
        return;
    }
    CivilOf(ts.Day, year, month, day);
}

bool TVolgaFormatSettings::EncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
    // Only valid times of day are accepted, so hour 24 or second 60 gives false and leaves out
    // unchanged.
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
        msec > 999)
        return false;
    out = MsToTime(((hour * 60 + min) * 60 + sec) * 1000 + msec);
    return true;
}

void TVolgaFormatSettings::DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
    // Only the milliseconds of the day are used. For a negative value they count from the start of
    // that day, as ToTimeStamp computes.
    int32_t ms = ToTimeStamp(value).Ms;
    hour = ms / 3600000;
    min = ms / 60000 % 60;
    sec = ms / 1000 % 60;
    msec = ms % 1000;
}
