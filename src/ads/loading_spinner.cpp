#include "ads/loading_spinner.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/ui/image.h"

namespace VelmarPkg {

void LoadingSpinner::reflect(velmar::TypeBuilder<LoadingSpinner>& t) {
    t.field("secondsPerTurn", &LoadingSpinner::secondsPerTurn, {0.01, 3600});
}

LoadingSpinner::Arc LoadingSpinner::arcAt(double seconds, float secondsPerTurn) {
    if (!(secondsPerTurn > 0)) return {1, true};
    const double phase = std::fmod(seconds, static_cast<double>(secondsPerTurn)) / secondsPerTurn;
    // A clockwise fill covers the ring from the top round to `fill`; a counter-clockwise
    // one from 1 - fill round to the top, so shrinking it moves the arc's tail onwards.
    if (phase < 0.5) return {static_cast<float>(phase * 2), true};
    return {static_cast<float>(2 - phase * 2), false};
}

void LoadingSpinner::update() {
    velmar::Image* ring = gameObject().getComponent<velmar::Image>();
    if (!ring) return;
    const Arc arc = arcAt(time().realTime(), secondsPerTurn);
    ring->setFillAmount(arc.fill);
    ring->setFillClockwise(arc.clockwise);
}

}  // namespace VelmarPkg
