// TimedWorker: a thread of its own that runs jobs at set times of its clock.
//
// The local SDKs (the simulated ad network, the analytics service) do their work on
// such a thread, as real SDKs do on theirs: an ad loads half a second after it was
// asked for, a dependency check reports a moment after it started. Jobs run one at a
// time on the worker thread, in the order of their times; jobs due at the same time
// run in the order they were scheduled.
//
// Two clocks:
// - Real: seconds of the steady clock since the worker was made. The thread sleeps until
//   the next job is due. Windowed runs use it.
// - Virtual: the clock stands still until advanceTo() moves it, and jobs run only while
//   it moves. advanceTo(t) lets the thread run every job due by t, jobs those jobs
//   schedule for times up to t included, and returns only when it has, so the caller
//   knows all of them are done; a job scheduled between two moves waits for the next
//   one, even if it is due at the clock's time. Headless runs move it to the frame's time
//   at the start of each frame: the jobs still run on the worker thread, but a run plays
//   the same way every time.
//
// The thread starts with the first job, so a worker nobody uses costs nothing. The
// destructor stops it; jobs not yet due then never run.
//
// after() and now() may be called from any thread, the worker's own jobs included;
// advanceTo() from any thread but the worker's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace velmar {

class TimedWorker {
public:
    using Job = std::function<void()>;
    enum class Clock { Real, Virtual };

    explicit TimedWorker(Clock clock);
    ~TimedWorker();
    TimedWorker(const TimedWorker&) = delete;
    TimedWorker& operator=(const TimedWorker&) = delete;

    Clock clock() const { return clock_; }
    double now() const;  // seconds on the worker's clock

    // Runs `job` on the worker thread `seconds` from now (at once when 0 or less).
    void after(double seconds, Job job);

    // Virtual clocks: moves the clock forward to `seconds` (never back) and waits until
    // every job due by then has run. Real clocks: nothing.
    void advanceTo(double seconds);

    bool onWorkerThread() const;  // the caller is the worker's thread
    std::size_t waiting() const;  // jobs not yet run

private:
    struct Entry {
        double due;
        std::uint64_t order;
        Job job;
    };
    struct Later {  // the earliest entry on top of the heap
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };

    double nowLocked() const;
    bool dueLocked() const;  // the earliest job may run now
    void loop();

    const Clock clock_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    mutable std::mutex mutex_;
    std::condition_variable wake_;     // the worker: a new job, a clock move, stop
    std::condition_variable settled_;  // advanceTo: nothing due is left to run
    std::priority_queue<Entry, std::vector<Entry>, Later> jobs_;
    std::uint64_t nextOrder_ = 0;
    double virtualNow_ = 0;
    bool advancing_ = false;  // virtual clock: advanceTo is letting jobs run
    bool running_ = false;    // a job is executing on the worker now
    bool stop_ = false;
    std::thread thread_;
    std::thread::id threadId_;
};

}  // namespace velmar
