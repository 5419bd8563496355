// The shake path: turning points drawn one at a time from the game random source.
#include "platform/tween/shake_path.h"

#include <algorithm>
#include <cmath>

#include "platform/app/random.h"

namespace velmar {
namespace {

Vec3 randomDirection() {
    // Uniform on the sphere: a uniform height and a uniform angle around the up axis.
    float y = random().floatInclusive(-1, 1);
    float angle = random().floatInclusive(0, 360);
    float ring = std::sqrt(std::max(0.0f, 1 - y * y));
    float r = glm::radians(angle);
    return {ring * std::cos(r), y, ring * std::sin(r)};
}

// `direction` turned by up to `maxDegrees` about a random axis across it.
Vec3 turned(Vec3 direction, float maxDegrees) {
    if (maxDegrees <= 0) return direction;
    Vec3 helper = std::abs(direction.y) < 0.9f ? kUp : kRight;
    Vec3 across = glm::normalize(glm::cross(direction, helper));
    Vec3 axis = quatAngleAxis(random().floatInclusive(0, 360), direction) * across;
    return glm::normalize(quatAngleAxis(random().floatInclusive(-maxDegrees, maxDegrees), axis) *
                          direction);
}

}  // namespace

ShakePath::ShakePath(float duration, float strength, const ShakeOptions& options)
    : strength_(strength),
      randomness_(std::clamp(options.randomness, 0.0f, 180.0f)),
      fadeOut_(options.fadeOut) {
    float points = std::round(std::max(0.0f, options.vibrato) * std::max(0.0f, duration));
    // At least two segments, so even a tiny shake moves out and comes back.
    segments_ = std::clamp(static_cast<int>(points), 2, 100000);
    heading_ = randomDirection();
    to_ = pointAfter(1);
}

Vec3 ShakePath::pointAfter(int index) {
    if (index >= segments_) return {0, 0, 0};
    if (index > 1) heading_ = turned(-heading_, randomness_);  // the first jerk goes straight out
    float scale = fadeOut_ ? 1 - static_cast<float>(index) / static_cast<float>(segments_) : 1;
    return heading_ * (strength_ * scale);
}

Vec3 ShakePath::offsetAt(float progress) {
    progress = std::clamp(progress, 0.0f, 1.0f);
    float along = progress * static_cast<float>(segments_);
    int segment = std::min(static_cast<int>(along), segments_ - 1);
    while (segment_ < segment) {
        ++segment_;
        from_ = to_;
        to_ = pointAfter(segment_ + 1);
    }
    float within = std::clamp(along - static_cast<float>(segment_), 0.0f, 1.0f);
    return from_ + (to_ - from_) * within;
}

}  // namespace velmar
