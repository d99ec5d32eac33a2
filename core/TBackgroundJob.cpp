/*
 * Runs one piece of work on its own thread while the main thread reports progress and runs steps
 * for it. Start launches the thread. The work calls Report to store counts, which a 50 ms timer
 * emits through Tell, and calls RunOnMain to queue a function that DoSteps runs on the main thread
 * while the worker waits. When the work returns, Finish is queued to the main thread, which joins
 * the thread and emits finished. Cancel drops queued and running steps, so a waiting worker
 * returns at once.
 */
#include "TBackgroundJob.h"

#include <exception>
#include <utility>

namespace {

// Shared by all jobs: raised by Start, and lowered by Finish or by the destructor of a job that
// never finished.
int& RunningCount() {
    static int count = 0;
    return count;
}

std::function<void(TBackgroundJob&)>& WindowHook() {
    static std::function<void(TBackgroundJob&)> show;
    return show;
}

}  // namespace

TBackgroundJob::TBackgroundJob(const QString& title, QObject* parent)
    : QObject(parent), title_(title) {
    teller_.setInterval(50);
    connect(&teller_, &QTimer::timeout, this, &TBackgroundJob::Tell);
}

TBackgroundJob::~TBackgroundJob() {
    Cancel();
    // Cancel comes first so that a worker waiting in RunOnMain is released before the join.
    if (thread_.joinable()) thread_.join();
    if (running_) --RunningCount();
}

int TBackgroundJob::RunningJobs() {
    return RunningCount();
}

void TBackgroundJob::SetWindow(std::function<void(TBackgroundJob&)> show) {
    WindowHook() = std::move(show);
}

void TBackgroundJob::Start(Work work) {
    // A job starts once only; a second Start, even after the job has finished, does nothing.
    if (running_ || finished_) return;
    running_ = true;
    ++RunningCount();
    teller_.start();
    thread_ = std::thread([this, work = std::move(work)] {
        try {
            work(*this);
        } catch (...) {
            // The work says its own failures; nothing may leave the thread.
        }
        // The main thread joins the thread and says it has finished.
        QMetaObject::invokeMethod(this, &TBackgroundJob::Finish, Qt::QueuedConnection);
    });
    // The window hook runs after the thread has started, with the same job.
    if (WindowHook()) WindowHook()(*this);
}

void TBackgroundJob::Cancel() {
    cancelled_ = true;
    std::lock_guard lock(mutex_);
    for (const auto& step : queue_) step->Dropped = true;
    queue_.clear();
    // A step the main thread is in (one that waits for the user) is left to end by itself;
    // the worker no longer waits for it.
    if (doing_) doing_->Dropped = true;
    stepped_.notify_all();
}

void TBackgroundJob::Report(qint64 done, qint64 total) {
    total_ = total;
    done_ = done;
}

bool TBackgroundJob::RunOnMain(std::function<void()> work) {
    auto step = std::make_shared<Step>();
    step->Work = std::move(work);
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return false;
        queue_.push_back(step);
    }
    QMetaObject::invokeMethod(this, &TBackgroundJob::DoSteps, Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    // The worker blocks until DoSteps marks the step done or Cancel drops it. A dropped step
    // returns false; a step that threw becomes a runtime_error here, on the worker.
    stepped_.wait(lock, [&step] { return step->Done || step->Dropped; });
    if (step->Dropped) return false;
    if (!step->Error.empty()) throw std::runtime_error(step->Error);
    return true;
}

void TBackgroundJob::DoSteps() {
    for (;;) {
        std::shared_ptr<Step> step;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            step = queue_.front();
            queue_.pop_front();
            // doing_ lets Cancel drop the step the main thread is running, so the worker stops
            // waiting before that step ends.
            doing_ = step;
        }
        std::string error;
        try {
            step->Work();
        } catch (const std::exception& e) {
            error = e.what();
            // An exception with an empty message is recorded as "?", because an empty Error means
            // success to RunOnMain.
            if (error.empty()) error = "?";
        } catch (...) {
            error = "?";
        }
        std::lock_guard lock(mutex_);
        doing_.reset();
        step->Error = std::move(error);
        step->Done = true;
        stepped_.notify_all();
    }
}

void TBackgroundJob::Tell() {
    const qint64 done = done_, total = total_;
    // Only changed counts are emitted.
    if (done == toldDone_ && total == toldTotal_) return;
    toldDone_ = done;
    toldTotal_ = total;
    emit progress(done, total);
}

void TBackgroundJob::Finish() {
    if (finished_) return;
    if (thread_.joinable()) thread_.join();
    teller_.stop();
    finished_ = true;
    running_ = false;
    --RunningCount();
    // A last Tell makes sure the final counts are emitted before finished.
    Tell();
    emit finished();
}
