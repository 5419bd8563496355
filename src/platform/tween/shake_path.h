// ShakePath: the zig-zag a position shake follows, as offsets from the rest position.
//
// The shake is a chain of straight segments between turning points. The first point
// is the rest position (offset 0); each next one lies `strength` away (less and less
// with fade-out) in the direction opposite the last one, turned by up to `randomness`
// degrees, so the object jerks back and forth rather than drifting; the last point is
// the rest position again, so a finished shake leaves the object exactly where it was.
// Points are drawn from the seeded game random source one at a time as the shake
// reaches them: a shake holds no list and a seeded run shakes the same way every time.
// Every point lies within `strength` of the rest position, and so does every point on
// the segments between them.
#pragma once

#include "platform/core/math.h"

namespace velmar {

struct ShakeOptions {
    float vibrato = 10;     // turning points per second of the shake (at least one in all)
    float randomness = 90;  // degrees by which each jerk may turn away from straight back
    bool snapping = false;  // written positions are rounded to whole units
    bool fadeOut = true;    // the jerks shrink to nothing towards the end
};

class ShakePath {
public:
    ShakePath() = default;
    ShakePath(float duration, float strength, const ShakeOptions& options);

    Vec3 offsetAt(float progress);  // progress 0..1 of the shake; never runs backwards
    int segmentCount() const { return segments_; }

private:
    Vec3 pointAfter(int index);  // turning point `index` (1..segments_); draws its direction

    float strength_ = 0;
    float randomness_ = 0;
    bool fadeOut_ = true;
    int segments_ = 1;
    int segment_ = 0;        // the segment the shake is in
    Vec3 from_{0, 0, 0};     // its start point
    Vec3 to_{0, 0, 0};       // its end point
    Vec3 heading_{0, 0, 0};  // direction of the last jerk (unit length)
};

}  // namespace velmar
