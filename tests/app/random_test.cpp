/*
 * Checks a seeded random source for repeatable sequences, correct ranges and sensible answers to
 * odd arguments. Nearly every test builds its own Random with a fixed seed, so even the
 * statistical checks give the same result on each run. Exact outputs are pinned at two levels, the
 * raw 64-bit draws and the int and float values derived from them, so a change in either the
 * generator or the mapping shows up. One test uses the process-wide source from random() and
 * leaves it reseeded.
 */
#include "platform/app/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/app/log.h"

namespace velmar {
namespace {

TEST(Random, SameSeedGivesSameSequence) {
    Random a(12345);
    Random b(12345);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.next(), b.next()) << "draw " << i;
}

TEST(Random, ReseedingRestartsTheSequence) {
    Random r(99);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(r.intInclusive(0, 1000));
    // Seeding again must throw away all progress: the 50 draws after it have to match the first
    // 50.
    r.seed(99);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(r.intInclusive(0, 1000), first[static_cast<std::size_t>(i)]);
    // Still 99 after 50 more draws, so this is the seed as given and not the state that moves with
    // each draw.
    EXPECT_EQ(r.seedValue(), 99u);
}

TEST(Random, DifferentSeedsDiffer) {
    Random a(1);
    Random b(2);
    EXPECT_NE(a.next(), b.next());
}

// Pinned outputs: xoshiro256** seeded through splitmix64. If these change, every
// recorded run replays differently.
TEST(Random, OutputIsPinned) {
    // Seed 0 is worth pinning because xoshiro started from an all-zero state would give zeros for
    // ever; the splitmix64 step is what turns a zero seed into a usable state.
    Random zero(0);
    EXPECT_EQ(zero.next(), 0x99ec5f36cb75f2b4ULL);
    EXPECT_EQ(zero.next(), 0xbf6e1f784956452aULL);
    EXPECT_EQ(zero.next(), 0x1a5f849d4933e6e0ULL);
    EXPECT_EQ(zero.next(), 0x6aa594f1262d2d2cULL);

    Random r42(42);
    EXPECT_EQ(r42.next(), 0x15780b2e0c2ec716ULL);
    EXPECT_EQ(r42.next(), 0x6104d9866d113a7eULL);

    // Pins the step from raw draw to range as well. The first raw draw of seed 42, pinned above,
    // is 0x15780b2e0c2ec716, and its remainder modulo 360 is 222; the second leaves 342. Another
    // way of scaling would keep the range right and still break recorded runs.
    Random angles(42);
    const std::vector<int> expectedAngles = {222, 342, 209, 113, 316, 144, 274, 87};
    for (int want : expectedAngles) EXPECT_EQ(angles.intInclusive(0, 359), want);

    // The same for a range that starts below zero and holds 200 values.
    Random offsets(7);
    const std::vector<int> expectedOffsets = {94, -26, -62, -36, -36, 21, 16, 96};
    for (int want : expectedOffsets) EXPECT_EQ(offsets.intInclusive(-100, 99), want);
}

TEST(Random, DefaultSourceStartsAtTheDefaultSeed) {
    Random fresh;
    Random seeded(Random::kDefaultSeed);
    EXPECT_EQ(fresh.next(), seeded.next());
}

TEST(Random, ProcessWideSourceCanBeSeeded) {
    // Seeding in one call and drawing in the next works only if random() gives access to one
    // shared source each time.
    random().seed(5);
    const std::uint64_t first = random().next();
    random().seed(5);
    EXPECT_EQ(random().next(), first);
}

struct IntRange {
    int a;
    int b;
};

class IntInclusive : public ::testing::TestWithParam<IntRange> {};

// Both ends are part of the range, so for 0 to 3 a result of 3 has to turn up and 4 must not.
TEST_P(IntInclusive, CoversBothEndsAndStaysWithin) {
    const auto [a, b] = GetParam();
    Random r(2024);
    bool sawLow = false;
    bool sawHigh = false;
    std::set<int> seen;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const int v = r.intInclusive(a, b);
        ASSERT_GE(v, a);
        ASSERT_LE(v, b);
        sawLow = sawLow || v == a;
        sawHigh = sawHigh || v == b;
        seen.insert(v);
    }
    EXPECT_TRUE(sawLow) << "never drew " << a;
    EXPECT_TRUE(sawHigh) << "never drew " << b;
    // With 20000 draws over at most 360 values every value comes out.
    EXPECT_EQ(static_cast<int>(seen.size()), b - a + 1);
}

INSTANTIATE_TEST_SUITE_P(Ranges, IntInclusive,
                         ::testing::Values(IntRange{0, 3}, IntRange{1, 3}, IntRange{-100, 99},
                                           IntRange{0, 359}, IntRange{5, 5}));

TEST(Random, IntInclusiveAcceptsEitherOrder) {
    Random r(3);
    for (int i = 0; i < 1000; ++i) {
        // The larger bound comes first here; the result must still lie between 1 and 3.
        const int v = r.intInclusive(3, 1);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
    }
}

