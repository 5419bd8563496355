#include "platform/app/random.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/app/log.h"

namespace velmar {
namespace {

std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

constexpr std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

// Steps of the float mapping: 2^24 + 1 evenly spaced points from 0 to 1, both ends
// included. Every one of them is exact in a float.
constexpr std::uint64_t kFloatSteps = std::uint64_t{1} << 24;

}  // namespace

void Random::seed(std::uint64_t seedValue) {
    seed_ = seedValue;
    std::uint64_t sm = seedValue;
    for (auto& word : s_) word = splitmix64(sm);
    // splitmix64 never yields four zero words in a row, so the state is never all
    // zero (the one state xoshiro cannot leave).
}

std::uint64_t Random::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

std::uint64_t Random::below(std::uint64_t bound) {
    if (bound == 0) return 0;
    // Draws under `threshold` would make the low residues more likely: skip them.
    // threshold = 2^64 mod bound.
    const std::uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t r = next();
        if (r >= threshold) return r % bound;
    }
}

int Random::intInclusive(int a, int b) {
    if (a > b) std::swap(a, b);
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1;  // <= 2^32
    return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(below(span)));
}

float Random::floatInclusive(float a, float b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return a;
    if (a > b) std::swap(a, b);
    const std::uint64_t step = below(kFloatSteps + 1);
    if (step == 0) return a;
    if (step == kFloatSteps) return b;
    // In double, one operation per statement, so no compiler fuses them into an FMA
    // (which would change the result on some machines and not others).
    const double t = static_cast<double>(step) / static_cast<double>(kFloatSteps);
    const double span = static_cast<double>(b) - static_cast<double>(a);
    const double offset = span * t;
    const double value = static_cast<double>(a) + offset;
    float result = static_cast<float>(value);
    if (result < a) result = a;
    if (result > b) result = b;
    return result;
}

int Random::index(int count) {
    if (count <= 0) {
        log::warn("random index asked over " + std::to_string(count) + " entries; using 0");
        return 0;
    }
    return static_cast<int>(below(static_cast<std::uint64_t>(count)));
}

Random& random() {
    static Random source;
    return source;
}

}  // namespace velmar
