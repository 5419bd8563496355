// 3D sound: attenuation by distance and constant-power panning, and what the mixer
// makes of a 3D source heard from the live camera as it moves, as the view switches,
// and with no camera at all.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio.h"
#include "platform/audio/spatial_gains.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"

namespace velmar {
namespace {

TEST(SpatialGains, DistanceKeepsFullLevelNearbyThenHalvesWithEachDoublingAndEndsInSilence) {
    const SpatialRange range{5, 100};
    struct Case {
        float distance, gain;
    };
    for (const Case& c : {Case{0, 1}, Case{3, 1}, Case{5, 1}, Case{10, 0.5f}, Case{20, 0.25f},
                          Case{80, 5.0f / 80}, Case{90, 5.0f / 90 * 0.5f}, Case{100, 0},
                          Case{400, 0}, Case{std::nanf(""), 1}}) {
        EXPECT_NEAR(distanceGain(c.distance, range), c.gain, 1e-5f) << c.distance;
    }
    float last = 1;
    for (float d = 0; d < 110; d += 0.25f) {
        float g = distanceGain(d, range);
        EXPECT_LE(g, last) << d;
        last = g;
    }
}

TEST(SpatialGains, PanningKeepsThePowerAndNeverSilencesAChannel) {
    const StereoGains middle = panGains(0);
    EXPECT_FLOAT_EQ(middle.left, 1);
    EXPECT_FLOAT_EQ(middle.right, 1);
    for (float pan = -1; pan <= 1.0001f; pan += 0.125f) {
        StereoGains g = panGains(pan);
        EXPECT_NEAR(g.left * g.left + g.right * g.right, 2, 1e-4f) << pan;
        EXPECT_GT(g.left, 0.1f) << pan;
        EXPECT_GT(g.right, 0.1f) << pan;
        EXPECT_EQ(g.right > g.left, pan > 0) << pan;
    }
    EXPECT_FLOAT_EQ(panGains(1).left, panGains(-1).right);
    EXPECT_FLOAT_EQ(panGains(3).right, panGains(1).right);
}

TEST(SpatialGains, TheSideASourceIsOnIsTheChannelThatHearsItMore) {
    const ListenerPose listener{{0, 0, 0}, {1, 0, 0}};
    const SpatialRange range{5, 100};
    struct Case {
        Vec3 source;
        int louder;  // -1 left, 0 neither, 1 right
    };
    for (const Case& c : {Case{{4, 0, 1}, 1}, Case{{-4, 0, 1}, -1}, Case{{0, 0, 6}, 0},
                          Case{{0, 0, -6}, 0}, Case{{0, 8, 0}, 0}, Case{{3, 0, -3}, 1},
                          Case{{0.001f, 0, 0}, 0}}) {
        StereoGains g = spatialGains(c.source, listener, range);
        const float diff = g.right - g.left;
        if (c.louder == 0) {
            EXPECT_NEAR(diff, 0, 0.01f) << c.source.x << "," << c.source.z;
        } else {
            EXPECT_GT(diff * static_cast<float>(c.louder), 0.5f) << c.source.x << "," << c.source.z;
        }
    }
    // Turned round, the same source is on the other side.
    const ListenerPose turned{{0, 0, 0}, {-1, 0, 0}};
    StereoGains g = spatialGains({4, 0, 1}, turned, range);
    EXPECT_GT(g.left, g.right);
}

// ---- heard through the world ------------------------------------------------------------

class SpatialWorld : public ::testing::Test {
protected:
    AudioClip clip{"hum", std::vector<float>(AudioClip::kSampleRate, 0.4f)};
    World world;
    GameObject* view = world.createObject("Camera");
    Camera* camera = view->addComponent<Camera>();
    GameObject* car = world.createObject("Car");
    AudioSource* engine = car->addComponent<AudioSource>();

