// AudioSystem: the playing list, the frame advance and the back end hand-over.
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/audio_source.h"
#include "platform/audio/null_audio.h"

namespace velmar {

namespace {
// A change of a channel's share smaller than this is not worth telling the back end
// (about 0.02 dB); a car drifting slowly across the view still updates every frame.
constexpr float kAudibleChange = 0.002f;
}  // namespace

AudioSystem::AudioSystem(World& world)
    : world_(world),
      advancedAt_(world.time().realTime()),
      backend_(std::make_unique<NullAudio>()),
      listener_(world) {
    hook_ = world_.addHook(FramePhase::Render, [this](World&) { advance(); });
    startHook_ = world_.addHook(FramePhase::Input, [this](World& w) {
        backend_->frameStarted(w.time().realTime());
    });
}

AudioSystem::~AudioSystem() {
    world_.removeHook(hook_);
    world_.removeHook(startHook_);
}

std::unique_ptr<AudioBackend> AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<NullAudio>();
    double now = world_.time().realTime();
    const std::optional<ListenerPose> listener = listener_.pose();
    for (Entry& e : playing_) {
        if (AudioSource* s = e.source.get()) e.voice = voiceOf(*s, listener);
        backend_->stopped(e.voice, now);
        backend->started(e.voice, now);
    }
    std::swap(backend_, backend);
    return backend;
}

// The pointer leads into playing_, so adding or erasing an entry makes it invalid.
AudioSystem::Entry* AudioSystem::entryOf(ObjectId source) {
    auto it = std::find_if(playing_.begin(), playing_.end(),
                           [&](const Entry& e) { return e.source.id() == source; });
    return it == playing_.end() ? nullptr : &*it;
}

Voice AudioSystem::voiceOf(const AudioSource& source,
                           const std::optional<ListenerPose>& listener) const {
    Voice voice = source.voice();
    if (source.spatial() && listener) {
        StereoGains g =
            spatialGains(source.transform().position(), *listener, source.range());
        voice.left = g.left;
        voice.right = g.right;
    }
    return voice;
}

void AudioSystem::play(AudioSource& source) {
    Voice voice = voiceOf(source, listener_.pose());
    std::uint64_t frame = world_.time().frameCount();
    if (Entry* e = entryOf(source.id())) {
        e->voice = voice;
        e->startedFrame = frame;
    } else {
        playing_.push_back(Entry{Handle<AudioSource>(&source), voice, frame});
    }
    backend_->started(voice, world_.time().realTime());
}

void AudioSystem::change(AudioSource& source) {
    Entry* e = entryOf(source.id());
    if (!e) return;
    e->voice = voiceOf(source, listener_.pose());
    backend_->changed(e->voice, world_.time().realTime());
}

void AudioSystem::stop(AudioSource& source) {
    drop(source.id());
}

// Takes an id rather than a source, because advance() also calls it for sources that no longer
// exist.
void AudioSystem::drop(ObjectId source) {
    auto it = std::find_if(playing_.begin(), playing_.end(),
                           [&](const Entry& e) { return e.source.id() == source; });
    if (it == playing_.end()) return;
    // The voice is moved out first, since erasing destroys the entry and the back end still needs
    // to hear which voice stopped.
    Voice voice = std::move(it->voice);
    playing_.erase(it);
    backend_->stopped(voice, world_.time().realTime());
}

void AudioSystem::advance() {
    double now = world_.time().realTime();
    double delta = now - advancedAt_;
    advancedAt_ = now;
    std::uint64_t frame = world_.time().frameCount();
    // A snapshot: a source that reaches its end leaves the list as we go.
    std::vector<std::pair<Handle<AudioSource>, std::uint64_t>> due;
    due.reserve(playing_.size());
    for (const Entry& e : playing_) due.emplace_back(e.source, e.startedFrame);
    for (const auto& [handle, started] : due) {
        AudioSource* s = handle.get();
        if (!s) {
            drop(handle.id());  // gone without a stop: the back end still hears one
        } else if (started < frame && s->isPlaying()) {
            s->advance(delta);
        }
    }
    placeSources();
}

void AudioSystem::placeSources() {
    bool anySpatial = false;
    for (const Entry& e : playing_) {
        const AudioSource* s = e.source.get();
        anySpatial = anySpatial || (s && s->spatial());
    }
    if (!anySpatial) return;
    const std::optional<ListenerPose> listener = listener_.pose();
    const double now = world_.time().realTime();
    for (Entry& e : playing_) {
        const AudioSource* s = e.source.get();
        if (!s || !s->spatial()) continue;
        Voice voice = voiceOf(*s, listener);
        if (std::abs(voice.left - e.voice.left) < kAudibleChange &&
            std::abs(voice.right - e.voice.right) < kAudibleChange) {
            continue;
        }
        e.voice.left = voice.left;
        e.voice.right = voice.right;
        backend_->changed(e.voice, now);
    }
}

}  // namespace velmar
