// AudioClip: one sound the game can play, as mono float samples.
//
// Clips are shared assets: every AudioSource that plays "crash_metal" points at the
// same clip through a Handle, so a clip that goes away (a reloaded sound library that
// no longer has it) reads as empty rather than dangling. The samples themselves sit in
// a shared, immutable buffer: the mixer keeps its own reference while a voice plays, so
// the audio thread never touches the clip object (which lives in the main thread's
// object table).
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace velmar {

class AudioClip final : public Object {
public:
    static constexpr int kSampleRate = 44100;  // every synthesised clip uses this rate

    // Throws std::invalid_argument for a sample rate that is not above 0.
    AudioClip(std::string name, std::vector<float> samples, int sampleRate = kSampleRate);

    const std::string& name() const { return name_; }             // the library's key
    int sampleRate() const { return sampleRate_; }                // frames per second
    std::span<const float> samples() const { return *samples_; }  // mono, -1..1
    std::size_t frameCount() const { return samples_->size(); }
    double length() const;  // seconds
    // The sample buffer itself, for the mixer to hold while a voice plays.
    std::shared_ptr<const std::vector<float>> sharedSamples() const { return samples_; }

    // New sound for the same clip (a reload); voices already playing keep the old buffer.
    void replaceSamples(std::vector<float> samples, int sampleRate = kSampleRate);

private:
    std::string name_;
    int sampleRate_ = kSampleRate;
    std::shared_ptr<const std::vector<float>> samples_;
};

}  // namespace velmar
