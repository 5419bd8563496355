// AudioSource: the game's side of playing a clip; the audio system does the rest.
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/app/log.h"
#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace velmar {

namespace {
float clampVolume(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
float clampPitch(float p) {
    return std::isnan(p) ? 1.0f : std::clamp(p, AudioSource::kMinPitch, AudioSource::kMaxPitch);
}
SpatialRange clampRange(SpatialRange r) {
    constexpr float kClosest = 0.01f;
    constexpr SpatialRange kDefault;
    r.nearDistance = std::isnan(r.nearDistance) ? kDefault.nearDistance
                                                : std::max(r.nearDistance, kClosest);
    r.farDistance = std::isnan(r.farDistance) ? std::max(kDefault.farDistance, r.nearDistance)
                                              : std::max(r.farDistance, r.nearDistance);
    return r;
}
}  // namespace

void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip_);
    t.field("volume", &AudioSource::volume_, {0, 1});
    t.field("pitch", &AudioSource::pitch_, {kMinPitch, kMaxPitch});
    t.field("loop", &AudioSource::loop_);
    t.field("playOnAwake", &AudioSource::playOnAwake_);
    t.field("spatial", &AudioSource::spatial_);
    t.field("nearDistance", &AudioSource::nearDistance_, {0.01, 1e6});
    t.field("farDistance", &AudioSource::farDistance_, {0.01, 1e6});
    t.control("Play", &AudioSource::play);
    t.control("Stop", &AudioSource::stop);
}

// The same clip again leaves playback alone. Another clip stops the source and does not start by
// itself; that takes a new play().
void AudioSource::setClip(Handle<AudioClip> clip) {
    if (clip == clip_) return;
    stop();
    clip_ = clip;
}

void AudioSource::setVolume(float volume) {
    // Clamped before the comparison, so asking for 1.5 on a source already at 1 counts as no
    // change and sends nothing to the back end.
    volume = clampVolume(volume);
    if (volume == volume_) return;
    volume_ = volume;
    if (playing_) world().extension<AudioSystem>().change(*this);
}

void AudioSource::setGain(float gain) {
    gain = clampVolume(gain);
    if (gain == gain_) return;
    gain_ = gain;
    if (playing_) world().extension<AudioSystem>().change(*this);
}

void AudioSource::setPitch(float pitch) {
    pitch = clampPitch(pitch);
    if (pitch == pitch_) return;
    pitch_ = pitch;
    if (playing_) world().extension<AudioSystem>().change(*this);
}

void AudioSource::setLoop(bool loop) {
    if (loop == loop_) return;
    loop_ = loop;
    if (playing_) world().extension<AudioSystem>().change(*this);
}

void AudioSource::setSpatial(bool on) {
    if (on == spatial_) return;
    spatial_ = on;
    if (playing_) world().extension<AudioSystem>().change(*this);
}

void AudioSource::setRange(SpatialRange range) {
    range = clampRange(range);
    nearDistance_ = range.nearDistance;
    farDistance_ = range.farDistance;
    if (playing_) world().extension<AudioSystem>().change(*this);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        log::warn("audio: " + gameObject().path() +
                  ": cannot play, the source is inactive or disabled");
        return;
    }
    const AudioClip* c = clip_.get();
    if (!c || c->frameCount() == 0) {
        log::warn("audio: " + gameObject().path() + ": cannot play, the source has no clip");
        return;
    }
    // Both are set before the hand-over, because the system copies time_ into the voice as its
    // start position; a restart must send 0.
    time_ = 0;
    playing_ = true;
    world().extension<AudioSystem>().play(*this);
}

void AudioSource::stop() {
    // Makes repeated stops harmless: only a source that was playing reaches the system.
    if (!playing_) return;
    playing_ = false;
    time_ = 0;
    world().extension<AudioSystem>().stop(*this);
}

// Scene files set the fields directly; out-of-range values are brought in here.
void AudioSource::awake() {
    volume_ = clampVolume(volume_);
    pitch_ = clampPitch(pitch_);
    const SpatialRange range = clampRange(this->range());
    nearDistance_ = range.nearDistance;
    farDistance_ = range.farDistance;
}

void AudioSource::onEnable() {
    if (playOnAwake_) play();
}

void AudioSource::onDisable() {
    stop();
}

Voice AudioSource::voice() const {
    Voice v;
    v.source = id();
    v.path = gameObject().path();
    if (const AudioClip* c = clip_.get()) {
        v.clip = c->name();
        v.sound = c->sound();
    }
    v.volume = volume_ * gain_;
    v.pitch = pitch_;
    v.loop = loop_;
    v.position = time_;
    return v;
}

void AudioSource::advance(double seconds) {
    const AudioClip* c = clip_.get();
    if (!c) {  // the library dropped the clip
        stop();
        return;
    }
    // Pitch is playback speed, so 0.1 real seconds at pitch 2 move 0.2 seconds through the clip.
    time_ += seconds * pitch_;
    double length = c->length();
    if (time_ < length) return;
    // A reload can leave the clip with no samples; the length test keeps fmod from dividing by 0,
    // and such a source stops even when it loops.
    if (loop_ && length > 0) {
        // Keeps the overshoot so the loop stays in step: in a 2 second clip, 2.15 wraps to 0.15.
        time_ = std::fmod(time_, length);
    } else {
        stop();
    }
}

}  // namespace velmar
