// AudioClip: a name and its (possibly not yet rendered) sound.
#include "platform/audio/audio_clip.h"

#include <stdexcept>

namespace velmar {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)) {
    // Goes through replaceSamples so its rate check covers construction too; name_ is already set
    // by then, and the error message uses it.
    replaceSamples(std::move(samples), sampleRate);
}

AudioClip::AudioClip(std::string name, ClipDescription description) : name_(std::move(name)) {
    replaceDescription(std::move(description));
}

void AudioClip::replaceSamples(std::vector<float> samples, int sampleRate) {
    if (sampleRate <= 0) {
        throw std::invalid_argument("audio clip '" + name_ + "': sample rate must be above 0");
    }
    sound_ = std::make_shared<const ClipSound>(std::move(samples), sampleRate);
}

void AudioClip::replaceDescription(ClipDescription description) {
    sound_ = std::make_shared<const ClipSound>(std::move(description), kSampleRate);
}

}  // namespace velmar
