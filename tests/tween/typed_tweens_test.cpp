// The typed helpers write the engine's own value holders directly, from the value the
// target has when the tween begins.
#include "platform/tween/typed_tweens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "tween/tween_test_util.h"

namespace velmar {
namespace {

using tweentest::runFrames;

// Compares channel by channel with a small tolerance, for colors read part way through a tween.
// End values are compared with == instead, since a finished tween has to land exactly on its
// target.
void expectColorNear(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4);
    EXPECT_NEAR(actual.g, expected.g, 1e-4);
    EXPECT_NEAR(actual.b, expected.b, 1e-4);
    EXPECT_NEAR(actual.a, expected.a, 1e-4);
}

TEST(TypedTweens, WriteTheirTargetsFromTheCurrentValue) {
    World world;
    GameObject* hud = world.createObject("Hud");
    Image* meter = hud->addComponent<Image>();
    Image* panel = hud->addComponent<Image>();
    AudioSource* music = hud->addComponent<AudioSource>();
    Camera* camera = world.createObject("Camera")->addComponent<Camera>();
    Text* label = hud->addComponent<Text>();
    // The material belongs to no game object, so its tweenColor call below is handed the world's
    // Tweens explicitly, while the component helpers need only their target.
    Material paint(MaterialDesc{"CarRed", Color{1, 0, 0, 1}});

    // These are the start values. The helpers below receive only an end value, so the halfway
    // checks hold only if each tween reads its start from the target: the fill goes from 0.2 to 1
    // and stands at 0.2 + 0.8 * 0.5 = 0.6 after 30 of 60 frames.
    meter->setFillAmount(0.2f);
    panel->setColor({1, 1, 1, 1});
    music->setVolume(0.8f);
    camera->setFieldOfView(60);

    tweenFill(*meter, 1, 1).ease(Ease::Linear);
    tweenColor(*panel, {0, 0.5f, 1, 0}, 1).ease(Ease::Linear);
    tweenVolume(*music, 0, 1).ease(Ease::Linear);
    tweenFieldOfView(*camera, 90, 1).ease(Ease::Linear);
    tweenColor(Tweens::of(world), paint, {0, 0, 1, 1}, 1).ease(Ease::Linear);
    tweenCount(*label, 0, 47, 1, "%").ease(Ease::Linear);

    runFrames(world, 30);
    EXPECT_NEAR(meter->fillAmount(), 0.6f, 1e-4);
    expectColorNear(panel->color(), {0.5f, 0.75f, 1, 0.5f});
    EXPECT_NEAR(music->volume(), 0.4f, 1e-4);
    EXPECT_NEAR(camera->fieldOfView(), 75, 1e-3);
    expectColorNear(paint.color(), {0.5f, 0, 0.5f, 1});
    EXPECT_EQ(label->text(), "24%");  // 23.5 rounds up

    runFrames(world, 30);
    EXPECT_EQ(meter->fillAmount(), 1);
    EXPECT_EQ(panel->color(), (Color{0, 0.5f, 1, 0}));
    EXPECT_EQ(music->volume(), 0);
    EXPECT_EQ(camera->fieldOfView(), 90);
    EXPECT_EQ(paint.color(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(label->text(), "47%");
    EXPECT_EQ(Tweens::of(world).runningCount(), 0u);
}

// A sound faded out is heard fading: what the mixer puts out follows the volume down to
// near silence, while the source keeps playing (the crash sounds fade to 0.01 so).
TEST(TypedTweens, AVolumeFadeIsHeardInTheMixedOutput) {
    World world;
    AudioClip hum{"hum", std::vector<float>(AudioClip::kSampleRate, 0.8f)};
    AudioSource* engine = world.createObject("Engine")->addComponent<AudioSource>();
    engine->setClip(&hum);
    engine->setLoop(true);
    engine->setVolume(1);
    engine->play();
    auto& mixer = dynamic_cast<NullAudio&>(world.extension<AudioSystem>().backend());
    auto loudest = [&mixer] {  // after the mixer's glide to the latest volume
        std::vector<float> out(2 * 256);
        mixer.mix(out.data(), 256);
        mixer.mix(out.data(), 256);
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::abs(v));
        return peak;
    };
    runFrames(world, 1);
    EXPECT_NEAR(loudest(), 0.8f, 1e-4);

    tweenVolume(*engine, 0.01f, 0.5f).ease(Ease::Linear);
    runFrames(world, 15);  // half way
    EXPECT_NEAR(loudest(), 0.8f * 0.505f, 1e-3);
    runFrames(world, 30);
    EXPECT_TRUE(engine->isPlaying());
    const float quiet = loudest();
    EXPECT_GT(quiet, 0) << "still playing, only very quietly";
    EXPECT_NEAR(quiet, 0.8f * 0.01f, 1e-4);
}

TEST(TypedTweens, KilledByTheirTarget) {
    World world;
    Image* meter = world.createObject("Meter")->addComponent<Image>();
    meter->setFillAmount(0);
    tweenFill(*meter, 1, 1);
    runFrames(world, 10);
    // The kill count of 1 shows that the helper registered the tween under the image itself, which
    // is what lets the target stop it.
    EXPECT_EQ(Tweens::of(world).kill(*meter), 1);
    const float at = meter->fillAmount();
    runFrames(world, 60);
    EXPECT_EQ(meter->fillAmount(), at);
}

}  // namespace
}  // namespace velmar
