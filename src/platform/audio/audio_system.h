// AudioSystem: the world's audio subsystem. It keeps the list of playing sources,
// advances them once a frame and tells the current back end what to play.
//
// Playback runs on the real clock: slow motion and the pause (time scale 0) do not
// slow sounds or music. The advance is a Render hook, after the frame's updates and
// tweens, using the frame's real delta; a source started during a frame begins to
// advance on the next one, so its time() is 0 for the frame it started in. A clip that
// does not loop stops when its time reaches its length; a looping one wraps.
//
// A source starts on the back end at the moment it is played, in the middle of the
// frame if that is when its event happens (a crash at a physics contact), not at the
// frame's end.
//
// 3D sources (AudioSource::spatial) are heard from where their objects are, from the
// listener (audio_listener.h, the live camera): attenuated by distance and panned
// left or right (spatial_gains.h). Their place is worked out when they start and again
// every frame after the camera has moved, and told to the back end when it changes
// audibly; without a listener they are heard like 2D sources.
//
// The back end is a NullAudio until the window sets the device's one. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_listener.h"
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
    AudioListener& listener() { return listener_; }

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
    void placeSources();  // new places for the 3D sources playing, from the listener now
    Voice voiceOf(const AudioSource& source, const std::optional<ListenerPose>& listener) const;
    Entry* entryOf(ObjectId source);
    void drop(ObjectId source);  // the stop for a source, told to the back end

    World& world_;
    int hook_ = 0;       // the advance, at the render phase
    int startHook_ = 0;  // the back end hears each frame start
    double advancedAt_ = 0;  // real time of the last advance (the clock's own doubles)
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Entry> playing_;
    AudioListener listener_;
};

}  // namespace velmar
