// Distance attenuation and constant-power panning (see spatial_gains.h).
#include "platform/audio/spatial_gains.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmar {

namespace {
constexpr float kFadeShare = 0.2f;  // the last fifth of the far distance fades to silence
}  // namespace

float distanceGain(float distance, const SpatialRange& range) {
    const float nearDistance = std::max(range.nearDistance, 1e-3f);
    const float farDistance = std::max(range.farDistance, nearDistance);
    if (!(distance > nearDistance)) return 1;  // NaN too: heard as if right there
    if (distance >= farDistance) return 0;
    const float law = nearDistance / distance;
    const float fadeFrom = farDistance * (1 - kFadeShare);
    if (distance <= fadeFrom) return law;
    return law * (farDistance - distance) / (farDistance - fadeFrom);
}

StereoGains panGains(float pan) {
    if (!std::isfinite(pan)) pan = 0;
    pan = std::clamp(pan, -1.0f, 1.0f) * kPanWidth;
    // Equal power: left² + right² stays 2, which is both channels at 1 in the middle.
    const float angle = (pan + 1) * std::numbers::pi_v<float> / 4;
    return StereoGains{std::cos(angle) * std::numbers::sqrt2_v<float>,
                       std::sin(angle) * std::numbers::sqrt2_v<float>};
}

StereoGains spatialGains(Vec3 source, const ListenerPose& listener, const SpatialRange& range) {
    const Vec3 offset = source - listener.position;
    const float distance = glm::length(offset);
    const float level = distanceGain(distance, range);
    float pan = 0;
    if (distance > 1e-4f) {
        pan = glm::dot(offset / distance, listener.right);
        pan *= std::min(distance / kNearPanDistance, 1.0f);
    }
    StereoGains g = panGains(pan);
    return StereoGains{g.left * level, g.right * level};
}

}  // namespace velmar
