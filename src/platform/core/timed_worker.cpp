#include "platform/core/timed_worker.h"

#include <algorithm>

namespace velmar {

TimedWorker::TimedWorker(Clock clock) : clock_(clock) {}

TimedWorker::~TimedWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

double TimedWorker::nowLocked() const {
    if (clock_ == Clock::Virtual) return virtualNow_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double TimedWorker::now() const {
    std::lock_guard lock(mutex_);
    return nowLocked();
}

bool TimedWorker::dueLocked() const {
    // On the virtual clock nothing runs between two moves, not even a job due at the
    // clock's time: what a caller scheduled after a move waits for the next one, so the
    // caller's thread and the worker never race over what is done by when.
    if (clock_ == Clock::Virtual && !advancing_) return false;
    return !jobs_.empty() && jobs_.top().due <= nowLocked();
}

void TimedWorker::after(double seconds, Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        jobs_.push(Entry{nowLocked() + std::max(0.0, seconds), nextOrder_++, std::move(job)});
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { loop(); });
            threadId_ = thread_.get_id();
        }
    }
    wake_.notify_all();
}

void TimedWorker::advanceTo(double seconds) {
    if (clock_ != Clock::Virtual) return;
    std::unique_lock lock(mutex_);
    virtualNow_ = std::max(virtualNow_, seconds);
    if (!thread_.joinable()) return;  // nothing was ever scheduled
    advancing_ = true;
    wake_.notify_all();
    settled_.wait(lock, [this] { return stop_ || (!running_ && !dueLocked()); });
    advancing_ = false;
}

bool TimedWorker::onWorkerThread() const {
    std::lock_guard lock(mutex_);
    return thread_.joinable() && std::this_thread::get_id() == threadId_;
}

std::size_t TimedWorker::waiting() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void TimedWorker::loop() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (dueLocked()) {
            // priority_queue::top is const; the entry is moved out before it is popped.
            Job job = std::move(const_cast<Entry&>(jobs_.top()).job);
            jobs_.pop();
            running_ = true;
            lock.unlock();
            job();
            lock.lock();
            running_ = false;
            continue;
        }
        settled_.notify_all();
        if (jobs_.empty() || clock_ == Clock::Virtual) {
            wake_.wait(lock);
        } else {
            auto due = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(jobs_.top().due));
            wake_.wait_until(lock, due);
        }
    }
    settled_.notify_all();
}

}  // namespace velmar
