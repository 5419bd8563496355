// The synthesiser and the reader of clip descriptions (format in clip_description.h).
#include "platform/audio/clip_description.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <sstream>

namespace velmar {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxNotes = 4096;
constexpr double kMaxFrequency = 22050;  // half the sample rate
constexpr double kMaxGain = 4;
constexpr double kEndSlack = 1e-6;  // seconds: rounding in start + notes x step

// ---- synthesis --------------------------------------------------------------------

// A small xorshift generator: the same seed gives the same noise on every machine.
class NoiseSource {
public:
    // Xorshift can never leave a state of 0, which would give a constant instead of noise, so seed
    // 0 is swapped for a fixed non-zero one.
    explicit NoiseSource(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    double next() {  // uniform in -1..1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }

private:
    std::uint32_t state_;
};

double waveValue(Waveform wave, double phase) {  // phase in 0..1
    switch (wave) {
        case Waveform::Sine:
            return std::sin(2.0 * std::numbers::pi * phase);
        case Waveform::Square:
            return phase < 0.5 ? 1.0 : -1.0;
        case Waveform::Saw:
            return 2.0 * phase - 1.0;
        case Waveform::Triangle:
            // Starts at 1, falls to -1 at phase 0.5 and climbs back to 1.
            return 4.0 * std::abs(phase - 0.5) - 1.0;
        case Waveform::Noise:
            break;
    }
    return 0;
}

// The envelope's level at `t` seconds into a sound of `length` seconds. A sound shorter
// than its attack plus release gets both shortened in proportion, so it still rises
// and still ends in silence.
double envelopeLevel(const Envelope& e, double t, double length) {
    double attack = e.attack;
    double release = e.release;
    // With attack 0.1, release 0.3 and a length of 0.2, k is 0.5: the attack becomes 0.05 and the
    // release 0.15, which together fill the sound exactly.
    if (attack + release > length && attack + release > 0) {
        double k = length / (attack + release);
        attack *= k;
        release *= k;
    }
    // The level before the release: up from 0 to 1, down to sustain, then flat. An attack or decay
    // of 0 fails its comparison, so neither division can be by 0.
    auto held = [&](double x) {
        if (x < attack) return x / attack;
        x -= attack;
        if (x < e.decay) return 1.0 - (1.0 - e.sustain) * x / e.decay;
        return e.sustain;
    };
    double releaseStart = length - release;
    if (release <= 0 || t < releaseStart) return held(t);
    // The release fades from the level reached at its start, not from sustain, so a release that
    // cuts into the decay begins without a jump.
    return held(releaseStart) * std::max(0.0, (length - t) / release);
}

struct Tone {
    std::size_t first = 0;  // sample index in the clip
    std::size_t count = 0;
    double from = 0;  // Hz
    double to = 0;    // Hz
};

// Layer state that runs on across the notes of a layer.
struct LayerState {
    NoiseSource noise;
    double lowPass = 0;
    double alpha = 0;  // low-pass coefficient; 0 for no filter
};

// Adds one tone on top of what is already in out, so layers and notes mix by summing. The phase
// starts at 0 for each tone, while the noise and filter carry on through state.
void renderTone(const SoundLayer& layer, const Tone& tone, int rate, LayerState& state,
                std::vector<double>& out) {
    if (tone.count == 0) return;
    double length = static_cast<double>(tone.count) / rate;
    // An exponential glide: the same musical interval every second.
    double ratio =
        tone.to > 0 ? std::pow(tone.to / tone.from, 1.0 / static_cast<double>(tone.count)) : 1.0;
    // The ratio is applied once per sample. Going from 400 to 1600 Hz in 4 samples it is about
    // 1.414, giving 400, 566, 800 and 1131; the target would fall on the sample after the last. A
    // target of 0 means no glide.
    double frequency = tone.from;
    double phase = 0;
    // The second test drops samples past the clip's end, which rounding or the reader's end slack
    // can produce.
    for (std::size_t i = 0; i < tone.count && tone.first + i < out.size(); ++i) {
        double v =
            layer.wave == Waveform::Noise ? state.noise.next() : waveValue(layer.wave, phase);
        phase += frequency / rate;
        // Wraps the phase back below 1, the range waveValue() expects, and keeps it from losing
        // precision in long tones.
        phase -= std::floor(phase);
        frequency *= ratio;
        if (state.alpha > 0) {
            // One-pole low-pass: each sample moves the output a fraction alpha of the way towards
            // the input, so fast changes are smoothed most.
            state.lowPass += state.alpha * (v - state.lowPass);
            v = state.lowPass;
        }
        double t = static_cast<double>(i) / rate;
        // The envelope is applied after the filter, so the filter's lag cannot hold the sound up
        // through the release.
        out[tone.first + i] += layer.gain * envelopeLevel(layer.envelope, t, length) * v;
    }
}

std::size_t samplesOf(double seconds, int rate) {
    return static_cast<std::size_t>(std::llround(seconds * rate));
}

void renderLayer(const ClipDescription& clip, const SoundLayer& layer, int rate,
                 std::vector<double>& out) {
    LayerState state{NoiseSource(layer.seed), 0, 0};
    // The coefficient grows with the cutoff: 1000 Hz at a rate of 44100 gives about 0.13, and
    // higher cutoffs approach 1, which would pass the input unchanged.
    if (layer.cutoff > 0)
        state.alpha = 1.0 - std::exp(-2.0 * std::numbers::pi * layer.cutoff / rate);
    if (layer.notes.empty()) {
        // Without a length of its own the layer runs to the end of the clip; layerEnd() applies
        // the same rule when the reader checks it.
        double length = layer.length > 0 ? layer.length : clip.duration - layer.start;
        std::size_t first = samplesOf(layer.start, rate);
        renderTone(layer,
                   Tone{first, samplesOf(layer.start + length, rate) - first, layer.frequency,
                        layer.sweepTo},
                   rate, state, out);
        return;
    }
    for (std::size_t k = 0; k < layer.notes.size(); ++k) {
        // The noise and filter state stand still during a rest and resume with the next note.
        if (layer.notes[k] <= 0) continue;  // a rest
        double begin = layer.start + static_cast<double>(k) * layer.step;
        std::size_t first = samplesOf(begin, rate);
        // Both ends are rounded from absolute times rather than rounding the step, so notes meet
        // without gaps and errors do not add up. With a step of 0.125 at 44100, the first two
        // notes get 5513 and 5512 samples and end at 11025.
        std::size_t end = samplesOf(begin + layer.step, rate);
        renderTone(layer, Tone{first, end - first, layer.notes[k], 0}, rate, state, out);
    }
}

// ---- reading ----------------------------------------------------------------------

std::string escapePointer(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

// Every reader below reports through this and it never returns, so the code after a failed check
// can rely on what was checked.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw ClipFormatError("at " + where + ": expected " + what);
}

std::string at(const std::string& where, const std::string& key) {
    return where + "/" + escapePointer(key);
}

// Unknown keys are errors, so a misspelt optional key fails the load instead of silently leaving
// its default. A new key must be added to the caller's list as well as read.
void checkKeys(const json& j, const std::string& where, std::initializer_list<const char*> keys) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known =
            std::any_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; });
        if (known) continue;
        std::string names;
        for (const char* k : keys) names += (names.empty() ? "" : ", ") + std::string(k);
        fail(at(where, it.key()), "one of the keys " + names);
    }
}

