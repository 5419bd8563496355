// Mixer: the command queue between the threads and the resampling sum.
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace velmar {

// apply() divides by this rate, so zero or a negative value falls back to 44100.
Mixer::Mixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 44100) {}

Mixer::Command Mixer::commandOf(Kind kind, const Voice& voice) {
    // The values follow the declaration order of Command's fields. Position stays in seconds here
    // and is turned into clip frames by apply().
    return Command{kind,         voice.source, voice.samples, voice.sampleRate,
                   voice.volume, voice.pitch,  voice.loop,    voice.position};
}

void Mixer::play(const Voice& voice) {
    post(commandOf(Kind::Play, voice));
}

void Mixer::change(const Voice& voice) {
    post(commandOf(Kind::Change, voice));
}

void Mixer::stop(ObjectId source) {
    // Only kind and source matter for a stop; the other fields keep their defaults.
    Command c;
    c.kind = Kind::Stop;
    c.source = source;
    post(std::move(c));
}

void Mixer::stopAll() {
    Command c;
    c.kind = Kind::StopAll;
    post(std::move(c));
}

// Folds the command into the one already queued for its source, so the queue holds at
// most one command a source: a restart or a stop replaces whatever was queued; a
// change updates a queued start, and is moot after a queued stop.
void Mixer::post(Command command) {
    std::lock_guard guard(lock_);
    // Everything queued earlier is pointless once all voices stop. Commands posted afterwards line
    // up behind this one, so StopAll followed by a play silences the old voices and then starts
    // the new one.
    if (command.kind == Kind::StopAll) {
        pending_.clear();
        pending_.push_back(std::move(command));
        return;
    }
    // StopAll is skipped because its source field carries no meaning and it must not be
    // overwritten by a later command.
    auto queued = std::find_if(pending_.begin(), pending_.end(), [&](const Command& c) {
        return c.kind != Kind::StopAll && c.source == command.source;
    });
    if (queued == pending_.end()) {
        pending_.push_back(std::move(command));
    } else if (command.kind != Kind::Change || queued->kind == Kind::Change) {
        *queued = std::move(command);
    } else if (queued->kind == Kind::Play) {
        // The queued command stays a Play and keeps its samples and start position. A start at
        // volume 1 followed by a change to 0.5 reaches the audio side as one start at 0.5.
        queued->volume = command.volume;
        queued->pitch = command.pitch;
        queued->loop = command.loop;
    }
}

void Mixer::apply(const Command& c) {
    if (c.kind == Kind::StopAll) {
        voices_.clear();
        return;
    }
    auto it = std::find_if(voices_.begin(), voices_.end(),
                           [&](const Playing& p) { return p.source == c.source; });
    // Clip frames to advance per output frame: a 22050 Hz clip at pitch 1.5 with 44100 Hz output
    // gives 0.75.
    double step = static_cast<double>(c.pitch) * c.sampleRate / outputRate_;
    switch (c.kind) {
        case Kind::Play: {
            Playing p{c.source, c.samples, step, c.position * c.sampleRate, c.volume, c.loop};
            // render() dereferences the samples unchecked, so a voice without them must not enter
            // the list.
            if (!p.samples) return;
            if (it != voices_.end()) {
                *it = std::move(p);
            } else {
                voices_.push_back(std::move(p));
            }
            return;
        }
        // Samples and position are left alone, so the sound goes on from where it is.
        case Kind::Change:
            if (it == voices_.end()) return;
            it->step = step;
            it->volume = c.volume;
            it->loop = c.loop;
            return;
        case Kind::Stop:
            if (it != voices_.end()) voices_.erase(it);
            return;
        case Kind::StopAll:
            return;
    }
}

bool Mixer::render(Playing& voice, float* out, std::size_t frames) const {
    const std::vector<float>& s = *voice.samples;
    const double n = static_cast<double>(s.size());
    // Leaves before the loop, where fmod by a length of zero would give no usable position.
    if (s.empty()) return false;
    for (std::size_t f = 0; f < frames; ++f) {
        if (voice.position >= n) {
            if (!voice.loop) return false;
            // fmod rather than one subtraction, since a start position or a large step can lie
            // several lengths past the end: 250 in a clip of 100 frames becomes 50.
            voice.position = std::fmod(voice.position, n);
        }
        auto i = static_cast<std::size_t>(voice.position);
        float frac = static_cast<float>(voice.position - static_cast<double>(i));
        float a = s[i];
        // After the last sample a looping voice blends towards its first one and any other voice
        // towards silence. Between samples 0.4 and 0.8, a fraction of 0.25 gives 0.5.
        float b = i + 1 < s.size() ? s[i + 1] : (voice.loop ? s[0] : 0.0f);
        float v = (a + (b - a) * frac) * voice.volume;
        out[2 * f] += v;
        out[2 * f + 1] += v;
        voice.position += voice.step;
    }
    // A clip that ends exactly with the buffer is dropped now instead of lingering until the next
    // mix.
    return voice.loop || voice.position < n;
}

void Mixer::mix(float* out, std::size_t frames) {
    {
        std::lock_guard guard(lock_);
        // taken_ was emptied by the previous mix, so the swap hands the main thread an empty queue
        // and the lock is held only briefly.
        taken_.swap(pending_);
    }
    for (const Command& c : taken_) apply(c);
    taken_.clear();  // keeps its capacity for the next swap

    std::fill(out, out + 2 * frames, 0.0f);
    // The predicate does the mixing: erase_if calls it once per voice, adding that voice to the
    // buffer and removing it if it ended.
    std::erase_if(voices_, [&](Playing& v) { return !render(v, out, frames); });
    // Clamped only after the sum is complete, so loud voices can still cancel each other; 0.8 +
    // 0.7 comes out as 1.
    for (std::size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace velmar
