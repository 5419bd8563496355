// AudioClip: the sample buffer and its bookkeeping.
#include "platform/audio/audio_clip.h"

#include <stdexcept>

namespace velmar {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)) {
    // Goes through replaceSamples so its rate check covers construction too; name_ is already set
    // by then, and the error message uses it.
    replaceSamples(std::move(samples), sampleRate);
}

double AudioClip::length() const {
    return static_cast<double>(samples_->size()) / static_cast<double>(sampleRate_);
}

void AudioClip::replaceSamples(std::vector<float> samples, int sampleRate) {
    // Throwing before either member changes keeps the rate and the samples matched, and keeps the
    // divisor in length() above 0.
    if (sampleRate <= 0) {
        throw std::invalid_argument("audio clip '" + name_ + "': sample rate must be above 0");
    }
    sampleRate_ = sampleRate;
    samples_ = std::make_shared<const std::vector<float>>(std::move(samples));
}

}  // namespace velmar
