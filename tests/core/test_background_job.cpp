// The runner of long jobs: the work runs on a thread of its own while the main thread goes on,
// its steps on the main thread hand values and errors back, and its progress reaches the main
// thread; a Cancel frees a worker waiting for a step (queued, or one the main thread is still in
// with the user), and so does the job's end at the program's exit.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "TBackgroundJob.h"

namespace {

void WaitFor(const std::atomic<bool>& flag) {
    while (!flag) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

TEST(BackgroundJob, TheWorkRunsOffTheMainThreadAndItsStepsOnIt) {
    TBackgroundJob job("work");
    int shown = 0;
    TBackgroundJob::SetWindow([&](TBackgroundJob& j) { shown += &j == &job; });
    QSignalSpy progress(&job, &TBackgroundJob::progress);
    QSignalSpy finished(&job, &TBackgroundJob::finished);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id workedOn, steppedOn;
    std::optional<int> value;
    std::string thrown;
    std::atomic<bool> seen{false};
    job.Start([&](TBackgroundJob& self) {
        workedOn = std::this_thread::get_id();
        value = self.OnMain<int>([&steppedOn] {
            steppedOn = std::this_thread::get_id();
            return 42;
        });
        try {
            self.OnMain<int>([]() -> int { throw std::runtime_error("table closed"); });
        } catch (const std::runtime_error& e) {
            thrown = e.what();
        }
        self.Report(1, 2);
        WaitFor(seen);  // until the main thread has had the report
        self.Report(2, 2);
    });
    TBackgroundJob::SetWindow(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(job.Running());
    EXPECT_EQ(TBackgroundJob::RunningJobs(), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !progress.isEmpty() && progress.last() == QVariantList{qint64(1), qint64(2)};
        },
        10000));
    seen = true;
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_NE(workedOn, mainThread);
    EXPECT_EQ(steppedOn, mainThread);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(thrown, "table closed");
    EXPECT_EQ(progress.last(), (QVariantList{qint64(2), qint64(2)}));
    QTest::qWait(100);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(job.Running());
    EXPECT_EQ(TBackgroundJob::RunningJobs(), 0);
}

TEST(BackgroundJob, ACancelFreesAWorkerWaitingForTheMainThread) {
    // Cancelled before the main thread came to the step: the step is never done.
    {
        TBackgroundJob job("queued");
        QSignalSpy finished(&job, &TBackgroundJob::finished);
        std::atomic<bool> asking{false}, stepped{false};
        std::optional<int> answer = 0;
        job.Start([&](TBackgroundJob& self) {
            asking = true;
            answer = self.OnMain<int>([&stepped] {
                stepped = true;
                return 1;
            });
        });
        WaitFor(asking);
        job.Cancel();
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(answer, std::nullopt);
        EXPECT_FALSE(stepped);
    }
    // Cancelled while the main thread is in the step (a question to the user): the worker ends
    // before the step does.
    {
        TBackgroundJob job("asking");
        QSignalSpy finished(&job, &TBackgroundJob::finished);
        bool endedFirst = false;
        std::optional<int> answer = 0;
        job.Start([&](TBackgroundJob& self) {
            answer = self.OnMain<int>([&] {
                QTimer::singleShot(10, &job, &TBackgroundJob::Cancel);
                endedFirst = finished.wait(10000);
                return 1;
            });
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 20000));
        EXPECT_TRUE(endedFirst);
        EXPECT_EQ(answer, std::nullopt);
    }
    // Destroyed (the program ends) while its worker waits.
    std::atomic<bool> asking{false};
    std::optional<int> answer = 0;
    {
        TBackgroundJob job("ending");
        job.Start([&](TBackgroundJob& self) {
            asking = true;
            answer = self.OnMain<int>([] { return 1; });
        });
        WaitFor(asking);
    }
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_EQ(TBackgroundJob::RunningJobs(), 0);
}
