// Where a 3D source is heard from: how much of it reaches each channel, given where
// the listener is and which way it faces.
//
// Distance: full level within the source's near distance, then the inverse-distance
// law (half as loud at twice the distance), fading to silence over the last fifth of
// its far distance and silent beyond it.
// Panning: by how far the source lies to the listener's right or left (the sine of
// its bearing), at constant power: a source straight ahead, behind, above or below
// plays equally in both channels at full level; one at the side is at most kPanWidth
// of the way into one channel, so a car passing the camera sweeps across the stereo
// field without dropping out of either speaker. Closer than kNearPanDistance the pan
// eases to the middle, where a bearing means little (a source on the camera itself).
#pragma once

#include "platform/core/math.h"

namespace velmar {

struct ListenerPose {
    Vec3 position{0};
    Vec3 right{1, 0, 0};  // unit; the screen's right as the camera sees it
};

struct SpatialRange {
    float nearDistance = 8;  // m: full level within it
    float farDistance = 150;  // m: silent beyond it
};

struct StereoGains {
    float left = 1;
    float right = 1;
};

inline constexpr float kPanWidth = 0.8f;
inline constexpr float kNearPanDistance = 1;  // m

float distanceGain(float distance, const SpatialRange& range);  // 0..1
StereoGains panGains(float pan);  // pan -1 (left) .. 1 (right), constant power
StereoGains spatialGains(Vec3 source, const ListenerPose& listener, const SpatialRange& range);

}  // namespace velmar
