// Impact sounds: the clip along a list ordered from light to heavy hits, and the level,
// both from the impact's speed.
#include "platform/audio/impact_sound.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/random.h"

namespace velmar {
namespace {

TEST(ImpactSound, SpeedPicksTheClipAlongTheListAndTheLevel) {
    struct Case {
        float speed;
        std::size_t clips;
        std::size_t lowest, highest;  // the clips this speed may pick
    };
    const float full = kFullImpactSpeed;
    for (const Case& c : {Case{0, 3, 0, 0}, Case{std::nanf(""), 3, 0, 0}, Case{-4, 3, 0, 0},
                          Case{full / 4, 3, 0, 1}, Case{full / 2, 3, 1, 1},
                          Case{full * 0.75f, 3, 1, 2}, Case{full, 3, 2, 2}, Case{full * 3, 3, 2, 2},
                          Case{full / 2, 1, 0, 0}, Case{full / 3, 4, 1, 1}}) {
        SCOPED_TRACE(c.speed);
        Random random(7);
        for (int draw = 0; draw < 50; ++draw) {
            ImpactSoundChoice choice = chooseImpactSound(c.clips, c.speed, random);
            EXPECT_GE(choice.clip, c.lowest);
            EXPECT_LE(choice.clip, c.highest);
        }
    }

    // The level rises with speed, from the quietest knock to full at the full speed.
    Random random;
    float last = 0;
    for (float speed = 0; speed <= full * 1.5f; speed += 0.5f) {
        float level = chooseImpactSound(3, speed, random).level;
        EXPECT_GE(level, last) << speed;
        last = level;
    }
    EXPECT_FLOAT_EQ(chooseImpactSound(3, 0, random).level, kQuietestImpact);
    EXPECT_FLOAT_EQ(chooseImpactSound(3, full, random).level, 1);
    EXPECT_FLOAT_EQ(chooseImpactSound(3, full * 2, random).level, 1);
    EXPECT_GT(chooseImpactSound(3, 5, random).level, 0.3f) << "a 5 m/s bump is clearly heard";
}

// Between two clips the draw leans to the nearer one: a quarter of the way from the
// first to the second picks the second about a quarter of the time.
TEST(ImpactSound, BetweenTwoClipsTheNearerOneIsPickedMoreOften) {
    Random random(3);
    int second = 0;
    constexpr int kDraws = 2000;
    for (int i = 0; i < kDraws; ++i)
        second += chooseImpactSound(2, kFullImpactSpeed / 4, random).clip == 1;
    EXPECT_NEAR(static_cast<double>(second) / kDraws, 0.25, 0.05);
}

}  // namespace
}  // namespace velmar
