#include "platform/core/main_thread_queue.h"

#include <utility>

#include "platform/core/world.h"

namespace velmar {

void MainThreadQueue::post(Job job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
}

std::size_t MainThreadQueue::drain() {
    std::vector<Job> batch;
    {
        std::lock_guard lock(mutex_);
        if (jobs_.empty()) return 0;
        batch.swap(jobs_);
    }
    // Run outside the lock: a job may post again (that job waits for the next drain),
    // and the SDK threads must never wait for the game's work.
    for (Job& job : batch) job();
    return batch.size();
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void MainThreadQueue::clear() {
    std::lock_guard lock(mutex_);
    jobs_.clear();
}

int MainThreadQueue::attach(World& world) {
    return world.addHook(FramePhase::Input, [this](World&) { drain(); });
}

MainThreadQueue& mainThreadQueue() {
    static MainThreadQueue queue;
    return queue;
}

}  // namespace velmar
