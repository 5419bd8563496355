// The limiter: nothing it passes reaches its ceiling, however loud the mix; quiet mixes
// pass untouched; the gain comes back after a peak, held first and then smoothly.
#include "platform/audio/limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace velmar {
namespace {

constexpr int kRate = 44100;

// Interleaved stereo: a sine of `amplitude` at `hz` on the left, `rightShare` of it on
// the right.
std::vector<float> sine(float amplitude, float hz, std::size_t frames, float rightShare = 1) {
    std::vector<float> out(2 * frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float v = amplitude * std::sin(2 * std::numbers::pi_v<float> * hz *
                                       static_cast<float>(f) / kRate);
        out[2 * f] = v;
        out[2 * f + 1] = v * rightShare;
    }
    return out;
}

float peakOf(const std::vector<float>& s, std::size_t from = 0) {
    float p = 0;
    for (std::size_t i = from; i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

TEST(Limiter, NothingReachesTheCeilingHoweverLoud) {
    for (float amplitude : {0.95f, 1.5f, 4.0f, 40.0f}) {
        SCOPED_TRACE(amplitude);
        Limiter limiter(kRate);
        std::vector<float> s = sine(amplitude, 110, 8000, 0.5f);
        s[2 * 3000] = amplitude * 3;  // a spike on top
        limiter.process(s.data(), 8000);
        EXPECT_LE(peakOf(s), Limiter::kCeiling);
        EXPECT_GT(peakOf(s), Limiter::kCeiling * 0.95f) << "turned down only as far as needed";
        // Both channels by the same gain: the right stays half of the left.
        for (std::size_t f = 0; f < 8000; f += 97) {
            if (f == 3000) continue;
            EXPECT_NEAR(s[2 * f + 1], 0.5f * s[2 * f], 1e-5f) << f;
        }
    }
}

TEST(Limiter, QuietMixesPassUntouchedAndBrokenSamplesBecomeSilence) {
    Limiter limiter(kRate);
    std::vector<float> s = sine(0.8f, 440, 4000);
    const std::vector<float> before = s;
    limiter.process(s.data(), 4000);
    EXPECT_EQ(s, before);
    EXPECT_EQ(limiter.gain(), 1);

    std::vector<float> broken = {std::nanf(""), 0.5f, INFINITY, -INFINITY};
    limiter.process(broken.data(), 2);
    EXPECT_EQ(broken, (std::vector<float>{0, 0.5f, 0, 0}));
}

// After a loud burst the gain holds, then recovers: a quiet tone that follows is heard
// at its own level again within ten release times, never jumping up in one step.
TEST(Limiter, TheGainHoldsThenComesBackSmoothly) {
    Limiter limiter(kRate);
    std::vector<float> burst = sine(3, 220, 2000);
    limiter.process(burst.data(), 2000);
    const float limited = limiter.gain();
    EXPECT_LT(limited, 0.35f);

    const auto hold = static_cast<std::size_t>(Limiter::kHoldSeconds * kRate);
    std::vector<float> quiet(2 * hold / 2, 0.1f);
    limiter.process(quiet.data(), hold / 2);
    EXPECT_FLOAT_EQ(limiter.gain(), limited) << "held";

    float last = limiter.gain();
    const auto frames = static_cast<std::size_t>(Limiter::kReleaseSeconds * 10 * kRate);
    for (std::size_t f = 0; f < frames; ++f) {
        float frame[2] = {0.1f, 0.1f};
        limiter.process(frame, 1);
        ASSERT_GE(limiter.gain(), last);
        ASSERT_LT(limiter.gain() - last, 0.002f) << "a smooth return, frame " << f;
        last = limiter.gain();
    }
    EXPECT_EQ(limiter.gain(), 1);
}

}  // namespace
}  // namespace velmar
