// Tween handles: each option looks its tween up again, so a stale handle does nothing.
#include "platform/tween/tween_handle.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/app/log.h"
#include "platform/tween/tweens.h"

namespace velmar {

// Serials start at 1, so a default handle with system 0 finds no runner. Retiring a tween raises
// its slot's generation, so an old handle fails even when the slot is reused.
bool TweenHandle::isRunning() const {
    Tweens* tweens = Tweens::bySerial(system_);
    return tweens && tweens->find(slot_, generation_);
}

void TweenHandle::kill() const {
    Tweens* tweens = Tweens::bySerial(system_);
    if (!tweens || !tweens->find(slot_, generation_)) return;
    // retire wants the index in the tween array, not the slot. It only marks the record dead;
    // compact() removes it after a later step.
    tweens->retire(tweens->slots_[slot_].position);
}

TweenHandle TweenHandle::ease(Ease ease) const {
    if (Tweens* tweens = Tweens::bySerial(system_)) {
        // The curve is read at every step, so changing it midway can make the value jump.
        if (auto* r = tweens->find(slot_, generation_)) r->ease = ease;
    }
    return *this;
}

TweenHandle TweenHandle::delay(float seconds) const {
    Tweens* tweens = Tweens::bySerial(system_);
    auto* r = tweens ? tweens->find(slot_, generation_) : nullptr;
    if (!r) return *this;
    // Elapsed time counts the delay too, so even a tween still waiting refuses a new delay once
    // time has passed.
    if (r->begun || r->elapsed > 0) {
        log::warn("tween: a delay set after the tween has begun is ignored");
    } else if (!std::isfinite(seconds) || seconds < 0) {
        log::warn("tween: delay " + std::to_string(seconds) + " is not a time in seconds; ignored");
    } else {
        r->delay = seconds;
    }
    return *this;
}

TweenHandle TweenHandle::unscaled(bool on) const {
    if (Tweens* tweens = Tweens::bySerial(system_)) {
        if (auto* r = tweens->find(slot_, generation_)) r->unscaled = on;
    }
    return *this;
}

TweenHandle TweenHandle::onStep(std::function<void()> fn) const {
    if (Tweens* tweens = Tweens::bySerial(system_)) {
        // Replaces any earlier callback, and also works from inside the running one, which step()
        // has moved out first.
        if (auto* r = tweens->find(slot_, generation_)) tweens->extrasOf(*r).onStep = std::move(fn);
    }
    return *this;
}

TweenHandle TweenHandle::onComplete(std::function<void()> fn) const {
    if (Tweens* tweens = Tweens::bySerial(system_)) {
        if (auto* r = tweens->find(slot_, generation_)) {
            tweens->extrasOf(*r).onComplete = std::move(fn);
        }
    }
    return *this;
}

}  // namespace velmar
