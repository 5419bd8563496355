// Mixer: the command queue between the threads, the resampling sum and the limiter.
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace velmar {

Mixer::Mixer(int outputRate)
    : outputRate_(outputRate > 0 ? outputRate : 44100), limiter_(outputRate_) {}

Mixer::Command Mixer::commandOf(Kind kind, const Voice& voice) {
    Command c;
    c.kind = kind;
    c.source = voice.source;
    c.sound = voice.sound;
    c.gain[0] = voice.volume * voice.left;
    c.gain[1] = voice.volume * voice.right;
    c.pitch = voice.pitch;
    c.loop = voice.loop;
    c.position = voice.position;
    return c;
}

std::uint64_t Mixer::play(const Voice& voice) {
    Command c = commandOf(Kind::Play, voice);
    {
        std::lock_guard guard(lock_);
        c.start = ++starts_;
    }
    const std::uint64_t start = c.start;
    post(std::move(c));
    return start;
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

bool Mixer::heard(ObjectId source) const {
    return std::find(heard_.begin(), heard_.end(), source) != heard_.end();
}

void Mixer::noteTaken() {
    for (const Command& c : taken_) {
        if (c.kind != Kind::Play || !c.sound) continue;
        if (onsets_.size() == kOnsetLimit) onsets_.erase(onsets_.begin());
        onsets_.push_back(Onset{c.start, mixed_});
    }
    heard_.clear();
    for (const Playing& v : voices_) heard_.push_back(v.source);
    for (const Command& c : taken_) {
        if (c.kind == Kind::StopAll) {
            heard_.clear();
        } else if (c.kind == Kind::Stop) {
            std::erase(heard_, c.source);
        } else if (c.kind == Kind::Play && c.sound && !heard(c.source)) {
            heard_.push_back(c.source);
        }
    }
}

// Folds the command into the one already queued for its source, so the queue holds at
// most one command a source: a restart or a stop replaces whatever was queued; a
// change updates a queued start, and is moot after a queued stop. A stop or change of
// a source with no voice on the audio side only cancels what is queued for it: the
// voice it would stop never sounded, and a change has nothing to change.
void Mixer::post(Command command) {
    std::lock_guard guard(lock_);
    if (command.kind == Kind::StopAll) {
        pending_.clear();
        pending_.push_back(std::move(command));
        return;
    }
    auto queued = std::find_if(pending_.begin(), pending_.end(), [&](const Command& c) {
        return c.kind != Kind::StopAll && c.source == command.source;
    });
    if (command.kind == Kind::Stop && !heard(command.source)) {
        if (queued != pending_.end()) pending_.erase(queued);
        return;
    }
    if (queued == pending_.end()) {
        if (command.kind == Kind::Change && !heard(command.source)) return;
        pending_.push_back(std::move(command));
    } else if (command.kind != Kind::Change || queued->kind == Kind::Change) {
        *queued = std::move(command);
    } else if (queued->kind == Kind::Play) {
        std::copy(std::begin(command.gain), std::end(command.gain), std::begin(queued->gain));
        queued->pitch = command.pitch;
        queued->loop = command.loop;
    }
}

double Mixer::stepOf(float pitch, const ClipSound& sound) const {
    return static_cast<double>(pitch) * sound.sampleRate() / outputRate_;
}

void Mixer::apply(const Command& c) {
    if (c.kind == Kind::StopAll) {
        voices_.clear();
        return;
    }
    auto it = std::find_if(voices_.begin(), voices_.end(),
                           [&](const Playing& p) { return p.source == c.source; });
    switch (c.kind) {
        case Kind::Play: {
            if (!c.sound) return;
            Playing p;
            p.source = c.source;
            p.sound = c.sound;
            p.samples = &c.sound->samples();
            p.step = stepOf(c.pitch, *c.sound);
            p.position = c.position * c.sound->sampleRate();
            p.loop = c.loop;
            for (int ch = 0; ch < 2; ++ch) p.gain[ch] = p.target[ch] = c.gain[ch];
            if (it != voices_.end()) {
                *it = std::move(p);
            } else {
                voices_.push_back(std::move(p));
            }
            return;
        }
        case Kind::Change:
            if (it == voices_.end()) return;
            it->step = stepOf(c.pitch, *it->sound);
            it->loop = c.loop;
            for (int ch = 0; ch < 2; ++ch) it->target[ch] = c.gain[ch];
            it->glideLeft = kGlideFrames;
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
    if (s.empty()) return false;
    for (std::size_t f = 0; f < frames; ++f) {
        if (voice.position >= n) {
            if (!voice.loop) return false;
            voice.position = std::fmod(voice.position, n);
        }
        if (voice.glideLeft > 0) {
            for (int ch = 0; ch < 2; ++ch)
                voice.gain[ch] += (voice.target[ch] - voice.gain[ch]) / voice.glideLeft;
            --voice.glideLeft;
        }
        auto i = static_cast<std::size_t>(voice.position);
        float frac = static_cast<float>(voice.position - static_cast<double>(i));
        float a = s[i];
        float b = i + 1 < s.size() ? s[i + 1] : (voice.loop ? s[0] : 0.0f);
        float v = a + (b - a) * frac;
        out[2 * f] += v * voice.gain[0];
        out[2 * f + 1] += v * voice.gain[1];
        voice.position += voice.step;
    }
    return voice.loop || voice.position < n;
}

std::vector<Mixer::Onset> Mixer::takeOnsets() {
    std::lock_guard guard(lock_);
    std::vector<Onset> taken;
    taken.swap(onsets_);
    return taken;
}

std::uint64_t Mixer::framesMixed() const {
    std::lock_guard guard(lock_);
    return mixed_;
}

std::size_t Mixer::queued() const {
    std::lock_guard guard(lock_);
    return pending_.size();
}

void Mixer::mix(float* out, std::size_t frames) {
    {
        std::lock_guard guard(lock_);
        taken_.swap(pending_);
        noteTaken();
        mixed_ += frames;
    }
    for (const Command& c : taken_) apply(c);
    taken_.clear();  // keeps its capacity for the next swap

    std::fill(out, out + 2 * frames, 0.0f);
    std::erase_if(voices_, [&](Playing& v) { return !render(v, out, frames); });
    limiter_.process(out, frames);
}

}  // namespace velmar
