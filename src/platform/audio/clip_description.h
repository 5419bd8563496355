// ClipDescription: how a sound is made, and the synthesiser that makes it.
//
// The game ships no sound files: every clip is described in content/sounds.json and
// synthesised when it is first needed (clip_sound.h), so the same description always gives the same
// samples (noise comes from a seeded generator of its own, never the game's random
// source). A clip is a sum of layers; a layer is one waveform, optionally swept in
// pitch or played as a sequence of notes, optionally low-passed, shaped by an ADSR
// envelope and placed somewhere in the clip.
//
// The JSON form (one entry of "clips" in content/sounds.json):
//   {"name": "crash_metal",               required, unique in the file
//    "about": "what the game plays it for", optional text, ignored
//    "duration": 0.6,                     seconds, above 0, at most kMaxClipSeconds
//    "gain": 0.9,                         0..4, default 1
//    "layers": [LAYER, ...]}              at least one, at most kMaxClipLayers
// LAYER:
//   {"wave": "sine" | "square" | "saw" | "triangle" | "noise",   required
//    "frequency": 220,        Hz, 1..22050: the pitch at the layer's start (oscillators)
//    "sweepTo": 55,           Hz, 1..22050: the pitch at its end (an exponential glide)
//    "notes": ["C5", "-", 660], instead of frequency: note names (C4 = middle C, sharps
//                             "#", flats "b"), "-" for a rest, or Hz; each lasts "step"
//    "step": 0.125,           seconds a note, above 0 (with notes only); a noise layer
//                             with notes sounds a burst at each note (its pitch does
//                             not matter) and keeps quiet at each rest
//    "cutoff": 1200,          Hz, 1..22050: a one-pole low-pass (noise is white without)
//    "start": 0.0,            seconds into the clip, 0..duration, default 0
//    "length": 0.3,           seconds, above 0, default to the end of the clip
//                             (a notes layer lasts its notes times step instead)
//    "gain": 0.5,             0..4, default 1
//    "seed": 7,               noise generator seed, a whole number >= 0, default the
//                             layer's index + 1
//    "envelope": {"attack": 0.01, "decay": 0.1, "sustain": 0.6, "release": 0.2}}
//                             seconds >= 0 and a level 0..1; applied to the whole layer,
//                             or to each note; default 0.005 / 0 / 1 / 0.01
// The sum is scaled by the clip's gain and clipped to -1..1.
//
// A sound file is bounded, so no file can make the game spend seconds or hundreds of
// megabytes making sounds: each clip by the limits above, the whole file by the
// clips' total length and the total length its layers render (clip_library.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

inline constexpr double kMaxClipSeconds = 30;        // a long music loop, not a song
inline constexpr std::size_t kMaxClipLayers = 16;    // the richest shipped clip has 7
inline constexpr double kMaxTotalClipSeconds = 120;  // every clip of a file: about 21 MB
inline constexpr double kMaxTotalLayerSeconds = 480;  // the rendering work of a file

enum class Waveform { Sine, Square, Saw, Triangle, Noise };

struct Envelope {
    double attack = 0.005;  // seconds from silence to full level
    double decay = 0;       // seconds from full level down to sustain
    double sustain = 1;     // level held until the release
    double release = 0.01;  // seconds to silence, ending with the layer (or note)
};

struct SoundLayer {
    Waveform wave = Waveform::Sine;
    double frequency = 440;     // Hz at the start (oscillators)
    double sweepTo = 0;         // Hz at the end; 0 keeps the frequency
    std::vector<double> notes;  // Hz per step, 0 a rest; empty: one tone
    double step = 0;            // seconds a note
    double cutoff = 0;          // low-pass corner in Hz; 0 for none
    double start = 0;           // seconds into the clip
    double length = 0;          // seconds; 0 to the end of the clip
    double gain = 1;
    std::uint32_t seed = 1;  // noise generator seed
    Envelope envelope;
};

struct ClipDescription {
    std::string name;
    double duration = 1;  // seconds
    double gain = 1;
    std::vector<SoundLayer> layers;
};

// Renders a description into mono samples (frameCountOf of them), -1..1.
std::vector<float> synthesize(const ClipDescription& clip, int sampleRate);
// How many samples synthesize makes: the duration times the rate, rounded.
std::size_t frameCountOf(const ClipDescription& clip, int sampleRate);
// The seconds of sound its layers render, all added up: the work of synthesising it.
double layerSeconds(const ClipDescription& clip);

// A description that breaks the rules above; what() is "at /pointer: expected ...".
class ClipFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads one clip entry; `where` is its JSON pointer, for messages. Throws ClipFormatError.
ClipDescription readClipDescription(const nlohmann::json& entry, const std::string& where);

// The frequency of a note name ("A4" = 440 Hz, "C#5", "Bb3"); 0 when it is not one.
double noteFrequency(std::string_view note);

}  // namespace velmar
