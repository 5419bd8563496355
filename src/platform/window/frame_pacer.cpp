// FramePacer: the window loop's schedule of frame starts.
#include "platform/window/frame_pacer.h"

#include <cmath>

namespace velmar {

FramePacer::Duration FramePacer::periodOf(double framesPerSecond) {
    if (!(framesPerSecond > 0)) return Duration{0};
    return Duration{static_cast<Duration::rep>(std::llround(1e9 / framesPerSecond))};
}

void FramePacer::setPeriod(Duration period) {
    period_ = period.count() > 0 ? period : Duration{0};
}

void FramePacer::restart(TimePoint now) {
    deadline_ = now;
    started_ = true;
}

FramePacer::Wait FramePacer::frameEnded(TimePoint now) {
    if (period_.count() == 0) {
        started_ = false;
        return Wait{now, now};
    }
    if (!started_) restart(now);
    deadline_ += period_;
    // Late by more than a whole period: the old schedule is gone, begin a new one.
    if (now > deadline_ + period_) deadline_ = now;
    if (now >= deadline_) return Wait{now, now};
    TimePoint sleepUntil = deadline_ - kYieldMargin;
    if (sleepUntil < now) sleepUntil = now;
    return Wait{sleepUntil, deadline_};
}

}  // namespace velmar
