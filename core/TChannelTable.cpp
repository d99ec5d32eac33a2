/*
 * Keeps a fixed array of kCapacity channel slots, of which the first count_ are in use after
 * InitChannels, behind one static instance. InSchedule decides from a channel's weekday schedule
 * whether it is in service at a time. RefreshTilesOnShow and MonitorTick combine that with each
 * channel's Operation and Idle flags to move its tile among Idle, Record and Off and to set its
 * labels. MonitorTick returns whether anything changed. ElapsedText turns two date-times into the
 * hh:mm:ss shown on a busy tile.
 */
#include "TChannelTable.h"

#include <QDateTime>
#include <cmath>
#include <stdexcept>

#include "CoreTexts.h"
#include "TClock.h"
#include "TEventLog.h"

TChannelTable::TChannelTable() {
    // Every slot carries its index as Number from the start, so slots past count_ still answer to
    // their position.
    for (int i = 0; i < kCapacity; ++i) slots_[static_cast<size_t>(i)].Number = i;
}

TChannelTable& TChannelTable::Instance() {
    static TChannelTable table;
    return table;
}

Tchannel& TChannelTable::operator[](int n) {
    // The bound is the capacity, not count_, so slots beyond the active count are reachable too.
    if (n < 0 || n >= kCapacity) throw std::out_of_range("channel index out of range");
    return slots_[static_cast<size_t>(n)];
}

const Tchannel& TChannelTable::operator[](int n) const {
    if (n < 0 || n >= kCapacity) throw std::out_of_range("channel index out of range");
    return slots_[static_cast<size_t>(n)];
}

void TChannelTable::InitChannels(int count) {
    // Out-of-range counts are clamped: -3 gives no active channels, and anything above kCapacity
    // gives kCapacity.
    count_ = std::clamp(count, 0, kCapacity);
    for (int i = 0; i < count_; ++i) {
        Tchannel& c = slots_[static_cast<size_t>(i)];
        c.Number = i;
        c.CallerId.clear();
        c.CallerName.clear();
        c.Dtmf.clear();
        c.Idle = true;
        c.RecordingGain = 0;
        c.PlayGain = 0;
        c.Agc = false;
        c.TestCommand = 2;
        c.TestDuration = 0;
        // A tag already set is kept; only an empty one becomes "#" and the index, e.g. "#3" for
        // channel 3.
        if (c.Tag.isEmpty()) c.Tag = "#" + QString::number(i);
    }
}

bool TChannelTable::InSchedule(int n) const {
    return InSchedule(n, NowDateTime());
}

bool TChannelTable::InSchedule(int n, TDateTime now) const {
    const Tchannel& c = (*this)[n];
    QDateTime dt = FromDateTime(now);
    // Monday (Qt 1) maps to 2, Saturday (6) to 7 and Sunday (7) to 1, so Schedule is read at 1..7
    // and index 0 is never used.
    int d = dt.date().dayOfWeek() % 7 + 1;  // Qt: 1 Monday .. 7 Sunday; here 1 Sunday
    const TScheduleDay& day = c.Schedule[static_cast<size_t>(d)];
    if (!day.En) return false;
    if (day.FullTime) return true;
    // Only the fraction of the day is used, so the date part of Start and Stop does not matter:
    // 0.5 gives 43200000 ms, noon.
    auto msOf = [](TDateTime v) {
        double frac = std::fabs(v - std::trunc(v));
        return static_cast<long long>(std::llround(frac * 86400000.0));
    };
    long long t = dt.time().msecsSinceStartOfDay();
    // Both ends are inclusive; a Stop earlier than Start matches no time of day.
    return msOf(day.Start) <= t && t <= msOf(day.Stop);
}

// The count is rounded up to 2, 4, 6 or 8 tiles per row: 5 channels give rows of 6.
int TChannelTable::TilesPerRow(int count) {
    if (count <= 2) return 2;
    if (count <= 4) return 4;
    if (count <= 6) return 6;
    return 8;
}

