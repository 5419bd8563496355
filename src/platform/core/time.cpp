#include "platform/core/time.h"

#include <algorithm>

namespace velmar {

void Time::setScale(float scale) {
    scale = std::max(0.0f, scale);
    if (scale == scale_) return;
    scale_ = scale;
    if (observer_) observer_(scale_);
}

int Time::beginFrame(double realDelta) {
    realDelta = std::max(0.0, realDelta);
    ++frame_;
    unscaledDelta_ = realDelta;
    realTime_ += realDelta;
    delta_ = std::min(realDelta, kMaximumDelta) * scale_;
    gameTime_ += delta_;
    fixedAccumulator_ += delta_;
    // The small allowance keeps 50 steps in every second of 1/60 s frames despite
    // rounding in the accumulator.
    int steps = 0;
    while (fixedAccumulator_ + 1e-9 >= kFixedStep) {
        fixedAccumulator_ -= kFixedStep;
        ++steps;
    }
    return steps;
}

}  // namespace velmar