std::string formatNumber(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// A number in [lo, hi] (or (lo, hi] when lo is exclusive).
struct Range {
    double lo;
    double hi;
    bool loExclusive;
    std::string text() const {
        return loExclusive
                   ? "a number above " + formatNumber(lo) + " and at most " + formatNumber(hi)
                   : "a number from " + formatNumber(lo) + " to " + formatNumber(hi);
    }
    bool holds(double v) const { return (loExclusive ? v > lo : v >= lo) && v <= hi; }
};

const Range kFrequencyRange{1, kMaxFrequency, false};
const Range kGainRange{0, kMaxGain, false};
const Range kSecondsRange{0, kMaxClipSeconds, false};
const Range kPositiveSecondsRange{0, kMaxClipSeconds, true};

double readNumber(const json& j, const std::string& where, const Range& range) {
    if (!j.is_number() || !range.holds(j.get<double>())) fail(where, range.text());
    return j.get<double>();
}

// Sets `out` from obj[key] when present; returns whether it was.
bool optionalNumber(const json& obj, const char* key, const std::string& where, const Range& range,
                    double& out) {
    auto it = obj.find(key);
    // A missing key leaves out untouched, so the default already in the caller's struct stands.
    if (it == obj.end()) return false;
    out = readNumber(*it, at(where, key), range);
    return true;
}

Waveform readWave(const json& j, const std::string& where) {
    static const std::pair<const char*, Waveform> kWaves[] = {{"sine", Waveform::Sine},
                                                              {"square", Waveform::Square},
                                                              {"saw", Waveform::Saw},
                                                              {"triangle", Waveform::Triangle},
                                                              {"noise", Waveform::Noise}};
    if (j.is_string()) {
        for (const auto& [name, wave] : kWaves) {
            if (j.get_ref<const std::string&>() == name) return wave;
        }
    }
    // Reached both by unknown names and by values that are not strings.
    fail(where, "one of sine, square, saw, triangle, noise");
}

Envelope readEnvelope(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "an object with attack, decay, sustain and release");
    checkKeys(j, where, {"attack", "decay", "sustain", "release"});
    Envelope e;
    optionalNumber(j, "attack", where, kSecondsRange, e.attack);
    optionalNumber(j, "decay", where, kSecondsRange, e.decay);
    optionalNumber(j, "sustain", where, Range{0, 1, false}, e.sustain);
    optionalNumber(j, "release", where, kSecondsRange, e.release);
    return e;
}

