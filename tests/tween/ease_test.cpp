// Easing curves: every curve starts at 0 and lands exactly on 1, the in and out forms
// mirror each other, and a few known midpoints.
#include "platform/tween/ease.h"

#include <gtest/gtest.h>

#include <string>

namespace velmar {
namespace {

constexpr int kCount = static_cast<int>(Ease::Count);

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < kCount; ++i) {
        auto ease = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(easeName(ease)));
        EXPECT_FALSE(easeName(ease).empty());
        EXPECT_EQ(evaluateEase(ease, 0), 0.0f);
        EXPECT_EQ(evaluateEase(ease, 1), 1.0f);
        // Out of range progress is clamped to the ends.
        EXPECT_EQ(evaluateEase(ease, -0.5f), 0.0f);
        EXPECT_EQ(evaluateEase(ease, 2), 1.0f);
        // Close to the ends the curve is close to them too (no jump at the last frame).
        EXPECT_NEAR(evaluateEase(ease, 1e-4f), 0.0f, 0.02f);
        EXPECT_NEAR(evaluateEase(ease, 0.9999f), 1.0f, 0.02f);
    }
}

TEST(Ease, InAndOutFormsMirrorEachOther) {
    // Out(t) == 1 - In(1 - t) and InOut passes the middle at one half, for every family.
    struct Family {
        Ease in, out, inOut;
    };
    const Family families[] = {
        {Ease::InSine, Ease::OutSine, Ease::InOutSine},
        {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
        {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
        {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
        {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
        {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
        {Ease::InBack, Ease::OutBack, Ease::InOutBack},
        {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
        {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(std::string(easeName(f.in)));
        for (float t : {0.1f, 0.25f, 0.4f, 0.7f, 0.9f}) {
            EXPECT_NEAR(evaluateEase(f.out, t), 1 - evaluateEase(f.in, 1 - t), 1e-4f) << t;
        }
        EXPECT_NEAR(evaluateEase(f.inOut, 0.5f), 0.5f, 1e-4f);
    }
}

TEST(Ease, KnownMidpoints) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::OutSine, 1.0f / 3, 0.5f},
        {Ease::InExpo, 0.5f, 0.03125f},     {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(evaluateEase(c.ease, c.t), c.expected, 1e-5f) << easeName(c.ease);
    }
    // Back and Elastic overshoot their end on the way (the pop of a button).
    EXPECT_GT(evaluateEase(Ease::OutBack, 0.6f), 1.0f);
    EXPECT_LT(evaluateEase(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(evaluateEase(Ease::OutElastic, 0.1f), 1.0f);
}

}  // namespace
}  // namespace velmar
