// AudioSource played through a world: starting, restarting, stopping, ends and loops,
// the real clock, activation, and what the null back end and its mixer hear.
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/app/log.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mixer.h"
#include "platform/audio/null_audio.h"
#include "platform/core/world.h"

namespace velmar {
namespace {

using Event = NullAudio::Event;
// Frames are stepped by hand at this length, so times in the tests are frame counts over 60.
constexpr double kFrame = 1.0 / 60.0;

class AudioSourceTest : public ::testing::Test {
protected:
    // Half a second at a steady level, so the mixer's output shows the volume directly.
    AudioClip clip{"tone", std::vector<float>(AudioClip::kSampleRate / 2, 0.5f)};
    // Declared after the clip, so it is destroyed before it: the source inside the world points at
    // the clip and must not outlive it.
    World world;
    GameObject* car = world.createObject("Car");
    GameObject* speaker = world.createObject("Speaker", car);
    AudioSource* source = speaker->addComponent<AudioSource>();

    void SetUp() override { source->setClip(&clip); }
    NullAudio& null() { return dynamic_cast<NullAudio&>(world.extension<AudioSystem>().backend()); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(kFrame);
    }
    float heard() {  // the left channel from the mixer, once any glide has settled
        constexpr std::size_t kFrames = Mixer::kGlideFrames + 8;
        std::vector<float> out(2 * kFrames);
        null().mix(out.data(), kFrames);
        return out[2 * (kFrames - 1)];
    }
    std::vector<Event> events() {
        std::vector<Event> out;
        for (const auto& r : null().records()) out.push_back(r.event);
        return out;
    }
};

TEST_F(AudioSourceTest, PlayStartsFromTheStartAndAgainRestarts) {
    source->play();
    EXPECT_TRUE(source->isPlaying());
    // 12 frames of 1/60 s are 0.2 s of playback.
    frames(12);
    EXPECT_NEAR(source->time(), 0.2, 1e-9);
    source->play();
    EXPECT_EQ(source->time(), 0.0);
    frames(6);
    EXPECT_NEAR(source->time(), 0.1, 1e-9);

    // A restart is a second Play with no Stop between them, and the list of playing voices must
    // still hold one entry rather than two.
    ASSERT_EQ(events(), (std::vector<Event>{Event::Play, Event::Play}));
    const NullAudio::Record& second = null().records()[1];
    EXPECT_NEAR(second.realTime, 0.2, 1e-9);
    EXPECT_EQ(second.path, "Car/Speaker");
    EXPECT_EQ(second.clip, "tone");
    EXPECT_FLOAT_EQ(second.volume, 1.0f);
    ASSERT_EQ(null().playing().size(), 1u);
    EXPECT_TRUE(null().isPlaying("Car/Speaker"));
    EXPECT_FLOAT_EQ(heard(), 0.5f);
}

// The stop has to be visible in the source, in the records, in the list of voices and in the
// mixer's output, all without running another frame.
TEST_F(AudioSourceTest, StopEndsPlaybackEverywhere) {
    source->play();
    frames(3);
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0);
    EXPECT_EQ(events(), (std::vector<Event>{Event::Play, Event::Stop}));
    EXPECT_NEAR(null().records().back().realTime, 3 * kFrame, 1e-9);
    EXPECT_FALSE(null().isPlaying("Car/Speaker"));
    EXPECT_EQ(heard(), 0.0f);
    // The second call must not add a record, so the count stays at the one Play and one Stop.
    source->stop();  // stopping a stopped source is nothing
    EXPECT_EQ(null().records().size(), 2u);
}

TEST_F(AudioSourceTest, ClipThatDoesNotLoopStopsAtItsEndOneThatLoopsWraps) {
    source->play();
    // 29 frames are about 0.483 s, just inside the half-second clip, and two more make about 0.517
    // s. The test steps over frame 30, which falls exactly on the end, where rounding would
    // decide.
    frames(29);
    EXPECT_TRUE(source->isPlaying());
    frames(2);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(events(), (std::vector<Event>{Event::Play, Event::Stop}));
    // The end is noticed when a frame runs, so the recorded time may be off by up to one frame.
    EXPECT_NEAR(null().records().back().realTime, 0.5, kFrame + 1e-9);
    EXPECT_TRUE(null().playing().empty());

    source->setLoop(true);
    source->play();
    frames(45);  // three quarters of a second into a half-second clip
    EXPECT_TRUE(source->isPlaying());
    // 0.75 s played less one clip length of 0.5 s leaves 0.25 s.
    EXPECT_NEAR(source->time(), 0.25, 1e-6);
    EXPECT_TRUE(null().isPlaying("Car/Speaker"));
}

TEST_F(AudioSourceTest, PlaybackRunsOnRealTimeAndPitch) {
    // A scale of 0 freezes game time, yet 15 frames must still move the sound on by 0.25 s.
    world.time().setScale(0);  // the pause menu
    source->play();
    frames(15);
    EXPECT_NEAR(source->time(), 0.25, 1e-9);

    world.time().setScale(1);
    // At pitch 2 the clip is read twice as fast: 6 frames are 0.1 s of real time and 0.2 s of
    // clip.
    source->setPitch(2);
    source->play();
    frames(6);
    EXPECT_NEAR(source->time(), 0.2, 1e-9);
}

// A source started during a frame has played for none of it.
TEST_F(AudioSourceTest, StartedDuringAFrameAdvancesFromTheNext) {
    bool started = false;
    // The hook runs on every frame, so the flag is needed: a second play() would restart the clip
    // and hold its time at 0. It captures locals by reference and must not run after the test
    // returns.
    world.addHook(FramePhase::Tweens, [&](World&) {
        if (!started) source->play();
        started = true;
    });
    frames(1);
    EXPECT_EQ(source->time(), 0.0);
    frames(1);
    EXPECT_NEAR(source->time(), kFrame, 1e-9);
}

TEST_F(AudioSourceTest, DeactivatingOrDisablingStops) {
    // One way of making the source inactive, and how to undo it so that the next case starts from
    // an active source.
    struct Case {
        const char* what;
        std::function<void()> off;
        std::function<void()> on;
    };
    const std::vector<Case> cases = {
        {"object", [&] { speaker->setActive(false); }, [&] { speaker->setActive(true); }},
        {"parent", [&] { car->setActive(false); }, [&] { car->setActive(true); }},
        {"source", [&] { source->setEnabled(false); }, [&] { source->setEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source->play();
        frames(2);
        // No frame runs between this and the checks, so the Stop must reach the back end within
        // the call itself.
        c.off();
        EXPECT_FALSE(source->isPlaying());
        EXPECT_EQ(null().records().back().event, Event::Stop);
        EXPECT_FALSE(null().isPlaying("Car/Speaker"));
        c.on();
        EXPECT_FALSE(source->isPlaying());  // without playOnAwake it stays quiet
    }
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysAtEveryActivation) {
    GameObject* horn = world.createObject("Horn");
    // Switched off before the source is added, so the clip and the flag are both in place when the
    // first activation comes.
    horn->setActive(false);
    auto* other = horn->addComponent<AudioSource>();
    other->setClip(&clip);
    other->setPlayOnAwake(true);
    EXPECT_FALSE(other->isPlaying());
    horn->setActive(true);
    EXPECT_TRUE(other->isPlaying());
    frames(6);
    horn->setActive(false);
    horn->setActive(true);
    EXPECT_TRUE(other->isPlaying());
    // A new activation starts from the beginning, not from the 0.1 s reached before.
    EXPECT_EQ(other->time(), 0.0);
    EXPECT_EQ(null().records().size(), 3u);  // play, stop, play
}

// The gain is the driving code's own level (an impact's loudness, the engine's note):
// heard times the volume, and setting it never undoes a fade of the volume.
TEST_F(AudioSourceTest, GainAndVolumeMultiplyAndEachKeepsItsOwnValue) {
    source->setLoop(true);
    source->setVolume(0.5f);
    source->setGain(0.8f);
    source->play();
    EXPECT_FLOAT_EQ(heard(), 0.5f * 0.5f * 0.8f);
    for (float volume = 0.4f; volume > 0.05f; volume -= 0.1f) {  // a fade, while the gain moves
        frames(1);
        source->setVolume(volume);
        source->setGain(0.6f + volume);
        EXPECT_FLOAT_EQ(source->volume(), volume);
    }
    source->setGain(1);
    EXPECT_NEAR(heard(), 0.5f * source->volume(), 1e-6f) << "still faded";
    source->setGain(-3);
    EXPECT_EQ(source->gain(), 0.0f);
    EXPECT_EQ(heard(), 0.0f);
}

TEST_F(AudioSourceTest, VolumeChangeWhilePlayingIsHeardWithinMilliseconds) {
    source->setLoop(true);
    source->play();
    EXPECT_FLOAT_EQ(heard(), 0.5f);
    frames(1);
    source->setVolume(0.5f);
    EXPECT_FLOAT_EQ(heard(), 0.25f);
    EXPECT_FLOAT_EQ(null().playing().at(0).volume, 0.5f);
    ASSERT_EQ(events(), (std::vector<Event>{Event::Play, Event::Change}));
    EXPECT_FLOAT_EQ(null().records().back().volume, 0.5f);
    EXPECT_NEAR(null().records().back().realTime, kFrame, 1e-9);

    // A fade, a step a frame: one record with where it ended, and the mixer follows.
    for (float v : {0.4f, 0.3f, 0.2f}) {
        frames(1);
        source->setVolume(v);
    }
    ASSERT_EQ(events(), (std::vector<Event>{Event::Play, Event::Change}));
    EXPECT_FLOAT_EQ(null().records().back().volume, 0.2f);
    EXPECT_FLOAT_EQ(heard(), 0.1f);

    source->setVolume(7);  // clamped
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    EXPECT_FLOAT_EQ(heard(), 0.5f);
}

TEST_F(AudioSourceTest, RefusesToPlayWithoutAClipOrWhileInactive) {
    // Must be in place before play(), since the refusal shows up only as a log message and an
    // unchanged source.
    log::Capture log;
    source->setClip(nullptr);
    source->play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.contains("audio: Car/Speaker: cannot play, the source has no clip"));

    // With the clip back, being disabled is the only reason left to refuse, so the second message
    // can be told from the first.
    source->setClip(&clip);
    source->setEnabled(false);
    source->play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(
        log.contains("audio: Car/Speaker: cannot play, the source is inactive or disabled"));
    // A refused play must not reach the back end at all.
    EXPECT_TRUE(null().records().empty());
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheOldOne) {
    AudioClip other{"other", std::vector<float>(100, 0.1f)};
    source->play();
    // Stops playback but does not start the new clip; that takes another play().
    source->setClip(&other);
    EXPECT_FALSE(source->isPlaying());
    source->play();
    EXPECT_EQ(null().records().back().clip, "other");
}

TEST_F(AudioSourceTest, DestroyingThePlayingObjectStopsIt) {
    source->play();
    // Destroying the parent takes the speaker with it. From here on the source and speaker
    // pointers are dead, which is why the checks ask the back end and the audio system instead.
    world.destroy(car);
    frames(1);
    EXPECT_EQ(events(), (std::vector<Event>{Event::Play, Event::Stop}));
    EXPECT_TRUE(null().playing().empty());
    EXPECT_EQ(world.extension<AudioSystem>().playingCount(), 0u);
}

// The window swaps the device's back end in while music plays: it goes on from where
// it was.
TEST_F(AudioSourceTest, NewBackEndTakesOverThePlayingSources) {
    source->setLoop(true);
    source->play();
    frames(6);
    auto next = std::make_unique<NullAudio>();
    // Kept because the move below hands ownership to the audio system and leaves next empty.
    NullAudio* device = next.get();
    // The old back end is handed back to the caller, so its records can still be read after the
    // swap. The reference below is valid only while this pointer holds it.
    std::unique_ptr<AudioBackend> replaced =
        world.extension<AudioSystem>().setBackend(std::move(next));
    auto& old = dynamic_cast<NullAudio&>(*replaced);
    // The old back end is told to stop, so the sound is not left playing on both.
    EXPECT_EQ(old.records().back().event, Event::Stop);
    EXPECT_TRUE(old.playing().empty());
    ASSERT_EQ(device->playing().size(), 1u);
    EXPECT_EQ(device->playing()[0].path, "Car/Speaker");
    EXPECT_EQ(&world.extension<AudioSystem>().backend(), device);
    EXPECT_FLOAT_EQ(heard(), 0.5f);
}

}  // namespace
}  // namespace velmar
