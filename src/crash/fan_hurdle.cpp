// The fan follows game time, so it slows with the crash slow motion and stops while
// the game is paused.
#include "crash/fan_hurdle.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace VelmarGame {

void FanHurdle::reflect(velmar::TypeBuilder<FanHurdle>& t) {
    t.field("speed", &FanHurdle::speed, {-3600, 3600});
}

void FanHurdle::update() {
    const float step = static_cast<float>(speed) * time().deltaTime();
    for (int i = 0; i < kStepsPerFrame; ++i) {
        transform().rotate(velmar::Vec3(0, 1, 0), step, velmar::Space::Self);
    }
}

}  // namespace VelmarGame
