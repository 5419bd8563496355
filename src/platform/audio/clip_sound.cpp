// ClipSound: samples given, or rendered from a description on first use.
#include "platform/audio/clip_sound.h"

#include <stdexcept>

namespace velmar {

namespace {
int checkedRate(int sampleRate) {
    if (sampleRate <= 0) throw std::invalid_argument("audio clip: sample rate must be above 0");
    return sampleRate;
}
}  // namespace

ClipSound::ClipSound(std::vector<float> samples, int sampleRate)
    : sampleRate_(checkedRate(sampleRate)), frameCount_(samples.size()) {
    samples_ = std::move(samples);
    std::call_once(once_, [] {});  // nothing is left to make
    rendered_.store(true, std::memory_order_release);
}

ClipSound::ClipSound(ClipDescription description, int sampleRate)
    : sampleRate_(checkedRate(sampleRate)),
      frameCount_(frameCountOf(description, sampleRate)),
      description_(std::move(description)) {}

double ClipSound::length() const {
    return static_cast<double>(frameCount_) / static_cast<double>(sampleRate_);
}

const std::vector<float>& ClipSound::samples() const {
    std::call_once(once_, [this] {
        samples_ = synthesize(*description_, sampleRate_);
        rendered_.store(true, std::memory_order_release);
    });
    return samples_;
}

}  // namespace velmar
