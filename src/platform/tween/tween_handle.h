// TweenHandle: a small value that names one started tween, to set its options right
// after starting it, ask whether it still runs, or stop it.
//
//   Tweens::of(world).scaleTo(button.transform(), {1, 1, 1}, 0.4f)
//       .ease(Ease::OutElastic)
//       .delay(0.2f)
//       .onComplete([this] { showNext(); });
//
// Every option returns the handle again so they chain. A handle outlives its tween
// safely: once the tween has completed or been killed (or its world is gone) the
// handle reads as not running and its options do nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/tween/ease.h"

namespace velmar {

class TweenHandle {
public:
    TweenHandle() = default;  // names no tween

    bool isRunning() const;  // started (a delay counts) and neither completed nor killed
    void kill() const;       // stops it where it is: no completion callback, no jump to the end

    TweenHandle ease(Ease ease) const;       // the curve (OutQuad unless set)
    TweenHandle delay(float seconds) const;  // wait before it begins; set before its first frame
    TweenHandle unscaled(
        bool on = true) const;  // run on real time: slow motion and pauses don't slow it
    TweenHandle onStep(std::function<void()> fn) const;      // after each value written
    TweenHandle onComplete(std::function<void()> fn) const;  // once, after the final value

    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;

private:
    friend class Tweens;
    TweenHandle(std::uint32_t system, std::uint32_t slot, std::uint32_t generation)
        : system_(system), slot_(slot), generation_(generation) {}

    std::uint32_t system_ = 0;      // which world's tweens (0 = none)
    std::uint32_t slot_ = 0;        // entry in that system's slot table
    std::uint32_t generation_ = 0;  // the entry's generation when the tween started
};

}  // namespace velmar
