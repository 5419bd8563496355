// AudioSource: plays one clip at a time from an object: a crash, the engine's loop,
// the menu music. Registered as "AudioSource".
//
// Scene fields: "clip" (a clip name, see audio_clip_field.h), "volume" 0..1 (default
// 1), "pitch" (default 1; 0.05..8), "loop" (default false), "playOnAwake" (default
// false: plays each time the source becomes active and enabled), "spatial" (default
// false: heard alike everywhere, as music and clicks are; true: a 3D source, heard
// from where its object is, attenuated and panned from the live camera, see
// audio_system.h), "nearDistance" (m, default 8: full level within it) and
// "farDistance" (m, default 150: silent beyond it) for a 3D source. Controls "Play" and
// "Stop" for scene bindings (a button's click sound).
//
// play() starts the clip from the beginning, also when it already plays. Playback runs
// in real time (see audio_system.h); a clip that does not loop stops at its end.
// Deactivating the object or disabling the source stops it. Volume, pitch and loop
// changes while playing are heard at once (the game tweens the volume for fades).
// A source that is inactive, disabled or has no clip refuses to play with a log line.
#pragma once

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_clip_field.h"
#include "platform/audio/spatial_gains.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {

class AudioSource : public Behaviour {  // registered as "AudioSource"
public:
    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 8.0f;

    static void reflect(TypeBuilder<AudioSource>& t);  // fields and control operations

    Handle<AudioClip> clip() const { return clip_; }
    void setClip(Handle<AudioClip> clip);  // a source playing another clip stops first

    float volume() const { return volume_; }
    void setVolume(float volume);  // clamped to 0..1
    // A second level, set by the code that drives the source (an impact's loudness, the
    // engine's note), heard multiplied with the volume. The volume stays the scene's and
    // the fades': a fade to silence is not undone by the next frame's engine level.
    float gain() const { return gain_; }
    void setGain(float gain);  // clamped to 0..1; 1 at first
    float pitch() const { return pitch_; }
    void setPitch(float pitch);  // clamped to kMinPitch..kMaxPitch
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool on) { playOnAwake_ = on; }
    bool spatial() const { return spatial_; }
    void setSpatial(bool on);
    SpatialRange range() const { return SpatialRange{nearDistance_, farDistance_}; }
    void setRange(SpatialRange range);  // near at least 0.01 m, far at least near

    void play();  // from the start; also the "Play" control
    void stop();  // also the "Stop" control
    bool isPlaying() const { return playing_; }
    double time() const { return time_; }  // seconds into the clip

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class AudioSystem;
    Voice voice() const;           // what the back end should hear now
    void advance(double seconds);  // real seconds passed; stops at the clip's end

    Handle<AudioClip> clip_;
    float volume_ = 1;
    float gain_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool playOnAwake_ = false;
    bool spatial_ = false;
    float nearDistance_ = SpatialRange{}.nearDistance;
    float farDistance_ = SpatialRange{}.farDistance;
    bool playing_ = false;
    double time_ = 0;
};

}  // namespace velmar