    void SetUp() override {
        engine->setClip(&clip);
        engine->setLoop(true);
        engine->setSpatial(true);
        engine->setRange(SpatialRange{4, 200});
    }
    // One frame, then the level of each channel once glides have settled.
    std::pair<float, float> heard() {
        world.runFrame(1.0 / 60);
        auto& null = dynamic_cast<NullAudio&>(world.extension<AudioSystem>().backend());
        constexpr std::size_t kFrames = 2048;
        std::vector<float> out(2 * kFrames);
        null.mix(out.data(), kFrames);
        return {out[2 * (kFrames - 1)], out[2 * kFrames - 1]};
    }
};

// The camera looks along +Z from the origin, so +X is the right of the picture.
TEST_F(SpatialWorld, ACarPassingTheCameraSweepsFromOneSideToTheOther) {
    car->transform().setPosition({-20, 0, 6});
    engine->play();
    std::vector<float> balance;  // -1 all left .. 1 all right, as the car drives past
    for (float x = -20; x <= 20; x += 2) {
        car->transform().setPosition({x, 0, 6});
        auto [left, right] = heard();
        balance.push_back((right - left) / (right + left));
    }
    EXPECT_LT(balance.front(), -0.5f) << "on the left";
    EXPECT_GT(balance.back(), 0.5f) << "on the right";
    EXPECT_NEAR(balance[balance.size() / 2], 0, 0.01f) << "straight ahead";
    for (std::size_t i = 1; i < balance.size(); ++i) EXPECT_GE(balance[i], balance[i - 1] - 1e-4f);

    // Far off it is quieter, and past its far distance silent.
    car->transform().setPosition({0, 0, 4});
    const float near = heard().first;
    EXPECT_FLOAT_EQ(near, 0.4f);
    car->transform().setPosition({0, 0, 40});
    EXPECT_NEAR(heard().first, 0.04f, 1e-3f);
    car->transform().setPosition({0, 0, 300});
    EXPECT_EQ(heard().first, 0.0f);
}

TEST_F(SpatialWorld, TheListenerIsTheLiveCameraAndWithoutOneSoundsAreHeardFlat) {
    car->transform().setPosition({6, 0, 2});
    engine->play();
    auto [left, right] = heard();
    EXPECT_GT(right, left);

    // A cinematic view on the other side of the car takes over: the car is on its left.
    GameObject* cinematic = world.createObject("Cinematic");
    cinematic->transform().setPosition({12, 0, 0});
    cinematic->transform().setRotation(Quat(1, 0, 0, 0));
    auto* other = cinematic->addComponent<Camera>();
    other->setDepth(1);
    std::tie(left, right) = heard();
    EXPECT_GT(left, right);
    cinematic->setActive(false);
    std::tie(left, right) = heard();
    EXPECT_GT(right, left) << "back to the driving camera";

    // An overlay that only draws over the picture is not where the player hears from.
    other->setClearsColor(false);
    cinematic->setActive(true);
    std::tie(left, right) = heard();
    EXPECT_GT(right, left);

    camera->setEnabled(false);
    cinematic->setActive(false);
    std::tie(left, right) = heard();
    EXPECT_FLOAT_EQ(left, 0.4f);
    EXPECT_FLOAT_EQ(right, 0.4f);

    // A 2D source is heard alike in both channels wherever its object is.
    camera->setEnabled(true);
    engine->setSpatial(false);
    std::tie(left, right) = heard();
    EXPECT_FLOAT_EQ(left, right);
}

// Two views of the same depth: the one further down the scene is heard from, whatever
// order they came in, and a view that goes leaves the other.
TEST_F(SpatialWorld, OfTwoViewsAlikeTheOneLaterInTheSceneIsHeardFrom) {
    car->transform().setPosition({6, 0, 2});
    engine->play();
    GameObject* cinematic = world.createObject("Cinematic");  // the car on its left
    cinematic->transform().setPosition({12, 0, 0});
    cinematic->addComponent<Camera>();
    auto [left, right] = heard();
    EXPECT_GT(left, right);

    GameObject* rig = world.createObject("Rig");  // after the cinematic view
    view->setParent(rig, true);
    std::tie(left, right) = heard();
    EXPECT_GT(right, left) << "the driving camera, now the later one";

    world.destroy(camera);
    world.runFrame(1.0 / 60);  // it goes at the end of this frame
    std::tie(left, right) = heard();
    EXPECT_GT(left, right) << "the cinematic view, left alone";
}

}  // namespace
}  // namespace velmar
