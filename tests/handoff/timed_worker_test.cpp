// The SDKs' worker thread: jobs at their times on its own thread, on a virtual clock that
// only moves when told (and then runs everything due, jobs scheduled by jobs included),
// or on the real clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/timed_worker.h"

namespace velmar {
namespace {

// What the jobs did, in order, filled from the worker's thread.
struct Log {
    std::mutex mutex;
    std::vector<std::string> entries;
    std::vector<std::thread::id> threads;
    void add(std::string what) {
        std::lock_guard lock(mutex);
        entries.push_back(std::move(what));
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        return entries;
    }
};

TEST(TimedWorker, VirtualClockRunsWhatIsDueWhenMovedAndNothingBefore) {
    TimedWorker worker(TimedWorker::Clock::Virtual);
    Log log;
    worker.after(0.5, [&] { log.add("b at 0.5"); });
    worker.after(0.2, [&] { log.add("a at 0.2"); });
    worker.after(0.5, [&] { log.add("c at 0.5, scheduled after b"); });
    worker.after(0.3, [&] {
        log.add("chain at 0.3");
        // Scheduled from the clock's time now (0.4): due at 0.45, within the same move.
        worker.after(0.05, [&] { log.add("chained at 0.45"); });
    });
    worker.after(2.0, [&] { log.add("late"); });

    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(log.take().empty()) << "a virtual clock stands still until it is moved";

    worker.advanceTo(0.4);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"a at 0.2", "chain at 0.3", }));
    worker.advanceTo(1.0);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"a at 0.2", "chain at 0.3", "chained at 0.45",
                                                    "b at 0.5", "c at 0.5, scheduled after b"}));
    EXPECT_EQ(worker.waiting(), 1u);
    worker.advanceTo(0.5);  // the clock never goes back
    EXPECT_DOUBLE_EQ(worker.now(), 1.0);
    for (std::thread::id id : log.threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(TimedWorker, AJobScheduledBetweenMovesWaitsForTheNextOneEvenWhenDue) {
    TimedWorker worker(TimedWorker::Clock::Virtual);
    std::atomic<int> ran{0};
    worker.advanceTo(1.0);
    worker.after(0, [&] { ++ran; });  // due at once, at 1.0
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ran.load(), 0) << "ran between two moves: the caller could not know when";
    worker.advanceTo(1.0);
    EXPECT_EQ(ran.load(), 1);
}

TEST(TimedWorker, ChainsDueWithinOneMoveRunBeforeItReturns) {
    TimedWorker worker(TimedWorker::Clock::Virtual);
    std::atomic<int> steps{0};
    std::function<void()> step = [&] {
        if (++steps < 100) worker.after(0, step);
    };
    worker.after(0.1, step);
    worker.advanceTo(0.1);
    EXPECT_EQ(steps.load(), 100);
}

TEST(TimedWorker, RealClockRunsJobsInTimeOrderOnItsOwnThread) {
    TimedWorker worker(TimedWorker::Clock::Real);
    Log log;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    worker.after(0.06, [&] {
        log.add("second");
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    });
    worker.after(0.02, [&] { log.add("first"); });
    std::unique_lock lock(mutex);
    ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(10), [&] { return finished; }));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"first", "second"}));
    EXPECT_GE(worker.now(), 0.06);
}

TEST(TimedWorker, StoppingDropsJobsNotYetDue) {
    std::atomic<bool> ran{false};
    {
        TimedWorker worker(TimedWorker::Clock::Real);
        worker.after(30, [&] { ran = true; });
        EXPECT_FALSE(worker.onWorkerThread());
    }  // joins at once, without waiting 30 s
    EXPECT_FALSE(ran.load());
}

}  // namespace
}  // namespace velmar
