// Random: the one seeded random source of the whole game.
//
// Every draw in play (spawn picks, hurdle offsets, reward rolls) comes from
// velmar::random(), so a run seeded with the same number plays the same way on every
// platform and with every standard library. The generator (xoshiro256**, seeded
// through splitmix64) and the mapping onto ranges (unbiased rejection) are written
// here; std:: distributions are not used because their output differs between
// standard libraries.
//
// Main thread only, like the rest of play.
#pragma once

#include <array>
#include <cstdint>

namespace velmar {

class Random {
  public:
    static constexpr std::uint64_t kDefaultSeed = 0;

    Random() { seed(kDefaultSeed); }
    explicit Random(std::uint64_t seedValue) { seed(seedValue); }

    // Restarts the sequence: the same seed always gives the same draws.
    void seed(std::uint64_t seedValue);
    std::uint64_t seedValue() const { return seed_; }

    std::uint64_t next();                      // 64 raw bits (xoshiro256**)
    std::uint64_t below(std::uint64_t bound);  // uniform in 0..bound-1; 0 when bound is 0

    // A whole number drawn uniformly from a to b, both ends included. The order of a
    // and b does not matter: (3, 1) draws from 1..3.
    int intInclusive(int a, int b);

    // A float from a to b, both ends included (a and b themselves can come out). The
    // order of a and b does not matter. Inputs that are not finite give a back.
    float floatInclusive(float a, float b);

    // An index into a list of count entries: 0..count-1. A count of 0 or less is a
    // caller's mistake: it is logged and gives 0.
    int index(int count);

  private:
    std::array<std::uint64_t, 4> s_{};
    std::uint64_t seed_ = kDefaultSeed;
};

// The process-wide source. It starts with Random::kDefaultSeed; the runner seeds it.
Random& random();

}  // namespace velmar
