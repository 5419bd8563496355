// Clip synthesis: the same description always gives the same sound, of the right
// length, pitch and shape, and every clip the game ships loads and makes a sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/clip_description.h"
#include "platform/audio/clip_library.h"

namespace velmar {
namespace {

// Frame indices written out below, such as 4410 and 13230, assume this is 44100; a quarter second
// coming out as 11025 frames checks it.
constexpr int kRate = AudioClip::kSampleRate;

// Everything but the name, duration and single layer keeps its default, so a test that needs
// another overall gain sets it on the result.
ClipDescription oneLayer(SoundLayer layer, double duration = 1.0) {
    ClipDescription d;
    d.name = "test";
    d.duration = duration;
    d.layers.push_back(layer);
    return d;
}

// Upward zero crossings in [from, to) seconds: one per cycle of a tone.
int cyclesIn(const std::vector<float>& s, double from, double to) {
    // Counting needs a negative sample just before a non-negative one, so a tone that starts at
    // zero and rises adds nothing for its first cycle. The end is cut to the clip's length, and a
    // window wholly past the end counts 0.
    int n = 0;
    auto a = static_cast<std::size_t>(from * kRate);
    auto b = std::min(s.size(), static_cast<std::size_t>(to * kRate));
    for (std::size_t i = a + 1; i < b; ++i) n += (s[i - 1] < 0 && s[i] >= 0) ? 1 : 0;
    return n;
}

// Largest absolute sample in [from, to), cut to the clip's length. An empty range gives 0, which
// would satisfy a check for silence, so the window has to lie inside the clip.
float peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float p = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

TEST(Synthesis, SameDescriptionSameSamplesAndSeedsMatter) {
    SoundLayer noise;
    noise.wave = Waveform::Noise;
    noise.cutoff = 2000;
    SoundLayer saw;
    saw.wave = Waveform::Saw;
    saw.frequency = 300;
    saw.sweepTo = 60;
    ClipDescription d = oneLayer(noise, 0.3);
    d.layers.push_back(saw);

    std::vector<float> first = synthesize(d, kRate);
    // Samples are compared exactly, with no tolerance: the noise has to repeat bit for bit, not
    // just sound alike.
    EXPECT_EQ(first, synthesize(d, kRate));
    // Layer 0 is the noise; the saw stays as it was, so a difference can come only from the seed.
    d.layers[0].seed = 99;
    EXPECT_NE(first, synthesize(d, kRate));
}

TEST(Synthesis, LengthFollowsDurationAndRate) {
    SoundLayer tone;
    tone.frequency = 440;
    EXPECT_EQ(synthesize(oneLayer(tone, 0.25), kRate).size(), 11025u);
    // 0.25 s at 22050 Hz is 5512.5 frames, and the half frame goes up to 5513 instead of being cut
    // off.
    EXPECT_EQ(synthesize(oneLayer(tone, 0.25), 22050).size(), 5513u);

    ClipLibrary library;
    ASSERT_EQ(library.parse(R"({"clips": [{"name": "quarter", "duration": 0.25,
                                          "layers": [{"wave": "sine", "frequency": 440}]}]})",
                            "sounds.json"),
              std::nullopt);
    const AudioClip* clip = library.find("quarter");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->sampleRate(), 44100);
    EXPECT_EQ(clip->frameCount(), 11025u);
    EXPECT_DOUBLE_EQ(clip->length(), 0.25);
}

TEST(Synthesis, PitchAndSweepAreHeard) {
    SoundLayer tone;
    tone.frequency = 441;
    std::vector<float> steady = synthesize(oneLayer(tone), kRate);
    // At 441 Hz a cycle is exactly 100 samples; the tolerance of 1 covers a crossing that falls on
    // the edge of the window.
    EXPECT_NEAR(cyclesIn(steady, 0, 1), 441, 1);

    tone.frequency = 200;
    tone.sweepTo = 800;  // two octaves up over the second
    std::vector<float> sweep = synthesize(oneLayer(tone), kRate);
    EXPECT_NEAR(cyclesIn(sweep, 0, 0.1), 21, 2);  // about 200 Hz x 2^(0.05 x 2)
    EXPECT_NEAR(cyclesIn(sweep, 0.9, 1), 75, 2);  // about 800 Hz x 2^(-0.05 x 2)
}

