// Limiter (see limiter.h): instant attack, hold, smooth release, stereo-linked.
#include "platform/audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace velmar {

namespace {
constexpr float kInaudible = 1e-4f;  // a reduction of a thousandth of a decibel
}  // namespace

Limiter::Limiter(int sampleRate)
    : holdLength_(static_cast<int>(kHoldSeconds * static_cast<float>(std::max(sampleRate, 1)))),
      release_(1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(std::max(sampleRate, 1))))) {}

void Limiter::process(float* frames, std::size_t count) {
    for (std::size_t f = 0; f < count; ++f) {
        float& left = frames[2 * f];
        float& right = frames[2 * f + 1];
        if (!std::isfinite(left)) left = 0;
        if (!std::isfinite(right)) right = 0;
        const float peak = std::max(std::fabs(left), std::fabs(right));
        // The most this frame may be amplified and stay at the ceiling.
        const float allowed = peak > kCeiling ? kCeiling / peak : 1.0f;
        if (allowed <= gain_) {
            gain_ = allowed;
            reduction_ = 1.0f - allowed;
            holdFrames_ = holdLength_;
        } else if (holdFrames_ > 0) {
            --holdFrames_;
        } else if (reduction_ > 0) {
            // The reduction shrinks by a share a frame. Kept as the reduction, not the
            // gain: near 1 a float gain would round the small steps away and stall.
            reduction_ *= 1.0f - release_;
            if (reduction_ < kInaudible) reduction_ = 0;  // quiet mixes pass as they are
            if (1.0f - reduction_ > allowed) reduction_ = 1.0f - allowed;
            gain_ = 1.0f - reduction_;
        }
        left = std::clamp(left * gain_, -kCeiling, kCeiling);
        right = std::clamp(right * gain_, -kCeiling, kCeiling);
    }
}

}  // namespace velmar
