// ClipSound: the samples of one clip, made the first time anything needs them.
//
// A clip described in content/sounds.json is synthesised only when it is first heard
// (or by the worker that prepares the library for a sound device, clip_library.h): a
// headless run, which never mixes, renders none, and a game window starts without
// waiting for every clip. How long the clip is follows from its description alone, so
// playback times, ends and loops are known before a single sample exists.
//
// Immutable once made, and shared: a clip, the voices playing it and the worker hold
// the same ClipSound. samples() may be called from any thread; the first caller renders
// them and any other waits for that one.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/audio/clip_description.h"

namespace velmar {

class ClipSound {
public:
    // Samples already made (mono, -1..1). Throws std::invalid_argument for a rate not
    // above 0.
    ClipSound(std::vector<float> samples, int sampleRate);
    // A description, rendered at `sampleRate` when first needed.
    ClipSound(ClipDescription description, int sampleRate);
    ClipSound(const ClipSound&) = delete;
    ClipSound& operator=(const ClipSound&) = delete;

    int sampleRate() const { return sampleRate_; }
    std::size_t frameCount() const { return frameCount_; }  // known without rendering
    double length() const;                                    // seconds

    const std::vector<float>& samples() const;  // renders them the first time
    bool rendered() const { return rendered_.load(std::memory_order_acquire); }

private:
    int sampleRate_;
    std::size_t frameCount_ = 0;
    std::optional<ClipDescription> description_;  // none when made from samples
    mutable std::once_flag once_;
    mutable std::vector<float> samples_;  // written once, under once_
    mutable std::atomic<bool> rendered_{false};
};

}  // namespace velmar
