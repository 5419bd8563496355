// AudioSystem: the world's audio subsystem. It keeps the list of playing sources,
// advances them once a frame and tells the current back end what to play.
//
// Playback runs on the real clock: slow motion and the pause (time scale 0) do not
// slow sounds or music. The advance is a Render hook, after the frame's updates and
// tweens, using the frame's real delta; a source started during a frame begins to
// advance on the next one, so its time() is 0 for the frame it started in. A clip that
// does not loop stops when its time reaches its length; a looping one wraps.
//
// The back end is a NullAudio until the window sets the device's one. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/core/handle.h"
#include "platform/core/world.h"

namespace velmar {

class AudioSource;

class AudioSystem final : public WorldExtension {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    AudioBackend& backend() { return *backend_; }  // the one in use
    // Moves playback to another back end: every playing source stops on the old one and
    // starts on the new one where it is. Null restores a NullAudio. Returns the old one.
    std::unique_ptr<AudioBackend> setBackend(std::unique_ptr<AudioBackend> backend);
    std::size_t playingCount() const { return playing_.size(); }  // sources playing now

private:
    friend class AudioSource;
    struct Entry {
        Handle<AudioSource> source;
        Voice voice;                 // as last sent to the back end
        std::uint64_t startedFrame;  // it advances from the frame after
    };

    void play(AudioSource& source);    // start or restart from its time()
    void change(AudioSource& source);  // volume, pitch or loop changed while playing
    void stop(AudioSource& source);
    void advance();  // the frame hook
    Entry* entryOf(ObjectId source);
    void drop(ObjectId source);  // the stop for a source, told to the back end

    World& world_;
    int hook_ = 0;
    double advancedAt_ = 0;  // real time of the last advance (the clock's own doubles)
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Entry> playing_;
};

}  // namespace velmar
