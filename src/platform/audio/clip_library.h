// ClipLibrary: every sound clip of the game by name, described in content/sounds.json
// (format in clip_description.h).
//
// Loading reads and checks the file; it renders no sound. A clip is synthesised when
// first heard (clip_sound.h), or before that by prepareInBackground(), which a sound
// device asks for when it opens: a worker thread renders every clip while the game
// starts, so the first crash does not wait for its clip. A headless run, which never
// mixes, synthesises nothing at all.
//
// The file is {"clips": [CLIP, ...]}; clip names are unique; the clips last at most
// kMaxTotalClipSeconds together and their layers render at most kMaxTotalLayerSeconds.
// A file that fails to read or check leaves the library as it was and returns the
// error, naming the file, the JSON location and what was expected:
//   content/sounds.json: at /clips/2/layers/0/wave: expected one of sine, square, ...
// Loading again keeps the clip objects whose names are still there (handles to them
// stay good and hear the new sound), drops the others (handles to them read empty)
// and adds the new ones.
//
// One library per process, audioClips(); main thread only, like every Object (the
// worker holds only the clips' sounds, never the clips).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/handle.h"

namespace velmar {

class ClipLibrary {
public:
    ClipLibrary() = default;
    ~ClipLibrary();  // stops and waits for the worker
    ClipLibrary(const ClipLibrary&) = delete;
    ClipLibrary& operator=(const ClipLibrary&) = delete;

    std::optional<std::string> load(const std::filesystem::path& file);  // the error, if any
    // The same for text already read; `fileName` is only used in messages.
    std::optional<std::string> parse(std::string_view text, std::string_view fileName);

    AudioClip* find(std::string_view name) const;        // null when there is none
    Handle<AudioClip> get(std::string_view name) const;  // empty when there is none
    std::vector<std::string> names() const;              // in file order
    std::size_t size() const { return clips_.size(); }
    void clear();  // every handle to a clip reads empty afterwards

    // Renders every clip not yet rendered on a worker thread; returns at once. A later
    // load or clear stops the worker (clips it did not reach render when first heard).
    void prepareInBackground();
    void waitForPreparation();  // until the worker is done (tests, benchmarks)

private:
    void stopPreparation();

    std::vector<std::unique_ptr<AudioClip>> clips_;
    std::jthread preparing_;
};

ClipLibrary& audioClips();  // the game's library

}  // namespace velmar