std::vector<double> readNotes(const json& j, const std::string& where) {
    constexpr const char* what =
        "a note name (\"C4\", \"F#3\", \"Bb5\"), \"-\" for a rest, or Hz from 1 to 22050";
    if (!j.is_array() || j.empty() || j.size() > kMaxNotes)
        fail(where, "a list of 1 to 4096 notes");
    std::vector<double> notes;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const json& n = j[i];
        std::string here = where + "/" + std::to_string(i);
        if (n.is_string()) {
            const std::string& s = n.get_ref<const std::string&>();
            // A rest is stored as 0, the value renderLayer() skips. A malformed name gives 0 too,
            // so the next line tells them apart by the text.
            double f = s == "-" ? 0.0 : noteFrequency(s);
            if (s != "-" && !kFrequencyRange.holds(f)) fail(here, what);
            notes.push_back(f);
        } else if (n.is_number() && kFrequencyRange.holds(n.get<double>())) {
            notes.push_back(n.get<double>());
        } else {
            fail(here, what);
        }
    }
    return notes;
}

SoundLayer readLayer(const json& j, const std::string& where, std::size_t index) {
    if (!j.is_object()) fail(where, "a layer object with \"wave\"");
    checkKeys(j, where,
              {"wave", "frequency", "sweepTo", "notes", "step", "cutoff", "start", "length", "gain",
               "seed", "envelope"});
    SoundLayer layer;
    // The default seed follows the layer's position, starting at 1, so two noise layers without a
    // "seed" do not play identical noise.
    layer.seed = static_cast<std::uint32_t>(index + 1);
    // Checked before the lookup, because operator[] on a const json object requires the key to
    // exist.
    if (!j.contains("wave")) fail(where, "a layer with \"wave\"");
    layer.wave = readWave(j["wave"], at(where, "wave"));
    bool noise = layer.wave == Waveform::Noise;
    bool hasFrequency = optionalNumber(j, "frequency", where, kFrequencyRange, layer.frequency);
    bool hasSweep = optionalNumber(j, "sweepTo", where, kFrequencyRange, layer.sweepTo);
    bool hasNotes = j.contains("notes");
    if (hasNotes) layer.notes = readNotes(j["notes"], at(where, "notes"));
    bool hasStep = optionalNumber(j, "step", where, kPositiveSecondsRange, layer.step);
    bool hasLength = optionalNumber(j, "length", where, kPositiveSecondsRange, layer.length);
    optionalNumber(j, "cutoff", where, kFrequencyRange, layer.cutoff);
    optionalNumber(j, "start", where, kSecondsRange, layer.start);
    optionalNumber(j, "gain", where, kGainRange, layer.gain);
    if (auto it = j.find("seed"); it != j.end()) {
        // Read as 64 bits so that values beyond 32 bits are refused rather than cut down to a
        // different seed.
        if (!it->is_number_integer() || it->get<std::int64_t>() < 0 ||
            it->get<std::int64_t>() > 0xffffffffLL) {
            fail(at(where, "seed"), "a whole number from 0 to 4294967295");
        }
        layer.seed = static_cast<std::uint32_t>(it->get<std::int64_t>());
    }
    if (auto it = j.find("envelope"); it != j.end())
        layer.envelope = readEnvelope(*it, at(where, "envelope"));

    // Which keys go together.
    if (noise && (hasFrequency || hasSweep))
        fail(at(where, hasFrequency ? "frequency" : "sweepTo"),
             "no pitch on a noise layer (shape it with \"cutoff\")");
    // Equal flags mean both or neither were given; a pitched layer needs exactly one source of
    // pitch. A noise layer may have notes, which then act only as a rhythm.
    if (!noise && hasFrequency == hasNotes)
        fail(where,
             "either \"frequency\" or \"notes\" on a " + j["wave"].get<std::string>() + " layer");
    if (hasSweep && hasNotes) fail(at(where, "sweepTo"), "no sweep on a layer of notes");
    // Catches either one without the other: notes need a step to be timed, and a step has no use
    // without notes.
    if (hasNotes != hasStep) fail(where, "\"notes\" and \"step\" together");
    if (hasNotes && hasLength)
        fail(at(where, "length"), "no length on a layer of notes (it lasts its notes times step)");
    return layer;
}

