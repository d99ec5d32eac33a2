/*
 * Picks the installed clock or the built-in system clock, and converts between QDateTime and day
 * counts from kEpoch.
 */
#include "TClock.h"

#include <atomic>
#include <cmath>

namespace {
TClock systemClock;
std::atomic<TClock*> installed{nullptr};
const QDate kEpoch(1899, 12, 30);
}  // namespace

TClock& TClock::Instance() {
    TClock* clock = installed.load(std::memory_order_acquire);
    return clock ? *clock : systemClock;
}

void TClock::Install(TClock* clock) {
    installed.store(clock, std::memory_order_release);
}

TDateTime ToDateTime(const QDateTime& dt) {
    double days = static_cast<double>(kEpoch.daysTo(dt.date()));
    double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the time is subtracted, so the fraction's size still gives the time: 29
    // December 1899 06:00 gives -1.25.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime FromDateTime(TDateTime value) {
    double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    qint64 ms = std::llround(frac * 86400000.0);
    // Rounding can reach a full day; clamping to its last millisecond keeps the date from moving
    // on.
    if (ms >= 86400000) ms = 86399999;
    return QDateTime(kEpoch.addDays(static_cast<qint64>(whole)),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

TDateTime NowDateTime() {
    return ToDateTime(TClock::Instance().Now());
}