TEST(Random, IntInclusiveFullIntRange) {
    Random r(8);
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 200; ++i) {
        // This range holds 2^32 values, one more than an unsigned 32-bit integer can count, and b
        // - a would overflow an int. The width therefore has to be worked out in a wider type.
        const int v = r.intInclusive(INT32_MIN, INT32_MAX);
        negative = negative || v < 0;
        positive = positive || v > 0;
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
    EXPECT_EQ(r.intInclusive(INT32_MAX, INT32_MAX), INT32_MAX);
    EXPECT_EQ(r.intInclusive(INT32_MIN, INT32_MIN), INT32_MIN);
}

TEST(Random, IntInclusiveIsRoughlyUniform) {
    Random r(77);
    int counts[4] = {0, 0, 0, 0};
    const int draws = 40000;
    for (int i = 0; i < draws; ++i) ++counts[r.intInclusive(0, 3)];
    for (int c : counts) {
        // Each value is expected 10000 times with a standard deviation of about 87, so a margin of
        // 600 is close to seven deviations: wide enough for chance, narrow enough to catch a clear
        // bias.
        EXPECT_GT(c, draws / 4 - 600);
        EXPECT_LT(c, draws / 4 + 600);
    }
}

struct FloatRange {
    float a;
    float b;
};

class FloatInclusive : public ::testing::TestWithParam<FloatRange> {};

TEST_P(FloatInclusive, StaysWithinBounds) {
    const auto [a, b] = GetParam();
    // One of the ranges is given as 10 to -10, so the bounds are put in order before comparing.
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    Random r(31);
    // Each extreme starts at the opposite end, so that the draws have to pull it across the range.
    float smallest = hi;
    float largest = lo;
    for (int i = 0; i < 20000; ++i) {
        const float v = r.floatInclusive(a, b);
        ASSERT_GE(v, lo);
        ASSERT_LE(v, hi);
        smallest = v < smallest ? v : smallest;
        largest = v > largest ? v : largest;
    }
    // Spread over the range, not stuck at one end.
    if (hi > lo) {
        // For -5 to 5 the smallest draw must reach -4.9 or lower and the largest 4.9 or higher. In
        // the range from 1 to the next float above it, one percent of the width is lost in
        // rounding, so both ends must be drawn exactly.
        EXPECT_LE(smallest, lo + (hi - lo) * 0.01f);
        EXPECT_GE(largest, hi - (hi - lo) * 0.01f);
        EXPECT_LT(smallest, largest);
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, FloatInclusive,
                         ::testing::Values(FloatRange{0.0f, 1.0f}, FloatRange{-5.0f, 5.0f},
                                           FloatRange{0.25f, 0.75f}, FloatRange{10.0f, -10.0f},
                                           FloatRange{2.5f, 2.5f}, FloatRange{-1e30f, 1e30f},
                                           FloatRange{1.0f, 1.0000001f}));

TEST(Random, FloatInclusiveReachesBothEnds) {
    // 2^24 + 1 steps: over a few million draws both exact ends come out.
    Random r(4);
    bool sawLow = false;
    bool sawHigh = false;
    // Stops as soon as both ends have been seen; the limit is there so that a generator that
    // misses an end fails instead of looping for ever.
    for (int i = 0; i < 60000000 && !(sawLow && sawHigh); ++i) {
        const float v = r.floatInclusive(-2.0f, 3.0f);
        sawLow = sawLow || v == -2.0f;
        sawHigh = sawHigh || v == 3.0f;
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHigh);
}

TEST(Random, FloatInclusiveIsPinned) {
    // First draw of seed 42 is step 2338434 of 2^24.
    Random unit(42);
    // Dividing by 2^24 is exact in a float, so plain equality is right here.
    EXPECT_EQ(unit.floatInclusive(0.0f, 1.0f), 2338434.0f / 16777216.0f);
    Random wide(42);
    // The same step stretched over ten units: -5 + 10 * 2338434 / 16777216 is about -3.60618.
    const float v = wide.floatInclusive(-5.0f, 5.0f);
    std::uint32_t bits = 0;
    // Copying the bytes is the defined way to see a float's bits; the comparison then catches a
    // change in the last one.
    std::memcpy(&bits, &v, sizeof bits);
    EXPECT_EQ(bits, 0xc066cbbbu) << v;  // -3.6061847...
}

TEST(Random, FloatInclusiveNonFiniteGivesA) {
    Random r(1);
    // The width is infinite, so no step can be scaled to it; the first argument comes back instead
    // of a NaN or an infinity.
    EXPECT_EQ(r.floatInclusive(1.0f, INFINITY), 1.0f);
}

TEST(Random, IndexStaysInRange) {
    Random r(11);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        // The upper bound is excluded here, unlike in intInclusive, so the result can index a
        // container of 7 directly.
        const int v = r.index(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(r.index(1), 0);
}

TEST(Random, IndexOverNothingIsLoggedAndZero) {
    // Has to exist before the calls whose messages it counts.
    log::Capture capture;
    Random r(11);
    // Zero comes back even when there is nothing to pick from, so a caller must still check for an
    // empty container before using it as an index.
    EXPECT_EQ(r.index(0), 0);
    EXPECT_EQ(r.index(-3), 0);
    EXPECT_EQ(capture.count("random index asked over"), 2);
}

TEST(Random, BelowZeroIsZero) {
    Random r(1);
    // A bound of 0 has no value below it; 0 is returned instead of a remainder by zero being
    // taken.
    EXPECT_EQ(r.below(0), 0u);
    EXPECT_EQ(r.below(1), 0u);
}

}  // namespace
}  // namespace velmar
