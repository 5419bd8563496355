// MainThreadQueue: work handed to the main thread from other threads.
//
// The SDKs (the ad network, the analytics service) report from threads of their own,
// while everything the game does happens on the main thread. A report is posted here
// from whatever thread it arrives on and runs on the main thread at the next drain:
// the frame loop drains the queue at the start of each frame's input phase (attach),
// before any behaviour runs, so the game sees every report at a frame boundary.
//
// Order: jobs run in the order they were posted. Jobs posted by one thread therefore
// keep their order; jobs of different threads interleave as their posts did. A job
// posted while a drain runs (by a job, or by another thread) waits for the next drain,
// so one drain always ends.
//
// post() may be called from any thread; drain() and attach() from the main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/core/handle.h"

namespace velmar {

class World;

class MainThreadQueue {
public:
    using Job = std::function<void()>;

    void post(Job job);  // any thread
    std::size_t drain();  // main thread: runs what was posted before the call; returns the count
    std::size_t pending() const;  // jobs waiting (tests)
    void clear();                 // drops every waiting job (a test's fresh start)

    // Drains at the start of each frame's input phase, after the hooks added before it
    // (the engine adds its clock hooks first, so an SDK caught up to the frame has
    // posted everything due by then).
    int attach(World& world);

private:
    mutable std::mutex mutex_;
    std::vector<Job> jobs_;
};

// The process-wide queue the SDK reports go through.
MainThreadQueue& mainThreadQueue();

// A handler for reports that arrive on another thread: called there, it copies the
// report into the queue; on the main thread it calls `method` on the listener, if the
// listener still exists by then. Only the handle crosses threads, and it is resolved on
// the main thread.
template <class T, class Report>
std::function<void(const Report&)> handedToMainThread(Handle<T> listener,
                                                      void (T::*method)(const Report&),
                                                      MainThreadQueue& queue = mainThreadQueue()) {
    return [listener, method, &queue](const Report& report) {
        queue.post([listener, method, report] {
            if (T* target = listener.get()) (target->*method)(report);
        });
    };
}

}  // namespace velmar
