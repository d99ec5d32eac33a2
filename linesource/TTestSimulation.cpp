/*
 * Drives test calls on a channel table by writing commands into each channel's TestCommand field.
 * A timer calls Tick, which gives at most one start command and at most one end command per tick.
 * Stop stops the timer first, then waits for each busy channel in turn and finally clears every
 * channel's command.
 */
#include "TTestSimulation.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cmath>

#include "TChannelTable.h"
#include "TClock.h"

TTestSimulation::TTestSimulation(TChannelTable& channels, QObject* parent)
    : QObject(parent), channels_(channels) {
    // The default of 3000 ms matches the Tests window's spin box default of 3 seconds.
    timer_.setInterval(3000);
    connect(&timer_, &QTimer::timeout, this, &TTestSimulation::Tick);
}

void TTestSimulation::SetIntervalSeconds(int seconds) {
    // 0 becomes 1 s and 60 becomes 50 s.
    timer_.setInterval(std::clamp(seconds, 1, 50) * 1000);
}

void TTestSimulation::Start() {
    random_.seed(std::random_device{}());
    timer_.start();
}

void TTestSimulation::Tick() {
    const int count = channels_.Count();
    for (int n = 0; n < count; ++n) {
        Tchannel& c = channels_[n];
        if (!c.Idle) continue;
        c.TestCommand = kStartCall;
        // Gives a length of 0 to 199 seconds.
        c.TestDuration = static_cast<int32_t>(random_() % 200);
        // Only one start per tick, and the channel stays idle until the line source acts on it, so
        // the end loop below skips it.
        break;
    }
    const TDateTime now = NowDateTime();
    for (int n = 0; n < count; ++n) {
        Tchannel& c = channels_[n];
        if (c.Idle) continue;
        // Whole seconds of the call so far.
        const auto elapsed = static_cast<int32_t>(std::floor((now - c.StartTime) * 86400.0 + 1e-6));
        if (elapsed < c.TestDuration) continue;
        c.TestCommand = kEndCall;
        break;
    }
}

void TTestSimulation::Stop() {
    timer_.stop();
    const int count = channels_.Count();
    for (int n = 0; n < count; ++n) {
        if (!channels_[n].Idle) {
            channels_[n].TestCommand = kEndCall;
            QDeadlineTimer deadline(EndWaitMs);
            while (!channels_[n].Idle && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        // Every channel's command is cleared, busy or not, including a channel that did not go
        // idle in time.
        channels_[n].TestCommand = kNoCommand;
    }
}
