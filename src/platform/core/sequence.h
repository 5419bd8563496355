// Timed sequences: C++20 coroutines owned by a behaviour.
//
//   Sequence GameManager::slowMotion() {
//       co_await waitReal(0.001);
//       time().setScale(0.1f);
//       co_await waitReal(2.0);
//       time().setScale(1.0f);
//   }
//   ... startSequence(slowMotion());
//
// A started sequence runs at once up to its first wait, then continues in the frame
// loop's sequence phase (after update) of the first later frame whose clock has
// reached the wait's end: waitReal counts real (unscaled) time, waitGame scaled game
// time, nextFrame one frame. Several run at once, in the order they were started. A
// sequence ends when its body returns, when it is stopped, or when its owner's object
// is deactivated or destroyed.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "platform/core/object.h"

namespace velmar {

class SequenceScheduler;

struct SequenceId {
    std::uint64_t value = 0;  // 0 = none
    explicit operator bool() const { return value != 0; }
    friend bool operator==(SequenceId, SequenceId) = default;
};

enum class WaitKind { None, Real, Game, Frame };

class Sequence {
public:
    struct promise_type {
        SequenceScheduler* scheduler = nullptr;
        WaitKind wait = WaitKind::None;
        double until = 0;              // clock value at which the wait ends
        std::uint64_t suspendedAt = 0;  // frame of the suspension

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    ~Sequence();

    Handle release() {  // hands the coroutine to a scheduler
        Handle h = handle_;
        handle_ = {};
        return h;
    }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

// Awaitables; use them only inside a Sequence.
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};
inline WaitAwaiter waitReal(double seconds) { return {WaitKind::Real, seconds}; }
inline WaitAwaiter waitGame(double seconds) { return {WaitKind::Game, seconds}; }
inline WaitAwaiter nextFrame() { return {WaitKind::Frame, 0}; }

// Runs the sequences of one world. The clocks are read through the functions given at
// construction so the scheduler stays independent of Time.
class SequenceScheduler {
public:
    struct Clocks {
        std::function<double()> real;           // real seconds since start
        std::function<double()> game;           // game seconds since start
        std::function<std::uint64_t()> frame;  // frame counter
    };
    explicit SequenceScheduler(Clocks clocks) : clocks_(std::move(clocks)) {}
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    SequenceId start(ObjectId owner, Sequence sequence);  // runs it up to its first wait
    void stop(SequenceId id);
    void stopOwner(ObjectId owner);  // every sequence of that owner
    void advance();                  // the frame loop's sequence phase
    std::size_t running() const;     // sequences not yet ended
    bool isRunning(SequenceId id) const;

    double realNow() const { return clocks_.real(); }
    double gameNow() const { return clocks_.game(); }
    std::uint64_t frameNow() const { return clocks_.frame(); }

private:
    struct Entry {
        SequenceId id;
        ObjectId owner;
        Sequence::Handle handle;
        bool ended = false;
    };
    void resume(std::size_t index);
    void finish(Entry& entry);
    void compact();

    Clocks clocks_;
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    int advancing_ = 0;           // >0 while resumes run, so removal is deferred
    std::vector<SequenceId> running_;  // sequences executing now, outermost first
};

}  // namespace velmar