// Must agree with how renderLayer() places a layer, since the reader uses it to decide whether the
// layer fits. Four notes of 0.5 from a start of 1 end at 3.
double layerEnd(const ClipDescription& clip, const SoundLayer& layer) {
    if (!layer.notes.empty())
        return layer.start + static_cast<double>(layer.notes.size()) * layer.step;
    return layer.length > 0 ? layer.start + layer.length : clip.duration;
}

}  // namespace

std::size_t frameCountOf(const ClipDescription& clip, int sampleRate) {
    return samplesOf(clip.duration, sampleRate);
}

double layerSeconds(const ClipDescription& clip) {
    double total = 0;
    for (const SoundLayer& layer : clip.layers) total += layerEnd(clip, layer) - layer.start;
    return total;
}

std::vector<float> synthesize(const ClipDescription& clip, int sampleRate) {
    std::vector<double> mix(frameCountOf(clip, sampleRate), 0.0);
    for (const SoundLayer& layer : clip.layers) renderLayer(clip, layer, sampleRate, mix);
    std::vector<float> out(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        out[i] = static_cast<float>(std::clamp(mix[i] * clip.gain, -1.0, 1.0));
    }
    return out;
}

ClipDescription readClipDescription(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "a clip object with \"name\", \"duration\" and \"layers\"");
    checkKeys(j, where, {"name", "about", "duration", "gain", "layers"});
    ClipDescription clip;
    auto name = j.find("name");
    if (name == j.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
        fail(at(where, "name"), "a clip name, a non-empty string");
    }
    clip.name = name->get<std::string>();
    if (auto about = j.find("about"); about != j.end() && !about->is_string())
        fail(at(where, "about"), "a string");
    if (!j.contains("duration")) fail(where, "a clip with \"duration\" (seconds)");
    clip.duration = readNumber(j["duration"], at(where, "duration"), kPositiveSecondsRange);
    optionalNumber(j, "gain", where, kGainRange, clip.gain);
    auto layers = j.find("layers");
    std::string layersAt = at(where, "layers");
    if (layers == j.end() || !layers->is_array() || layers->empty() ||
        layers->size() > kMaxClipLayers) {
        fail(layersAt, "a list of 1 to " + std::to_string(kMaxClipLayers) + " layers" +
                           (layers != j.end() && layers->is_array() && !layers->empty()
                                ? " (it has " + std::to_string(layers->size()) + ")"
                                : ""));
    }
    for (std::size_t i = 0; i < layers->size(); ++i) {
        std::string here = layersAt + "/" + std::to_string(i);
        SoundLayer layer = readLayer((*layers)[i], here, i);
        double end = layerEnd(clip, layer);
        if (layer.start >= clip.duration || end > clip.duration + kEndSlack) {
            fail(here, "a layer within the clip's " + formatNumber(clip.duration) +
                           " s (it runs from " + formatNumber(layer.start) + " s to " +
                           formatNumber(end) + " s)");
        }
        clip.layers.push_back(std::move(layer));
    }
    return clip;
}

// Accepts a capital letter, an optional # or b, an optional minus and one octave digit; other text
// gives 0.
double noteFrequency(std::string_view note) {
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return 0;
    // Semitones count up from C because octave numbers change at C, not at A.
    int semitone = kSemitones[note[0] - 'A'];
    std::size_t i = 1;
    if (note[i] == '#' || note[i] == 'b') {
        // May step outside 0..11, which the sum below absorbs: Cb4 is -1 and lands on B3, and B#4
        // is 12 and lands on C5.
        semitone += note[i] == '#' ? 1 : -1;
        ++i;
    }
    bool negative = i < note.size() && note[i] == '-';
    if (negative) ++i;
    // The length test comes first, so "C#" with no octave is turned down before note[i] is read
    // past its end.
    if (i + 1 != note.size() || note[i] < '0' || note[i] > '9') return 0;  // one octave digit
    int octave = (note[i] - '0') * (negative ? -1 : 1);
    // A4 gives (4 + 1) * 12 + 9 = 69 and so exactly 440 Hz; C4 gives 60, about 261.6 Hz. Each 12
    // steps double the frequency.
    int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

}  // namespace velmar
