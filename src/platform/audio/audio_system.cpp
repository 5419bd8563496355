// AudioSystem: the playing list, the frame advance and the back end hand-over.
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <utility>

#include "platform/audio/audio_source.h"
#include "platform/audio/null_audio.h"

namespace velmar {

// advancedAt_ starts at the current real time, so the first delta does not include time that
// passed before this system existed.
AudioSystem::AudioSystem(World& world)
    : world_(world), advancedAt_(world.time().realTime()), backend_(std::make_unique<NullAudio>()) {
    hook_ = world_.addHook(FramePhase::Render, [this](World&) { advance(); });
}

AudioSystem::~AudioSystem() {
    // The hook's lambda holds this, so it must not outlive the system.
    world_.removeHook(hook_);
}

std::unique_ptr<AudioBackend> AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<NullAudio>();
    double now = world_.time().realTime();
    for (Entry& e : playing_) {
        // The stored voice still has the position it was last sent with; a fresh one carries the
        // current time, so the new back end picks up mid-clip. A source that is gone keeps its
        // last voice.
        if (AudioSource* s = e.source.get()) e.voice = s->voice();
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

void AudioSystem::play(AudioSource& source) {
    Voice voice = source.voice();
    std::uint64_t frame = world_.time().frameCount();
    // A restart reuses its entry, so a source is listed once. The back end then gets a second
    // started() with no stopped() between, and the new startedFrame holds the advance back again.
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
    e->voice = source.voice();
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
            // A source started in frame 10 is skipped in frame 10 and first advanced in frame 11.
            // The isPlaying() test passes over sources stopped since the snapshot was taken.
            s->advance(delta);
        }
    }
}

}  // namespace velmar
