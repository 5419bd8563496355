// AudioBackend: where the audio system sends what should be heard.
//
// The audio system (audio_system.h) tells the back end when a source starts (or
// restarts), when its volume, pitch or looping change while it plays, and when it
// stops; the back end turns that into sound. The SDL back end feeds a Mixer from its
// device callback; NullAudio (null_audio.h) records everything for headless runs and
// tests. All calls but mix() come from the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/clip_sound.h"
#include "platform/core/object.h"

namespace velmar {

// What one playing source sounds like right now.
struct Voice {
    ObjectId source;   // the AudioSource, the key of the voice
    std::string path;  // its object's path in the scene, for records and logs
    std::string clip;  // the clip's name
    std::shared_ptr<const ClipSound> sound;  // mono; its samples may not be rendered yet
    float volume = 1;  // the source's volume times its gain
    // Where the source is heard from (audio_system.h): each channel's share after
    // distance and panning; both 1 for a source heard everywhere alike (music, clicks).
    float left = 1;
    float right = 1;
    float pitch = 1;  // playback speed; 2 is an octave up and twice as fast
    bool loop = false;
    double position = 0;  // seconds into the clip where playback (re)starts
};

// Where a voice's first sample landed in the stream a device plays: what lines a
// capture of that stream up with the game's clock.
struct SoundOnset {
    std::string path;     // the source's object
    std::string clip;
    double asked = 0;     // the loop's real time when the source started
    std::uint64_t frame = 0;  // the stream's frame of its first sample, from the device's first
    int rate = 0;             // the stream's frames per second
};
using OnsetObserver = std::function<void(const SoundOnset&)>;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void started(const Voice& voice, double realTime) = 0;  // from voice.position
    // Volume, stereo place, pitch or loop.
    virtual void changed(const Voice& voice, double realTime) = 0;
    virtual void stopped(const Voice& voice, double realTime) = 0;
    // At the start of every frame of the loop (its input phase), with the loop's time.
    virtual void frameStarted(double /*realTime*/) {}
    // Interleaved stereo float frames (left, right), overwritten; the device's side.
    virtual void mix(float* out, std::size_t frames) = 0;
    // Told each onset at the start of the frame after it was mixed; a back end that
    // feeds no device has none to tell.
    virtual void setOnsetObserver(OnsetObserver /*observer*/) {}
};

}  // namespace velmar
