// The mixer: voices sum, scale by volume and by their place in the stereo field,
// resample by pitch and rate, loop or end, restart, change (gliding, never stepping)
// and stop as told, render a clip only when it plays, and never reach full scale.
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace velmar {
namespace {

ObjectId idOf(std::uint32_t n) {
    return ObjectId{n, 1};
}

Voice voiceOf(std::uint32_t n, std::vector<float> samples, float volume = 1, float pitch = 1,
              bool loop = false, int rate = 44100) {
    Voice v;
    v.source = idOf(n);
    v.sound = std::make_shared<const ClipSound>(std::move(samples), rate);
    v.volume = volume;
    v.pitch = pitch;
    v.loop = loop;
    return v;
}

std::vector<float> ramp(std::size_t n) {  // 0, 0.001, 0.002, ...
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<float>(i) / 1000.0f;
    return s;
}

// The left channel of `frames` mixed frames (checking the right one matches).
std::vector<float> left(Mixer& mixer, std::size_t frames) {
    std::vector<float> out(2 * frames, 99.0f);
    mixer.mix(out.data(), frames);
    std::vector<float> l(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        EXPECT_EQ(out[2 * f], out[2 * f + 1]) << f;
        l[f] = out[2 * f];
    }
    return l;
}

// Mixes below the limiter's ceiling pass exactly; louder ones are held at it (the
// limiter's own tests say how).
TEST(Mixer, VoicesSumScaledByVolumeAndStayBelowFullScale) {
    struct Case {
        float a, volumeA, b, volumeB, heard;
    };
    const float top = Limiter::kCeiling;
    for (const Case& c : {Case{0.25f, 1, 0.5f, 1, 0.75f}, Case{0.5f, 0.5f, 0.5f, 0, 0.25f},
                          Case{0.8f, 1, 0.8f, 1, top}, Case{-0.7f, 1, -0.6f, 1, -top},
                          Case{0.9f, 1, -0.4f, 0.5f, 0.7f}}) {
        Mixer mixer;
        mixer.play(voiceOf(1, std::vector<float>(100, c.a), c.volumeA));
        mixer.play(voiceOf(2, std::vector<float>(100, c.b), c.volumeB));
        std::vector<float> l = left(mixer, 10);
        EXPECT_FLOAT_EQ(l[0], c.heard) << c.a << " " << c.b;
        EXPECT_FLOAT_EQ(l[9], c.heard);
    }
}

TEST(Mixer, PitchTwoPlaysTwiceAsFast) {
    Mixer mixer;
    mixer.play(voiceOf(1, ramp(100), 1, 2));
    std::vector<float> l = left(mixer, 60);
    for (std::size_t f = 0; f < 50; ++f)
        EXPECT_FLOAT_EQ(l[f], static_cast<float>(2 * f) / 1000.0f) << f;
    for (std::size_t f = 50; f < 60; ++f)
        EXPECT_EQ(l[f], 0.0f) << f;  // ended after half the frames
}

// A clip at half the output rate (or pitch 0.5) is stretched, with the frames between
// its samples interpolated.
TEST(Mixer, ResamplesSlowerClipsBetweenTheirSamples) {
    Mixer mixer;
    mixer.play(voiceOf(1, ramp(10), 1, 1, false, 22050));
    std::vector<float> l = left(mixer, 4);
    EXPECT_FLOAT_EQ(l[0], 0.0f);
    EXPECT_FLOAT_EQ(l[1], 0.0005f);
    EXPECT_FLOAT_EQ(l[2], 0.001f);
    EXPECT_FLOAT_EQ(l[3], 0.0015f);
}

TEST(Mixer, LoopingWrapsAcrossBuffersAndTheRestEnds) {
    Mixer mixer;
    mixer.play(voiceOf(1, ramp(100), 1, 1, true));
    mixer.play(voiceOf(2, std::vector<float>(30, 0.5f)));
    std::vector<float> first = left(mixer, 64);
    EXPECT_FLOAT_EQ(first[10], 0.51f);  // both
    EXPECT_FLOAT_EQ(first[40], 0.04f);  // the short one has ended
    std::vector<float> second = left(mixer, 64);
    EXPECT_FLOAT_EQ(second[35], 0.099f);  // frame 99 of the loop
    EXPECT_FLOAT_EQ(second[36], 0.0f);    // frame 100: back to its start
    EXPECT_FLOAT_EQ(second[40], 0.004f);
}

TEST(Mixer, RestartChangeAndStop) {
    Mixer mixer;
    mixer.play(voiceOf(1, ramp(1000)));
    left(mixer, 100);
    mixer.play(voiceOf(1, ramp(1000)));  // from the start again
    EXPECT_FLOAT_EQ(left(mixer, 1)[0], 0.0f);

    mixer.change(voiceOf(1, ramp(1000), 0.5f));  // keeps its place: frame 1 comes next
    std::vector<float> glide = left(mixer, Mixer::kGlideFrames + 10);
    EXPECT_FLOAT_EQ(glide.back(), (Mixer::kGlideFrames + 10) / 1000.0f * 0.5f);

    // The level glides from the old to the new one, without a step.
    mixer.play(voiceOf(1, std::vector<float>(2000, 0.5f)));
    left(mixer, 1);
    mixer.change(voiceOf(1, std::vector<float>(2000, 0.5f), 0.5f));
    glide = left(mixer, Mixer::kGlideFrames + 10);
    for (std::size_t f = 1; f < glide.size(); ++f) {
        EXPECT_LE(glide[f], glide[f - 1]) << f;
        EXPECT_LE(glide[f - 1] - glide[f], 0.25f / Mixer::kGlideFrames + 1e-6f) << "no step";
    }
    EXPECT_GT(glide[0], 0.49f);
    EXPECT_FLOAT_EQ(glide.back(), 0.25f);

    Voice later = voiceOf(2, ramp(1000));
    later.position = 500.0 / 44100.0;  // starts half a clip in
    mixer.play(later);
    EXPECT_FLOAT_EQ(left(mixer, 1)[0], 0.5f + 0.25f);

    mixer.stop(idOf(1));
    EXPECT_FLOAT_EQ(left(mixer, 1)[0], 0.501f);
    mixer.stopAll();
    EXPECT_EQ(left(mixer, 1)[0], 0.0f);
}

// A voice's left and right shares (its place, from the audio system) reach each
// channel from its first frame; a new place glides in like a new level.
TEST(Mixer, EachChannelHearsItsShareOfTheVoice) {
    Mixer mixer;
    Voice v = voiceOf(1, std::vector<float>(5000, 0.5f), 0.8f, 1, true);
    v.left = 0.25f;
    v.right = 1;
    mixer.play(v);
    std::vector<float> out(2 * 4);
    mixer.mix(out.data(), 4);
    EXPECT_FLOAT_EQ(out[0], 0.5f * 0.8f * 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.5f * 0.8f);

    v.left = 1;
    v.right = 0.25f;
    mixer.change(v);
    std::vector<float> later(2 * (Mixer::kGlideFrames + 1));
    mixer.mix(later.data(), Mixer::kGlideFrames + 1);
    EXPECT_GT(later[2], out[0]) << "on its way";
    EXPECT_LT(later[2], 0.4f);
    EXPECT_FLOAT_EQ(later[2 * Mixer::kGlideFrames], 0.4f);
    EXPECT_FLOAT_EQ(later[2 * Mixer::kGlideFrames + 1], 0.1f);
}

// A clip described but not rendered is rendered when a voice first mixes it; queued
// starts that nothing mixes (a headless run) leave it unrendered.
TEST(Mixer, AClipIsRenderedOnlyWhenItIsMixed) {
    ClipDescription d;
    d.name = "tone";
    d.duration = 0.1;
    SoundLayer tone;
    tone.frequency = 441;
    d.layers.push_back(tone);
    auto sound = std::make_shared<const ClipSound>(d, 44100);
    Voice v;
    v.source = idOf(1);
    v.sound = sound;

    Mixer mixer;
    for (int frame = 0; frame < 100; ++frame) mixer.play(v);  // restarted, never heard
    EXPECT_FALSE(sound->rendered());
    std::vector<float> l = left(mixer, 200);
    EXPECT_TRUE(sound->rendered());
    EXPECT_GT(*std::max_element(l.begin(), l.end()), 0.5f);
}

// What is asked between two buffers folds into one command a source, in order.
TEST(Mixer, CommandsBetweenBuffersApplyInOrder) {
    Mixer mixer;
    mixer.play(voiceOf(1, std::vector<float>(100, 0.5f)));
    mixer.change(voiceOf(1, std::vector<float>(100, 0.5f), 0.2f));
    mixer.play(voiceOf(2, std::vector<float>(100, 0.5f)));
    mixer.stop(idOf(2));
    mixer.change(voiceOf(2, std::vector<float>(100, 0.5f)));  // moot: it was stopped
    EXPECT_FLOAT_EQ(left(mixer, 1)[0], 0.1f);

    mixer.stopAll();
    mixer.play(voiceOf(3, std::vector<float>(100, 0.25f)));
    EXPECT_FLOAT_EQ(left(mixer, 1)[0], 0.25f);
}

// Sources that start and stop while nothing mixes (a headless run, restart after
// restart) leave nothing queued; a stop still reaches a voice the audio side plays,
// and one that comes after its voice ran out costs nothing.
TEST(Mixer, StartsAndStopsNobodyHeardLeaveNothingQueued) {
    Mixer mixer;
    mixer.play(voiceOf(1, std::vector<float>(1000, 0.5f)));
    mixer.play(voiceOf(2, std::vector<float>(10, 0.25f)));
    left(mixer, 20);  // voice 2 ran out
    for (std::uint32_t n = 3; n < 5000; ++n) {
        mixer.play(voiceOf(n, std::vector<float>(10, 0.25f)));
        mixer.change(voiceOf(n, std::vector<float>(10, 0.25f), 0.5f));
        mixer.stop(idOf(n));
        mixer.change(voiceOf(n + 100000, std::vector<float>(10, 0.25f)));  // never played
    }
    EXPECT_EQ(mixer.queued(), 0u);
    EXPECT_FLOAT_EQ(left(mixer, 1)[0], 0.5f);

    mixer.stop(idOf(1));
    mixer.stop(idOf(2));  // ran out before the last buffer: nothing to stop
    EXPECT_EQ(mixer.queued(), 1u);
    EXPECT_EQ(left(mixer, 1)[0], 0.0f);
    mixer.stop(idOf(1));  // already stopped on the audio side
    EXPECT_EQ(mixer.queued(), 0u);
}

// Each start is noted with the stream frame its first sample lands on: the first frame
// of the buffer that takes it. A restart before any buffer took the first start is one
// onset, the later start's; a start stopped before it was mixed has none; the notes
// nobody takes keep to the limit, the newest kept.
TEST(Mixer, OnsetsSayWhereEachStartLandsInTheStream) {
    Mixer mixer;
    std::vector<float> out(2 * 300);
    const std::uint64_t first = mixer.play(voiceOf(1, ramp(50)));
    mixer.mix(out.data(), 100);
    mixer.mix(out.data(), 300);
    const std::uint64_t second = mixer.play(voiceOf(2, ramp(50)));
    mixer.mix(out.data(), 7);
    mixer.play(voiceOf(3, ramp(50)));
    const std::uint64_t restarted = mixer.play(voiceOf(3, ramp(50)));
    mixer.play(voiceOf(4, ramp(50)));
    mixer.stop(idOf(4));
    mixer.mix(out.data(), 10);
    mixer.mix(out.data(), 10);
    EXPECT_EQ(mixer.framesMixed(), 427u);

    const std::vector<Mixer::Onset> onsets = mixer.takeOnsets();
    ASSERT_EQ(onsets.size(), 3u);
    EXPECT_EQ(onsets[0].start, first);
    EXPECT_EQ(onsets[0].frame, 0u);
    EXPECT_EQ(onsets[1].start, second);
    EXPECT_EQ(onsets[1].frame, 400u);
    EXPECT_EQ(onsets[2].start, restarted);
    EXPECT_EQ(onsets[2].frame, 407u);
    EXPECT_TRUE(mixer.takeOnsets().empty()) << "taken once";

    for (std::uint32_t n = 0; n < Mixer::kOnsetLimit + 10; ++n) {
        mixer.play(voiceOf(10 + n, ramp(5)));
        mixer.mix(out.data(), 1);
    }
    const std::vector<Mixer::Onset> kept = mixer.takeOnsets();
    ASSERT_EQ(kept.size(), Mixer::kOnsetLimit);
    EXPECT_EQ(kept.back().frame, mixer.framesMixed() - 1);
    EXPECT_EQ(kept.front().frame, mixer.framesMixed() - Mixer::kOnsetLimit);
}

}  // namespace
}  // namespace velmar
