// Position shakes: they stay within their strength, move for real, end exactly where
// they started, snap to whole units when asked and repeat with the same seed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/app/random.h"
#include "platform/core/game_object.h"
#include "platform/tween/tweens.h"
#include "tween/tween_test_util.h"

namespace velmar {
namespace {

using tweentest::runFrames;

// The positions written over a whole shake of the object, frame by frame.
std::vector<Vec3> shakeTrace(Vec3 rest, float duration, float strength, ShakeOptions options) {
    World world;
    GameObject* o = world.createObject("CameraRig");
    o->transform().setLocalPosition(rest);
    TweenHandle h = Tweens::of(world).shakePosition(o->transform(), duration, strength, options);
    std::vector<Vec3> trace;
    while (h.isRunning()) {
        runFrames(world, 1);
        trace.push_back(o->transform().localPosition());
    }
    return trace;
}

TEST(Shake, StaysWithinStrengthAndEndsAtTheStart) {
    struct Case {
        float duration, strength;
        ShakeOptions options;
    };
    const Case cases[] = {
        {0.5f, 0.3f, {}},
        {1.0f, 2.0f, {.vibrato = 25, .randomness = 180, .fadeOut = false}},
        {0.2f, 1.0f, {.vibrato = 3, .randomness = 0}},
    };
    const Vec3 rest{4, -1, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        std::vector<Vec3> trace = shakeTrace(rest, c.duration, c.strength, c.options);
        ASSERT_FALSE(trace.empty());
        float farthest = 0;
        for (Vec3 p : trace) farthest = std::max(farthest, glm::length(p - rest));
        EXPECT_LE(farthest, c.strength * 1.0001f);
        EXPECT_GT(farthest, c.strength * 0.3f);  // it really shook
        EXPECT_EQ(trace.back(), rest);           // exactly, not nearly
    }
}

TEST(Shake, SnappingWritesWholeUnits) {
    std::vector<Vec3> trace = shakeTrace({3, 4, 5}, 0.5f, 2, {.snapping = true});
    bool moved = false;
    for (Vec3 p : trace) {
        for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(p[axis], std::round(p[axis]));
        moved = moved || p != Vec3(3, 4, 5);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(trace.back(), Vec3(3, 4, 5));
}

TEST(Shake, SameSeedSamePath) {
    random().seed(42);
    std::vector<Vec3> a = shakeTrace({0, 0, 0}, 0.5f, 1, {});
    random().seed(42);
    std::vector<Vec3> b = shakeTrace({0, 0, 0}, 0.5f, 1, {});
    std::vector<Vec3> c = shakeTrace({0, 0, 0}, 0.5f, 1, {});
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
}  // namespace velmar