// Every waveform rises from silence, reaches its level and fades out by the end.
TEST(Synthesis, EnvelopeStartsAndEndsNearSilence) {
    for (Waveform wave :
         {Waveform::Sine, Waveform::Square, Waveform::Saw, Waveform::Triangle, Waveform::Noise}) {
        SoundLayer layer;
        layer.wave = wave;
        layer.frequency = 330;
        // The sustain window checked below runs from 0.2 s to about 0.245 s. That is past the
        // first two stages, which take 0.07 s together, and before the last 0.1 s of the clip, so
        // only the level 0.5 applies there.
        layer.envelope = Envelope{0.02, 0.05, 0.5, 0.1};
        std::vector<float> s = synthesize(oneLayer(layer, 0.5), kRate);
        SCOPED_TRACE(static_cast<int>(wave));
        EXPECT_LT(std::abs(s.front()), 0.01f);
        EXPECT_LT(peak(s, s.size() - 20, s.size()), 0.01f);
        EXPECT_GT(peak(s, 0, s.size() / 2), 0.45f);              // reached its level
        EXPECT_LT(peak(s, kRate / 5, kRate / 5 + 2000), 0.55f);  // held at sustain 0.5
    }
}

TEST(Synthesis, NotesSoundInTheirStepsAndRestsAreSilent) {
    SoundLayer melody;
    melody.wave = Waveform::Square;
    // A frequency of 0 is a rest. noteFrequency also gives 0 for text that is not a note, so a
    // misspelt name here would turn into silence.
    melody.notes = {noteFrequency("A4"), 0, noteFrequency("A5")};
    // Each step is 4410 frames, so the three fill 0.3 s and leave the last 0.1 s, from frame
    // 13230, without a note.
    melody.step = 0.1;
    std::vector<float> s = synthesize(oneLayer(melody, 0.4), kRate);
    EXPECT_GT(peak(s, 0, 4410), 0.9f);
    EXPECT_EQ(peak(s, 4410, 8820), 0.0f);  // the rest
    EXPECT_NEAR(cyclesIn(s, 0.2, 0.3), 88, 2);
    EXPECT_EQ(peak(s, 13230, s.size()), 0.0f);  // after the last note
}

TEST(Synthesis, LoudSumsAreClippedToFullScale) {
    SoundLayer square;
    square.wave = Waveform::Square;
    square.frequency = 100;
    square.gain = 4;
    ClipDescription d = oneLayer(square, 0.2);
    // The two gains multiply to 8, far over full scale, so both extremes must land exactly on the
    // limits.
    d.gain = 2;
    std::vector<float> s = synthesize(d, kRate);
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 1.0f);
    EXPECT_EQ(*std::min_element(s.begin(), s.end()), -1.0f);
}

TEST(Synthesis, NoteNames) {
    struct Case {
        const char* name;
        double hz;  // 0: not a note
    };
    // A-1 is five octaves under A4: 440 / 32 = 13.75. The rejected names have an unknown letter,
    // no octave, a two-digit octave or a lower-case letter.
    for (const Case& c : {Case{"A4", 440}, Case{"C4", 261.626}, Case{"C#5", 554.365},
                          Case{"Bb3", 233.082}, Case{"A-1", 13.75}, Case{"H4", 0}, Case{"C", 0},
                          Case{"C10", 0}, Case{"a4", 0}, Case{"C#", 0}}) {
        EXPECT_NEAR(noteFrequency(c.name), c.hz, 0.01) << c.name;
    }
}

TEST(Synthesis, EveryShippedClipLoadsAndSounds) {
    ClipLibrary library;
    // The macro has to be a string literal, since it is joined to the file name at compile time.
    ASSERT_EQ(library.load(VELMAR_CONTENT_DIR "/sounds.json"), std::nullopt);
    for (const char* name : {"crash_metal", "crash_glass", "crash_thud", "crash_scrape",
                             "nitro_whoosh", "nitro_pickup", "engine_loop", "win_jingle",
                             "button_click", "coin", "music_menu", "music_race"}) {
        EXPECT_NE(library.find(name), nullptr) << name;
    }
    // Walks what the library really holds, so clips missing from the list above are checked too.
    for (const std::string& name : library.names()) {
        const AudioClip* clip = library.find(name);
        // Stops on an empty clip, because the frame count divides the energy below.
        ASSERT_GT(clip->frameCount(), 0u) << name;
        double energy = 0;
        for (float v : clip->samples()) {
            ASSERT_TRUE(std::isfinite(v) && v >= -1.0f && v <= 1.0f) << name;
            energy += static_cast<double>(v) * v;
        }
        // The root mean square over the whole clip: one loud click in a long silence would not
        // pass.
        EXPECT_GT(std::sqrt(energy / static_cast<double>(clip->frameCount())), 0.02) << name;
    }
}

}  // namespace
}  // namespace velmar
