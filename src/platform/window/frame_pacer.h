// FramePacer: when the next frame of the window loop should start.
//
// The loop asks it after each frame; it answers with a deadline one period after the
// previous one, and a point shortly before it to sleep until. The loop sleeps until
// that point (the OS wakes it a little late at times) and yields the processor for the
// rest, so the deadline is met closely without a busy wait of more than the margin.
// A frame that ran late starts the next at once; one that ran more than a whole period
// late drops the old schedule rather than rushing frames out to catch up with it.
//
// A pure function of the times it is given, so tests can check the schedule without
// sleeping.
#pragma once

#include <chrono>

namespace velmar {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = std::chrono::nanoseconds;
    using TimePoint = std::chrono::time_point<Clock, Duration>;

    // How long before the deadline the sleep ends, the rest being yielded away.
    static constexpr Duration kYieldMargin = std::chrono::milliseconds(1);

    struct Wait {
        TimePoint sleepUntil;  // sleep until then (may be in the past: no sleep)
        TimePoint deadline;    // then yield until this; the next frame starts here
    };

    // The period for a rate in frames per second; 0 or less is no pacing at all.
    static Duration periodOf(double framesPerSecond);

    void setPeriod(Duration period);  // zero: frames start as soon as the last ended
    Duration period() const { return period_; }
    // Starts the schedule: the first frame's deadline is one period after `now`.
    void restart(TimePoint now);
    // The wait after a frame that ended at `now`, and the schedule moved on by one.
    Wait frameEnded(TimePoint now);

private:
    Duration period_{0};
    TimePoint deadline_{};
    bool started_ = false;
};

}  // namespace velmar
