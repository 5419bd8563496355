// EngineSound on a real car: the note climbs through each gear and drops at each change
// up, changes down a little lower on the way back, idles standing still, eases sudden
// speed changes, drives the source's gain and never its volume, and broken tuning is
// reported and clamped.
#include "platform/vehicle/engine_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/app/log.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio.h"
#include "vehicle/car_rig.h"

namespace velmar {
namespace {

using test::CarRig;

struct EngineRig : CarRig {
    AudioSource* source = nullptr;
    EngineSound* sound = nullptr;
    EngineRig() {
        source = world.createObject("Engine", world.createObject("Sounds", car))
                     ->addComponent<AudioSource>();
        sound = car->addComponent<EngineSound>();
        sound->source = source;
        sound->idlePitch = 1;
        sound->topPitch = 2.2f;
        sound->idleVolume = 0.3f;
        sound->topVolume = 0.9f;
        sound->topPitchSpeed = 12;  // reached within a few seconds of full throttle
        sound->gears = 4;
    }
};

// Full throttle from a standstill, then braking to a stop: a frame-by-frame record of
// the note shows the gear changes as drops, and a rise between them.
TEST(EngineSoundTest, TheNoteClimbsThroughEachGearAndDropsAtEachChange) {
    EngineRig rig;
    rig.run(30);
    EXPECT_FLOAT_EQ(rig.source->pitch(), 1) << "standing: idle";
    EXPECT_NEAR(rig.source->gain(), 0.3f, 1e-3f);
    EXPECT_FLOAT_EQ(rig.source->volume(), 1) << "the volume is not the engine's to set";

    rig.hold("Up");
    std::vector<int> changesAt;  // the gear after each drop of the note
    float lastPitch = rig.source->pitch();
    int lastGear = 0;
    for (int frame = 0; frame < 900 && rig.speed() < 14; ++frame) {
        rig.run(1);
        const float pitch = rig.source->pitch();
        ASSERT_GE(pitch, 1 - 1e-5f) << "frame " << frame;
        ASSERT_LE(pitch, 2.2f + 1e-5f) << "frame " << frame;
        if (rig.sound->gear() != lastGear) {
            EXPECT_EQ(rig.sound->gear(), lastGear + 1) << "one gear at a time, upwards";
            EXPECT_LT(pitch, lastPitch - 0.3f) << "a change up is heard as a drop";
            EXPECT_GT(lastPitch, 2.0f) << "changed near the top of the gear";
            changesAt.push_back(rig.sound->gear());
        } else {
            EXPECT_GE(pitch, lastPitch - 1e-3f) << "rising within a gear, frame " << frame;
        }
        lastPitch = pitch;
        lastGear = rig.sound->gear();
    }
    EXPECT_EQ(changesAt, (std::vector<int>{1, 2, 3})) << "speed " << rig.speed();
    rig.run(60);  // past topPitchSpeed: held at the top
    EXPECT_FLOAT_EQ(rig.source->pitch(), 2.2f);
    EXPECT_NEAR(rig.source->gain(), 0.9f, 1e-3f);

    // Braking: back down through the gears, each change down below where it changed up.
    rig.hold("Up", false);
    rig.hold("Space");
    lastGear = rig.sound->gear();
    for (int frame = 0; frame < 900 && rig.sound->gear() > 0; ++frame) {
        rig.run(1);
        if (rig.sound->gear() < lastGear) {
            EXPECT_LT(rig.sound->heardSpeed(), rig.sound->gearTopSpeed(rig.sound->gear()) * 0.9f);
            lastGear = rig.sound->gear();
        }
    }
    rig.run(400);
    EXPECT_NEAR(rig.source->pitch(), 1, 0.05f) << "speed " << rig.speed();
    EXPECT_EQ(rig.sound->gear(), 0);
}

TEST(EngineSoundTest, ASuddenSpeedChangeIsEasedIn) {
    EngineRig rig;
    rig.sound->gears = 1;  // one gear: the note is the speed's alone
    rig.run(30);
    rig.chassis->setVelocity(rig.car->transform().forward() * 10.0f);
    rig.run(1);
    const float afterOneFrame = rig.sound->heardSpeed();
    EXPECT_GT(afterOneFrame, 0);
    EXPECT_LT(afterOneFrame, 0.25f * 10) << "a frame closes only a part";
    rig.chassis->setVelocity(rig.car->transform().forward() * 10.0f);
    rig.run(1);
    EXPECT_GT(rig.sound->heardSpeed(), afterOneFrame);

    // With no easing the note jumps straight to the speed.
    EngineRig instant;
    instant.sound->gears = 1;
    instant.sound->smoothTime = 0;
    instant.run(30);
    instant.chassis->setVelocity(instant.car->transform().forward() * 10.0f);
    instant.run(1);
    EXPECT_NEAR(instant.source->pitch(), 2.2f * std::fabs(instant.speed()) / 12, 0.05f);
}

// Paused, the engine is not heard (the mix falls silent), and when the game goes on
// it sounds again at the note it had.
TEST(EngineSoundTest, SilentWhilePausedAndBackOnResume) {
    EngineRig rig;
    AudioClip hum{"hum", std::vector<float>(AudioClip::kSampleRate, 0.5f)};
    rig.source->setClip(&hum);
    rig.source->setLoop(true);
    rig.source->play();
    ASSERT_TRUE(rig.accelerateTo(6));
    rig.run(1);
    auto& null = dynamic_cast<NullAudio&>(rig.world.extension<AudioSystem>().backend());
    // The loudest of a buffer of the mix, after the level's glide has settled.
    auto loudness = [&null] {
        std::vector<float> out(2 * 2048);
        null.mix(out.data(), 2048);
        float peak = 0;
        for (std::size_t i = out.size() / 2; i < out.size(); ++i)
            peak = std::max(peak, std::fabs(out[i]));
        return peak;
    };
    const float driving = loudness();
    const float gain = rig.source->gain();
    const float pitch = rig.source->pitch();
    ASSERT_GT(driving, 0.1f);

    rig.world.time().setScale(0);
    rig.run(30);
    EXPECT_EQ(rig.source->gain(), 0);
    EXPECT_TRUE(rig.source->isPlaying()) << "the loop keeps its place";
    EXPECT_EQ(loudness(), 0);

    rig.world.time().setScale(1);
    rig.run(1);
    EXPECT_NEAR(rig.source->gain(), gain, 0.02f);
    EXPECT_NEAR(rig.source->pitch(), pitch, 0.05f);
    EXPECT_NEAR(loudness(), driving, 0.02f);
}

TEST(EngineSoundTest, BrokenTuningIsReportedAndClamped) {
    EngineRig rig;
    rig.sound->topPitch = 50;
    rig.sound->idleVolume = -1;
    rig.sound->topPitchSpeed = 0;  // would divide by zero
    rig.sound->smoothTime = std::nanf("");
    rig.sound->gears = 0;
    log::Capture log;
    rig.run(5);
    for (const char* field : {"topPitch", "idleVolume", "topPitchSpeed", "smoothTime", "gears"}) {
        EXPECT_TRUE(log.contains(field)) << field << "\n" << log.text();
    }
    EXPECT_EQ(rig.sound->topPitch, AudioSource::kMaxPitch);
    EXPECT_EQ(rig.sound->idleVolume, 0);
    EXPECT_GT(rig.sound->topPitchSpeed, 0);
    EXPECT_EQ(rig.sound->gears, 1);
    EXPECT_TRUE(std::isfinite(rig.source->pitch()));
    EXPECT_TRUE(std::isfinite(rig.sound->heardSpeed()));

    // No car above it: it says so and idles.
    World world;
    auto* source = world.createObject("Engine")->addComponent<AudioSource>();
    auto* lonely = source->gameObject().addComponent<EngineSound>();
    lonely->source = source;
    log::Capture missing;
    world.runFrame(1.0 / 60);
    EXPECT_TRUE(missing.contains("no CarController")) << missing.text();
    EXPECT_FLOAT_EQ(source->pitch(), lonely->idlePitch);
}

}  // namespace
}  // namespace velmar
