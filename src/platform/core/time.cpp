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
    frameSteps_ = steps;
    stepsDone_ = 0;
    return steps;
}

void Time::setInFixedStep(bool on) {
    if (inFixedStep_ && !on) ++stepsDone_;
    inFixedStep_ = on;
}

// Step i of the frame ends at game time lastStep - (steps - 1 - i) * kFixedStep, where
// lastStep is the game time of the frame's last step; that game time is placed at the
// same share of the frame's real time as of its game time.
double Time::stepRealTime() const {
    if (!inFixedStep_ || delta_ <= 0) return realTime_;
    const double frameStartGame = gameTime_ - delta_;
    const double lastStep = gameTime_ - fixedAccumulator_;
    const double step = lastStep - (frameSteps_ - 1 - stepsDone_) * kFixedStep;
    const double share = std::clamp((step - frameStartGame) / delta_, 0.0, 1.0);
    return realTime_ - unscaledDelta_ * (1 - share);
}

}  // namespace velmar
