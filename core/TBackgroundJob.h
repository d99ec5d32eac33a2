// Long work (printing the call list, copying recordings, exporting the call data) on a worker
// thread of its own, with its progress and a Cancel, so that the window goes on meanwhile.
// Threads: a job is made, started, cancelled and destroyed on the main thread, which also gets
// its signals. The work function runs on the worker thread and touches no table, widget or other
// object of the main thread: what it needs from there it reads through OnMain, whose step the
// main thread does between its other events (a step must not rely on the worker's stack: it
// captures by value and hands its result back as OnMain's value). The work reports with Report
// and looks at Cancelled between its steps; progress() carries the last report to the main
// thread every 50 ms at most, and finished() comes once, after the worker has ended. The
// destructor cancels and waits for the worker (which a cancelled OnMain frees at once).
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

class TBackgroundJob : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(TBackgroundJob& job)>;

    // `title` says what the job does, in its window.
    explicit TBackgroundJob(const QString& title, QObject* parent = nullptr);
    ~TBackgroundJob() override;

    const QString& Title() const { return title_; }
    // Main thread, once: runs `work` on a new worker thread, and shows the job's window when the
    // program has one (SetWindow).
    void Start(Work work);
    // Main thread: started, and finished() not yet emitted.
    bool Running() const { return running_; }
    // Main thread: asks the work to stop. A step waiting for the main thread is dropped (its
    // OnMain gives nothing), and so is every later one.
    void Cancel();
    // Any thread.
    bool Cancelled() const { return cancelled_.load(); }

    // Worker: `done` of `total` (of whatever the job counts).
    void Report(qint64 done, qint64 total);
    qint64 Done() const { return done_.load(); }
    qint64 Total() const { return total_.load(); }

    // Worker: the value of `step`, done on the main thread; nothing when the job was cancelled
    // first. What the step throws is thrown here as std::runtime_error with its message.
    template <class T>
    std::optional<T> OnMain(std::function<T()> step) {
        auto result = std::make_shared<std::optional<T>>();
        if (!RunOnMain([result, step = std::move(step)] { *result = step(); })) return {};
        return std::move(*result);
    }

    // Main thread: the jobs of the program still running.
    static int RunningJobs();
    // Main thread: the program's window for a job, shown at its start (none: no window).
    static void SetWindow(std::function<void(TBackgroundJob& job)> show);

signals:
    void progress(qint64 done, qint64 total);
    void finished();

private:
    struct Step {
        std::function<void()> Work;
        bool Done = false;
        bool Dropped = false;
        std::string Error;  // what the step threw
    };
    bool RunOnMain(std::function<void()> step);
    void DoSteps();
    void Tell();
    void Finish();

    const QString title_;
    std::thread thread_;
    bool running_ = false;
    bool finished_ = false;
    std::atomic<bool> cancelled_{false};
    std::atomic<qint64> done_{0};
    std::atomic<qint64> total_{0};
    qint64 toldDone_ = -1;
    qint64 toldTotal_ = -1;
    QTimer teller_;

    std::mutex mutex_;
    std::condition_variable stepped_;
    std::deque<std::shared_ptr<Step>> queue_;
    std::shared_ptr<Step> doing_;  // the step the main thread is in
};
