// Shared bits of the tween tests: a world advanced in headless frames and a component
// that stands for any tween target (a camera whose field of view a setter drives).
#pragma once

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/tween/tweens.h"

namespace velmar::tweentest {

constexpr double kFrame = 1.0 / 60.0;

inline void runFrames(World& world, int frames) {
    for (int i = 0; i < frames; ++i) world.runFrame(kFrame);
}

// A target with one value that float tweens write through a setter.
struct Dial : Component {
    float value = 0;
};

}  // namespace velmar::tweentest
