// EngineSound on a real car: the hum's pitch and volume follow the speed between their
// idle and top values, eased so a sudden change of speed is not a sudden change of note,
// and broken tuning is reported and clamped.
#include "platform/vehicle/engine_sound.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/log.h"
#include "platform/audio/audio_source.h"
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
        sound->idlePitch = 0.8f;
        sound->topPitch = 2;
        sound->idleVolume = 0.3f;
        sound->topVolume = 0.9f;
        sound->topPitchSpeed = 8;  // reached within a few seconds of full throttle
    }
};

TEST(EngineSoundTest, PitchAndVolumeRiseWithSpeedAndStayWithinTheirBounds) {
    EngineRig rig;
    rig.run(30);
    EXPECT_NEAR(rig.source->pitch(), 0.8f, 0.01f) << "standing: idle";
    EXPECT_NEAR(rig.source->volume(), 0.3f, 0.01f);

    rig.hold("Up");
    float lastPitch = rig.source->pitch();
    bool reachedTop = false;
    for (int frame = 0; frame < 600 && !reachedTop; ++frame) {
        rig.run(1);
        float pitch = rig.source->pitch();
        ASSERT_GE(pitch, 0.8f - 1e-5f) << "frame " << frame;
        ASSERT_LE(pitch, 2.0f + 1e-5f) << "frame " << frame;
        ASSERT_GE(pitch, lastPitch - 1e-3f) << "falls while speeding up, frame " << frame;
        ASSERT_GE(rig.source->volume(), 0.3f - 1e-5f);
        ASSERT_LE(rig.source->volume(), 0.9f + 1e-5f);
        lastPitch = pitch;
        reachedTop = pitch > 1.99f;
    }
    EXPECT_TRUE(reachedTop) << "speed " << rig.speed() << ", pitch " << lastPitch;
    EXPECT_NEAR(rig.source->volume(), 0.9f, 0.01f);
    rig.run(120);  // faster than topPitchSpeed: held at the top
    EXPECT_GT(rig.speed(), 8);
    EXPECT_LE(rig.source->pitch(), 2.0f + 1e-5f);

    // Braking to a stop brings the note back down to idle.
    rig.hold("Up", false);
    rig.hold("Space");
    rig.run(400);
    EXPECT_NEAR(rig.source->pitch(), 0.8f, 0.05f) << "speed " << rig.speed();
}

TEST(EngineSoundTest, ASuddenSpeedChangeIsEasedIn) {
    EngineRig rig;
    rig.run(30);
    rig.chassis->setVelocity(rig.car->transform().forward() * 8.0f);
    rig.run(1);
    float afterOneFrame = rig.source->pitch();
    EXPECT_GT(afterOneFrame, 0.8f);
    EXPECT_LT(afterOneFrame, 0.8f + 0.25f * (2.0f - 0.8f)) << "a frame closes only a part";
    rig.chassis->setVelocity(rig.car->transform().forward() * 8.0f);
    rig.run(1);
    EXPECT_GT(rig.source->pitch(), afterOneFrame);

    // With no easing the note jumps straight to the speed.
    EngineRig instant;
    instant.sound->smoothTime = 0;
    instant.run(30);
    instant.chassis->setVelocity(instant.car->transform().forward() * 8.0f);
    instant.run(1);
    float expected = 0.8f + (2.0f - 0.8f) * std::fabs(instant.speed()) / 8.0f;
    EXPECT_NEAR(instant.source->pitch(), std::min(2.0f, expected), 0.05f);
}

TEST(EngineSoundTest, BrokenTuningIsReportedAndClamped) {
    EngineRig rig;
    rig.sound->topPitch = 50;
    rig.sound->idleVolume = -1;
    rig.sound->topPitchSpeed = 0;  // would divide by zero
    rig.sound->smoothTime = std::nanf("");
    log::Capture log;
    rig.run(5);
    for (const char* field : {"topPitch", "idleVolume", "topPitchSpeed", "smoothTime"}) {
        EXPECT_TRUE(log.contains(field)) << field << "\n" << log.text();
    }
    EXPECT_EQ(rig.sound->topPitch, AudioSource::kMaxPitch);
    EXPECT_EQ(rig.sound->idleVolume, 0);
    EXPECT_GT(rig.sound->topPitchSpeed, 0);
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
