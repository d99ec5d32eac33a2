/*
 * Runs a storage run's Execute on its own thread. Any exception becomes a failure that stops every
 * channel's operation, logs the text and raises an alarm.
 */
#include "TStorageRun.h"

#include <unistd.h>

#include <chrono>
#include <exception>

#include "StorageTexts.h"
#include "TAlarmQueue.h"
#include "TChannelTable.h"
#include "TEventLog.h"
#include "TTableSteps.h"

TStorageRun::TStorageRun(Context context) : ctx_(std::move(context)) {}

TStorageRun::~TStorageRun() {
    Join();
}

void TStorageRun::Join() {
    if (thread_.joinable()) thread_.join();
}

void TStorageRun::Start(std::function<void()> ended) {
    // The worker is registered before the thread starts and removed before `ended`, so the steps
    // count it for its whole life.
    ctx_.Steps.AddWorker();
    thread_ = std::thread([this, ended = std::move(ended)] {
        try {
            // The outer catch keeps anything Fail throws, or any non-std exception, from leaving
            // the thread, which would terminate the program.
            try {
                Execute();
            } catch (const std::exception& e) {
                // Whatever ended the run unexpectedly (the log's own save, say) ends it as a
                // failure.
                Fail(QString::fromUtf8(e.what()));
            }
        } catch (...) {
            // Nothing may leave the thread; the run has ended.
        }
        ctx_.Steps.RemoveWorker();
        ended();
    });
}

void TStorageRun::LogThreadId() {
    const auto id = static_cast<quint32>(::gettid());
    // Example: a thread id of 4660 is logged as 00001234.
    LogGeneral(StorageTexts::kThreadId + QString("%1").arg(id, 8, 16, QChar('0')).toUpper());
}

void TStorageRun::Pause(int ms) const {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool TStorageRun::OnMain(const std::function<void()>& step) {
    return ctx_.Steps.Run(step);
}

void TStorageRun::Fail(const QString& text) {
    // When the program is ending, this step is skipped and the channels keep their state, but the
    // text is still logged and queued.
    OnMain([this] {
        for (int n = 0; n < ctx_.Channels.Count(); ++n) ctx_.Channels[n].Operation = false;
    });
    LogGeneral(text);
    QueueThreadAlarm(text);
}
