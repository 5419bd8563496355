// Limiter: keeps the mix below full scale without clipping it.
//
// A crash over the engine, the music and a scrape can sum past what a device plays;
// clipping those peaks flat would crackle. The limiter turns the whole mix down just
// enough instead, the same for both channels so the stereo picture holds:
//   attack   at once: a frame that would exceed the ceiling is scaled to it exactly,
//            so nothing it passes is ever at or above the ceiling (no look-ahead, so it
//            adds no latency to a sound that marks an event);
//   hold     the reduced gain is held for kHoldSeconds, longer than a cycle of the
//            lowest note the game plays, so the gain does not wobble within a waveform
//            and distort it;
//   release  then the gain returns to 1 smoothly, closing 63 % of the gap in
//            kReleaseSeconds.
// Quiet mixes pass untouched (gain 1, the samples as they were). Samples that are not
// finite (a broken voice) become silence rather than poisoning the rest.
//
// Audio thread only (the mixer's); one instance per output.
#pragma once

#include <cstddef>

namespace velmar {

class Limiter {
public:
    static constexpr float kCeiling = 0.891f;  // -1 dBFS: headroom for a device's converter
    static constexpr float kHoldSeconds = 0.012f;
    static constexpr float kReleaseSeconds = 0.15f;

    explicit Limiter(int sampleRate = 44100);

    // In place, interleaved stereo (left, right) frames.
    void process(float* frames, std::size_t count);
    float gain() const { return gain_; }  // the gain applied to the last frame, 0..1

private:
    float gain_ = 1;
    float reduction_ = 0;  // 1 - gain_
    int holdFrames_ = 0;  // frames still to hold the gain
    int holdLength_;
    float release_;  // per-frame share of the gap to 1 that closes
};

}  // namespace velmar
