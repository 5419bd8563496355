/*
 * Runs coroutines in steps: start resumes one up to its first wait, the awaiter stores in the
 * promise when that wait ends, and advance resumes those that are due. Entries are addressed by
 * index across a resume because the running body may add more and move the vector. For the same
 * reason entries are erased only when advancing_ is back to 0.
 */
#include "platform/core/sequence.h"

#include <algorithm>
#include <string>

#include "platform/app/log.h"

namespace velmar {

// Comparisons allow for the rounding of a clock summed from many frame deltas.
constexpr double kClockEpsilon = 1e-9;

void Sequence::promise_type::unhandled_exception() {
    try {
        // Rethrowing recovers the exception's type. The coroutine then reaches its final
        // suspension, so resume cleans it up like a normal return.
        throw;
    } catch (const std::exception& e) {
        log::error(std::string("a timed sequence ended with an error: ") + e.what());
    } catch (...) {
        log::error("a timed sequence ended with an unknown error");
    }
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

void WaitAwaiter::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.wait = kind;
    p.suspendedAt = p.scheduler ? p.scheduler->frameNow() : 0;
    double now = 0;
    if (p.scheduler) {
        if (kind == WaitKind::Real) now = p.scheduler->realNow();
        if (kind == WaitKind::Game) now = p.scheduler->gameNow();
    }
    // A real wait of 2 seconds begun at 5.0 ends at 5 + 2 = 7. Frame waits leave now at 0, and
    // advance ignores until for them.
    p.until = now + seconds;
}

SequenceScheduler::~SequenceScheduler() {
    for (Entry& e : entries_) {
        if (e.handle) e.handle.destroy();
    }
}

SequenceId SequenceScheduler::start(ObjectId owner, Sequence sequence) {
    if (!sequence.valid()) return {};
    Entry entry;
    entry.id = SequenceId{nextId_++};
    entry.owner = owner;
    entry.handle = sequence.release();
    // Must be set before the first resume, since the first wait reads its clocks through it.
    entry.handle.promise().scheduler = this;
    entries_.push_back(entry);
    resume(entries_.size() - 1);
    // Taken from the local copy, so it is valid even if the sequence has already ended.
    SequenceId id = entry.id;
    if (advancing_ == 0) compact();
    return id;
}

void SequenceScheduler::resume(std::size_t index) {
    running_.push_back(entries_[index].id);
    Sequence::Handle h = entries_[index].handle;
    ++advancing_;
    h.resume();  // may start, stop or end other sequences; entries_ may grow
    --advancing_;
    running_.pop_back();
    // Looked up again because the vector may have moved during h.resume().
    Entry& e = entries_[index];
    if (!e.ended && h.done()) e.ended = true;
    // Also covers a sequence stopped while it was executing: finish only marked it, and its frame
    // is freed here.
    if (e.ended && e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
}

void SequenceScheduler::finish(Entry& entry) {
    if (entry.ended) return;
    entry.ended = true;
    // A sequence that is executing right now (it stopped itself or its owner, or it
    // started the sequence that did) is destroyed once it has suspended.
    if (std::find(running_.begin(), running_.end(), entry.id) != running_.end()) return;
    if (entry.handle) {
        entry.handle.destroy();
        entry.handle = {};
    }
}

void SequenceScheduler::stop(SequenceId id) {
    for (Entry& e : entries_) {
        if (e.id == id) finish(e);
    }
    if (advancing_ == 0) compact();
}

void SequenceScheduler::stopOwner(ObjectId owner) {
    for (Entry& e : entries_) {
        if (e.owner == owner) finish(e);
    }
    if (advancing_ == 0) compact();
}

void SequenceScheduler::advance() {
    ++advancing_;
    std::uint64_t frame = frameNow();
    double real = realNow();
    double game = gameNow();
    // Sequences started during this pass wait for a later frame (their suspension frame
    // is this one), so iterating up to the current size is enough.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.ended || !e.handle) continue;
        // A sequence with an empty owner id belongs to no object and is not ended by this check.
        if (resolveObject(e.owner) == nullptr && !e.owner.empty()) {
            finish(e);
            continue;
        }
        const auto& p = e.handle.promise();
        // A wait begun in frame 10 is not considered before frame 11, however short it is.
        if (frame <= p.suspendedAt) continue;
        bool ready = false;
        switch (p.wait) {
            case WaitKind::None:
            case WaitKind::Frame: ready = true; break;
            case WaitKind::Real: ready = real + kClockEpsilon >= p.until; break;
            case WaitKind::Game: ready = game + kClockEpsilon >= p.until; break;
        }
        if (ready) resume(i);
    }
    --advancing_;
    if (advancing_ == 0) compact();
}

void SequenceScheduler::compact() {
    // An ended entry that still has a handle is kept, because resume has yet to destroy its frame.
    std::erase_if(entries_, [](const Entry& e) { return e.ended && !e.handle; });
}

std::size_t SequenceScheduler::running() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.ended; }));
}

bool SequenceScheduler::isRunning(SequenceId id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.id == id && !e.ended; });
}

}  // namespace velmar