void TChannelTable::TilePosition(int channel, int count, int& left, int& top) {
    int p = TilesPerRow(count);
    // Channel 9 of 12: 8 per row, so left = 25 + 90 * 1 = 115 and top = 30 + 70 * 1 = 100.
    left = 25 + 90 * (channel % p);
    top = 30 + 70 * (channel / p);
}

void TChannelTable::RefreshTilesOnShow() {
    for (int i = 0; i < count_; ++i) {
        Tchannel& c = slots_[static_cast<size_t>(i)];
        // Recording state is not looked at here: every tile becomes Idle or Off.
        if (c.Operation && InSchedule(i)) {
            c.StateImage = TTileState::Idle;
            c.StateLabel = CoreTexts::kIdle;
        } else {
            c.StateImage = TTileState::Off;
            c.StateLabel = CoreTexts::kOff;
        }
        c.NameLabel = c.Tag;
    }
}

bool TChannelTable::MonitorTick() {
    bool changed = false;
    // The time is read once, so every channel in this tick is judged at the same instant.
    TDateTime now = NowDateTime();
    for (int i = 0; i < count_; ++i) {
        Tchannel& c = slots_[static_cast<size_t>(i)];
        // The Record label is not set here; the second loop writes the elapsed time over it.
        if (c.StateImage == TTileState::Idle && !c.Idle) {
            c.StateImage = TTileState::Record;
            changed = true;
        }
        // A tile switched to Record just above has Idle false, so it does not flip back in the
        // same pass.
        if (c.StateImage == TTileState::Record && c.Idle) {
            c.StateImage = TTileState::Idle;
            c.StateLabel = CoreTexts::kIdle;
            changed = true;
        }
        bool inService = c.Operation && InSchedule(i, now);
        // Only Off and Idle tiles follow the schedule: a Record tile stays Record out of service
        // until its channel goes idle.
        if (inService && c.StateImage == TTileState::Off) {
            c.StateLabel = CoreTexts::kIdle;
            c.StateImage = TTileState::Idle;
            changed = true;
        }
        if (!inService && c.StateImage == TTileState::Idle) {
            c.StateLabel = CoreTexts::kOff;
            c.StateImage = TTileState::Off;
            changed = true;
        }
    }
    // For a busy channel the elapsed time replaces whatever label the first loop set; it counts as
    // a change only when the text differs, i.e. about once a second.
    for (int i = 0; i < count_; ++i) {
        Tchannel& c = slots_[static_cast<size_t>(i)];
        if (!c.Idle) {
            QString elapsed = ElapsedText(c.StartTime, now);
            if (elapsed != c.StateLabel) {
                c.StateLabel = elapsed;
                changed = true;
            }
        }
        // A tag changed elsewhere reaches the tile on the next tick.
        if (c.NameLabel != c.Tag) {
            c.NameLabel = c.Tag;
            changed = true;
        }
    }
    return changed;
}

void TChannelTable::ResetChannel(int n) {
    Tchannel& c = (*this)[n];
    c.CallerId.clear();
    c.CallerName.clear();
    c.Dtmf.clear();
    // The tile itself is left alone; the next MonitorTick moves a Record tile back to Idle.
    c.Idle = true;
    LogChannel(n, CoreTexts::kChannelReset);
    LogChannel(n, CoreTexts::kIdle);
}

QString ElapsedText(TDateTime from, TDateTime to) {
    double diff = to - from;
    // Days to milliseconds: a difference of 0.5 gives 43200000 ms, shown as 12:00:00.
    long long ms = std::llround(diff * 86400000.0);
    // A start after the end shows 00:00:00.
    if (ms < 0) ms = 0;
    // The hours wrap at a day: 25 hours shows as 01:00:00.
    long long secs = (ms / 1000) % 86400;
    return QString("%1:%2:%3")
        .arg(secs / 3600, 2, 10, QChar('0'))
        .arg((secs / 60) % 60, 2, 10, QChar('0'))
        .arg(secs % 60, 2, 10, QChar('0'));
}
