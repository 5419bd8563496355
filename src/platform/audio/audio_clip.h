// AudioClip: one sound the game can play, as mono float samples.
//
// Clips are shared assets: every AudioSource that plays "crash_metal" points at the
// same clip through a Handle, so a clip that goes away (a reloaded sound library that
// no longer has it) reads as empty rather than dangling. The sound itself is a shared,
// immutable ClipSound (clip_sound.h): the mixer keeps its own reference while a voice
// plays, so the audio thread never touches the clip object (which lives in the main
// thread's object table). A clip made from a description renders its samples only when
// they are first asked for; its length is known at once.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/clip_description.h"
#include "platform/audio/clip_sound.h"
#include "platform/core/object.h"

namespace velmar {

class AudioClip final : public Object {
public:
    static constexpr int kSampleRate = 44100;  // every synthesised clip uses this rate

    // Throws std::invalid_argument for a sample rate that is not above 0.
    AudioClip(std::string name, std::vector<float> samples, int sampleRate = kSampleRate);
    AudioClip(std::string name, ClipDescription description);  // rendered when first needed

    const std::string& name() const { return name_; }  // the library's key
    int sampleRate() const { return sound_->sampleRate(); }
    std::span<const float> samples() const { return sound_->samples(); }  // renders them
    std::size_t frameCount() const { return sound_->frameCount(); }      // without rendering
    double length() const { return sound_->length(); }                   // seconds
    bool rendered() const { return sound_->rendered(); }  // its samples exist yet
    // The sound itself, for the mixer to hold while a voice plays.
    std::shared_ptr<const ClipSound> sound() const { return sound_; }

    // New sound for the same clip (a reload); voices already playing keep the old one.
    void replaceSamples(std::vector<float> samples, int sampleRate = kSampleRate);
    void replaceDescription(ClipDescription description);

private:
    std::string name_;
    std::shared_ptr<const ClipSound> sound_;
};

}  // namespace velmar
