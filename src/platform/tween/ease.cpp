// The easing curves as a table of small functions, indexed by the Ease value.
#include "platform/tween/ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace velmar {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;              // overshoot of the Back curves (about 10%)
constexpr float kBackInOut = kBack * 1.525f;   // the same overshoot split over two halves
constexpr float kElasticPeriod = 2 * kPi / 3;  // three wobbles over the curve
// Applied to 20 * t, this gives one full wave per 4.5 / 20 = 0.225 of progress, against 3 / 10 =
// 0.3 for the one-sided elastic curves.
constexpr float kElasticInOutPeriod = 2 * kPi / 4.5f;

float linear(float t) {
    return t;
}
float inSine(float t) {
    return 1 - std::cos(t * kPi / 2);
}
float outSine(float t) {
    return std::sin(t * kPi / 2);
}
// Half a cosine wave, running from 1 to -1, is flipped and scaled to 0..1; t = 0.25 gives about
// 0.146.
float inOutSine(float t) {
    return -(std::cos(kPi * t) - 1) / 2;
}
float inQuad(float t) {
    return t * t;
}
float outQuad(float t) {
    return 1 - (1 - t) * (1 - t);
}
// The first half is inQuad at double speed and half height, (2t)^2 / 2 = 2t^2; the second is its
// mirror image. So 0.25 gives 0.125, 0.75 gives 0.875, and the halves meet at 0.5. The factors 4,
// 8 and 16 in the higher powers come about the same way.
float inOutQuad(float t) {
    return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
}
float inCubic(float t) {
    return t * t * t;
}
// The in curve turned round, 1 - f(1 - t): at 0.5 this is 1 - 0.125 = 0.875.
float outCubic(float t) {
    return 1 - std::pow(1 - t, 3.0f);
}
float inOutCubic(float t) {
    return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
}
float inQuart(float t) {
    return t * t * t * t;
}
float outQuart(float t) {
    return 1 - std::pow(1 - t, 4.0f);
}
float inOutQuart(float t) {
    return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
}
float inQuint(float t) {
    return t * t * t * t * t;
}
float outQuint(float t) {
    return 1 - std::pow(1 - t, 5.0f);
}
float inOutQuint(float t) {
    return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
}
// At t = 0 the formula would give 2^-10, about 0.001, rather than 0.
float inExpo(float t) {
    return std::pow(2.0f, 10 * t - 10);
}
float outExpo(float t) {
    return 1 - std::pow(2.0f, -10 * t);
}
float inOutExpo(float t) {
    return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
}
// A quarter circle: t = 0.6 gives 1 - 0.8 = 0.2. The root needs t within 0..1, which evaluateEase
// ensures.
float inCirc(float t) {
    return 1 - std::sqrt(1 - t * t);
}
float outCirc(float t) {
    return std::sqrt(1 - (t - 1) * (t - 1));
}
float inOutCirc(float t) {
    return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                    : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
}
// The square term outweighs the cube until t = kBack / (kBack + 1), about 0.63, so the value is
// negative before that: about -0.088 at 0.5.
float inBack(float t) {
    return (kBack + 1) * t * t * t - kBack * t * t;
}
float outBack(float t) {
    float u = t - 1;
    return 1 + (kBack + 1) * u * u * u + kBack * u * u;
}
float inOutBack(float t) {
    if (t < 0.5f) return (4 * t * t * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2;
    float u = 2 * t - 2;
    return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
}
// A sine under an envelope that doubles every tenth of progress. The 10.75 sets the phase so that
// at t = 1 the sine is -1 and the result is 1.
float inElastic(float t) {
    return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * kElasticPeriod);
}
float outElastic(float t) {
    return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * kElasticPeriod) + 1;
}
// At t = 0.5 the sine is -1, so both branches give 0.5 and the curve has no jump.
float inOutElastic(float t) {
    float s = std::sin((20 * t - 11.125f) * kElasticInOutPeriod);
    return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * s) / 2
                    : (std::pow(2.0f, -20 * t + 10) * s) / 2 + 1;
}
// Four parabolas of equal steepness, each shifted to its own low point (0, 0.75, 0.9375,
// 0.984375). Because d * d = n, they all reach 1 where they meet: at t = 1 / d the first gives n /
// (d * d) = 1. Changing one constant alone would break the joins.
float outBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
float inBounce(float t) {
    return 1 - outBounce(1 - t);
}
// Each half runs a whole bounce at double speed: t = 0.25 gives (1 - outBounce(0.5)) / 2, about
// 0.117.
float inOutBounce(float t) {
    return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
}

struct Curve {
    std::string_view name;
    float (*fn)(float);
};

// In the order of the Ease enumeration.
constexpr std::array<Curve, static_cast<std::size_t>(Ease::Count)> kCurves{{
    {"Linear", linear},           {"InSine", inSine},
    {"OutSine", outSine},         {"InOutSine", inOutSine},
    {"InQuad", inQuad},           {"OutQuad", outQuad},
    {"InOutQuad", inOutQuad},     {"InCubic", inCubic},
    {"OutCubic", outCubic},       {"InOutCubic", inOutCubic},
    {"InQuart", inQuart},         {"OutQuart", outQuart},
    {"InOutQuart", inOutQuart},   {"InQuint", inQuint},
    {"OutQuint", outQuint},       {"InOutQuint", inOutQuint},
    {"InExpo", inExpo},           {"OutExpo", outExpo},
    {"InOutExpo", inOutExpo},     {"InCirc", inCirc},
    {"OutCirc", outCirc},         {"InOutCirc", inOutCirc},
    {"InBack", inBack},           {"OutBack", outBack},
    {"InOutBack", inOutBack},     {"InElastic", inElastic},
    {"OutElastic", outElastic},   {"InOutElastic", inOutElastic},
    {"InBounce", inBounce},       {"OutBounce", outBounce},
    {"InOutBounce", inOutBounce},
}};

}  // namespace

float evaluateEase(Ease ease, float t) {
    // The ends are pinned: several curves (Expo, Elastic, Bounce) only come close to 0
    // or 1 there in floating point, and a finished tween must land on its end value.
    if (!(t > 0)) return 0;  // also NaN
    if (t >= 1) return 1;
    auto index = static_cast<std::size_t>(ease);
    // Count or a bad cast has no table entry; such a tween moves linearly instead of reading past
    // the end.
    if (index >= kCurves.size()) return t;
    return kCurves[index].fn(t);
}

// The names are string literals, so the returned view stays valid for the whole run.
std::string_view easeName(Ease ease) {
    auto index = static_cast<std::size_t>(ease);
    return index < kCurves.size() ? kCurves[index].name : std::string_view{};
}

}  // namespace velmar
